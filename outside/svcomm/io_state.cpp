// The station's I/O state: its input pins as a person or a test sets them and as the modelled
// input functions (servo-on, the stroke ends) drive them, its output pins as the machine drives
// them through the functions the device-assignment parameters in effect give each pin, and the
// snapshot Diagnosis_Read takes of them.
#include <map>
#include <optional>
#include <set>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

namespace twr::svcomm {

namespace {

// The group number of a group name ("PD"); -1 when the model has none.
int GroupNumber(const ModelDescription& model, const std::string& name) {
    for (const GroupDef& g : model.groups)
        if (g.name == name) return g.number;
    return -1;
}

// The value of a hexadecimal code text ("0A"); -1 for an empty or malformed one.
long CodeValue(const std::string& code) {
    if (code.empty()) return -1;
    long v = 0;
    for (char c : code) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Outputs forced in test mode 4 take the place of the pins' own states.
void ApplyForced(const std::map<LONG, bool>& forced, std::vector<bool>& states) {
    for (const auto& [index, on] : forced)
        if (index >= 0 && static_cast<std::size_t>(index) < states.size()) states[static_cast<std::size_t>(index)] = on;
}

const IoFunctionDef* FindFunction(const std::vector<IoFunctionDef>& functions, long code) {
    for (const IoFunctionDef& f : functions)
        if (CodeValue(f.code) == code) return &f;
    return nullptr;
}

// The first symbol of a function's symbol list that is not empty.
std::string FirstSymbol(const IoFunctionDef& f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = f.symbols.find(',', start);
        const std::string s = f.symbols.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!s.empty() || comma == std::string::npos) return s;
        start = comma + 1;
    }
}

}  // namespace

int SimulatedAmplifier::ControlModeIndex(LONG station) const {
    const ModelDescription& model = StationModel(station);
    const auto pa01 = ValueInEffect(station, model.type, GroupNumber(model, "PA"), 1);
    const int digit = pa01 ? static_cast<int>(*pa01 & 0xF) : 0;
    return digit <= 5 ? digit / 2 : 0;
}

// The function code the assignment in effect gives pin index of a direction; nullopt for a pin
// that no parameter assigns.
namespace {
std::optional<long> AssignedCode(const SimulatedAmplifier& amp, const ModelDescription& model, LONG station, bool input,
                                 std::size_t index, int mode) {
    const std::vector<PinDef>& pins = input ? model.pins.inputs : model.pins.outputs;
    if (index >= pins.size() || pins[index].kind != 0) return std::nullopt;
    const std::size_t range = input ? 0 : 1;
    if (model.deviceParams.size() <= range) return std::nullopt;
    // The k-th assignable pin of its direction.
    int k = 0;
    for (std::size_t i = 0; i < index; ++i) k += pins[i].kind == 0 ? 1 : 0;
    const auto& r = model.deviceParams[range];
    // Type 25's inputs have two parameters a pin: the first holds the speed code (high byte) and
    // the position code (low byte), the second the point-table code and the torque code.
    const bool twoValues = input && model.type == 25;
    const int number = r.first + (twoValues ? 2 * k + (mode == 2 ? 1 : 0) : k);
    if (number > r.last) return std::nullopt;
    const auto value = amp.ValueInEffect(station, model.type, GroupNumber(model, r.group), number);
    if (!value) return std::nullopt;
    // Type 20's input parameters hold one code per control mode (position lowest); every other
    // parameter its code in the low byte.
    const int shift = input && model.type == 20 ? 8 * mode : twoValues && mode == 1 ? 8 : 0;
    return static_cast<long>((*value >> shift) & 0xFF);
}

// The function symbol input pin index carries: the first symbol of the function its assignment in
// effect gives it, or for a fixed pin its signal's name up to the first "-" ("EMG-CN1-42").
std::string InputPinSymbol(const SimulatedAmplifier& amp, const ModelDescription& model, LONG station,
                           std::size_t index, int mode) {
    const std::vector<PinDef>& pins = model.pins.inputs;
    if (index >= pins.size()) return {};
    if (pins[index].kind != 0) return pins[index].name.substr(0, pins[index].name.find('-'));
    if (const auto code = AssignedCode(amp, model, station, true, index, mode))
        if (const IoFunctionDef* f = FindFunction(model.inputFunctions, *code)) return FirstSymbol(*f);
    return {};
}
}  // namespace

