#include "app/startup.h"

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/host_route.h"
#include "app/host_start.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/program_log.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/value_text.h"
#include "app/variant_sets.h"
#include "app/work_folder.h"
#include "platform/installation/installation.h"
#include "platform/registry/vb_settings.h"
#include "platform/text/code_page.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::app {

StartupState startupState;

bool HaveAllHostDataBlocks() {
    for (std::int32_t block : {500, 501, 502, 503, 505}) {
        if (!HostDataBlocksReceived.count(block)) return false;
    }
    return true;
}

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

void LogEmptyHook(const char* name) { WriteLog(std::string("hook ") + name + " is empty"); }

namespace {

// Unwinds Main after the program-end hook (which ends the process in the program).
struct StartupEnded {};
// Unwinds Main into its error report for a table loader that returned false.
struct LoaderFailed {
    std::int16_t errorNumber = 0;
    std::string description;  // the run-time error's own text
};

// "0283" and the end of the program.
[[noreturn]] void Ends() {
    try {
        ShowMessage("0283", "", kStyleExclamation, 0);
    } catch (const vb::VbError&) {
        // Without a message file the program still ends.
    }
    CallHook(Hooks().endProgram, "app::Hooks().endProgram");
    throw StartupEnded{};
}

void EndsWith(const char* number) {
    try {
        ShowMessage(number, "", kStyleExclamation, 0);
    } catch (const vb::VbError&) {
    }
    Ends();
}

// The start-up's hooks by member name: an empty one logs its name.
#define TWR_CALL_HOOK(member) CallHook(Hooks().member, "app::Hooks()." #member)
#define TWR_RUN_HOOKS(member, ...) Hooks().member.Run("app::Hooks()." #member __VA_OPT__(, ) __VA_ARGS__)

// The error report: "0012" for file and disk errors, else "0039"; the special set is dropped.
void ErrorReport(int number, const std::string& description) {
    try {
        const bool fileError = (number >= 61 && number <= 71) || number == 52 || number == 75 || number == 76;
        if (fileError) {
            ShowMessage("0012", std::to_string(number) + "\r\n" + description, kStyleExclamation, 0);
        } else {
            ShowMessage("0039", std::to_string(number), kStyleExclamation, 0);
        }
        if (SpecialFlag != 0) {
            ResetSpecialSettings();
            ShowMessage("9756", "", kStyleExclamation, 0);
        }
    } catch (const vb::VbError&) {
        // The report cannot be shown (no message file): the start-up still stops here.
    }
    ReloadMainWindow = false;
    ChildWindowsClosed = false;
    vb::CloseAll();
}

// Reads one installation value; a missing value shows "0005" and ends.
std::string InstallationValue(const char* name) {
    std::string text(1023, '\0');
    if (ReadRegistryValue(HKEY_LOCAL_MACHINE, install::InstallationKey, name, text) != 0) {
        EndsWith("0005");
    }
    return text;
}

std::string TwoDigits(std::int32_t v) { return vb::Format(v, "00"); }

// Steps 5.1 to 5.4: the saved settings, or the machine-wide defaults copied over them.
void ResolveSystemSettings() {
    const std::int32_t kinds = GetSavedSetting(install::SysFixSection, "KindsFlg");
    const std::int32_t selection = GetSavedSetting(install::AutoOpeSection, "SelNum");
    if (kinds == -1 || selection == -1) Ends();

    // The user's system settings are judged on their own: a missing automatic-operation choice
    // is settled later and does not throw away usable settings.
    SystemSettingsValues v;
    bool accepted = false;
    if (kinds == 0) {
        const std::pair<const char*, const char*> defaults[] = {
            {"SpecialFlg", "0"}, {"ExUnitNo", "00"}, {"RangeFlg", "00"}};
        for (const auto& [key, value] : defaults) {
            if (GetSavedSetting(install::SysFixSection, key) == 2) {
                reg::SaveSetting(install::SettingsApp, install::SysFixSection, key, value);
            }
        }
        if (!ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), v)) Ends();
        accepted = IsKindListed(v.amplifierType, v.subKind);
    }
    auto apply = [&v] {
        AmplifierType = v.amplifierType;
        BaudIndex = v.baudIndex;
        SerialPortIndex = v.serialPortIndex;
        BufferFlag = v.bufferFlag != 0;  // the registry holds numbers; the program keeps flags
        StationFlag = v.stationFlag;
        AmplifierSubKind = v.subKind;
        ConnectDevice.station = v.station;
        ConnectDevice.device = v.device;
        SpecialFlag = v.specialFlag;
        ExtUnitNumber = v.extUnit;
        RangeFlag = v.rangeFlag == 1;
    };
    apply();
    if (CheckSavedSystemCombination(v.amplifierType, v.baudIndex, v.serialPortIndex, v.bufferFlag, v.stationFlag,
                                    v.subKind, v.station, v.device, v.extUnit) == 0) {
        accepted = false;
    }
    if (accepted) return;

    if (!ReadSystemSettings(HKEY_LOCAL_MACHINE, install::MachineSettingsKey(install::SysFixSection), v)) Ends();
    apply();
    const std::vector<std::string> texts = {
        TwoDigits(v.amplifierType),    TwoDigits(v.baudIndex), TwoDigits(v.serialPortIndex), TwoDigits(v.bufferFlag),
        TwoDigits(v.stationFlag),      TwoDigits(v.subKind),   TwoDigits(v.station),         TwoDigits(v.device),
        std::to_string(v.specialFlag), TwoDigits(v.extUnit),   TwoDigits(v.rangeFlag)};
    if (!SaveSystemSettings(texts)) Ends();
}

