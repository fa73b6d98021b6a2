#include "comm/identity_checks.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/guarded.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

std::array<std::string, 6> MonitorCodeTexts;

namespace {

// The software version that needs a warning before it is worked on.
constexpr const char* kWarnedSoftwareVersion = "QRT-X72W100 A0";

IDispTsSvCommunication* Current() {
    if (!CurrentComm) throw vb::VbError(vb::VbErrObjectNotSet);
    return CurrentComm.Get();
}

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The first 9 characters of a name, trimmed: how option card names are compared.
std::string CardKey(const std::string& name) { return text::Trim(text::Left(name, 9)); }

void Warn(const char* number, const std::string& detail) {
    app::ShowMessage(number, detail, app::kStyleExclamation, 0);
}

}  // namespace

std::int16_t CheckAmplifierModel(std::int16_t& match, std::string& typeText) {
    return Guarded<std::int16_t>([&]() -> std::int16_t {
        std::string t;
        const LONG ret = device::System_GetAmplifierType(Current(), t);
        if (ret != -1 && CheckComResult(ret) == 0) return 0;
        // Positions count in the trimmed text, the one the letters are taken from.
        const std::string trimmed = text::Trim(t);
        int dashes = 0;
        std::size_t second = 0, third = 0;  // 0-based positions of the second and third dash
        for (std::size_t i = 0; i < trimmed.size(); ++i) {
            if (trimmed[i] != '-') continue;
            ++dashes;
            if (dashes == 2) second = i;
            if (dashes == 3) third = i;
        }
        if (dashes < (app::AmplifierType == 24 ? 1 : 2)) return 0;
        typeText = t;
        match = 0;
        if (app::AmplifierType == 24 && text::Left(trimmed, 5) == "VX-RD") {
            match = -1;
            return -1;
        }
        if (dashes == 1) return -1;
        const std::size_t end = dashes == 2 ? trimmed.size() - 1 : third;
        const bool kd = Contains(t, "KD");
        const bool kq = Contains(t, "KQ");
        for (std::size_t i = second; i <= end; ++i) {
            const char c = trimmed[i];
            const bool fits = (c == 'A' && ((!kd && app::AmplifierType == 20) || (kd && app::AmplifierType == 25))) ||
                              (c == 'B' && ((!kq && app::AmplifierType == 21) || (kq && app::AmplifierType == 22))) ||
                              (c == 'T' && app::AmplifierType == 23);
            if (fits) {
                match = -1;
                return -1;
            }
        }
        return -1;
    });
}

std::int16_t CheckOptionCard(std::int16_t& ok, std::string& typeText) {
    ok = -1;
    return Guarded<std::int16_t>([&]() -> std::int16_t {
        const LONG ret = device::System_GetOptionCardType(Current(), typeText);
        if (ret != -1 && CheckComResult(ret) == 0) return 0;
        if (app::ExtUnitType == 0) return -1;  // no extension unit: nothing is demanded
        const std::string got = CardKey(typeText);
        if (got == CardKey(app::CurrentUnitRecord.optionCardName)) return -1;
        // The record holds one further name; when it does not fit either, the card does not fit,
        // however many further names the record counts.
        if (vb::Val(app::CurrentUnitRecord.furtherCardCount) > 0 &&
            got == CardKey(app::CurrentUnitRecord.furtherCardName)) {
            return -1;
        }
        Warn("9750", "");
        ok = 0;
        return -1;
    });
}

std::int16_t CheckAmplifierSoftware() {
    return Guarded<std::int16_t>([]() -> std::int16_t {
        std::string version;
        const LONG ret = device::Diagnosis_GetData(Current(), 22, version);
        if (ret != -1) {
            // The alarm the amplifier raises for a test window is not the news here.
            struct TestFormScope {
                TestFormScope() { TestFormActive = true; }
                ~TestFormScope() { TestFormActive = false; }
            } scope;
            if (CheckComResult(ret) == 0) return -1;
        }
        if (text::Trim(version) == kWarnedSoftwareVersion) {
            Warn("9706", "");
            return 1;
        }
        return 0;
    });
}

LONG CheckParameterBlockSetting(std::int16_t mode, std::int16_t quiet) {
    return Guarded<LONG>([&]() -> LONG {
        LONG valueType = 0;
        std::string value;
        const LONG read = ReadParameter("0", "19", valueType, value);
        const bool readOk = read == -1 || read > 0;
        if (!readOk && read != 0) {
            CheckComResult(read);
            return read;
        }
        bool fits = false;
        // A read that gave no value type has no setting to judge: it does not fit (and is not a
        // failure of the link).
        if (read == 0 || valueType != 0) {
            static const char* const kFitting[] = {"000D", "000E", "000F", "00AB", "0ABC", "ABCD",
                                                   "100D", "100E", "100F", "10AB", "1ABC"};
            const int n = mode == 1 ? 11 : mode == 2 ? 6 : 0;
            for (int i = 0; i < n; ++i) fits = fits || value == kFitting[i];
        }
        if (!fits && quiet == 0) Warn("0171", "000D");
        return fits ? 1 : 0;
    });
}

void CheckTestAlarm(LONG code, std::int16_t kind, const std::string& callerText) {
    Guarded<int>([&]() -> int {
        if (code <= 0) {
            CheckComResult(code, callerText);
            return 0;
        }
        std::string no, name, message;
        const LONG ret = device::Alarm_GetAlarm(Current(), 0, no, name, message);
        if (ret != -1) {
            CheckComResult(ret, callerText);
            return 0;
        }
        if (kind == 3)
            Warn("9739", "");
        else if (kind == 1 && app::AmplifierType == 20)
            Warn("0054", "");
        else
            Warn("0269", "");
        return 0;
    });
}

std::string MonitorCodeText(const std::string& codeText) {
    std::size_t entry = 5;
    if (codeText == "0" || codeText == "1")
        entry = 0;
    else if (codeText == "165" || codeText == "2")
        entry = 1;
    else if (codeText == "283" || codeText == "3")
        entry = 2;
    else if (codeText == "380" || codeText == "4")
        entry = 3;
    else if (codeText == "405" || codeText == "5")
        entry = 4;
    return MonitorCodeTexts[entry];
}

void ResetIdentityChecks() { MonitorCodeTexts = {}; }

}  // namespace twr::comm
