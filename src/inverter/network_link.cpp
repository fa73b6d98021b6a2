#include "inverter/network_link.h"

#include "inverter/engine_codes.h"
#include "inverter/inverter_words.h"
#include "inverter/parameter_operations.h"

namespace twr::inverter {

namespace {

constexpr std::int32_t kReplyRefused = EngineCode(0x80010014u);
constexpr std::int32_t kReplyOutOfRange = EngineCode(0x80010016u);
constexpr std::int32_t kReplyOther = EngineCode(0x80010011u);

// The handshake bits of the instruction, monitor and frequency requests.
constexpr WORD kInstructionBit = 15, kMonitorBit = 12;

bool NetParameterNumber(int p) { return (p >= 0 && p <= 200) || (p >= 232 && p <= 901) || (p >= 940 && p <= 999); }

// Runs the procedure; its read values in `values`.
std::int32_t NetworkLinkRun(AccessProcedureRunner& r, const AccessProcedure& p, std::vector<std::uint16_t>& values,
                            LONG kind = kProcedureKind) {
    values.clear();
    bool accepted = false;
    return r.RunAccessProcedure(p.Steps(), kind, values, accepted);
}

// The reply codes at the given positions of the values, in order: the first failure.
std::int32_t Replies(const std::vector<std::uint16_t>& values, LONG extension, std::initializer_list<std::size_t> at) {
    for (const std::size_t i : at) {
        if (i >= values.size()) return kEngineNoAnswer;
        if (const std::int32_t code = ReplyCode(values[i], extension)) return code;
    }
    return kEngineOk;
}

std::uint16_t ValueAt(const std::vector<std::uint16_t>& values, std::size_t i) {
    return i < values.size() ? values[i] : 0;
}

// A request that reads the reply and the data: R, D read; 0 and the data, or the reply's code.
std::int32_t ReadReplyAndData(AccessProcedureRunner& r, AccessProcedure& p, std::uint16_t& data) {
    p.R();
    p.D();
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    if (const std::int32_t code = Replies(values, p.Extension(), {0})) return code;
    if (values.size() < 2) return kEngineNoAnswer;
    data = values[1];
    return kEngineOk;
}

std::int32_t ReadReply(AccessProcedureRunner& r, AccessProcedure& p) {
    p.R();
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    return Replies(values, p.Extension(), {0});
}

// The pass of a calibration read: selector, then the read of the calibration.
void CalibrationRead(AccessProcedure& p, const PageAndCode& pc, WORD selector) {
    p.Q(p.Paged(pc.page, kCalibrationSelector), selector);
    p.Q(p.Extension() == 0 ? static_cast<WORD>(pc.code) : static_cast<WORD>(pc.page * 256 + pc.code));
    p.R();
    p.D();
}

// The pass of a calibration write: the selector with its value, then the write of the calibration.
void CalibrationWrite(AccessProcedure& p, const PageAndCode& pc, WORD selector, WORD value) {
    const WORD code = static_cast<WORD>(pc.code + 0x80);
    if (p.Extension() == 0) {
        p.S(pc.page);
        p.Q(kCalibrationSelector, selector);
        p.Write(kDeviceRY, kInstructionBit, 0);
        p.Wait(kDeviceRX, kInstructionBit, 0);
        p.R();  // the selector's reply
        p.Write(kDeviceRWw, 2, code);
        p.Write(kDeviceRWw, 3, value);
        p.Write(kDeviceRY, kInstructionBit, 1);
        p.Wait(kDeviceRX, kInstructionBit, 1);
        p.R();
    } else {
        p.Q(static_cast<WORD>(pc.page * 256 + kCalibrationSelector), selector);
        p.Q(static_cast<WORD>(pc.page * 256 + code), value);
        p.R();
    }
}

std::int32_t AllReplies(AccessProcedureRunner& r, const AccessProcedure& p) {
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    std::size_t reads = 0;
    for (const tagSTIDEVNAME& s : p.Steps())
        if (s.cDevCode == kStepRead) ++reads;
    if (values.size() < reads) return kEngineNoAnswer;
    for (const std::uint16_t v : values)
        if (const std::int32_t code = ReplyCode(v, p.Extension())) return code;
    return kEngineOk;
}

}  // namespace

PageAndCode ParameterPageAndCode(int p) {
    if (p < 100) return {0, p};
    if (p < 160) return {1, p - 100};
    if (p < 200) return {2, p - 160};
    if (p < 232) return {1, p - 140};
    if (p < 300) return {2, p - 192};
    if (p >= 900 && p <= 905) return {1, p % 100 + 92};
    return {p / 100, p % 100};
}

std::int32_t ReplyCode(std::uint16_t reply, LONG extension) {
    const std::uint16_t code = extension == 0 ? reply : static_cast<std::uint16_t>(reply >> 8);
    switch (code) {
    case 0: return kEngineOk;
    case 1: return kReplyRefused;
    case 2: return kReplyOutOfRange;
    default: return kReplyOther;
    }
}

void AccessProcedure::Add(BYTE kind, BYTE device, WORD number, WORD value) {
    tagSTIDEVNAME s{};
    s.cDevCode = kind;
    s.cExtCode = device;
    s.wDevNo = number;
    s.wExtNo = value;
    steps_.push_back(s);
}

void AccessProcedure::Q(WORD instruction) {
    Write(kDeviceRY, kInstructionBit, 0);
    Wait(kDeviceRX, kInstructionBit, 0);
    Write(kDeviceRWw, 2, instruction);
    Write(kDeviceRY, kInstructionBit, 1);
    Wait(kDeviceRX, kInstructionBit, 1);
}

void AccessProcedure::Q(WORD instruction, WORD data) {
    Write(kDeviceRY, kInstructionBit, 0);
    Wait(kDeviceRX, kInstructionBit, 0);
    Write(kDeviceRWw, 2, instruction);
    Write(kDeviceRWw, 3, data);
    Write(kDeviceRY, kInstructionBit, 1);
    Wait(kDeviceRX, kInstructionBit, 1);
}

void AccessProcedure::M(WORD type) {
    Write(kDeviceRY, kMonitorBit, 0);
    Wait(kDeviceRX, kMonitorBit, 0);
    Write(kDeviceRWw, 0, type);
    Write(kDeviceRY, kMonitorBit, 1);
    Wait(kDeviceRX, kMonitorBit, 1);
    Read(kDeviceRWr, 0);
    Write(kDeviceRY, kMonitorBit, 0);
}

WORD AccessProcedure::Paged(int page, int code) {
    if (extension_ == 0) {
        S(page);
        return static_cast<WORD>(code);
    }
    return static_cast<WORD>(page * 256 + code);
}

// ---- the procedures

std::int32_t NetGetParameter(AccessProcedureRunner& r, int index, int type, std::uint16_t& value) {
    if (!NetParameterNumber(index)) return kEngineOutOfRange;
    if (type != 0) return kEngineBadSelector;
    const PageAndCode pc = ParameterPageAndCode(index);
    AccessProcedure p(r.FieldNetExtension());
    p.Q(p.Paged(pc.page, pc.code));
    return ReadReplyAndData(r, p, value);
}

std::int32_t NetSetParameter(AccessProcedureRunner& r, int index, LONG value) {
    if (!NetParameterNumber(index) || value < 0 || value > 0xFFFF) return kEngineOutOfRange;
    const PageAndCode pc = ParameterPageAndCode(index);
    AccessProcedure p(r.FieldNetExtension());
    p.Q(p.Paged(pc.page, pc.code + 0x80), static_cast<WORD>(value));
    return ReadReply(r, p);
}

std::int32_t NetAnalogMonitor(AccessProcedureRunner& r, int index, std::uint16_t& value) {
    if (!IsAnalogCalibration(index)) return kEngineOutOfRange;
    const PageAndCode pc = ParameterPageAndCode(index);
    AccessProcedure p(r.FieldNetExtension());
    CalibrationRead(p, pc, 2);
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    if (const std::int32_t code = Replies(values, p.Extension(), {0})) return code;
    value = ValueAt(values, 1);
    return kEngineOk;
}

std::int32_t NetGetAdjust(AccessProcedureRunner& r, int index, int type, std::uint16_t& analog,
                          std::uint16_t& offsetGain) {
    if (!IsAnalogCalibration(index)) return kEngineOutOfRange;
    if (type != 0) return kEngineBadSelector;
    const PageAndCode pc = ParameterPageAndCode(index);
    AccessProcedure p(r.FieldNetExtension());
    CalibrationRead(p, pc, 0);
    CalibrationRead(p, pc, 1);
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    if (const std::int32_t code = Replies(values, p.Extension(), {0, 2})) return code;
    offsetGain = ValueAt(values, 1);
    analog = ValueAt(values, 3);
    return kEngineOk;
}

std::int32_t NetSetAdjust(AccessProcedureRunner& r, int index, int type, int analog, LONG offsetGain, int dataCode) {
    if (!IsAnalogCalibration(index)) return kEngineOutOfRange;
    if (type != 0) return kEngineBadSelector;
    if (offsetGain < 0 || offsetGain > 0xFFFF) return kEngineOutOfRange;
    if (dataCode < 0 || dataCode > 2) return kEngineBadSelector;
    const PageAndCode pc = ParameterPageAndCode(index);
    AccessProcedure p(r.FieldNetExtension());
    CalibrationWrite(p, pc, 0, static_cast<WORD>(offsetGain));
    if (dataCode != 2)
        CalibrationWrite(p, pc, static_cast<WORD>(dataCode + 1), static_cast<WORD>(static_cast<std::uint16_t>(analog)));
    return AllReplies(r, p);
}

std::int32_t NetParameterClear(AccessProcedureRunner& r, int type) {
    if (type != 0 && type != 1) return kEngineBadSelector;
    std::uint16_t word = 0;
    if (!ReadInverterWord(invsim::NetParamClearWordNames[type], word)) return kEngineNotOnType;
    AccessProcedure p(r.FieldNetExtension());
    p.Q(kNetParameterClear, word);
    return ReadReply(r, p);
}

std::int32_t NetReset(AccessProcedureRunner& r) {
    std::uint16_t word = 0;
    if (!ReadInverterWord(invsim::ResetWordName, word)) return kEngineNotOnType;
    AccessProcedure p(r.FieldNetExtension());
    p.Q(kNetReset, word);
    std::vector<std::uint16_t> values;
    bool accepted = false;
    r.RunAccessProcedure(p.Steps(), kResetProcedureKind, values, accepted);
    return accepted ? kEngineOk : kEngineNoAnswer;
}

std::int32_t NetGetFrequency(AccessProcedureRunner& r, int type, std::uint16_t& frequency) {
    if (type != 0 && type != 1) return kEngineBadSelector;
    AccessProcedure p(r.FieldNetExtension());
    p.Q(type == 0 ? kNetFrequencyRead0 : kNetFrequencyRead1);
    return ReadReplyAndData(r, p, frequency);
}

std::int32_t NetSetFrequency(AccessProcedureRunner& r, int type, LONG frequency) {
    if (type != 0 && type != 1) return kEngineBadSelector;
    if (frequency < 0 || frequency > 0xFFFF) return kEngineOutOfRange;
    const WORD n = type == 0 ? 14 : 13;
    AccessProcedure p(r.FieldNetExtension());
    p.Write(kDeviceRY, n, 0);
    p.Wait(kDeviceRX, n, 0);
    p.Write(kDeviceRWw, 1, static_cast<WORD>(frequency));
    p.Write(kDeviceRY, n, 1);
    p.Wait(kDeviceRX, n, 1);
    p.R();
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    // The frequency handshake's reply is the whole word whatever the extension.
    return Replies(values, 0, {0});
}

std::int32_t NetGetControl(AccessProcedureRunner& r, std::uint16_t& control) {
    static constexpr WORD kBits[] = {2, 0, 1, 3, 4, 5, 6, 7};
    AccessProcedure p(r.FieldNetExtension());
    for (const WORD b : kBits) p.Read(kDeviceRX, b);
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    if (values.size() < 8) return kEngineNoAnswer;
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < 8; ++i)
        if (values[i] == 1) bits = static_cast<std::uint16_t>(bits | (1u << i));
    control = bits;
    return kEngineOk;
}

