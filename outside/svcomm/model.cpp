/*
 * Turns the JSON descriptions of amplifier models and of option units into plain structures,
 * answers lookups in them, and converts parameter values between text and scaled integers. For a
 * folder of models, each file is first merged with the base it names, if any, then read into one
 * ModelDescription, then entered in a map. The reading order matters where one field is checked
 * against another: a parameter's decimals and digits come before its values, the memory areas
 * before the live variables, the pins before the status words. A refused value is thrown as a
 * ModelError that gathers the file and mostly the field on its way up, and it ends the load of the
 * whole folder, so a caller gets a complete map or none.
 */
#include "outside/svcomm/model.h"

#include "outside/svcomm/diagnosis_items.h"
#include "outside/svcomm/servo_machine.h"

#include "outside/svcomm/model_json.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/installation/installation.h"
#include "platform/registry/registry.h"

namespace twr::svcomm {

namespace {

// Cuts spaces and tabs at both ends only. A line break inside or at the end of the text stays, and
// ParameterDef::Parse then refuses it as a character that is no digit.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    // A blank or empty text has no first character to keep; without this return, substr would be
    // called with npos as its start and throw.
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

}  // namespace

// Writes a raw integer as the text a user reads, the inverse of Parse for values within the
// parameter's range. Hexadecimal values are padded to `digits` places, so 0x3D with four digits
// gives "003D"; the width is a minimum, and a longer value is written in full. Decimal values get
// their point by position in the digit string, with no floating-point step that could alter a
// digit.
std::string ParameterDef::Format(std::int64_t raw) const {
    if (valueType == VALUE_TYPE_HEX) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(raw));
        return buf;
    }
    // The sign is set aside so that zero padding and the point work on the magnitude alone: -5
    // with two decimals becomes "5", "005", "0.05" and finally "-0.05".
    bool negative = raw < 0;
    std::uint64_t mag = negative ? static_cast<std::uint64_t>(-raw) : static_cast<std::uint64_t>(raw);
    std::string digitsText = std::to_string(mag);
    if (decimals > 0) {
        // Guarantees one digit before the point. With two decimals, 5 has one digit, so 2 + 1 - 1
        // = 2 zeros go in front and the point lands in "0.05"; 123 needs none and gives "1.23".
        if (digitsText.size() <= static_cast<size_t>(decimals))
            digitsText.insert(0, static_cast<size_t>(decimals) + 1 - digitsText.size(), '0');
        digitsText.insert(digitsText.size() - static_cast<size_t>(decimals), ".");
    }
    return negative ? "-" + digitsText : digitsText;
}

// Reads a user's or a description's text into the raw integer, counted in steps of the last
// decimal: "1.5" with one decimal is 15. It gives nullopt for text that is empty, malformed or too
// large, and does not look at min or max, which the caller compares. Decimal text finer than the
// step is rounded, not refused.
std::optional<std::int64_t> ParameterDef::Parse(const std::string& textIn) const {
    std::string text = Trim(textIn);
    // With at most 18 characters the whole part of a decimal text stays below 10^18 and fits 64
    // bits; what can still overflow is the scaling further down, or a long hexadecimal text.
    if (text.empty() || text.size() > 18) return std::nullopt;
    // Hexadecimal text takes digits of either case and nothing else: a sign, a point or an "0x"
    // prefix is refused at its first foreign character.
    if (valueType == VALUE_TYPE_HEX) {
        std::int64_t v = 0;
        for (char c : text) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
            // The value must fit a signed 64-bit integer, so 7FFFFFFFFFFFFFFF is the largest
            // accepted. Leading zeros cost nothing here, since the test is on the value and not on
            // the number of digits.
            if (__builtin_mul_overflow(v, 16, &v) || __builtin_add_overflow(v, d, &v)) return std::nullopt;
        }
        return v;
    }
    // `decimals` sets how often frac and scale are multiplied by ten below, and those loops carry
    // no overflow test of their own; the bound is checked here because a ParameterDef can be
    // filled by other code than the loader.
    if (decimals < 0 || decimals > kMaxDecimals) return std::nullopt;
    size_t pos = 0;
    bool negative = false;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
    }
    // The digits before and after the point are gathered as two integers and joined at the end, so
    // the result is exact for every accepted text.
    std::int64_t whole = 0, frac = 0;
    int fracDigits = 0;
    // Digits finer than the step are kept as text, because rounding must tell an exact half from
    // anything above it, and a later digit can decide that.
    std::string extra;
    bool anyDigit = false, point = false;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        // Only the first point is taken here. A second one is no digit either, so it falls through
        // to the refusal, as does a sign anywhere but in front.
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Counts digits on either side of the point, so ".5" and "5." are both values while
            // "." or "-" alone is not.
            anyDigit = true;
            if (!point) {
                if (__builtin_mul_overflow(whole, 10, &whole) || __builtin_add_overflow(whole, c - '0', &whole))
                    return std::nullopt;
            } else {
                if (fracDigits >= decimals) {
                    // Digits beyond the parameter's step decide its rounding.
                    extra += c;
                    // The discarded digit must not reach frac: frac would then hold more than
                    // `decimals` places and no longer match the scale.
                    continue;
                }
                frac = frac * 10 + (c - '0');
                ++fracDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    // Brings a short fraction up to the step: "1.5" with three decimals has frac 5, which becomes
    // 500, and with whole 1 and scale 1000 the value is 1500.
    for (int i = fracDigits; i < decimals; ++i) frac *= 10;
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::int64_t v = 0;
    if (__builtin_mul_overflow(whole, scale, &v) || __builtin_add_overflow(v, frac, &v)) return std::nullopt;
    // A text finer than the step is stored rounded to the step, a half to the even neighbour.
    if (!extra.empty()) {
        // Above half means a first extra digit over 5, or a 5 followed by anything other than
        // zeros. With one decimal, "1.251" leaves "51" and goes up to 13, while "1.250" leaves
        // "50", an exact half.
        const bool aboveHalf =
            extra[0] > '5' || (extra[0] == '5' && extra.find_first_not_of('0', 1) != std::string::npos);
        const bool half = extra[0] == '5' && !aboveHalf;
        // An exact half moves only an odd value: with one decimal "1.25" stays 12 and "1.35" goes
        // from 13 to 14. The increment is checked as well, since it can pass the largest integer.
        if ((aboveHalf || (half && v % 2 != 0)) && __builtin_add_overflow(v, 1, &v)) return std::nullopt;
    }
    // The sign comes last, so rounding works on the magnitude and is the same on both sides of
    // zero: "-1.35" with one decimal gives -14. A magnitude of zero comes back as plain 0.
    return negative ? -v : v;
}