bool SimulatedAmplifier::NormallyClosedInput(const std::string& symbol) {
    return symbol == "EMG" || symbol == "LSP" || symbol == "LSN";
}

std::vector<bool> SimulatedAmplifier::PinStates(LONG station, LONG kind) {
    const ModelDescription& model = StationModel(station);
    const bool input = kind == 1;
    const std::vector<PinDef>& pins = input ? model.pins.inputs : model.pins.outputs;
    std::vector<bool> states(pins.size(), false);
    const int mode = ControlModeIndex(station);
    if (input) {
        // The switches alone: a pin set by hand lights only itself.
        bool servoOn = false;
        {
            std::lock_guard lock(mutex_);
            servoOn = ServoOnSwitchLocked(station);
        }
        const bool strokeEnd = StrokeEndSwitch(station);
        std::uint32_t set = 0, opened = 0;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = inputPins_.find(station); it != inputPins_.end()) set = it->second;
            if (const auto it = openedPins_.find(station); it != openedPins_.end()) opened = it->second;
        }
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const std::string symbol = InputPinSymbol(*this, model, station, i, mode);
            if (NormallyClosedInput(symbol)) {
                // Closed (on) in normal operation; off while a person holds it open, and the
                // stroke ends while the stroke-end switch stands at an end.
                const bool open = i < 32 && ((opened >> i) & 1U) != 0;
                states[i] = !open && !(symbol != "EMG" && strokeEnd);
                continue;
            }
            const bool on = i < 32 && ((set >> i) & 1U) != 0;
            states[i] = on || (symbol == "SON" && servoOn);
        }
        return states;
    }
    const MachineState s = Motion().State(station);
    const bool alarm = AlarmPending(station);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        std::string source = pins[i].state;
        if (pins[i].kind == 0) {
            source.clear();
            if (const auto code = AssignedCode(*this, model, station, false, i, mode))
                if (const IoFunctionDef* f = FindFunction(model.outputFunctions, *code)) source = f->state;
        }
        states[i] = source == "alarm" ? alarm : !source.empty() && s.Quantity(source) != 0.0;
    }
    ApplyForced(Motion().ForcedOutputs(station, 0), states);
    return states;
}

// The fitted extension unit of a type code at a station; null when its card is not the fitted one.
namespace {
const UnitDescription* FittedUnit(const SimulatedAmplifier& amp, const ModelDescription& model, LONG unit) {
    const UnitDescription* u = unit > 0 ? amp.FindUnit(static_cast<int>(unit)) : nullptr;
    return u && amp.OptionCard(model) == u->optionCard ? u : nullptr;
}

// The function code the unit's assignment in effect gives its pin index of a direction: two pins
// a parameter of the unit ranges of "deviceParams", the first in the high byte, the second in the
// low byte; nullopt for a fixed pin or one no parameter reaches.
std::optional<long> UnitAssignedCode(const SimulatedAmplifier& amp, const ModelDescription& model, LONG station,
                                     const std::vector<PinDef>& pins, bool input, std::size_t index) {
    if (index >= pins.size() || pins[index].kind != 0) return std::nullopt;
    const std::size_t range = input ? 3 : 4;
    if (model.deviceParams.size() <= range) return std::nullopt;
    int k = 0;
    for (std::size_t i = 0; i < index; ++i) k += pins[i].kind == 0 ? 1 : 0;
    const auto& r = model.deviceParams[range];
    const int number = r.first + k / 2;
    if (number > r.last) return std::nullopt;
    const auto value = amp.ValueInEffect(station, model.type, GroupNumber(model, r.group), number);
    if (!value) return std::nullopt;
    return static_cast<long>((*value >> (k % 2 == 0 ? 8 : 0)) & 0xFF);
}
}  // namespace

