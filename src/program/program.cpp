#include "program/program.h"

#include <QCoreApplication>
#include <cstdlib>
#include <functional>

#include "advgs/wiring.h"
#include "analyzer/wiring.h"
#include "app/hooks.h"
#include "app/wiring.h"
#include "comm/comm_objects.h"
#include "comm/wiring.h"
#include "graph/wiring.h"
#include "io/wiring.h"
#include "mainwin/wiring.h"
#include "monitor/wiring.h"
#include "params/wiring.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "testrun/wiring.h"
#include "tuning/wiring.h"

namespace twr::program {

namespace {
bool endRequested = false;
}  // namespace

void WireProgram() {
    // Every folder's Wire() in the layer order of TWR_FOLDERS (a new folder adds its line here).
    app::Wire();
    comm::Wire();
    params::Wire();
    project::Wire();
    graph::Wire();
    monitor::Wire();
    testrun::Wire();
    tuning::Wire();
    analyzer::Wire();
    simulation::Wire();
    io::Wire();
    advgs::Wire();
    mainwin::Wire();
    app::Hooks().endProgram = [] {
        endRequested = true;
        // Leaves the event loop when the start-up ran from inside it (a reconnect); without a
        // running loop this does nothing and main sees the request when Main returns.
        QCoreApplication::exit(EXIT_FAILURE);
    };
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