// Returns a pointer into the group's own list, or null when no parameter has the number. The
// pointer holds only while the list is not changed. The loader calls it on the half-built group to
// find repeated numbers.
const ParameterDef* GroupDef::Find(int n) const {
    for (const auto& p : parameters)
        if (p.number == n) return &p;
    return nullptr;
}

// Searches by the group's number, not its position in the list, and gives null for an unknown one.
// The pointer refers to the description's own group.
const GroupDef* ModelDescription::FindGroup(int n) const {
    for (const auto& g : groups)
        if (g.number == n) return &g;
    return nullptr;
}

// The type for a sub-kind that has its own entry, otherwise the description's general type, so
// there is an answer for any number. The result is a reference into this description and must not
// outlive it.
const std::string& ModelDescription::AmplifierTypeOf(int kind) const {
    auto it = subKindTypes.find(kind);
    return it != subKindTypes.end() ? it->second : amplifierType;
}

// Finds only the items whose text the description supplies; null therefore also comes back for an
// index that the item table fills from another source.
const DiagnosisItem* ModelDescription::FindDiagnosis(int index) const {
    for (const auto& d : diagnosis)
        if (d.index == index) return &d;
    return nullptr;
}

// Also the duplicate test while the signals are read: each code is looked up among those already
// stored before it is added.
const AnalogSignal* ModelDescription::FindAnalog(int code) const {
    for (const auto& a : analogSignals)
        if (a.code == code) return &a;
    return nullptr;
}

// Compares the key exactly, upper and lower case apart. Keys are unique within a loaded
// description, because the reader refuses a key this function already finds.
const CommandEntry* ModelDescription::FindCommand(const std::string& key) const {
    for (const auto& c : commands)
        if (c.key == key) return &c;
    return nullptr;
}

// Finds a command by what it is for as well as by its code. Role and code pair are not checked for
// uniqueness on loading, so the first match in the order of the file wins.
const CommandEntry* ModelDescription::FindRole(const std::string& role, const std::string& command,
                                               const std::string& dataNo) const {
    // Code and data number are compared without regard to case, so "1a" matches "1A"; the role is
    // compared exactly. The length test comes first because std::equal reads as many characters of
    // b as a has.
    auto same = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
               });
    };
    for (const auto& c : commands)
        if (c.role == role && same(c.command, command) && same(c.dataNo, dataNo)) return &c;
    return nullptr;
}

// The alarm number is a text and is matched as such, so "1A" and "1a", or "10" and "010", are
// different alarms.
const AlarmDef* ModelDescription::FindAlarm(const std::string& no) const {
    for (const auto& a : alarms)
        if (a.no == no) return &a;
    return nullptr;
}

