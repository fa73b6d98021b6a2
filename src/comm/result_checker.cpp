#include "comm/result_checker.h"

#include <ctime>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "platform/text/line_file.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

ResultCheckerState resultCheckerState;

namespace {

constexpr LONG kAlarmCode = static_cast<LONG>(0x80080100);
constexpr LONG kResultCheckerWarningAlarmLimit = 0x70000000;
constexpr LONG kKeptCodes[] = {static_cast<LONG>(0x8001000E), static_cast<LONG>(0x8001000F),
                               static_cast<LONG>(0x80010013), static_cast<LONG>(0x80010014)};
constexpr const char* kTestWindows[] = {"AmpChk_frm",    "AmpChkAns_frm",  "AmpChkDetl_frm",
                                        "AmpChkRun_frm", "AmpChkStop_frm", "motor_frm"};
const std::string kErrorTextFile = "TsErrMes.dat";
const std::string kCrLf = "\r\n";

std::string LastHexDigits(LONG code, std::size_t n) {
    const std::string s = ShortHexCode(code);
    return s.size() <= n ? s : s.substr(s.size() - n);
}

void ShowExclamation(const std::string& number, const std::string& detail) {
    app::ShowMessage(number, detail, app::kStyleExclamation, 0);
}

void GoOffline() {
    app::IsOnline = false;
    SelectCurrentConnection();
}

// In host-start mode 1 an attached device counts as removed once the link failed.
void MarkDeviceRemovedInHostMode() {
    if (app::HostStartMode == 1 && DeviceLinkUp) {
        DeviceLinkWasUp = true;
        DeviceLinkUp = false;
    }
}

std::string TimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[9];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// The text of a code in the error-text file, or nothing when no line carries the code.
bool FindErrorText(const std::string& path, const std::string& fullHex, std::string& text) {
    for (const std::string& line : text::ReadAllLines(path)) {
        if (line.size() < 6) continue;
        const std::size_t zero = line.find('0', 5);
        if (zero == std::string::npos || zero + 1 >= line.size() || line[zero + 1] != 'x') continue;
        if (line.compare(zero + 2, 8, fullHex) != 0 || line.size() < zero + 10) continue;
        const std::size_t space = line.find(' ', zero + 1);
        text = space == std::string::npos ? std::string() : line.substr(space + 1);
        return true;
    }
    return false;
}

std::string ErrorDetail(const std::string& shortHex, const std::string& callerText) {
    return kCrLf + kCrLf + shortHex + kCrLf + callerText;
}

// Reads the amplifier's current alarm and reports it once per axis. `result` is what the
// checker answers unless the read finds the link gone or no alarm for an alarm code.
std::int16_t AlarmRead(LONG code, std::int16_t result, const std::string& callerText,
                       IDispTsSvCommunication* alarmSource) {
    const int axis = app::AxisIndex;
    if (axis < 0 || axis >= static_cast<int>(AxisAlarmShown.size())) throw vb::VbError(vb::VbErrSubscript);
    if (AxisAlarmShown[axis] == 0) app::AlarmTime = TimeOfDay();

    IDispTsSvCommunication* source = alarmSource ? alarmSource : CurrentComm.Get();
    std::string alarmNo, alarmName, alarmMessage;
    LONG r = 0;
    if (source) {
        const LONG got = device::Alarm_GetAlarm(source, 0, alarmNo, alarmName, alarmMessage);
        r = got == -1 ? 0 : got;  // the server's own code
    }

    if (alarmNo != "FF" && !alarmNo.empty() && r >= 0) {
        if (r == 0) return result;
        if (AxisAlarmShown[axis] != 0 && (alarmNo == LastAlarmNo || AxisAlarmShown[axis] != 1)) return result;
        LastAlarmNo = alarmNo;
        const std::string active = app::Shell() ? app::Shell()->ActiveChildName() : std::string();
        bool testWindow = false;
        for (const char* w : kTestWindows) testWindow = testWindow || active == w;
        if (testWindow) {
            TestFormActive = true;
        } else if (active != "mdimain_frm") {
            TestFormActive = false;
        }
        if (alarmNo == "16" && TestFormActive) return result;
        std::string converted;
        TabsToLineBreaks(alarmMessage, converted);
        AxisAlarmShown[axis] = 1;
        if (LastHexDigits(r, 2) == "15") {
            ShowExclamation("0251", "");
        } else {
            ShowExclamation("0004", alarmNo + ":" + alarmName + kCrLf + kCrLf + converted);
        }
        return result;
    }
    if (alarmNo == "FF") {
        if (code == kAlarmCode) {
            ShowExclamation("0269", "");
            return 0;
        }
        return result;
    }
    // No alarm number, or a failed read: the link is gone.
    app::CommLost = true;
    GoOffline();
    MarkDeviceRemovedInHostMode();
    ShowExclamation("0250", ErrorDetail(ShortHexCode(r), callerText));
    return 0;
}

// The success and warning check; codes above 0x70000000 read the alarm instead.
std::int16_t SuccessCheck(LONG code, std::int16_t result, const std::string& callerText,
                          IDispTsSvCommunication* alarmSource) {
    if (code > kResultCheckerWarningAlarmLimit) return AlarmRead(code, result, callerText, alarmSource);
    if (code > 0 && (code & 4) != 0) ShowExclamation("0290", "");
    const int axis = app::AxisIndex;
    if (axis < 0 || axis >= static_cast<int>(AxisAlarmShown.size())) throw vb::VbError(vb::VbErrSubscript);
    AxisAlarmShown[axis] = 0;
    LastAlarmNo.clear();
    return result;
}

std::int16_t Check(LONG code, const std::string& callerText, IDispTsSvCommunication* alarmSource,
                   std::int16_t keepOnline) {
    const std::string prefix =
        (UseMakerErrorTexts && text::FileExists(app::DataFolder + "TsMaker" + kErrorTextFile)) ? "TsMaker" : "";
    const std::string fullHex = FullHexCode(code);
    const bool hostFlagged =
        app::HostStartMode == 1 && (fullHex.compare(0, 3, "001") == 0 || fullHex.compare(0, 3, "018") == 0);

    if (code >= 0 && !hostFlagged) return SuccessCheck(code, -1, callerText, alarmSource);
    if (code == kAlarmCode) return AlarmRead(code, -1, callerText, alarmSource);

    // An error: the link state first, so timers running under the message box see it.
    const std::string lastFour = LastHexDigits(code, 4);
    if (lastFour == "0001" || lastFour == "0002" || lastFour == "0107") app::CommLost = true;
    bool kept = false;
    if (keepOnline != 0) {
        for (LONG k : kKeptCodes) kept = kept || code == k;
    }
    if (!kept) {
        GoOffline();
        const bool deviceCode = lastFour == "0001" || lastFour == "0002" || lastFour == "0400" || lastFour == "0107";
        if ((app::MonitorExMode == 1 || app::MonitorExMode == 3) && deviceCode && DeviceLinkUp && !DeviceLinkWasUp) {
            // The device is still attached: the main window's connection timer reopens the link.
            app::IsOnline = true;
        }
        MarkDeviceRemovedInHostMode();
    }

    std::string text;
    const bool found = !(hostFlagged && app::HostStartMode == 1) &&
                       FindErrorText(app::DataFolder + prefix + kErrorTextFile, fullHex, text);
    const std::string shortHex = ShortHexCode(code);
    ShowExclamation(
        "0250", found ? kCrLf + kCrLf + text + " " + shortHex + kCrLf + callerText : ErrorDetail(shortHex, callerText));

    if (code >= static_cast<LONG>(0x80010010) && code <= static_cast<LONG>(0x80010014)) {
        return AlarmRead(code, 0, callerText, alarmSource);
    }
    return SuccessCheck(code, 0, callerText, alarmSource);
}

}  // namespace