// Step 6 after an accepted command line: the host project's folder and name, the route kind.
void TakeHostProject() {
    std::string path = text::NormalizePath(HostProjectPath);
    if (!path.empty() && path.back() == '/') path.pop_back();
    HostProjectPath = path;
    HostProjectName = text::Trim(text::FileNamePart(path));
    if (HostStartMode == 1) {
        ControllerRouteKind = ViaMotionBoard ? 5 : 4;
        TWR_CALL_HOOK(setupHostLinkObject);
    }
}

// Step 12: the host's system and route (mode 1) or the axes behind the motion board (mode 2).
void ReadHostData() {
    if (HostStartMode == 1) {
        if (ReadSharedSystemFiles() == 0) Ends();
        if (HostToolKind == 0 &&
            !ReadHostToolFolder(HKEY_LOCAL_MACHINE, HostToolKeyPath(HostToolCode, LanguageCode), HostToolFolder)) {
            Ends();
        }
        if (ReadRouteDefaults() == 0 || ReadHostRouteFile() == 0 || ReadHostCpuCode() == 0) Ends();
    } else if (HostStartMode == 2 && !Hooks().scanBoardStations) {
        LogEmptyHook("app::Hooks().scanBoardStations");
    } else if (HostStartMode == 2) {
        BoardAxisList.labels.clear();
        const bool reload = ReloadMainWindow;
        const bool found = Hooks().scanBoardStations(BoardUnit, BoardHead);
        ReloadMainWindow = reload;
        HostStationLabels = BoardAxisList.labels;
        if (!found) IsOnline = false;
    }
}

// The message step 13 leaves for the end of the run, with its detail text.
struct SpecialMessage {
    std::string number;
    std::string detail;
};

// Step 13: the catalogue of special data sets, then the host stations' sets or the normal
// start's set of SpecialFlag.
SpecialMessage SpecialSetStep() {
    SpecialKindsUnreadable = false;
    if (text::FileExists(DataFolder + kSpecialCatalogueFile) && !LoadSpecialKindsTable()) {
        SpecialKindsUnreadable = true;
        SpecialFlag = 0;
        return {"0351", ""};
    }
    if (!text::FileExists(DataFolder + kSpecialCatalogueFile)) SpecialKindsTable.clear();
    SpecialMessage result;
    if (HostStartMode != 0) {
        SpecialFlag = 0;
        InstallHostSpecialSets(result.number, result.detail);
    } else if (SpecialFlag != 0) {
        result.number = InstallSpecialSet();
    }
    return result;
}

