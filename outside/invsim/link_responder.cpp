#include "outside/invsim/link_responder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace twr::invsim {

namespace {

std::string Hex(std::uint32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    std::string s = text;
    return s.size() > static_cast<std::size_t>(width) ? s.substr(s.size() - static_cast<std::size_t>(width)) : s;
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;  // the link's hexadecimal is upper case
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

std::string Attribute(int decimals, int unit) {
    return Hex(static_cast<std::uint32_t>((decimals << 5) | (unit & 0x1F)), 2);
}

// The parameter a parameter command addresses, and how.
enum class Access { None, InitialRead, Read0, Read1, Write0, Write1 };
struct Addressed {
    Access access = Access::None;
    int number = -1;
};

Addressed AddressOf(std::uint32_t code) {
    const auto in = [&](std::uint32_t base) { return code >= base && code <= base + 999; };
    const auto n = [&](std::uint32_t base) { return static_cast<int>(code - base); };
    if (in(0x0000)) return {Access::Read0, n(0x0000)};
    if (in(0x2000)) return {Access::Read1, n(0x2000)};
    if (in(0x4000)) return {Access::InitialRead, n(0x4000)};
    if (in(0x8000)) return {Access::Write0, n(0x8000)};
    if (in(0xA000)) return {Access::Write1, n(0xA000)};
    return {};
}

// The data length of the operation commands (run, monitor, diagnosis, configuration, machine
// analyzer, access levels); empty for a parameter command or one the inverter does not know.
std::optional<std::size_t> OperationDataLength(const InverterDescription& d, std::uint32_t code) {
    const auto in = [&](std::uint32_t low, std::uint32_t high) { return code >= low && code <= high; };
    if ((d.level2Command != 0 && code == d.level2Command) || (d.level3Command != 0 && code == d.level3Command))
        return 4;
    if (in(0x0631, 0x0638) || code == 0x0FE6 || code == 0x0707 || code == 0x8504 || in(0x8700, 0x8704)) return 4;
    if (code == 0x0720 || in(0x8721, 0x8723)) return 4;
    if (code == 0x8720) return 16;
    if (code == 0x8502 || code == 0x8503 || code == 0x8500 || in(0x8470, 0x847F) || code == 0x8724) return 8;
    if (in(0x0600, 0x076F) || code == 0x0500 || code == 0x0502 || code == 0x0503 || code == 0x0504 || code == 0x0510 ||
        code == 0x0FD0 || code == 0x0FD1 || in(0x0470, 0x047F))
        return 0;
    if (in(0x8510, 0x851F) || code == 0x8628 || code == 0x852F || code == 0x853F || code == 0x854F || code == 0x84E0)
        return 0;
    return std::nullopt;
}

// The data length a command carries; empty for a command the inverter does not know.
std::optional<std::size_t> DataLength(const InverterDescription& d, const std::string& command) {
    if (command.size() == 2) {
        if (command == "FA") return 2;
        return std::nullopt;
    }
    if (command == "84F8" || command == "84F9" || command == "84FA" || command == "8461" || command == "0462" ||
        command == "0F04")
        return 4;
    if (command == "8F04" || command == "0425") return 8;
    if (command == "0505") return 0;
    const auto code = ParseHex(command);
    if (!code) return std::nullopt;
    if (const auto operation = OperationDataLength(d, *code)) return operation;
    const Addressed a = AddressOf(*code);
    if (a.access == Access::None) return std::nullopt;
    const ParameterKind kind = KindOfNumber(a.number);
    switch (a.access) {
    case Access::InitialRead: return 0;
    case Access::Read0:
    case Access::Read1: return kind == ParameterKind::Plain || kind == ParameterKind::StepTimeUnit ? 0 : 4;
    case Access::Write0:
    case Access::Write1:
        switch (kind) {
        case ParameterKind::Plain:
        case ParameterKind::MeterCalibration: return 8;
        case ParameterKind::StepTimeUnit: return 4;
        case ParameterKind::ProgramStep:
        case ParameterKind::AnalogCalibration: return 12;
        }
        return std::nullopt;
    case Access::None: break;
    }
    (void)d;
    return std::nullopt;
}

}  // namespace

std::string LinkSum(std::string_view bytes) {
    unsigned sum = 0;
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    return Hex(sum & 0xFFu, 2);
}

void LinkResponder::Feed(std::string_view bytes, const LineSettings& line) {
    for (char c : bytes) {
        if (c == ENQ) {
            inFrame_ = true;
            frame_.clear();
            continue;
        }
        if (!inFrame_) continue;  // bytes before the next ENQ
        frame_ += c;
        if (frame_.size() > 64) {  // no frame is this long: noise
            inFrame_ = false;
            frame_.clear();
            continue;
        }
        if (FrameComplete()) {
            inFrame_ = false;
            std::string body;
            body.swap(frame_);
            const int terminator = Terminator();
            if (terminator >= 1) body.pop_back();
            if (terminator == 2 && !body.empty() && body.back() == CR) body.pop_back();
            OnFrame(std::move(body), line);
        }
    }
}

bool LinkResponder::FrameComplete() const {
    switch (Terminator()) {
    case 1: return frame_.back() == CR;
    case 2: return frame_.back() == LF;
    default: break;
    }
    // No terminator: the frame ends after the data its command carries.
    if (frame_.size() < 2) return false;
    const auto station = ParseHex(std::string_view(frame_).substr(0, 2));
    const std::size_t commandLength = station && *station >= 100 ? 4 : 2;
    const std::size_t head = 2 + commandLength + (model_.WaitDigitInFrame() ? 1 : 0);
    if (frame_.size() < 2 + commandLength) return false;
    const auto data = DataLength(model_.Description(), frame_.substr(2, commandLength)).value_or(0);
    return frame_.size() >= head + data + 2;
}

int LinkResponder::CodeOf(const Outcome& outcome) const {
    const RefusalCodes& r = model_.Description().refusals;
    if (outcome.notFound) return r.commandNotFound;
    switch (outcome.refusal) {
    case Refusal::Format: return r.format;
    case Refusal::DataRange: return r.dataRange;
    case Refusal::Mode: return r.mode;
    case Refusal::Protected: return r.protect;
    case Refusal::None: break;
    }
    return 0;
}

void LinkResponder::OnFrame(std::string body, const LineSettings& line) {
    if (body.size() < 2) return;
    const auto stationValue = ParseHex(std::string_view(body).substr(0, 2));
    if (!stationValue) return;
    const bool extended = *stationValue >= 100;
    const int station = static_cast<int>(extended ? *stationValue - 100 : *stationValue);
    if (station != model_.Station()) return;  // another inverter's frame
    lineSeen_ = line;
    if (!Hears(model_.Line(), line)) return;  // heard as noise
    const std::string stationText = body.substr(0, 2);
    const std::size_t commandLength = extended ? 4 : 2;
    const std::size_t waitLength = model_.WaitDigitInFrame() ? 1 : 0;

    std::string answer;
    auto refuse = [&](int code) {
        answer = std::string(1, NAK) + stationText + Hex(static_cast<std::uint32_t>(code), extended ? 2 : 1);
    };
    double waitMs = model_.FixedWaitMs();
    if (body.size() < 2 + commandLength + waitLength + 2) {
        refuse(model_.Description().refusals.format);
    } else {
        const std::string command = body.substr(2, commandLength);
        const std::size_t dataStart = 2 + commandLength + waitLength;
        std::string data = body.substr(dataStart, body.size() - 2 - dataStart);
        ++counts_[command];
        const auto isLevelCommand = [&](std::uint16_t code) { return code != 0 && command == Hex(code, 4); };
        const InverterDescription& d = model_.Description();
        log_.push_back(command + " " +
                       (isLevelCommand(d.level2Command) || isLevelCommand(d.level3Command)
                            ? std::string(data.size(), '*')
                            : data));
        if (waitLength == 1) {
            const auto digit = ParseHex(body.substr(2 + commandLength, 1));
            if (digit) waitMs = *digit * 10.0;
        }
        if (LinkSum(std::string_view(body).substr(0, body.size() - 2)) != body.substr(body.size() - 2)) {
            refuse(d.refusals.sum);
        } else if (waitLength == 1 && !ParseHex(body.substr(2 + commandLength, 1))) {
            refuse(d.refusals.format);
        } else if (refuseNext_) {
            refuse(*refuseNext_);
            refuseNext_.reset();
        } else {
            const Outcome outcome = Execute(command, data);
            if (outcome.restart) {
                // A reset: the inverter restarts and answers nothing.
                model_.PowerCycle();
                return;
            }
            if (outcome.notFound || outcome.refusal != Refusal::None) {
                refuse(CodeOf(outcome));
            } else if (outcome.isRead) {
                std::string sum = LinkSum(stationText + outcome.data);
                if (corruptNextSum_) {
                    sum = LinkSum(stationText + outcome.data + "!");
                    corruptNextSum_ = false;
                }
                answer = std::string(1, STX) + stationText + outcome.data + ETX + sum;
            } else {
                answer = std::string(1, ACK) + stationText;
            }
        }
    }
    if (silent_) return;
    if (rawNext_) {
        answer = *rawNext_;
        rawNext_.reset();
    } else {
        if (Terminator() >= 1) answer += CR;
        if (Terminator() == 2) answer += LF;
    }
    if (cutNext_) {
        if (answer.size() > *cutNext_) answer.resize(*cutNext_);
        cutNext_.reset();
    }
    pending_.push_back({std::move(answer), model_.TimeMs() + waitMs,
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs_)});
}