std::int32_t NetSetControl(AccessProcedureRunner& r, int control) {
    AccessProcedure p(r.FieldNetExtension());
    for (WORD i = 0; i < 12; ++i) p.Write(kDeviceRY, i, static_cast<WORD>((control >> i) & 1));
    std::vector<std::uint16_t> values;
    return NetworkLinkRun(r, p, values);
}

std::int32_t NetSetControlRun(AccessProcedureRunner& r, int control) {
    if (control != 2 && control != 4) return kEngineBadSelector;
    AccessProcedure p(r.FieldNetExtension());
    p.Write(kDeviceRY, 0, control == 2 ? 1 : 0);
    p.Write(kDeviceRY, 1, control == 4 ? 1 : 0);
    std::vector<std::uint16_t> values;
    return NetworkLinkRun(r, p, values);
}

std::int32_t NetSetControlStop(AccessProcedureRunner& r) {
    AccessProcedure p(r.FieldNetExtension());
    p.Write(kDeviceRY, 0, 0);
    p.Write(kDeviceRY, 1, 0);
    std::vector<std::uint16_t> values;
    return NetworkLinkRun(r, p, values);
}

std::int32_t NetGetMode(AccessProcedureRunner& r, int& mode) {
    AccessProcedure p(r.FieldNetExtension());
    p.Q(kNetModeRead);
    std::uint16_t data = 0;
    if (const std::int32_t code = ReadReplyAndData(r, p, data)) return code;
    switch (data) {
    case 0: mode = 4; return kEngineOk;
    case 1: mode = 0; return kEngineOk;
    case 2: mode = 1; return kEngineOk;
    default: return kEngineWrongAnswer;
    }
}

