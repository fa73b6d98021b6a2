#include "comm/raw_param_read.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/saved_settings.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/guarded.h"
#include "comm/identity_checks.h"
#include "platform/installation/installation.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

namespace {

constexpr LONG kRawParamReadWarningAlarmLimit = 0x70000000;
constexpr LONG kReplySize = 8;

std::optional<std::string>& GuardWordCache() {
    static std::optional<std::string> word;
    return word;
}

bool IsHexDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

IDispTsSvCommunication* RawParamReadCurrent() {
    if (!CurrentComm) throw vb::VbError(vb::VbErrObjectNotSet);
    return CurrentComm.Get();
}

LONG GroupOf(const std::string& groupText) {
    const std::string t = text::Trim(groupText);
    for (LONG g = 0; g <= 10; ++g)
        if (t == std::to_string(g)) return g;
    throw vb::VbError(vb::VbErrInvalidCall);
}

LONG NumberOf(const std::string& numberText) {
    const LONG number = vb::CLng(numberText);
    if (number < 0) throw vb::VbError(vb::VbErrInvalidCall);
    return number;
}

LONG RawParamReadFailed(LONG code) {
    app::IsOnline = false;
    return code;
}

bool IsWarning(LONG code) { return code > kRawParamReadWarningAlarmLimit; }

LONG RawParamReadCommand(IDispTsSvCommunication* c, const char* command, const std::string& dataNo, LONG inSize,
                         const std::string& send, LONG outSize, std::string& receive) {
    const LONG ret = device::Generic_CommandData(c, command, dataNo, inSize, send, outSize, receive);
    return ret == -1 ? 0 : ret;  // the server's own code
}

LONG Select(IDispTsSvCommunication* c, LONG group) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(group));
    std::string unused;
    return RawParamReadCommand(c, "85", "00", 4, digits, 0, unused);
}

LONG OpenArea(IDispTsSvCommunication* c) {
    std::string unused;
    return RawParamReadCommand(c, "85", "01", 4, CommandGuardWord(), 0, unused);
}

LONG ReadRaw(IDispTsSvCommunication* c, LONG number, std::string& reply) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(number));
    return RawParamReadCommand(c, "05", hex, 0, "", kReplySize, reply);
}

// Closes the protected area once it was opened, on every way out; best effort, its result is
// not looked at (the way out already has its own).
class AreaLock {
public:
    explicit AreaLock(IDispTsSvCommunication* c) : comm_(c) {}
    ~AreaLock() { Close(); }
    AreaLock(const AreaLock&) = delete;
    AreaLock& operator=(const AreaLock&) = delete;
    void Opened() { open_ = true; }
    void Close() noexcept {
        if (!open_) return;
        open_ = false;
        CloseProtectedArea(comm_);
    }

private:
    IDispTsSvCommunication* comm_;
    bool open_ = false;
};

// Group size, whole-group read and group selection, the start of both reads. A negative
// result is returned; `warning` gets the first warning in the order select, read, size.
LONG Prepare(IDispTsSvCommunication* c, LONG group, LONG& warning) {
    LONG size = 0;
    LONG sizeRet = 0;
    CheckStatus(c->Parameter_GetSize2(-1, group, &size, &sizeRet));
    if (sizeRet < 0) return sizeRet;
    LONG readRet = 0;
    CheckStatus(c->Parameter_Read2(1, group, 1, size, &readRet));
    if (readRet < 0) return readRet;
    const LONG selectRet = Select(c, group);
    if (selectRet < 0) return selectRet;
    for (LONG r : {selectRet, readRet, sizeRet}) {
        if (IsWarning(r)) {
            warning = r;
            break;
        }
    }
    return 0;
}

// The model check that ends both reads decides between failure and success when no warning came.
LONG RawParamReadOutcome(LONG warning) {
    std::int16_t match = 0;
    std::string typeText;
    const bool known = CheckAmplifierModel(match, typeText) != 0;
    if (warning != 0) return warning;
    return known ? -1 : 0;
}

}  // namespace

bool IsSixteenBitParameter(LONG group, LONG number) {
    if (group == 5) return true;
    switch (group) {
    // PA06, PA07, PC07 and PC08 need 24 bits for their ranges.
    case 0: return number == 8 || number == 15;
    case 2: return number == 12 || number == 32 || number == 33 || number == 34 || number == 41 || number == 42;
    case 4: return number == 5 || number == 7 || number == 8;
    default: return number == 7 || number == 8;
    }
}

const std::string& CommandGuardWord() {
    auto& cache = GuardWordCache();
    if (!cache) {
        std::string word;
        if (app::ReadRegistryValue(HKEY_LOCAL_MACHINE, install::InstallationKey, kCommandGuardWordValue, word) == 0 &&
            word.size() == 4 && IsHexDigits(word)) {
            for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            cache = word;
        } else {
            cache = kDefaultCommandGuardWord;
        }
    }
    return *cache;
}