// Steps 1 to 17, where a run-time error leads to the error report. Returns the message number
// that step 13 left for the end of the run.
SpecialMessage EarlySteps() {
    const bool firstRun = !RestartFlag;
    // 1. Resets of every run.
    AlarmTime.clear();
    CommLost = false;
    SpecialFlag = 0;
    ParamListStation = "-1";
    if (firstRun) {
        ProjectFolder.clear();
        HostDataBlockCount = 0;
        HostDataBlocksReceived.clear();
        HostEditWindowCount = 0;
        TreeRebuildFlag = false;
    }
    TWR_RUN_HOOKS(resetWindowState, firstRun);
    // 2.
    TWR_CALL_HOOK(buildMenuIndex);
    TWR_RUN_HOOKS(markParamDefsUnloaded);
    // 3. Installation values.
    DataFolder = FolderFromSetting(InstallationValue(install::SystemFilePathValue));
    SpecialWorkFolder = DataFolder;
    UiFontName = InstallationValue(install::SystemFontNameValue);
    InstalledUserCorp = InstallationValue(install::UserCorpValue);
    InstalledUserName = InstallationValue(install::UserNameValue);
    LanguageCode = InstallationValue(install::LanguageValue);
    text::SetCurrentCodePageFromLanguage(LanguageCode);
    WorkFolder = FolderFromSetting(InstallationValue(install::LogFilePathValue));
    InstalledProductId = InstallationValue(install::ProductIdValue);
    // 4.
    DefaultProjectLocation = text::FolderPart(text::Left(WorkFolder, text::Len(WorkFolder) - 1));
    // 5.
    ResolveSystemSettings();
    // 6. Command line.
    if (firstRun) {
        if (text::Trim(CommandLineText).empty()) {
            HostStartMode = 0;
        } else {
            const int result = ParseCommandLine(CommandLineText);
            if (result == 1) EndsWith("0300");
            if (result == 2) EndsWith("0304");
            if (result == 4) EndsWith("0370");
            TakeHostProject();
        }
    }
    // 7. Host-start adjustments.
    if (HostStartMode == 1 || HostStartMode == 2) {
        if (AmplifierType != 21) {
            AmplifierType = 21;
            if (HostStartMode == 2) ConnectDevice.device = 1;
        }
    }
    if (HostStartMode != 0) {
        if (AmplifierType == 21 || AmplifierType == 22 || AmplifierType == 24) AmplifierSubKind = 0;
        DefaultBlockSetting = "000B";
        ExtUnitNumber = 0;
    }
    BufferSuffix = BufferFlag ? "S" : "N";
    MonitorExMode = ConnectDevice.device != 0 ? 1 : 0;
    // 8.
    if (LoadMessageFileIndex() == 0 || LoadTextFileIndex() == 0) throw LoaderFailed{};
    // 9.
    LoadKindTables();
    // 10. A host tool's first start: splash, then the main window, then up to six seconds for
    // the host's data blocks; without all of them the program ends.
    if (HostToolKind != 0 && firstRun) {
        TWR_CALL_HOOK(showSplash);
        TWR_CALL_HOOK(showMainWindow);
        const bool complete = Hooks().timedWait ? Hooks().timedWait(6.0, HaveAllHostDataBlocks)
                                                : (LogEmptyHook("app::Hooks().timedWait"), HaveAllHostDataBlocks());
        if (!complete) Ends();
    }
    // 11.
    HostDataBlockCount = 1;
    // 12.
    ReadHostData();
    // 13.
    const SpecialMessage specialMessage = SpecialSetStep();
    // 14.
    std::int16_t errorNumber = 0;
    std::string errorDescription;
    if (LoadModelTables(errorNumber, 1, &errorDescription) == 0) throw LoaderFailed{errorNumber, errorDescription};
    // 15.
    if (!ReloadMainWindow && !RescanBoardFlag) {
        if (HostToolKind == 0) TWR_CALL_HOOK(showSplash);
        TWR_RUN_HOOKS(initRememberedTables);
    } else if (HostStartMode == 0) {
        TWR_CALL_HOOK(mainWindowLoad);
    }
    // 16, 17.
    LoadCommonTexts();
    LoadBaudTable();
    return specialMessage;
}

// Steps 18 to 28, where run-time errors are ignored.
template <typename F>
void Ignoring(F f) {
    try {
        f();
    } catch (const vb::VbError&) {
    }
}