std::string LinkResponder::TakeDue() {
    std::string out;
    if (pending_.empty()) return out;
    const double now = model_.TimeMs();
    const auto real = std::chrono::steady_clock::now();
    // Answers leave in order: a later one waits for an earlier one still due.
    std::size_t k = 0;
    while (k < pending_.size() && pending_[k].dueModelMs <= now + 1e-9 && pending_[k].dueReal <= real) {
        out += pending_[k].bytes;
        ++k;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(k));
    return out;
}

LinkResponder::Outcome LinkResponder::Execute(const std::string& command, const std::string& data) {
    Outcome o;
    const InverterDescription& d = model_.Description();
    const auto length = DataLength(d, command);
    if (!length) {
        o.notFound = true;
        return o;
    }
    const bool hex = data.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    // The parameter-unit code carries characters of the unit's version, not hexadecimal digits.
    if (data.size() != *length || (!hex && command != "8500")) {
        o.refusal = Refusal::Format;
        return o;
    }
    const auto field = [&](std::size_t at, std::size_t n) { return ParseHex(data.substr(at, n)).value_or(0); };
    const auto read = &LinkResponder::Answered;
    const auto refused = &LinkResponder::Refused;

    if (command == "FA") {
        const std::uint32_t bits = field(0, 2);
        const bool forward = (bits & 0x02) != 0, reverse = (bits & 0x04) != 0;
        model_.Run(forward && !reverse   ? RunCommand::Forward
                   : reverse && !forward ? RunCommand::Reverse
                                         : RunCommand::Stop);
        return o;
    }
    if (command == "84F8" || command == "84F9" || command == "84FA")
        return refused(model_.Clear(command[3] - '8', static_cast<std::uint16_t>(field(0, 4))));
    if (command == "8461") {
        const std::uint32_t n = field(0, 4);
        return refused(model_.SetClearValue(n == 0xFFFF ? -1 : static_cast<int>(n)));
    }
    if (command == "0462") {
        const auto info = model_.ClearValueInfo(static_cast<int>(field(0, 4)));
        return info ? read(Hex(*info, 8)) : refused(Refusal::DataRange);
    }
    if (command == "0F04") {
        const auto word = model_.EepromWord(static_cast<int>(field(0, 4)));
        return word ? read(Hex(*word, 4)) : refused(Refusal::DataRange);
    }
    if (command == "8F04")
        return refused(model_.SetEepromWord(static_cast<int>(field(0, 4)), static_cast<std::uint16_t>(field(4, 4))));
    if (command == "0505") return read(Hex(static_cast<std::uint32_t>(model_.AutoTuningStatus()), 4));
    if (const auto operation = ExecuteOperation(*ParseHex(command), data); operation) return *operation;
    if (command == "0425") {
        if (data == "0000FF00") return read(std::string("0000FF0") + (d.functionGroups.empty() ? '0' : '1'));
        if (data[3] != '0' || data.substr(6) != "00") return refused(Refusal::Format);
        return read(Hex(model_.FunctionGroupInfo(static_cast<int>(field(0, 3)), static_cast<int>(field(4, 2))), 8));
    }

    const Addressed a = AddressOf(*ParseHex(command));
    const ParameterSpec* spec = d.Parameter(a.number);
    if (spec == nullptr) return refused(Refusal::DataRange);
    const bool eeprom = a.access == Access::Read0 || a.access == Access::Write0;
    const StoredValue current = *model_.Read(a.number, eeprom);
    const std::string attribute = Attribute(spec->decimals, spec->unit);
    if (a.access == Access::InitialRead) return read("00" + Hex(spec->initial, 6) + attribute + "00");
    const bool reading = a.access == Access::Read0 || a.access == Access::Read1;
    switch (spec->kind) {
    case ParameterKind::Plain:
        if (reading) return read(Hex(static_cast<std::uint32_t>(a.number), 4) + Hex(current.value, 6) + attribute);
        if (data.substr(6) != "00") return refused(Refusal::Format);
        {
            StoredValue v = current;
            v.value = field(0, 6);
            return refused(model_.Write(a.number, v, eeprom));
        }
    case ParameterKind::ProgramStep:
        if (reading) {
            if (data != "1000") return refused(Refusal::Format);
            const auto unitAndDirection =
                static_cast<std::uint32_t>((current.direction << 5) | (d.stepTimeUnitCode & 0x1F));
            return read(Hex(static_cast<std::uint32_t>(current.timeDec), 2) +
                        Hex(static_cast<std::uint32_t>(current.timeInt), 2) + Hex(current.value & 0xFFFF, 4) +
                        Hex(unitAndDirection, 2) + Attribute(spec->decimals & 3, spec->unit));
        }
        if (data[11] != '0') return refused(Refusal::Format);
        {
            StoredValue v = current;
            v.timeDec = static_cast<int>(field(0, 2));
            v.timeInt = static_cast<int>(field(2, 2));
            v.value = field(4, 6);
            v.direction = static_cast<int>(field(10, 1));
            return refused(model_.Write(a.number, v, eeprom));
        }
    case ParameterKind::StepTimeUnit:
        if (a.access == Access::Read1 || a.access == Access::Write1) return refused(Refusal::DataRange);
        if (reading)
            return read("00" + Hex(static_cast<std::uint32_t>(current.timeDec), 2) +
                        Hex(static_cast<std::uint32_t>(current.timeInt), 2) +
                        Hex(static_cast<std::uint32_t>(d.stepTimeUnitCode & 0x1F), 2));
        {
            StoredValue v = current;
            v.timeDec = static_cast<int>(field(0, 2));
            v.timeInt = static_cast<int>(field(2, 2));
            return refused(model_.Write(a.number, v, true));
        }
    case ParameterKind::MeterCalibration: {
        if (a.access == Access::Read1 || a.access == Access::Write1) return refused(Refusal::DataRange);
        if (reading) {
            // "1000" reads the stored (EEPROM) value, "0000" the value in use (RAM).
            if (data != "1000" && data != "0000") return refused(Refusal::Format);
            const StoredValue& v = *model_.Read(a.number, data == "1000");
            return read(Hex(static_cast<std::uint32_t>(a.number), 4) + Hex(v.value, 6) + (v.checked ? "01" : "00"));
        }
        const std::string type = data.substr(0, 2);
        if (type != "01" && type != "00") return refused(Refusal::Format);
        StoredValue v = *model_.Read(a.number, false);
        v.value = field(2, 6);
        return refused(model_.Write(a.number, v, type == "01"));
    }
    case ParameterKind::AnalogCalibration: {
        if (a.access == Access::Read1 || a.access == Access::Write1) return refused(Refusal::DataRange);
        const std::uint32_t input = model_.AnalogInput(spec->analogInput);
        if (reading) {
            if (data == "1000") {
                std::string answer = Hex(input, 4) + "00" + Attribute(1, d.analogUnitCode);
                // The 4 more characters: the input as the 10-bit converter reads it.
                if (d.analogMonitorExtra) answer += Hex(input * 1023 / 1000, 4);
                return read(answer);
            }
            if (data == "0000") return read(Hex(current.point, 4) + Hex(current.value, 6) + attribute);
            return refused(Refusal::Format);
        }
        if (data[11] != '0') return refused(Refusal::Format);
        StoredValue v = current;
        v.value = field(4, 6);
        // Data code 0: the analog point given; 1: the present input; 2: the point kept.
        switch (field(10, 1)) {
        case 0: v.point = field(0, 4); break;
        case 1: v.point = input; break;
        case 2: break;
        default: return refused(Refusal::DataRange);
        }
        return refused(model_.Write(a.number, v, true));
    }
    }
    return refused(Refusal::DataRange);
}