std::int32_t NetSetMode(AccessProcedureRunner& r, int mode) {
    WORD x;
    switch (mode) {
    case 0: x = 1; break;
    case 1: x = 2; break;
    case 4: x = 0; break;
    default: return kEngineBadSelector;
    }
    AccessProcedure p(r.FieldNetExtension());
    p.Q(kNetModeWrite, x);
    return ReadReply(r, p);
}

std::int32_t NetGetErrorHistory(AccessProcedureRunner& r, int index, int type, std::uint16_t& content,
                                std::uint16_t& value) {
    if (index < 1 || index > 8) return kEngineOutOfRange;
    if (type < 0 || type > 4) return kEngineBadSelector;
    const LONG ext = r.FieldNetExtension();
    AccessProcedure p(ext);
    if (ext == 14 || ext == 18) {
        p.Write(kDeviceRWw, 8, static_cast<WORD>((index - 1) * 256));
        p.Q(kNetModeRead);
        p.Read(kDeviceRWr, 8);
        if (type != 0) p.Read(kDeviceRWr, static_cast<WORD>(8 + type));
        std::vector<std::uint16_t> values;
        if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
        if (values.size() < (type != 0 ? 2u : 1u)) return kEngineNoAnswer;
        content = static_cast<std::uint16_t>(values[0] & 0xFF);
        value = type != 0 ? values[1] : 0;
        return kEngineOk;
    }
    if (type != 0) return kEngineBadSelector;
    p.Q(static_cast<WORD>(kNetErrorHistoryRead + (index - 1) / 2));
    std::uint16_t data = 0;
    if (const std::int32_t code = ReadReplyAndData(r, p, data)) return code;
    content = static_cast<std::uint16_t>(index % 2 == 1 ? data & 0xFF : data >> 8);
    value = 0;
    return kEngineOk;
}

