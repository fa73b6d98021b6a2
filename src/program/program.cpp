#include "program/program.h"

#include <QCoreApplication>
#include <cstdlib>
#include <functional>

#include "app/gui/setup_frm.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/wiring.h"
#include "graph/graph_settings.h"
#include "graph/gui/graph2_frm.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/params_wiring.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "project/device_file.h"
#include "testrun/point_table.h"

namespace twr::program {

namespace {
bool endRequested = false;
}  // namespace

void WireProgram() {
    auto& hooks = app::Hooks();
    hooks.endProgram = [] {
        endRequested = true;
        // Leaves the event loop when the start-up ran from inside it (a reconnect); without a
        // running loop this does nothing and main sees the request when Main returns.
        QCoreApplication::exit(EXIT_FAILURE);
    };
    hooks.showSplash = [] { app::ShowSplash(); };
    hooks.timedWait = [](double seconds, const std::function<bool()>& done) { return app::TimedWait(seconds, done); };
    // The windows' remembered settings on a first start (the high-speed monitor's join here).
    hooks.initRememberedTables = [] { graph::InitRememberedGraphSettings(); };
    testrun::RegisterModelTableRoutines();
    comm::WireStartupHooks();
    params::WireParamHooks();
    params::RegisterWindows();
    graph::RegisterGraphWindows();
    project::RegisterDeviceWindowFiles();
    mainwin::WireMainWindow();
}

bool EndRequested() { return endRequested; }

void EndProgram() {
    try {
        comm::CloseAllConnections();
    } catch (const vb::VbError&) {
        // No server to close: nothing is open.
    }
    forms::EndAllForms();
    comm::ResetCommState();
}

void ResetProgram() { endRequested = false; }

}  // namespace twr::program