namespace {

// The motor, monitor, signal and command fields of a description. `field` names the field being
// read, for the error when one has the wrong JSON type.
void ReadMotionFields(const nlohmann::json& j, ModelDescription& m, std::string& field) {
    // `field` is set before each section is touched: when the JSON library throws,
    // LoadModelDescription puts its present value in the message, and a section read without
    // setting it would be reported under the name of the one before.
    field = "fullyClosed";
    if (j.contains("fullyClosed")) {
        const auto& o = j.at("fullyClosed");
        auto& e = m.loadEncoder;
        // The section's presence alone declares the encoder; an empty object keeps the default
        // kind, pulses and direction.
        e.present = true;
        e.kind = o.value("encoderKind", e.kind);
        e.pulsesPerRev = o.value("pulsesPerLoadRev", e.pulsesPerRev);
        // Reduced to its sign, so later code can multiply by it: -3 becomes -1, and 0 or any
        // positive number becomes 1.
        e.direction = o.value("direction", e.direction) < 0 ? -1 : 1;
        if (e.kind < 0 || e.kind > 15 || e.pulsesPerRev < 1)
            throw ModelError("fullyClosed: the encoder kind lies in 0-15 and its pulses per load revolution above 0");
    }
    field = "motor";
    if (j.contains("motor")) {
        const auto& o = j.at("motor");
        PlantMotor& c = m.motor;
        // Each constant the description leaves out keeps the default that PlantMotor carries, so a
        // description needs to name only what differs.
        c.inertia = o.value("inertia", c.inertia);
        c.loadRatio = o.value("loadRatio", c.loadRatio);
        c.resonanceHz = o.value("resonanceHz", c.resonanceHz);
        c.damping = o.value("damping", c.damping);
        c.coulombFriction = o.value("coulombFriction", c.coulombFriction);
        c.viscousFriction = o.value("viscousFriction", c.viscousFriction);
        c.ratedTorque = o.value("ratedTorque", c.ratedTorque);
        c.maxTorque = o.value("maxTorque", c.maxTorque);
        c.ratedSpeed = o.value("ratedSpeed", c.ratedSpeed);
        c.maxSpeed = o.value("maxSpeed", c.maxSpeed);
        c.pulsesPerRev = o.value("pulsesPerRev", c.pulsesPerRev);
        c.currentLagMs = o.value("currentLagMs", c.currentLagMs);
        c.speedDetectionMs = o.value("speedDetectionMs", c.speedDetectionMs);
        c.gravityTorque = o.value("gravityTorque", c.gravityTorque);
        // The characteristic follows the motor's own values unless the description gives it.
        c.bendSpeed = o.value("bendSpeed", c.maxSpeed);
        // These fallbacks use maxSpeed, maxTorque and ratedTorque as read above, so they must stay
        // below those lines. With maxTorque 3.8 and nothing else given, the torque at top speed is
        // 3.8 too, and the curve is flat.
        c.maxTorqueAtMaxSpeed = o.value("maxTorqueAtMaxSpeed", c.maxTorque);
        c.ratedTorqueAtMaxSpeed = o.value("ratedTorqueAtMaxSpeed", c.ratedTorque);
        c.bend1Speed = o.value("bend1Speed", c.bend1Speed);
        c.bend2Speed = o.value("bend2Speed", c.bend2Speed);
        c.bend2Torque = o.value("bend2Torque", c.bend2Torque);
        c.bend3Speed = o.value("bend3Speed", c.bend3Speed);
        c.bend3Torque = o.value("bend3Torque", c.bend3Torque);
        c.extraMaxTorqueAtMaxSpeed = o.value("extraMaxTorqueAtMaxSpeed", c.extraMaxTorqueAtMaxSpeed);
        c.extraBendSpeed = o.value("extraBendSpeed", c.extraBendSpeed);
        c.rowFlag = o.value("rowFlag", c.rowFlag);
        c.ratedOutput = o.value("ratedOutput", c.ratedOutput);
        c.ratedCurrent = o.value("ratedCurrent", c.ratedCurrent);
        c.noLoadCurrent = o.value("noLoadCurrent", c.noLoadCurrent);
        // Both ends are included, which the fallbacks need: a bend speed left out equals maxSpeed
        // and must pass.
        const auto inTorque = [&c](double t) { return t >= 0 && t <= c.maxTorque; };
        const auto inSpeed = [&c](double n) { return n >= 0 && n <= c.maxSpeed; };
        // Runs before the test of the constants, so a rated torque above the maximum, with no
        // ratedTorqueAtMaxSpeed given, is reported as a fault of the characteristic. rowFlag has
        // to fit a signed 16-bit word.
        if (!inSpeed(c.bendSpeed) || !inTorque(c.maxTorqueAtMaxSpeed) || !inTorque(c.ratedTorqueAtMaxSpeed) ||
            !inSpeed(c.bend1Speed) || !inSpeed(c.bend2Speed) || !inSpeed(c.bend3Speed) || !inTorque(c.bend2Torque) ||
            !inTorque(c.bend3Torque) || !inTorque(c.extraMaxTorqueAtMaxSpeed) || !inSpeed(c.extraBendSpeed) ||
            c.rowFlag < -32768 || c.rowFlag > 32767)
            throw ModelError("motor characteristic out of range");
        // Some of these are divisors elsewhere: MachineAnalyzer scales its torque step and its
        // readings by ratedTorque, so zero cannot be let in. Gravity may pull either way, hence
        // the magnitude, but the motor must be able to hold it with its maximum torque.
        if (c.inertia <= 0 || c.loadRatio < 0 || c.resonanceHz <= 0 || c.damping < 0 || c.ratedTorque <= 0 ||
            c.maxTorque < c.ratedTorque || c.ratedSpeed <= 0 || c.maxSpeed < c.ratedSpeed || c.pulsesPerRev <= 0 ||
            c.currentLagMs <= 0 || !(c.speedDetectionMs >= 0 && c.speedDetectionMs <= kMaxSpeedDetectionMs) ||
            std::abs(c.gravityTorque) > c.maxTorque)
            throw ModelError("motor constants out of range");
    }
    field = "monitor";
    if (j.contains("monitor")) {
        const auto& o = j.at("monitor");
        MonitorDesc& d = m.monitor;
        d.basePeriodMs = o.value("basePeriodMs", d.basePeriodMs);
        // Falls back to the base period just read, not to the struct's default, so a description
        // that gives one period has it on both connections.
        d.basePeriodUsbMs = o.value("basePeriodUsbMs", d.basePeriodMs);
        d.bufferSize = o.value("bufferSize", d.bufferSize);
        d.largestRecord = o.value("largestRecord", d.largestRecord);
        // A largest record equal to the buffer is accepted, a smaller one is not.
        if (d.basePeriodMs <= 0 || d.basePeriodUsbMs <= 0 || d.bufferSize < 1 || d.largestRecord < d.bufferSize)
            throw ModelError("monitor sizes out of range");
    }
    // "signals" is an object of lists; the older empty array means none.
    field = "signals";
    if (j.contains("signals") && j.at("signals").is_object()) {
        const auto& o = j.at("signals");
        for (const auto& a : o.value("analog", nlohmann::json::array())) {
            AnalogSignal s;
            s.code = a.at("code").get<int>();
            s.name = a.value("name", "");
            s.caption = a.value("caption", "");
            s.unit = a.value("unit", "");
            s.source = a.value("source", "");
            s.levelFactor = a.value("levelFactor", 1.0);
            s.a = a.value("a", 1.0);
            s.b = a.value("b", 1.0);
            s.yScale = a.value("yScale", 0.0);
            s.yScales = a.value("yScales", std::vector<double>{});
            s.levels = a.value("levels", std::vector<double>{});
            s.c = a.value("c", 0.0);
            s.d = a.value("d", 0.0);
            // The code must be new and fit one byte. The three factors may not be zero, and c may
            // not lie above d; equal values pass, as the default pair of zeros does.
            if (s.code < 0 || s.code > 255 || m.FindAnalog(s.code) || s.levelFactor == 0 || s.a == 0 || s.b == 0 ||
                s.c > s.d)
                throw ModelError("analog signal " + std::to_string(s.code) + ": code repeated or out of range");
            m.analogSignals.push_back(std::move(s));
        }
        // Positions must rise strictly from entry to entry, which rules out duplicates without a
        // search. Gaps are allowed: 0, 3, 7 passes, while 3, 3 or 5, 4 is refused. The two lists
        // are checked apart from each other.
        auto list = [&](const char* key, std::vector<DigitalSignal>& out) {
            for (const auto& d : o.value(key, nlohmann::json::array())) {
                DigitalSignal s;
                s.position = d.at("position").get<int>();
                s.name = d.value("name", "");
                s.code = d.value("code", 0);
                s.source = d.value("source", "");
                if (s.position < 0 || s.position > 127 || (!out.empty() && s.position <= out.back().position))
                    throw ModelError(std::string(key) + ": positions out of order or range");
                out.push_back(std::move(s));
            }
        };
        list("digital1", m.digitalList1);
        list("digital2", m.digitalList2);
    }
    field = "commands";
    // A missing list means no commands. Within an entry the key, code and data number are
    // required, and a missing one is refused under the name "commands".
    for (const auto& c : j.value("commands", nlohmann::json::array())) {
        CommandEntry e;
        e.key = c.at("key").get<std::string>();
        e.command = c.at("command").get<std::string>();
        e.dataNo = c.at("dataNo").get<std::string>();
        e.role = c.value("role", "");
        e.read = c.value("read", false);
        for (const auto& p : c.value("parameters", nlohmann::json::array()))
            e.parameters.emplace_back(p.at("group").get<std::string>(), p.at("number").get<int>());
        // Lengths are exact: four characters for the key, two each for the code and the data
        // number. The characters themselves are not examined.
        if (e.key.size() != 4 || e.command.size() != 2 || e.dataNo.size() != 2 || m.FindCommand(e.key))
            throw ModelError("command " + e.key + ": key, code or data number malformed or repeated");
        m.commands.push_back(std::move(e));
    }
    field = "memory";
    if (j.contains("memory")) {
        const auto& o = j.at("memory");
        // Addresses are hexadecimal texts without a prefix. The digit test is needed because
        // std::stoul by itself would take a sign, leading blanks or "0x"; the limit of eight
        // digits keeps the result within 32 bits.
        auto address = [](const nlohmann::json& v) {
            const std::string text = v.get<std::string>();
            if (text.empty() || text.size() > 8 ||
                text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                throw ModelError("memory: address " + text + " is not one to eight hexadecimal digits");
            return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
        };
        const std::string order = o.value("byteOrder", std::string("little"));
        if (order != "little" && order != "big") throw ModelError("memory: byteOrder is little or big");
        // Stored before the areas are read, because the initial words are laid out in bytes by
        // this order.
        m.memory.bigEndian = order == "big";
        for (const auto& a : o.value("areas", nlohmann::json::array())) {
            MemoryArea area;
            area.start = address(a.at("start"));
            area.readOnly = a.value("readOnly", false);
            for (const auto& v : a.value("values32", nlohmann::json::array())) {
                // Read as 64 bits and then narrowed, so a word may be written signed or unsigned:
                // -1 and 4294967295 both give FFFFFFFF.
                const auto word = static_cast<std::uint32_t>(v.get<std::int64_t>());
                // Lays the word out as the amplifier's memory holds it. 0x11223344 becomes 44 33
                // 22 11 in little order and 11 22 33 44 in big order, where the first byte is the
                // word shifted right by 24.
                for (int i = 0; i < 4; ++i)
                    area.init.push_back(static_cast<std::uint8_t>(word >> (m.memory.bigEndian ? 8 * (3 - i) : 8 * i)));
            }
            // Without a size the area is as long as its values, so an area with neither size nor
            // values comes to 0 and is refused. A larger size leaves bytes beyond the initial
            // values.
            const std::int64_t size = a.value("size", static_cast<std::int64_t>(area.init.size()));
            if (size <= 0 || size > (1 << 20) || size < static_cast<std::int64_t>(area.init.size()))
                throw ModelError("memory: an area needs 1 byte to 1 MiB, at least its values");
            area.size = static_cast<std::uint32_t>(size);
            // One unsigned subtraction per direction tests for overlap, the one that would be
            // negative wrapping to a large number. With an area at 1000 of size 100 (hexadecimal),
            // a start at 1080 is 80 into it and is refused; one at 1100 gives 100, which is not
            // below the size, so touching areas pass.
            for (const MemoryArea& other : m.memory.areas)
                if (area.start - other.start < other.size || other.start - area.start < area.size)
                    throw ModelError("memory: areas overlap");
            m.memory.areas.push_back(std::move(area));
        }
        for (const auto& v : o.value("live", nlohmann::json::array())) {
            LiveVariable live;
            live.address = address(v.at("address"));
            live.source = v.at("source").get<std::string>();
            live.scale = v.value("scale", 1.0);
            // The lookup on a default state only asks whether the source name is known; its value
            // is not used. A misspelt name thus fails on loading and not when the memory is first
            // read.
            if (!MachineValue(MachineState{}, live.source)) throw ModelError("memory: no machine value " + live.source);
            // A live variable is a 32-bit word, so its first and its last byte are both looked up:
            // one that starts in the last three bytes of the memory is refused.
            const MemoryArea* area = m.memory.Find(live.address);
            if (!area || area->readOnly || !m.memory.Find(live.address + 3))
                throw ModelError("memory: a live variable lies in RAM, four bytes");
            m.memory.live.push_back(std::move(live));
        }
    }
    field = "testSignalBits";
    if (j.contains("testSignalBits")) {
        const auto bits = j.at("testSignalBits").get<std::vector<int>>();
        // The count must be exact before the copy below, which writes into the description's
        // existing elements and does not add any. A bit number may occur twice.
        if (bits.size() != 11 || std::any_of(bits.begin(), bits.end(), [](int b) { return b < 0 || b > 31; }))
            throw ModelError("testSignalBits needs 11 bit numbers from 0 to 31");
        std::copy(bits.begin(), bits.end(), m.testSignalBits.begin());
    }
    field = "pointTable";
    if (j.contains("pointTable")) {
        const auto& o = j.at("pointTable");
        // Zero points is a valid table size, so a model can have the section without any points.
        m.pointCount = o.value("points", m.pointCount);
        m.pointColumns = o.value("columns", m.pointColumns);
        m.stmGroup = std::stoi(o.value("stmGroup", std::string("0")));
        m.stmNumber = std::stoi(o.value("stmNumber", std::string("1")));
        if (m.pointCount < 0 || m.pointCount > 255 || (m.pointColumns != 7 && m.pointColumns != 8))
            throw ModelError("pointTable needs 0 to 255 points and 7 or 8 columns");
    }
    field = "pins";
    if (j.contains("pins")) m.pins = ReadPinList(j.at("pins"));
    field = "diagnosisPins";
    if (j.contains("diagnosisPins")) m.diagnosisPins = ReadDiagnosisPins(j.at("diagnosisPins"));
    field = "statusWords";
    // The pins go in as well, because a source such as "output:2" is an index into the outputs
    // read just before.
    if (j.contains("statusWords")) m.statusWords = ReadStatusWords(j.at("statusWords"), m.pins);
    field = "deviceParams";
    for (const auto& r : j.value("deviceParams", nlohmann::json::array()))
        m.deviceParams.push_back({r.at("group").get<std::string>(), r.at("first").get<int>(), r.at("last").get<int>()});
    field = "ioFunctions";
    // Anything but an object is passed over as if absent, so the two lists stay empty.
    if (j.contains("ioFunctions") && j.at("ioFunctions").is_object()) {
        // One reader for both sides, so inputs and outputs obey the same limits: a code of one to
        // three characters, selection 0 to 4, bit 0 to 15. Codes are not compared with each other.
        auto functions = [&](const char* key, std::vector<IoFunctionDef>& out) {
            for (const auto& f : j.at("ioFunctions").value(key, nlohmann::json::array())) {
                IoFunctionDef d;
                d.code = f.at("code").get<std::string>();
                d.symbols = f.value("symbols", ",,,");
                d.name = f.value("name", "");
                d.selection = f.value("selection", 0);
                d.bit = f.value("bit", 0);
                d.displayClass = f.value("class", "");
                d.state = f.value("state", "");
                if (d.code.empty() || d.code.size() > 3 || d.selection < 0 || d.selection > 4 || d.bit < 0 ||
                    d.bit > 15)
                    throw ModelError(std::string(key) + " function \"" + d.code +
                                     "\": code, selection or bit out of range");
                out.push_back(std::move(d));
            }
        };
        functions("inputs", m.inputFunctions);
        functions("outputs", m.outputFunctions);
    }
    field = "testRun";
    if (j.contains("testRun")) {
        const auto& o = j.at("testRun");
        TestRunDesc& t = m.testRun;
        t.maxSpeed = o.value("maxSpeed", t.maxSpeed);
        t.maxTimeConstant = o.value("maxTimeConstant", t.maxTimeConstant);
        t.keepAliveMs = o.value("keepAliveMs", t.keepAliveMs);
        t.readyDelayMs = o.value("readyDelayMs", t.readyDelayMs);
        t.servoOnAllowed = o.value("servoOnAllowed", t.servoOnAllowed);
        t.positionMode = o.value("positionMode", t.positionMode);
        t.diagnosisHoldMs = o.value("diagnosisHoldMs", t.diagnosisHoldMs);
        // Only the ready delay may be zero; the other limits must be positive.
        if (t.maxSpeed <= 0 || t.maxTimeConstant <= 0 || t.keepAliveMs <= 0 || t.readyDelayMs < 0 ||
            t.diagnosisHoldMs <= 0)
            throw ModelError("testRun limits out of range");
    }
}

}  // namespace

// Returns the description in full, whether the file stands alone or is a variant. A variant names
// its base in "special"."base" and holds only the differences, in three kinds: identity fields,
// changes to single parameters, and whole top-level fields. The base is loaded first and the
// differences are laid over it, so the caller sees no trace of the split. Values are not judged
// here; that happens once the result is read.
nlohmann::json ReadDescriptionJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw ModelError(file.string() + ": cannot be opened");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw ModelError(file.string() + ": " + e.what());
    }
    // The parser also accepts a bare list or number as a complete document, and the lookups below
    // need an object.
    if (!j.is_object()) throw ModelError(file.string() + ": the description is " + j.type_name() + ", not an object");
    const auto special = j.find("special");
    if (special == j.end()) return j;
    if (!special->is_object())
        throw ModelError(file.string() + ": field \"special\" is " + special->type_name() + ", not an object");
    const auto baseName = special->find("base");
    // A "special" section without a base is a variant written out in full, and needs no merging.
    if (baseName == special->end()) return j;
    if (!baseName->is_string())
        throw ModelError(file.string() + ": field \"special\".\"base\" is " + baseName->type_name() + ", not a text");
    // The base's name is relative to the folder of the variant, not to the working folder.
    const std::filesystem::path baseFile = file.parent_path() / baseName->get<std::string>();
    if (baseFile == file) throw ModelError(file.string() + ": a variant cannot be its own base");
    // The base may itself be a variant; the call returns it already merged, so changes apply from
    // the innermost base outwards.
    nlohmann::json base = ReadDescriptionJson(baseFile);
    try {
        // Held in a variable on purpose: items() only refers to its object, and the temporary that
        // value() returns would be gone before the loop reads it. Fields are laid over one by one,
        // so a variant that gives only a name keeps the type of its base.
        const nlohmann::json identity = j.value("identity", nlohmann::json::object());
        for (const auto& [key, value] : identity.items()) base["identity"][key] = value;
        for (const auto& change : j.value("changes", nlohmann::json::array())) {
            const std::string group = change.at("group").get<std::string>();
            const int number = change.at("number").get<int>();
            // Points into `base`, so the change below is written straight into the merged
            // description. It stays valid because nothing is added to the lists in between.
            nlohmann::json* target = nullptr;
            for (auto& g : base.at("groups")) {
                if (g.at("name") != group) continue;
                for (auto& p : g.at("parameters"))
                    if (p.at("number") == number) target = &p;
            }
            // A change can only alter a parameter the base has. A wrong group or number is refused
            // here and does not pass as a new, incomplete parameter.
            if (!target)
                throw ModelError(file.string() + ": no parameter " + group + std::to_string(number) + " to change");
            // Group and number only locate the parameter; the other fields overwrite or extend it.
            // A change that gives only "init" leaves min, max and name as the base has them.
            for (const auto& [key, value] : change.items())
                if (key != "group" && key != "number") (*target)[key] = value;
        }
        // Other fields replace the base's as a whole: a variant with an "alarms" list has those
        // alarms only. "special" is carried over too, which gives the result the variant's own set
        // number in place of the base's.
        for (const auto& [key, value] : j.items())
            if (key != "identity" && key != "changes") base[key] = value;
    } catch (const nlohmann::json::exception& e) {
        throw ModelError(file.string() + ": " + e.what());
    }
    return base;
}