std::vector<bool> SimulatedAmplifier::UnitPinStates(LONG station, LONG unit, LONG kind) {
    const ModelDescription& model = StationModel(station);
    const UnitDescription* u = FittedUnit(*this, model, unit);
    if (!u || (kind != 1 && kind != 2)) return {};
    const bool input = kind == 1;
    const std::vector<PinDef>& pins = input ? u->pins.inputs : u->pins.outputs;
    std::vector<bool> states(pins.size(), false);
    if (input) {
        bool servoOn = false;
        {
            std::lock_guard lock(mutex_);
            servoOn = ServoOnSwitchLocked(station);
        }
        const bool strokeEnd = StrokeEndSwitch(station);
        std::uint32_t set = 0;
        {
            std::lock_guard lock(mutex_);
            if (const auto it = unitInputPins_.find({station, unit}); it != unitInputPins_.end()) set = it->second;
        }
        for (std::size_t i = 0; i < pins.size(); ++i) {
            bool on = i < 32 && ((set >> i) & 1U) != 0;
            if (const auto code = UnitAssignedCode(*this, model, station, pins, true, i))
                if (const IoFunctionDef* f = FindFunction(model.inputFunctions, *code)) {
                    const std::string symbol = FirstSymbol(*f);
                    on = on || (symbol == "SON" && servoOn) || ((symbol == "LSP" || symbol == "LSN") && strokeEnd);
                }
            states[i] = on;
        }
        return states;
    }
    const MachineState s = Motion().State(station);
    const bool alarm = AlarmPending(station);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        std::string source = pins[i].state;
        if (pins[i].kind == 0) {
            source.clear();
            if (const auto code = UnitAssignedCode(*this, model, station, pins, false, i))
                if (const IoFunctionDef* f = FindFunction(model.outputFunctions, *code)) source = f->state;
        }
        states[i] = source == "alarm" ? alarm : !source.empty() && s.Quantity(source) != 0.0;
    }
    ApplyForced(Motion().ForcedOutputs(station, unit), states);
    return states;
}

bool SimulatedAmplifier::SetUnitInputPin(LONG station, LONG unit, LONG index, bool on) {
    const UnitDescription* u = FittedUnit(*this, StationModel(station), unit);
    if (!u || index < 0 || index >= 32 || static_cast<std::size_t>(index) >= u->pins.inputs.size()) return false;
    std::lock_guard lock(mutex_);
    std::uint32_t& bits = unitInputPins_[{station, unit}];
    const std::uint32_t bit = 1U << index;
    bits = on ? bits | bit : bits & ~bit;
    return true;
}

std::optional<std::uint32_t> SimulatedAmplifier::UnitParameter(LONG station, int number) const {
    if (number != 10) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto it = unitParams_.find({station, number});
    return it != unitParams_.end() ? it->second : 0U;
}

LONG SimulatedAmplifier::SetUnitParameter(LONG station, int number, std::uint32_t word) {
    if (number != 10) return SV_PARAM_NO_NUMBER;
    if (word > 0xFFFFU) return SV_PARAM_RANGE;
    std::lock_guard lock(mutex_);
    unitParams_[{station, number}] = word;
    return SV_OK;
}

bool SimulatedAmplifier::InputFunctionSetLocked(LONG station, std::initializer_list<const char*> symbols) const {
    const auto wanted = [&](const std::string& symbol) {
        for (const char* s : symbols)
            if (symbol == s) return true;
        return false;
    };
    std::uint32_t set = 0;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = inputPins_.find(station); it != inputPins_.end()) set = it->second;
    }
    const ModelDescription& model = StationModel(station);
    if (set != 0) {
        const int mode = ControlModeIndex(station);
        for (std::size_t i = 0; i < model.pins.inputs.size() && i < 32; ++i) {
            if (((set >> i) & 1U) == 0) continue;
            if (const auto code = AssignedCode(*this, model, station, true, i, mode))
                if (const IoFunctionDef* f = FindFunction(model.inputFunctions, *code))
                    if (wanted(FirstSymbol(*f))) return true;
        }
    }
    return InputFunctionAutoOnLocked(station, symbols);
}

bool SimulatedAmplifier::InputFunctionAutoOnLocked(LONG station, std::initializer_list<const char*> symbols) const {
    const auto wanted = [&](const std::string& symbol) {
        for (const char* s : symbols)
            if (symbol == s) return true;
        return false;
    };
    const ModelDescription& model = StationModel(station);
    // The automatic-selection parameters: ordinal n is parameter first + n - 1 of their range.
    if (model.deviceParams.size() <= 2) return false;
    const auto& range = model.deviceParams[2];
    for (const IoFunctionDef& f : model.inputFunctions) {
        if (f.selection <= 0 || f.bit < 0 || f.bit > 31 || !wanted(FirstSymbol(f))) continue;
        const int number = range.first + f.selection - 1;
        if (number > range.last) continue;
        const auto value = ValueInEffect(station, model.type, GroupNumber(model, range.group), number);
        if (value && ((*value >> f.bit) & 1) != 0) return true;
    }
    return false;
}