std::int32_t NetClearErrorHistory(AccessProcedureRunner& r) {
    std::uint16_t word = 0;
    if (!ReadInverterWord(invsim::ErrorHistoryResetWordName, word)) return kEngineNotOnType;
    AccessProcedure p(r.FieldNetExtension());
    p.Q(kNetErrorHistoryReset, word);
    return ReadReply(r, p);
}

std::int32_t NetRead(AccessProcedureRunner& r, int type, std::uint16_t& value) {
    if (type < 0 || type > 255) return kEngineOutOfRange;
    AccessProcedure p(r.FieldNetExtension());
    p.M(static_cast<WORD>(type));
    std::vector<std::uint16_t> values;
    if (const std::int32_t code = NetworkLinkRun(r, p, values)) return code;
    if (values.empty()) return kEngineNoAnswer;
    value = values[0];
    return kEngineOk;
}

std::int32_t NetGetInput(AccessProcedureRunner& r, std::uint16_t& terminals) { return NetRead(r, 15, terminals); }
std::int32_t NetGetOutput(AccessProcedureRunner& r, std::uint16_t& terminals) { return NetRead(r, 16, terminals); }
std::int32_t NetGetOptionOutput(AccessProcedureRunner& r, std::uint16_t& terminals) {
    return NetRead(r, 0x3C, terminals);
}

std::int32_t NetGetOptionInput(AccessProcedureRunner& r, std::uint32_t& terminals) {
    std::uint16_t low = 0, high = 0;
    if (const std::int32_t code = NetRead(r, 0x3A, low)) return code;
    if (const std::int32_t code = NetRead(r, 0x3B, high)) return code;
    terminals = static_cast<std::uint32_t>(high) * 65536u + low;
    return kEngineOk;
}

std::int32_t NetGetVersion(AccessProcedureRunner& r, int type, std::string& version, std::string& subNumber) {
    if (type != 1) return kEngineBadSelector;
    std::uint16_t v = 0, sub = 0;
    if (const std::int32_t code = NetGetParameter(r, 168, 0, v)) return code;
    if (const std::int32_t code = NetGetParameter(r, 169, 0, sub)) return code;
    version = std::to_string(v);
    subNumber = sub >= 1 && sub <= 26 ? std::string(1, static_cast<char>('A' + sub - 1)) : std::string("0");
    return kEngineOk;
}

}  // namespace twr::inverter