namespace {

// The attribute of a quantity as the description's monitor of it gives it (decimals and unit).
std::string AttributeOf(const InverterDescription& d, MonitorQuantity quantity, int decimals) {
    for (const MonitorSpec& m : d.monitors)
        if (m.quantity == quantity) return Attribute(m.decimals, m.unit);
    return Attribute(decimals, 0);
}

std::uint32_t Scaled(double v, int decimals) {
    const double scaled = std::fabs(v) * std::pow(10.0, decimals);
    return scaled <= 0 ? 0u : static_cast<std::uint32_t>(std::lround(scaled));
}

int DecimalsOf(const InverterDescription& d, MonitorQuantity quantity, int otherwise) {
    for (const MonitorSpec& m : d.monitors)
        if (m.quantity == quantity) return m.decimals;
    return otherwise;
}

}  // namespace

std::optional<LinkResponder::Outcome> LinkResponder::ExecuteOperation(std::uint32_t code, const std::string& data) {
    Outcome o;
    const InverterDescription& d = model_.Description();
    const auto field = [&](std::size_t at, std::size_t n) { return ParseHex(data.substr(at, n)).value_or(0); };
    const auto read = &LinkResponder::Answered;
    const auto refused = &LinkResponder::Refused;
    const auto in = [&](std::uint32_t low, std::uint32_t high) { return code >= low && code <= high; };
    // A quantity with its attribute: value in 6 digits.
    const auto quantity = [&](MonitorQuantity q, double value, int decimals) {
        const int places = DecimalsOf(d, q, decimals);
        return Hex(Scaled(value, places), 6) + AttributeOf(d, q, places);
    };
    const auto last = [&]() -> std::optional<ErrorHistoryEntry> {
        const auto& history = model_.ErrorHistory();
        if (history.empty()) return std::nullopt;
        return history.front();
    };
    // A quantity of an error-history entry: 0 frequency, 1 current, 2 voltage; 0 for the others.
    const auto ofEntry = [&](const std::optional<ErrorHistoryEntry>& e, std::uint32_t type) {
        const double hz = e ? e->frequency / 100.0 : 0, amps = e ? e->current / 100.0 : 0;
        switch (type) {
        case 0: return quantity(MonitorQuantity::OutputFrequency, hz, 2);
        case 1: return quantity(MonitorQuantity::OutputCurrent, amps, 2);
        case 2: return quantity(MonitorQuantity::OutputVoltage, e ? model_.VoltageAt(hz) : 0, 1);
        default: return std::string("00000000");
        }
    };

    if ((d.level2Command != 0 && code == d.level2Command) || (d.level3Command != 0 && code == d.level3Command)) {
        const bool two = code == d.level2Command;
        if (field(0, 4) != (two ? d.level2Word : d.level3Word)) return refused(Refusal::Protected);
        model_.ReleaseLevel(std::max(model_.ReleasedLevel(), two ? 2 : 3));
        return o;
    }
    // ---- operation
    if (code == 0x84E0) {
        o.restart = true;
        return o;
    }
    if (code == 0x0503 || code == 0x0502) {
        const double hz = code == 0x0503 ? model_.StoredFrequencyHz() : model_.SetFrequencyHz();
        return read("00" + quantity(MonitorQuantity::SetFrequency, hz, 2) + "00");
    }
    if (code == 0x8503 || code == 0x8502) {
        if (data.substr(6) != "00") return refused(Refusal::Format);
        const double hz = field(0, 6) / 100.0;
        return refused(code == 0x8503 ? model_.StoreFrequency(hz) : model_.SetFrequency(hz));
    }
    if (code == 0x0504) return read(Hex(model_.RunBits(), 4));
    if (code == 0x8504) {
        model_.SetRunBits(field(0, 4));
        return o;
    }
    if (code == 0x852F || code == 0x853F || code == 0x854F) {
        model_.Run(code == 0x852F ? RunCommand::Forward : code == 0x853F ? RunCommand::Reverse : RunCommand::Stop);
        return o;
    }
    if (code == 0x0510) {
        const double hz = model_.OutputFrequencyHz();
        const unsigned status = hz > 0 ? 1u : hz < 0 ? 2u : 0u;
        const unsigned alarm = model_.Tripped() ? 1u : 0u;
        return read(Hex((static_cast<unsigned>(model_.OperationMode() & 0xF) << 12) | (status << 8) | (alarm << 4) |
                            (static_cast<unsigned>(model_.AutoTuningStatus()) & 0xFu),
                        4));
    }
    if (in(0x8510, 0x851F)) return refused(model_.SetOperationMode(static_cast<int>(code - 0x8510)));
    // ---- diagnosis
    if (in(0x0631, 0x0638)) {
        const std::uint32_t type = field(0, 2);
        if (type > 4 || data.substr(2) != "00") return refused(Refusal::Format);
        const auto& history = model_.ErrorHistory();
        const std::size_t index = code - 0x0631;
        std::optional<ErrorHistoryEntry> entry;
        if (index < history.size()) entry = history[index];
        return read(Hex(entry ? static_cast<std::uint32_t>(entry->code) : 0u, 2) + "00" + ofEntry(entry, type));
    }
    if (code == 0x8628) {
        model_.ClearErrorHistory();
        return o;
    }
    if (code == 0x0FE6) return read(Hex(model_.TraceWord(static_cast<int>(field(0, 4))), 4));
    if (code == 0x0640) {
        // Bits 0-7 the code of the last trip, 8-15 the trips in the history, bit 16 tripped now.
        const auto e = last();
        const std::uint32_t result = (e ? static_cast<std::uint32_t>(e->code) & 0xFFu : 0u) |
                                     (static_cast<std::uint32_t>(model_.ErrorHistory().size()) << 8) |
                                     (model_.Tripped() ? 0x10000u : 0u);
        return read(Hex(result, 8));
    }
    if (code == 0x0641) {
        const auto e = last();
        return read(Hex(e ? static_cast<std::uint32_t>(e->code) : 0u, 4) + ofEntry(e, 0));
    }
    if (in(0x0642, 0x0644)) return read("00" + ofEntry(last(), code - 0x0642) + "00");
    // ---- terminals
    if (code == 0x0623) return read(Hex(model_.InputTerminals(), 4) + "0000");
    if (code == 0x0624) return read(Hex(model_.OutputTerminals(), 4) + "0000");
    // No option card: its terminals are all off.
    if (code == 0x062A || code == 0x062B) return read(Hex(0, 8) + "0000");
    if (in(0x0650, 0x0658) || in(0x065A, 0x065F)) {
        // Each terminal keeps its own function (function code = terminal number - 1); the status
        // is the on-state of the four terminals of the group.
        const bool input = code <= 0x0658;
        const std::uint32_t group = code - (input ? 0x0650u : 0x065Au);
        std::string answer;
        for (std::uint32_t k = 0; k < 4; ++k) answer += Hex(group * 4 + k, 2);
        const unsigned bits = input ? model_.InputTerminals() : model_.OutputTerminals();
        return read(answer + "00" + Hex((bits >> (group * 4)) & 0xFu, 2));
    }
    // The option cards' names.
    if (in(0x0620, 0x0622)) {
        const std::size_t index = code - 0x0620;
        std::string text = index < d.optionTexts.size() ? d.optionTexts[index] : std::string();
        text.resize(4, ' ');
        return read(text);
    }
    // ---- the high-speed monitor sampling
    if (code == 0x8720) {
        // 80h digital / 00h analog, four channel slots, 000000.
        const std::uint32_t group = field(0, 2);
        if ((group != 0x80 && group != 0x00) || data.substr(10) != "000000") return refused(Refusal::Format);
        std::array<int, 4> channels{};
        for (std::size_t k = 0; k < 4; ++k) channels[k] = static_cast<int>(field(2 + 2 * k, 2));
        return refused(model_.SetSamplingChannels(group == 0x00, channels));
    }
    if (code == 0x8721) return refused(model_.SetSamplingMask(field(0, 4)));
    if (code == 0x8724) {
        if (data.substr(4) != "0000") return refused(Refusal::Format);
        return refused(model_.SetSamplingCounts(static_cast<int>(field(0, 2)), static_cast<int>(field(2, 2))));
    }
    if (code == 0x8722) return refused(model_.StartSampling(static_cast<std::uint16_t>(field(0, 4))));
    if (code == 0x8723) return refused(model_.StopSampling(static_cast<std::uint16_t>(field(0, 4))));
    if (code == 0x0720) {
        // An analog slot 1-4: its channel (monitor type), the monitor's attribute, the full scale
        // of its 16-bit word.
        const std::uint32_t slot = field(0, 4);
        if (slot < 1 || slot > 4) return refused(Refusal::DataRange);
        const int channel = model_.Sampling().analog[slot - 1];
        const MonitorSpec* spec = model_.MonitorOf(channel);
        return read(Hex(static_cast<std::uint32_t>(channel), 2) +
                    (spec ? Attribute(spec->decimals, spec->unit) : "00") + "FFFF");
    }
    // ---- the monitor tables
    if (in(0x0600, 0x076F) && code < 0x0700) {
        const int type = static_cast<int>(code >= 0x0670 ? code - 0x0670 : code - 0x0600);
        const auto value = model_.Monitor(type);
        if (!value) return refused(Refusal::DataRange);
        const MonitorSpec* spec = model_.MonitorOf(type);
        return read(Hex(*value, 6) + Attribute(spec->decimals, spec->unit));
    }
    // ---- configuration
    if (code == 0x0500)
        return read(Hex(static_cast<std::uint32_t>(d.modelCode), 2) +
                    Hex(static_cast<std::uint32_t>(d.capacityCode), 4) +
                    Hex(static_cast<std::uint32_t>(d.voltageCode), 1) + "0");
    if (code == 0x8500) {
        model_.SetPuCode(data);
        return o;
    }
    if (code == 0x0FD0 || code == 0x0FD1) {
        std::string version = d.version;
        version.resize(4, ' ');
        return read(std::string(1, d.subNumber) + d.region + "00" + version);
    }
    if (in(0x0470, 0x047F)) return read(Hex(model_.FunctionInfo(static_cast<int>(code - 0x0470)), 8));
    if (in(0x8470, 0x847F)) {
        model_.SetFunctionInfo(static_cast<int>(code - 0x8470), field(0, 8));
        return o;
    }
    // ---- the machine analyzer
    if (code == 0x8700) {
        if (data == "0000") return refused(model_.StartAnalyzer(0, 0));
        if (data.substr(0, 2) != "01") return refused(Refusal::DataRange);
        return refused(model_.StartAnalyzer(1, static_cast<int>(field(2, 2))));
    }
    if (in(0x8701, 0x8704)) {
        AnalyzerState& a = model_.Analyzer();
        if (a.tuning == 1) return refused(Refusal::Mode);
        const int value = static_cast<int>(field(0, 4));
        switch (code) {
        case 0x8701: a.torque = value; break;
        case 0x8702: a.strokeLimit = value; break;
        case 0x8703:
            if (value > 1) return refused(Refusal::DataRange);
            a.axisDirection = value;
            break;
        default: a.filterTimeConst = value; break;
        }
        return o;
    }
    if (code == 0x0700) {
        const AnalyzerState& a = model_.Analyzer();
        return read(Hex(static_cast<std::uint32_t>(a.tuning), 2) + Hex(static_cast<std::uint32_t>(a.error), 2));
    }
    if (code == 0x0706) return read(Hex(model_.RatedTorque(), 8));
    if (code == 0x0707) {
        const auto point = model_.AnalyzerPoint(static_cast<int>(field(0, 4)));
        if (!point) return refused(Refusal::Mode);
        return read(Hex(point->first & 0xFFFFu, 4) + Hex(point->second & 0xFFFFu, 4));
    }
    return std::nullopt;
}

}  // namespace twr::invsim