void ResetCommandGuardWord() { GuardWordCache().reset(); }

std::string DecodeRawParameter(const std::string& reply, LONG group, LONG number, bool listRead, LONG& attribute) {
    if (reply.size() < static_cast<std::size_t>(kReplySize)) throw vb::VbError(vb::VbErrSubscript);
    const std::string hex = reply.substr(2, 6);
    if (!IsHexDigits(hex)) throw vb::VbError(vb::VbErrTypeMismatch);
    const char a = reply[0];
    const int attributeDigit = (a >= '0' && a <= '9') ? a - '0' : 0;
    const std::string d = reply.substr(1, 1);
    const LONG v = static_cast<LONG>(std::stoul(hex, nullptr, 16));
    if (attributeDigit % 2 == 1) {
        attribute = kRawKindDecimal;
        LONG value = v;
        if (IsSixteenBitParameter(group, number)) {
            if (v >= 0x8000 && v <= 0xFFFF) value = v - 65536;
        } else if (v >= 0x800000 && !(group == 0 && (number == 6 || number == 7))) {  // PA06, PA07 unsigned
            value = v - 16777216;
        }
        std::string text = std::to_string(value);
        if (d != "0") return app::InsertDecimalPoint(text, static_cast<std::int16_t>(vb::Val(d)));
        return text;
    }
    attribute = kRawKindHex;
    if (d != "0") {
        std::string text = hex;
        for (char& ch : text)
            if (ch == 'F' || ch == 'f') ch = ' ';
        return text::LTrim(text);
    }
    const bool wide = group == 3 && number >= 3 && number <= 12;
    if (!listRead && wide) return hex;
    if (listRead && wide && app::AmplifierType == 20) return "00" + hex;
    return text::Right(hex, 4);
}

void CloseProtectedArea(IDispTsSvCommunication* c) noexcept {
    try {
        std::string unused;
        RawParamReadCommand(c, "85", "02", 4, CommandGuardWord(), 0, unused);
    } catch (...) {
    }
}

LONG ReadParameterBlock(const std::string& groupText, const std::string& numberText, LONG& attribute,
                        std::string& valueText) {
    attribute = kRawKindNotRead;
    return Guarded([&]() -> LONG {
        const LONG group = GroupOf(groupText);
        const LONG number = NumberOf(numberText);
        IDispTsSvCommunication* c = RawParamReadCurrent();
        LONG warning = 0;
        if (LONG r = Prepare(c, group, warning); r < 0) return RawParamReadFailed(r);
        AreaLock area(c);
        const LONG openRet = OpenArea(c);
        if (openRet < 0) return RawParamReadFailed(openRet);
        area.Opened();
        if (IsWarning(openRet)) warning = openRet;
        std::string reply;
        const LONG readRet = ReadRaw(c, number, reply);
        if (readRet < 0) return RawParamReadFailed(readRet);
        if (IsWarning(readRet)) warning = readRet;
        valueText = DecodeRawParameter(reply, group, number, false, attribute);
        area.Close();
        return RawParamReadOutcome(warning);
    });
}

LONG ReadParameterBlockList(const std::string& groupText, const std::vector<std::string>& numbers,
                            std::vector<LONG>& attributes, std::int16_t& typeZeroFlag, std::vector<std::string>& values,
                            std::string& warningText, std::int16_t count) {
    warningText.clear();
    typeZeroFlag = 0;
    return Guarded([&]() -> LONG {
        const LONG group = GroupOf(groupText);
        const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
        if (numbers.size() < n) throw vb::VbError(vb::VbErrSubscript);
        if (attributes.size() < n) attributes.resize(n);
        if (values.size() < n) values.resize(n);
        IDispTsSvCommunication* c = RawParamReadCurrent();
        LONG warning = 0;
        if (LONG r = Prepare(c, group, warning); r < 0) return RawParamReadFailed(r);
        AreaLock area(c);
        for (std::size_t i = 0; i < n; ++i) {
            const LONG number = NumberOf(numbers[i]);
            const LONG openRet = OpenArea(c);
            if (openRet < 0) return RawParamReadFailed(openRet);
            area.Opened();
            std::string reply;
            const LONG readRet = ReadRaw(c, number, reply);
            if (readRet < 0) return RawParamReadFailed(readRet);
            if (IsWarning(readRet)) {
                warningText = std::to_string(readRet);
                warning = readRet;
            } else if (IsWarning(openRet)) {
                warning = openRet;
            }
            values[i] = DecodeRawParameter(reply, group, number, true, attributes[i]);
        }
        // The list read always ends with the close command, also when no parameter was asked for.
        area.Opened();
        area.Close();
        return RawParamReadOutcome(warning);
    });
}

}  // namespace twr::comm
