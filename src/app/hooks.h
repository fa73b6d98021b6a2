// What the folders below the main window's level reach of higher folders from src/app: the
// start-up procedure's steps that belong to windows, links and tables above it, and the model
// table loader's point-table routines. Each higher folder's Wire() fills its part; a hook that
// several folders fill is a HookList. A hook left empty writes one log line naming itself when it
// is called, and the caller goes on as noted.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/hook_list.h"

namespace twr::app {

struct Hooks {
    // ---- the start-up procedure `Main` (app/startup.h) ----
    HookList<bool> resetWindowState;  // step 1: state of higher folders (argument: first run)
    std::function<void()> buildMenuIndex;
    HookList<> markParamDefsUnloaded;
    // Host start (mode 1): prepares the host-link object after the command line was taken.
    std::function<void()> setupHostLinkObject;
    // Motion-board start (mode 2): scans the axes behind the board into BoardAxisList and
    // HostKindPresent; false when an answering axis could not be identified. Empty: no scan.
    std::function<bool(const std::string& unit, const std::string& head)> scanBoardStations;
    std::function<void()> showSplash;  // shows the splash window for two seconds
    // Waits up to `seconds` with the events running, ending early when `done` answers true;
    // returns whether it did. Empty: `done` is asked once.
    std::function<bool(double seconds, const std::function<bool()>& done)> timedWait;
    // Lets waiting events (paints, timers, input, other programs' messages) run once: DoEvents.
    std::function<void()> processEvents;
    HookList<> initRememberedTables;  // graph and high-speed monitor memories
    // The graph and high-speed monitor windows' per-set settings tables sized to `count` entries
    // (the catalogue of special data sets was read), existing entries kept.
    HookList<std::int16_t> resizeSpecialSetTables;
    // comm::CurrentStationKey: the station the host-start installation makes current (empty: the
    // command line's station).
    std::function<std::string()> currentStationKey;
    std::function<void()> mainWindowLoad;  // mdimain_frm.MDIForm_Load on a re-run
    // mdimain_frm.MDIForm_Activate, run directly at the end of a host tool's first start.
    std::function<void()> mainWindowActivate;
    std::function<bool()> openLinks;  // the link opening; false: the program ends
    HookList<> afterLinkResets;       // steps 21 and 25: state of higher folders
    std::function<void()> showProgramOperationWindow;
    std::function<void()> showMainWindow;
    std::function<bool()> isMainWindowLoaded;  // empty: taken as loaded
    std::function<void()> selectCurrentConnection;
    std::function<void()> selectCurrentStation;
    // Step 27 of a host start (host-start mode 1): every listed station's parameters from the
    // host's image into the parameter tables; false: the program ends ("0283").
    std::function<bool()> loadHostParameters;
    // Asks the program to end ("0283" was shown); Main then unwinds to its caller, which closes
    // the links and the windows. A test's hook may throw.
    std::function<void()> endProgram;

    // ---- the host link (app/host_link.h): what the host tool's commands need of the links, the
    // windows and the project ----
    std::function<bool()> deviceLinkUp;         // comm::DeviceLinkUp; empty: false
    std::function<void()> closeAllConnections;  // comm::CloseAllConnections
    std::function<void()> releaseLinkObjects;   // CurrentComm, BoardComm and the host-link object
    // params::SaveStationParams of a station of the host station list; false when it failed.
    std::function<bool(const std::string& station)> saveStationParams;
    // Brings forward and focuses the first loaded window of that name; false when none is loaded.
    std::function<bool(const std::string& name)> bringForward;
    std::function<void()> focusMultiAxisGrid;  // the multi-axis parameter window's grid
    std::function<void()> unloadMainWindow;    // the close the host asked for
    std::function<void()> setHostProjectName;  // the project routines the commands use
    std::function<void()> buildProjectCaption;
    std::function<void()> disableAllWindows;
    std::function<void()> enableAllWindows;
    std::function<void()> selectTreeStation;

    // ---- the model tables (app/model_tables.h); kept over ResetStartup, cleared by
    // ResetModelTables ----
    // The point-table window's template load (scale code, fill mode): -1 or 0. A loader without
    // this routine cannot load the template and fails.
    std::int16_t (*OpPntDt)(std::int16_t scale, std::int16_t fillMode) = nullptr;
    // Clears the positioning programs.
    void (*ClearProgramTable)() = nullptr;
    // A copy of the point table and the positioning programs, and putting such a copy back: what
    // a step that may still be undone keeps of the test-run tables. Empty: nothing is kept.
    std::shared_ptr<void> (*KeepTestRunTables)() = nullptr;
    void (*RestoreTestRunTables)(const std::shared_ptr<void>& kept) = nullptr;
};
Hooks& Hooks();

}  // namespace twr::app