std::string FullHexCode(LONG code) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
    return text;
}

std::string ShortHexCode(LONG code) { return vb::Hex(static_cast<std::int32_t>(code)); }

void TabsToLineBreaks(const std::string& source, std::string& target) {
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = source.find('\t', start);
        if (tab == std::string::npos) {
            target += source.substr(start);
            return;
        }
        target += source.substr(start, tab - start) + kCrLf;
        start = tab + 1;
    }
}

std::int16_t CheckComResult(const LONG& code, const std::string& callerText, IDispTsSvCommunication* alarmSource,
                            IUnknown*, IUnknown*, std::int16_t keepOnline) {
    try {
        return Check(code, callerText, alarmSource, keepOnline);
    } catch (const vb::VbError& e) {
        app::CommLost = true;
        try {
            app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
        } catch (const vb::VbError&) {
            // Without a message file there is nothing more to show.
        }
        return 0;
    }
}

void ClearCurrentAxisAlarm() {
    if (app::AxisIndex >= 0 && app::AxisIndex < static_cast<int>(AxisAlarmShown.size())) {
        AxisAlarmShown[static_cast<std::size_t>(app::AxisIndex)] = 0;
    }
    LastAlarmNo.clear();
}

void ResetResultChecker() { resultCheckerState = {}; }

}  // namespace twr::comm
