#include "outside/invsim/link_responder.h"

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
    if (data.size() != *length || !hex) {
        o.refusal = Refusal::Format;
        return o;
    }
    const auto field = [&](std::size_t at, std::size_t n) { return ParseHex(data.substr(at, n)).value_or(0); };
    const auto read = [&](std::string answer) {
        o.isRead = true;
        o.data = std::move(answer);
        return o;
    };
    const auto refused = [&](Refusal r) {
        o.refusal = r;
        return o;
    };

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

}  // namespace twr::invsim