// The status words: at most ten, each bit at most once, a known source (an output index among
// the pins), keys and names within their widths.
std::vector<StatusWordDef> ReadStatusWords(const nlohmann::json& j, const PinList& pins) {
    // Sources that stand by themselves. The numbered ones are written with a colon, as "input:4",
    // and are taken apart below.
    static const char* const kStates[] = {"servoOn",     "ready",        "inPosition", "zeroSpeed",
                                          "torqueLimit", "speedReached", "brake",      "alarm"};
    std::vector<StatusWordDef> words;
    for (const auto& w : j) {
        StatusWordDef word;
        word.title = w.value("title", "");
        if (word.title.size() > 16) throw ModelError("statusWords: a title above 16 characters");
        // One mask bit for each bit already taken. It starts anew with every word, so the same bit
        // number can serve in several words.
        LONG used = 0;
        for (const auto& b : w.value("bits", nlohmann::json::array())) {
            StatusBitDef bit;
            bit.bit = b.at("bit").get<int>();
            bit.key = b.value("key", "");
            bit.name = b.value("name", "");
            bit.source = b.at("source").get<std::string>();
            // The range is tested before the shift, which would be undefined for a negative number
            // or one beyond the width of the mask.
            if (bit.bit < 0 || bit.bit > 31 || (used >> bit.bit & 1) || bit.key.size() > 5 || bit.name.size() > 16)
                throw ModelError("statusWords: bit " + std::to_string(bit.bit) + " repeated, out of 0-31 or too long");
            used |= LONG{1} << bit.bit;
            const std::string& src = bit.source;
            const auto colon = src.find(':');
            bool known = std::find(std::begin(kStates), std::end(kStates), src) != std::end(kStates);
            // Only a colon followed by digits to the end counts as numbered: "input:" and
            // "input:4x" remain unknown and are refused.
            if (colon != std::string::npos && colon + 1 < src.size() &&
                src.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
                const int n = std::stoi(src.substr(colon + 1));
                const std::string kind = src.substr(0, colon);
                // Inputs count from 0 to 31, test inputs from 1 to 11, outputs from 0 within the
                // pin list given: with three outputs "output:2" is known and "output:3" is not.
                known = (kind == "input" && n <= 31) || (kind == "testInput" && n >= 1 && n <= 11) ||
                        (kind == "output" && n < static_cast<int>(pins.outputs.size()));
            }
            if (!known) throw ModelError("statusWords: no signal " + src);
            word.bits.push_back(std::move(bit));
        }
        words.push_back(std::move(word));
    }
    if (words.size() > kStatusWords) throw ModelError("statusWords: more than ten words");
    return words;
}