bool SimulatedAmplifier::InputFunctionOn(LONG station, const std::string& symbol) {
    const ModelDescription& model = StationModel(station);
    const std::vector<bool> states = PinStates(station, 1);
    const int mode = ControlModeIndex(station);
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i]) continue;
        if (const auto code = AssignedCode(*this, model, station, true, i, mode))
            if (const IoFunctionDef* f = FindFunction(model.inputFunctions, *code))
                if (FirstSymbol(*f) == symbol) return true;
    }
    return false;
}

bool SimulatedAmplifier::SetInputPin(LONG station, LONG index, bool on) {
    const ModelDescription& model = StationModel(station);
    if (index < 0 || index >= 32 || static_cast<std::size_t>(index) >= model.pins.inputs.size()) return false;
    std::lock_guard lock(mutex_);
    std::uint32_t& bits = inputPins_[station];
    std::uint32_t& opened = openedPins_[station];
    const std::uint32_t bit = 1U << index;
    bits = on ? bits | bit : bits & ~bit;
    // A pin switched off is held open: a normally closed function it carries (now or after a
    // change of the assignment) goes off.
    opened = on ? opened & ~bit : opened | bit;
    return true;
}

bool SimulatedAmplifier::InputFunctionOpenedLocked(LONG station, std::initializer_list<const char*> symbols) const {
    std::uint32_t opened = 0;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = openedPins_.find(station); it != openedPins_.end()) opened = it->second;
    }
    if (opened == 0) return false;
    const ModelDescription& model = StationModel(station);
    const int mode = ControlModeIndex(station);
    for (std::size_t i = 0; i < model.pins.inputs.size() && i < 32; ++i) {
        if (((opened >> i) & 1U) == 0) continue;
        const std::string symbol = InputPinSymbol(*this, model, station, i, mode);
        for (const char* s : symbols)
            // A function switched on by its automatic-selection bit cannot be opened at a pin.
            if (symbol == s && !InputFunctionAutoOnLocked(station, {s})) return true;
    }
    return false;
}

bool SimulatedAmplifier::StationForcedStop(LONG address) const { return InputFunctionOpenedLocked(address, {"EMG"}); }

bool SimulatedAmplifier::StationStrokeEndAt(LONG address, bool forward) const {
    return StrokeEndSwitch(address) || InputFunctionOpenedLocked(address, {forward ? "LSP" : "LSN"});
}

bool SimulatedAmplifier::ApplyInputText(const std::string& text) {
    std::optional<LONG> station;
    std::string rest = text;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        const std::string digits = text.substr(0, colon);
        if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        station = std::stol(digits);
        rest = text.substr(colon + 1);
    }
    const auto blank = rest.rfind(' ');
    if (blank == std::string::npos) return false;
    const std::string pin = rest.substr(0, blank), state = rest.substr(blank + 1);
    if (state != "on" && state != "off") return false;
    std::set<LONG> stations;
    std::vector<LONG> unitCodes;
    {
        std::lock_guard lock(mutex_);
        if (station && !AnswersStation(*station)) return false;
        stations = station ? std::set<LONG>{*station} : AnsweringStations();
        for (const auto& unit : units_) unitCodes.push_back(unit.first);
    }
    bool found = false;
    for (LONG s : stations) {
        const auto& inputs = StationModel(s).pins.inputs;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (inputs[i].designation == pin) found = SetInputPin(s, static_cast<LONG>(i), state == "on") || found;
        // The pins of the fitted extension unit by their designations too.
        for (LONG unit : unitCodes) {
            const UnitDescription* u = FittedUnit(*this, StationModel(s), unit);
            if (!u) continue;
            for (std::size_t i = 0; i < u->pins.inputs.size(); ++i)
                if (u->pins.inputs[i].designation == pin)
                    found = SetUnitInputPin(s, unit, static_cast<LONG>(i), state == "on") || found;
        }
    }
    return found;
}

// ---- LinkSession

LONG LinkSession::ReadDio() {
    if (LONG r = Ready(); r < 0) return r;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    dio_[0] = amp_.PinStates(Station(), 1);
    dio_[1] = amp_.PinStates(Station(), 2);
    return WithAlarm(SV_OK);
}

LONG LinkSession::GetDioData(LONG kind, LONG index, LONG& state) const {
    if (LONG r = Ready(); r < 0) return r;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    const std::vector<PinDef>* pins = kind == 1 ? &Model().pins.inputs : kind == 2 ? &Model().pins.outputs : nullptr;
    if (!pins || index < 0 || static_cast<std::size_t>(index) >= pins->size()) return SV_BAD_ARGUMENT;
    const std::vector<bool>& snap = dio_[static_cast<std::size_t>(kind - 1)];
    state = static_cast<std::size_t>(index) < snap.size() && snap[static_cast<std::size_t>(index)] ? 1 : 0;
    return SV_OK;
}

