// What the test-operation protocol needs of the windows above it: which windows are loaded, the
// notice shown while it waits, the step-feed window's turret check and the machine analyzer's
// parameter restore. testrun::Wire() fills the window members; the step-feed and analyzer
// windows fill theirs from their own Wire(). Every member is called through app::CallHook with a
// fallback that refuses (a window not loaded, a check that fails), never a silent pass.
#pragma once
#include <functional>
#include <string>

namespace twr::testrun {

class PointTableView;

struct Hooks {
    // A loaded window has this name.
    std::function<bool(const std::string&)> isFormLoaded;
    // Outside a host start true; in a host start true while a window of that name is loaded.
    std::function<bool(const std::string&)> isFormOpenInHostMode;
    // The window of that name is unloading (or not loaded): work done for it must stop.
    std::function<bool(const std::string&)> isFormUnloading;
    // The notice RDmsg_frm shown without waiting, and unloaded again.
    std::function<void()> showNotice;
    std::function<void()> unloadNotice;
    // The step-feed window's turret-drive check before a step feed on amplifier type 23.
    std::function<bool()> turretDriveCheck;
    // Writes back the parameters the machine analyzer changed for its run.
    std::function<void()> restoreAnalyzerParams;
    // On: KeepTestModeAliveTick runs on a timer (behind a modal box) until it is turned off.
    std::function<void(bool)> keepTestModeAlive;
    // The loaded point-table window's grid and controls; null when it is not loaded.
    std::function<PointTableView*()> pointTableView;
};

// The process's hooks. testrun::ResetFolderState() clears every member.
struct Hooks& Hooks();

}  // namespace twr::testrun