// Reads the two tables with the same rules. A place may leave out its bit and both names, and
// still counts as one of the places in its table. Errors name the table but not the file, which
// the callers add.
DiagnosisPinTables ReadDiagnosisPins(const nlohmann::json& tables) {
    DiagnosisPinTables t;
    auto table = [&](const char* key, std::vector<DiagnosisPinRecord>& out) {
        for (const auto& r : tables.value(key, nlohmann::json::array())) {
            DiagnosisPinRecord d;
            d.bit = r.value("bit", 0);
            d.input = r.value("input", "");
            d.output = r.value("output", "");
            // Names are measured in bytes, so a character outside ASCII takes more than one.
            if (d.bit < 0 || d.bit > 15 || d.input.size() > kDiagnosisPinNameBytes ||
                d.output.size() > kDiagnosisPinNameBytes)
                throw ModelError(std::string("diagnosisPins ") + key + ": bit not 0 to 15 or a name above 10 bytes");
            out.push_back(std::move(d));
        }
        if (out.size() > kDiagnosisPinPlaces)
            throw ModelError(std::string("diagnosisPins ") + key + ": more than 20 places");
    };
    table("run", t.run);
    table("detail", t.detail);
    return t;
}

// Serves models and option units alike. The order of the file is kept, and it carries meaning: it
// supplies missing bits, and status words refer to outputs by their position. Errors name the pin;
// the callers add the file.
PinList ReadPinList(const nlohmann::json& pins) {
    PinList l;
    auto side = [&](const char* key, std::vector<PinDef>& out) {
        for (const auto& p : pins.value(key, nlohmann::json::array())) {
            PinDef d;
            d.designation = p.at("pin").get<std::string>();
            d.name = p.value("name", "");
            // A pin without a bit takes its position in the list, whatever the pins before it were
            // given. In a list whose second pin states bit 8, the third still gets 2. A 33rd pin
            // must state its bit, as its position 32 is out of range.
            d.bit = p.value("bit", static_cast<int>(out.size()));
            d.kind = p.value("kind", 0);
            d.labelArray = p.value("labelArray", "");
            d.labelIndex = p.value("labelIndex", 0);
            d.fixedCode = p.value("fixedCode", "");
            d.state = p.value("state", "");
            if (p.contains("fixedNames")) {
                const auto& names = p.at("fixedNames");
                // Either both names or no such field: the list must have two entries, each at most
                // 10 bytes. An entry that is no text makes the JSON library throw, and the caller
                // reports that.
                if (!names.is_array() || names.size() != 2 || names[0].get<std::string>().size() > 10 ||
                    names[1].get<std::string>().size() > 10)
                    throw ModelError(std::string("pin ") + d.designation + ": fixedNames not two names of 10 bytes");
                d.fixedName1 = names[0].get<std::string>();
                d.fixedName2 = names[1].get<std::string>();
            }
            if (d.designation.empty() || d.bit < 0 || d.bit > 31 || d.kind < 0 || d.kind > 3 || d.labelIndex < 0 ||
                d.labelIndex > 999)
                throw ModelError(std::string("pin ") + d.designation +
                                 ": designation, bit, kind or label out of range");
            out.push_back(std::move(d));
        }
    };
    side("inputs", l.inputs);
    side("outputs", l.outputs);
    return l;
}