void LateSteps(const SpecialMessage& specialMessage) {
    // 19.
    NoConnection = false;
    if (!RestartFlag) IsOnline = true;
    SerialParity = NoParityMode ? 0 : 2;
    // 20. The link; its failures that end are decided by the link opening.
    if (!CallHook(Hooks().openLinks, "app::Hooks().openLinks", true)) Ends();
    // 21 and 25.
    Ignoring([] { TWR_RUN_HOOKS(afterLinkResets); });
    // 22. Automatic operation.
    const std::int32_t selection = GetSavedSetting(install::AutoOpeSection, "SelNum");
    if (selection == -1) Ends();
    if (selection == 2) {
        if (!ReadAutoOpeSettings(HKEY_LOCAL_MACHINE, install::MachineSettingsKey(install::AutoOpeSection),
                                 AutoOpeSelection, AutoOpeProgramFile)) {
            Ends();
        }
        if (!SaveAutoOpeSettings({AutoOpeSelection, AutoOpeProgramFile})) Ends();
    } else if (!ReadAutoOpeSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::AutoOpeSection),
                                    AutoOpeSelection, AutoOpeProgramFile)) {
        Ends();
    }
    // 23. First window.
    if (!ChildWindowsClosed && HostStartMode == 0) {
        if (text::Left(AutoOpeSelection, 1) == "1") {
            Ignoring([] { TWR_CALL_HOOK(showProgramOperationWindow); });
        } else {
            SelectedFilePath.clear();
            Ignoring([] { TWR_CALL_HOOK(showMainWindow); });
        }
    }
    // 24.
    Ignoring([] { TWR_CALL_HOOK(selectCurrentConnection); });
    // 26.
    Ignoring([] { LoadTestSignalBits(); });
    // 27. The host project's parameters.
    if (HostStartMode == 1 && !CallHook(Hooks().loadHostParameters, "app::Hooks().loadHostParameters", true)) {
        Ends();
    }
    // The main window closed while the steps served events: the program ends, no window opens.
    if (MainWindowClosed) return;
    // 28.
    if (!specialMessage.number.empty()) {
        Ignoring([&] { ShowMessage(specialMessage.number, specialMessage.detail, kStyleExclamation, 0); });
        if (MainWindowClosed) return;
    }
    // 28.2 A host tool's first start ends with the window it asked for.
    if (HostStartMode == 1 && RestartFlag != 1) {
        Ignoring([] {
            if (HostToolKind != 0) {
                TWR_CALL_HOOK(mainWindowLoad);
                TWR_CALL_HOOK(mainWindowActivate);
            } else {
                TWR_CALL_HOOK(showMainWindow);
            }
            if (MainWindowClosed) return;
            TWR_CALL_HOOK(selectCurrentConnection);
            OpenHostStationWindow(static_cast<std::int32_t>(vb::Val(HostStartWindow)),
                                  static_cast<std::int32_t>(vb::Val(HostStartStation)));
        });
    }
    if (MainWindowClosed) return;
    const bool mainLoaded = CallHook(Hooks().isMainWindowLoaded, "app::Hooks().isMainWindowLoaded", true);
    if (!mainLoaded) {
        Ignoring([] {
            TWR_CALL_HOOK(showMainWindow);
            TWR_CALL_HOOK(selectCurrentConnection);
        });
    }
    Ignoring([] { TWR_CALL_HOOK(selectCurrentStation); });
    ReloadMainWindow = false;
    ChildWindowsClosed = false;
    RestartFlag = false;
    // The work folder: an error is reported there and ends nothing.
    EnsureWorkFolder();
}

}  // namespace

std::string FolderFromSetting(const std::string& value) {
    // Cut at the NUL only: a folder's name may hold spaces.
    std::string v = value.substr(0, value.find('\0'));
    return text::WithTrailingSeparator(text::NormalizePath(v));
}

void Main() {
    try {
        SpecialMessage specialMessage;
        try {
            specialMessage = EarlySteps();
        } catch (const LoaderFailed& f) {
            ErrorReport(f.errorNumber, f.description);
            return;
        } catch (const vb::VbError& e) {
            ErrorReport(e.number, e.description);
            return;
        }
        LateSteps(specialMessage);
    } catch (const StartupEnded&) {
        // The program-end hook returned (tests): Main stops where the program would have ended.
    }
}

void ResetStartup() {
    startupState = {};
    ResetHostLink();
    // The model tables' hooks belong to ResetModelTables.
    auto& hooks = Hooks();
    const auto opPntDt = hooks.OpPntDt;
    const auto clearProgramTable = hooks.ClearProgramTable;
    const auto keepTestRunTables = hooks.KeepTestRunTables;
    const auto restoreTestRunTables = hooks.RestoreTestRunTables;
    hooks = {};
    hooks.OpPntDt = opPntDt;
    hooks.ClearProgramTable = clearProgramTable;
    hooks.KeepTestRunTables = keepTestRunTables;
    hooks.RestoreTestRunTables = restoreTestRunTables;
}

}  // namespace twr::app
