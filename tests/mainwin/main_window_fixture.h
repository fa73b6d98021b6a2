// Fixtures of the main window's tests: the main window shown on the simulated amplifier's link
// (its menus and the project tree; the test class wires the folders it needs between
// PrepareMainWindow and ShowMainWindow), and the folders wired as a host start has them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "comm/direct_serial.h"
#include "comm/wiring.h"
#include "graph/graph_state.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/form.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "testrun/model_table_wiring.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::test {

// The program's folders wired as the main window's walks need them (the host words and the
// parameter window of the params folder), in layer order; an end of the program fails the test.
inline void WireMainWindowFolders() {
    comm::Wire();
    params::WireHostWords();
    params::RegisterWindows();
    testrun::WireModelTableRoutines();
    project::Wire();
    tuning::Wire();
    simulation::Wire();
    mainwin::Wire();
    app::Hooks().endProgram = [] { FAIL() << "the program ended"; };
}

class MainWindowFixture : public CommFixture {
protected:
    // The link open, the windows, menus and tables fresh, the screen texts of "US" loaded.
    void PrepareMainWindow() {
        OpenSimulatedLink();
        ui.Clear();
        forms::ResetForms();
        forms::ClearFormTypes();
        mainwin::ResetMainState();
        mainwin::ResetMenuModel();
        mainwin::ResetMenuSets();
        app::ResetModelTables();
        app::ResetSharedTables();
        params::ResetParamTables();
        params::ResetParamDefinitions();
        tuning::ResetTuningState();
        project::ResetProjectState();
        kinemath::test::Reset();
        app::HostDataBlockCount = 1;
        app::LanguageCode = "US";
        app::WorkFolder = logDir.string() + "/";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
    }
    // After the wiring: the menu index, the type-20 model tables and the main window shown.
    void ShowMainWindow() {
        mainwin::BuildMenuIndex();
        app::AmplifierType = 20;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = 0;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        window = &mainwin::MainWindow();
        window->Show();
        ASSERT_TRUE(ui.Requests().empty());
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        forms::ResetForms();
        forms::ClearFormTypes();
        mainwin::ResetMainState();
        mainwin::ResetMenuSets();
        app::ResetModelTables();
        app::ResetSharedTables();
        params::ResetParamTables();
        params::ResetParamDefinitions();
        tuning::ResetTuningState();
        project::ResetProjectState();
        comm::ResetDirectSerial();
        kinemath::test::Reset();
        graph::ResetGraphState();
        CommFixture::TearDown();
    }

    mainwin::mdimain_frm* window = nullptr;
};

// The program's folders wired as a host start has them, with the host-link server registered and
// no main window yet: the walks of a host start through the main window and its project tree.
class HostWalkFixture : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        EnsureQtApplication();
        ASSERT_EQ(Register("HostLinkServer"), S_OK);
        ui.Clear();
        forms::ResetForms();
        mainwin::ResetMainState();
        mainwin::ResetMenuModel();
        mainwin::ResetMenuSets();
        project::ResetProjectState();
        params::ResetParamTables();
        kinemath::test::Reset();
        app::LanguageCode = "US";
        WireMainWindowFolders();
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        forms::ResetForms();
        mainwin::ResetMainState();
        mainwin::ResetMenuSets();
        project::ResetProjectState();
        kinemath::test::Reset();
        unsetenv("TWR_SVCOMM_SYSTEM");
        CommFixture::TearDown();
    }
};

}  // namespace twr::test