// Reads each .json file of the folder as one option unit, keyed by its type code. A folder that is
// missing or cannot be opened gives an empty map, because the iterator reports into `ec`; a file
// that is present but wrong throws.
std::map<int, UnitDescription> LoadUnitFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // The order in which a folder lists its files is unspecified. Sorted, the same folder always
    // fails at the same file, and for a repeated type code that is the later one by name.
    std::sort(files.begin(), files.end());
    std::map<int, UnitDescription> units;
    for (const auto& f : files) {
        std::ifstream in(f);
        if (!in) throw ModelError(f.string() + ": cannot be opened");
        try {
            const nlohmann::json j = nlohmann::json::parse(in);
            UnitDescription u;
            u.typeCode = j.at("typeCode").get<int>();
            u.optionCard = j.at("optionCard").get<std::string>();
            u.pins = ReadPinList(j.value("pins", nlohmann::json::object()));
            for (const auto& item : j.value("monitorItems", nlohmann::json::array())) {
                UnitMonitorItem m{item.at("code").get<std::string>(), item.at("slot").get<int>()};
                // Compared with the items already taken: code and slot must each be unique within
                // the unit. With slots limited to 1 to 5, a unit has at most five items.
                for (const UnitMonitorItem& known : u.monitorItems) {
                    if (known.slot == m.slot || known.code == m.code)
                        throw ModelError("monitor item " + m.code + ": code or slot given twice");
                }
                if (m.slot < 1 || m.slot > 5 || m.code.empty() || m.code.size() > 3)
                    throw ModelError("monitor item " + m.code + ": code or slot (1-5) out of range");
                u.monitorItems.push_back(std::move(m));
            }
            // The map built so far shows a type code used by an earlier file, so the test works
            // across the whole folder.
            if (u.typeCode <= 0 || u.typeCode > 99 || units.count(u.typeCode))
                throw ModelError("type code " + std::to_string(u.typeCode) + " out of range or repeated");
            // The key can be taken from the object that is being moved, since a move leaves a
            // plain int as it was.
            units.emplace(u.typeCode, std::move(u));
        } catch (const nlohmann::json::exception& e) {
            throw ModelError(f.string() + ": " + e.what());
        } catch (const ModelError& e) {
            // Errors raised above or in ReadPinList know nothing of the file, so its name is put
            // in front here.
            throw ModelError(f.string() + ": " + e.what());
        }
    }
    return units;
}