LONG LinkSession::ReadDio2(LONG unit) {
    if (unit == 0) return ReadDio();
    if (LONG r = Ready(); r < 0) return r;
    if (!FittedUnit(amp_, Model(), unit)) return SV_UNIT_NOT_FITTED;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    unitDioOf_ = unit;
    unitDio_[0] = amp_.UnitPinStates(Station(), unit, 1);
    unitDio_[1] = amp_.UnitPinStates(Station(), unit, 2);
    return WithAlarm(SV_OK);
}

LONG LinkSession::GetDioData2(LONG unit, LONG kind, LONG index, LONG& state) const {
    if (unit == 0) return GetDioData(kind, index, state);
    if (LONG r = Ready(); r < 0) return r;
    const UnitDescription* u = FittedUnit(amp_, Model(), unit);
    if (!u) return SV_UNIT_NOT_FITTED;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    const std::vector<PinDef>* pins = kind == 1 ? &u->pins.inputs : kind == 2 ? &u->pins.outputs : nullptr;
    if (!pins || index < 0 || static_cast<std::size_t>(index) >= pins->size()) return SV_BAD_ARGUMENT;
    const std::vector<bool>& snap = unitDio_[static_cast<std::size_t>(kind - 1)];
    state = unitDioOf_ == unit && static_cast<std::size_t>(index) < snap.size() && snap[static_cast<std::size_t>(index)]
                ? 1
                : 0;
    return SV_OK;
}

// ---- Forced output (test mode 4): the outputs are the description's output pins (unit 0) or
// those of the fitted extension unit.

namespace {
const std::vector<PinDef>* ForcedPins(const SimulatedAmplifier& amp, const ModelDescription& model, LONG unit) {
    if (unit == 0) return &model.pins.outputs;
    const UnitDescription* u = FittedUnit(amp, model, unit);
    return u ? &u->pins.outputs : nullptr;
}
}  // namespace

// The unit's count answers in any mode and on the offline link too (the window lists the unit's
// outputs before it selects the mode); the amplifier's own only in mode 4.
LONG LinkSession::ForcedOutputCount(LONG unit, LONG& size) const {
    if (unit != 0) return GetDioSize2(unit, 2, size);
    if (LONG r = Ready(); r < 0) return r;
    const std::vector<PinDef>* pins = ForcedPins(amp_, Model(), unit);
    if (!pins) return SV_UNIT_NOT_FITTED;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    if (amp_.Motion().TestMode(Station()) != 4) return SV_TEST_MODE_OFF;
    size = static_cast<LONG>(pins->size());
    return SV_OK;
}

LONG LinkSession::SetForcedOutput(LONG unit, LONG index, bool on) {
    if (LONG r = Ready(); r < 0) return r;
    const std::vector<PinDef>* pins = ForcedPins(amp_, Model(), unit);
    if (!pins) return SV_UNIT_NOT_FITTED;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    if (amp_.Motion().TestMode(Station()) != 4) return SV_TEST_MODE_OFF;
    if (index < 0 || static_cast<std::size_t>(index) >= pins->size()) return SV_BAD_ARGUMENT;
    return WithAlarm(amp_.Motion().SetForcedOutput(Station(), unit, index, on));
}

LONG LinkSession::GetForcedOutput(LONG unit, LONG index, LONG& on) const {
    if (LONG r = Ready(); r < 0) return r;
    const std::vector<PinDef>* pins = ForcedPins(amp_, Model(), unit);
    if (!pins) return SV_UNIT_NOT_FITTED;
    if (ConnectTypeOpen() == CONNECT_OFFLINE) return SV_NOT_SUPPORTED;
    if (amp_.Motion().TestMode(Station()) != 4) return SV_TEST_MODE_OFF;
    if (index < 0 || static_cast<std::size_t>(index) >= pins->size()) return SV_BAD_ARGUMENT;
    const std::vector<bool> states = unit == 0 ? amp_.PinStates(Station(), 2) : amp_.UnitPinStates(Station(), unit, 2);
    on = static_cast<std::size_t>(index) < states.size() && states[static_cast<std::size_t>(index)] ? 1 : 0;
    return SV_OK;
}

}  // namespace twr::svcomm