// Builds one model from its file: identity and lists first, then the parameter groups, then the
// remaining sections through ReadMotionFields. Type, amplifier type, guard word and groups are
// required; most other fields have a fallback. The first fault ends the reading with an exception.
ModelDescription LoadModelDescription(const std::filesystem::path& file) {
    ModelDescription m;
    // Outside the try block, because these errors already carry the file name and would otherwise
    // get it twice.
    nlohmann::json j = ReadDescriptionJson(file);
    // The field being read: a field of the wrong JSON type is refused by its name.
    std::string field = "special";
    try {
        // A description without a set number gets 0, and LoadModelFolder tells ordinary models
        // from variants by that.
        m.special = j.value("special", nlohmann::json::object()).value("number", 0);
        field = "identity";
        const auto& id = j.at("identity");
        m.type = id.at("type").get<int>();
        m.subKind = id.value("subKind", 0);
        m.generation = id.value("generation", "");
        m.amplifierType = id.at("amplifierType").get<std::string>();
        m.name = id.value("name", "");
        m.defaultAmplifierName = id.value("defaultAmplifierName", "");
        m.motorType = id.value("motorType", "");
        m.motorId = id.value("motorId", "0000");
        m.optionCard = id.value("optionCard", "");
        m.printedBoardType = id.value("printedBoardType", "");
        m.encoderVersion = id.value("encoderVersion", "");
        m.langFolder = id.value("langFolder", "US");
        m.modelCode = id.value("modelCode", std::vector<LONG>{});
        // Always 32 entries afterwards: a shorter code is filled up with zeros and a longer one is
        // cut.
        m.modelCode.resize(32, 0);
        m.usbDriverVersion = id.value("usbDriverVersion", 0);
        m.serialNumber = id.value("serialNumber", "");
        m.manufactureDate = id.value("manufactureDate", "");
        m.subProcessorVersion = id.value("subProcessorVersion", "");
        m.romName = id.value("romName", "");
        field = "guardWord";
        m.guardWord = j.at("guardWord").get<std::string>();
        field = "variants";
        // Only entries with an amplifier type of their own are stored; for the others
        // AmplifierTypeOf falls back to the general type.
        for (const auto& v : j.value("variants", nlohmann::json::array()))
            if (v.contains("amplifierType"))
                m.subKindTypes[v.at("subKind").get<int>()] = v.at("amplifierType").get<std::string>();
        field = "diagnosis";
        for (const auto& d : j.value("diagnosis", nlohmann::json::array())) {
            const int index = d.at("index").get<int>();
            // The list holds only the fixed texts the item table takes from the description.
            const DiagnosisItemDef* item = FindDiagnosisItem(index);
            if (!item || item->source != DiagnosisSource::Description)
                throw ModelError("diagnosis item " + std::to_string(index) + " is not a text of the description");
            m.diagnosis.push_back({index, d.value("name", ""), d.at("value").get<std::string>()});
        }
        field = "rotationReasons";
        for (const auto& r : j.value("rotationReasons", nlohmann::json::array())) {
            static const std::map<std::string, RotationCondition> kConditions = {
                {"servoOff", RotationCondition::ServoOff},
                {"noCommand", RotationCondition::NoCommand},
                {"strokeEnd", RotationCondition::StrokeEnd},
                {"torqueLimitZero", RotationCondition::TorqueLimitZero},
                {"alarm", RotationCondition::Alarm},
                {"testModeWithoutMove", RotationCondition::TestModeWithoutMove}};
            const std::string condition = r.at("condition").get<std::string>();
            const auto it = kConditions.find(condition);
            // An unknown condition stops the load, so a misspelt one cannot leave a reason that
            // silently never applies.
            if (it == kConditions.end()) throw ModelError("rotation reason condition \"" + condition + "\" is unknown");
            m.rotationReasons.push_back({r.at("number").get<int>(), r.at("text").get<std::string>(), it->second});
        }
        field = "alarms";
        for (const auto& a : j.value("alarms", nlohmann::json::array()))
            m.alarms.push_back({a.at("no").get<std::string>(), a.value("name", ""), a.value("message", ""),
                                a.value("resettable", true), a.value("detail", 1), a.value("cause", "")});
        field = "alarmHistoryDepth";
        m.alarmHistoryDepth = j.value("alarmHistoryDepth", 16);
        if (m.alarmHistoryDepth < 1 || m.alarmHistoryDepth > 64) throw ModelError("alarmHistoryDepth is not 1 to 64");
        field = "monitorItems";
        // The braces fill MonitorItemDef by position, so this order must follow the order of its
        // members; a member added in the middle of the struct shifts all the values after it.
        for (const auto& item : j.value("monitorItems", nlohmann::json::array()))
            m.monitorItems.push_back({item.at("code").get<std::string>(), item.at("name").get<std::string>(),
                                      item.value("unit", ""), item.value("notCountedAtEnd", false),
                                      item.value("source", ""), item.value("decimals", 0), item.value("hold", ""),
                                      item.value("role", ""), item.value("ioSlot", 0), item.value("constant", 0.0),
                                      item.value("constantWhy", "")});
        for (const MonitorItemDef& item : m.monitorItems)
            if (item.ioSlot < 0 || item.ioSlot > 99) throw ModelError("monitor item ioSlot is not 0 to 99");
        field = "groups";
        for (const auto& g : j.at("groups")) {
            // Set again on each pass, since the previous group left the name of its last parameter
            // here.
            field = "groups";
            GroupDef gd;
            gd.number = g.at("number").get<int>();
            gd.name = g.at("name").get<std::string>();
            gd.title = g.value("title", "");
            gd.unlisted = g.value("unlisted", false);
            int highest = 0;
            field = gd.name + " parameters";
            for (const auto& p : g.at("parameters")) {
                ParameterDef pd;
                field = gd.name + " parameters";
                pd.number = p.at("number").get<int>();
                // From here on the number is known, and a field of the wrong type is reported with
                // its parameter.
                field = gd.name + " " + std::to_string(pd.number);
                pd.symbol = p.value("symbol", "");
                pd.name = p.value("name", "");
                std::string vt = p.value("valueType", "dec");
                if (vt == "hex")
                    pd.valueType = VALUE_TYPE_HEX;
                else if (vt == "dec")
                    pd.valueType = VALUE_TYPE_DECIMAL;
                else
                    throw ModelError("value type \"" + vt + "\" unknown");
                // Names the model, the parameter and the field of a value that is refused.
                const std::string where =
                    "model " + std::to_string(m.type) + ", " + gd.name + " " + std::to_string(pd.number) + ", field ";
                // An absent field takes the fallback unchecked. A given one must be written as an
                // integer, so 2.0 is refused like "2", and it is compared in 64 bits before it is
                // narrowed to int.
                auto bounded = [&](const char* key, int fallback, int low, int high) {
                    if (!p.contains(key)) return fallback;
                    const auto& v = p.at(key);
                    if (!v.is_number_integer() || v.get<std::int64_t>() < low || v.get<std::int64_t>() > high)
                        throw ModelError(where + "\"" + key + "\": " + v.dump() + " is outside " + std::to_string(low) +
                                         ".." + std::to_string(high));
                    return static_cast<int>(v.get<std::int64_t>());
                };
                // Must be known before init, min and max are parsed, as it sets their scale. For
                // hexadecimal parameters it is 0 whatever the file says.
                pd.decimals = pd.valueType == VALUE_TYPE_DECIMAL ? bounded("decimals", 0, 0, kMaxDecimals) : 0;
                pd.wordBits = p.value("wordBits", 24);
                if (pd.wordBits != 16 && pd.wordBits != 24)
                    throw ModelError(gd.name + " " + std::to_string(pd.number) + ": word width not 16 or 24");
                pd.unit = p.value("unit", "");
                pd.attributes = p.value("attributes", std::vector<std::string>{});
                std::string init = p.at("init").get<std::string>();
                // Without "digits" the length of the initial text decides: "003D" gives four.
                // Leading zeros in a description therefore matter.
                if (pd.valueType == VALUE_TYPE_HEX)
                    pd.digits =
                        bounded("digits", std::clamp(static_cast<int>(init.size()), 1, kMaxDigits), 1, kMaxDigits);
                // Init, min and max are texts in the form a user would type, and go through the
                // same Parse, so all three end up as raw values on one scale and can be compared.
                auto parse = [&](const char* key) {
                    const std::string text = p.at(key).get<std::string>();
                    auto v = pd.Parse(text);
                    if (!v)
                        throw ModelError(where + "\"" + key + "\": \"" + text +
                                         "\" is not a value of its kind or does not fit");
                    // With four digits the limit is 0x10000, so "12345" is refused. Sixteen digits
                    // are left out because the shift by 64 would be undefined; Parse already
                    // bounds those values.
                    if (pd.valueType == VALUE_TYPE_HEX && pd.digits < 16 && *v >= (std::int64_t{1} << (4 * pd.digits)))
                        throw ModelError(where + "\"" + key + "\": \"" + text + "\" has more than " +
                                         std::to_string(pd.digits) + " digits");
                    return *v;
                };
                pd.initial = parse("init");
                pd.min = parse("min");
                pd.max = parse("max");
                // Both ends belong to the range, and min may equal max, which leaves the parameter
                // a single value.
                if (pd.min > pd.max || pd.initial < pd.min || pd.initial > pd.max)
                    throw ModelError(gd.name + " " + std::to_string(pd.number) + ": initial value outside its range");
                // The raw answers carry the value in the parameter's own width: its whole range
                // must fit (as a signed word when it reaches below zero).
                {
                    const std::int64_t span = std::int64_t{1} << pd.wordBits;
                    // With 16 bits, a range from 0 may reach 65535, but one that starts below zero
                    // must lie within -32768 to 32767: from -1 to 40000 does not fit, although
                    // each end alone could be carried in 16 bits.
                    const bool fits = pd.min < 0 ? pd.min >= -span / 2 && pd.max < span / 2 : pd.max < span;
                    if (!fits)
                        throw ModelError(where + "\"wordBits\": the range does not fit " + std::to_string(pd.wordBits) +
                                         " bits");
                }
                // Asked before the parameter is added, so it cannot find itself. Numbers start at
                // 1 and need not follow on from each other.
                if (pd.number < 1 || gd.Find(pd.number))
                    throw ModelError(gd.name + " " + std::to_string(pd.number) + ": number missing or repeated");
                highest = std::max(highest, pd.number);
                gd.parameters.push_back(std::move(pd));
            }
            // The size follows the highest number and not the count: parameters 1, 2 and 10 give
            // 10. A description may state a larger size, which leaves numbers without a parameter.
            gd.size = g.value("size", highest);
            if (gd.size < highest) throw ModelError(gd.name + ": size smaller than its highest number");
            m.groups.push_back(std::move(gd));
        }
        ReadMotionFields(j, m, field);
    } catch (const ModelError& e) {
        throw ModelError(file.string() + ": " + e.what());
    } catch (const nlohmann::json::exception& e) {
        // The library's own message describes the type or key at fault but not the place in these
        // terms, so the last value of `field` is added.
        throw ModelError(file.string() + ": field \"" + field + "\": " + e.what());
    }
    return m;
}

// Loads the ordinary models of the folder and then the variants of its subfolder into one map.
// Ordinary models are keyed by type, variants by a key made from their set number, since a variant
// usually shares its type with its base. A missing folder adds nothing, while one faulty file ends
// the whole load.
std::map<int, ModelDescription> LoadModelFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::map<int, ModelDescription> models;
    for (const auto& f : files) {
        ModelDescription m = LoadModelDescription(f);
        // Keeps the two kinds apart: a variant here would be entered under its type and could take
        // the place of the ordinary model.
        if (m.special != 0) throw ModelError(f.string() + ": a special variant belongs in the folder \"special\"");
        models.emplace(m.type, std::move(m));
    }
    std::vector<std::filesystem::path> specials;
    for (const auto& e : std::filesystem::directory_iterator(folder / "variants", ec))
        if (e.path().extension() == ".json") specials.push_back(e.path());
    std::sort(specials.begin(), specials.end());
    for (const auto& f : specials) {
        ModelDescription m = LoadModelDescription(f);
        // Also catches an ordinary description put among the variants, since its number reads as
        // 0.
        if (m.special <= 0) throw ModelError(f.string() + ": no special set number");
        models.emplace(SpecialModelKey(m.special), std::move(m));
    }
    return models;
}

// Tries three places in turn: the environment variable, the installation's data folder from the
// registry, and the path fixed when the program was built. The first that applies is returned;
// none of them is checked for descriptions inside.
std::filesystem::path ModelsFolder() {
    // A variable that is set but empty counts as not set. Otherwise its value is taken as it is,
    // without a test that the folder exists.
    if (const char* d = std::getenv("TWR_MODELS_DIR"); d && *d) return d;
    std::string dataFolder;
    if (twr::reg::GetString(twr::reg::Hive::LocalMachine, twr::install::InstallationKey,
                            twr::install::SystemFilePathValue, dataFolder) == ERROR_SUCCESS &&
        !dataFolder.empty()) {
        std::filesystem::path installed = std::filesystem::path(dataFolder) / "models";
        std::error_code ec;
        // An installation without a models folder falls through to the built-in path. The error
        // code keeps an unreadable path from throwing.
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return TWR_SOURCE_MODELS_DIR;
}

}  // namespace twr::svcomm
