// The station the host asks for made current, and what stays when its model tables fail.
#include <gtest/gtest.h>

#include <memory>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "platform/forms/scripted_ui.h"
#include "project/host_project.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

using namespace twr;

namespace {

// Counts the ApplySystem calls. A count of 0 shows that a station change stopped before it was
// applied.
struct CountingShell : app::MainShell {
    void ApplySystem() override { ++applied; }
    int applied = 0;
};

// Starts on station "1" with MODEL-A and type 21, with a host list that also offers station "3" of
// another type. The tests then compare these globals after a change that must not take effect.
class HostProjectTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetStartup();
        app::ResetSharedParamFile();
        app::ResetAppState();
        comm::CurrentStationKey = "1";
        comm::CurrentKindTypeText = "MODEL-A";
        app::AmplifierType = 21;
        app::AmplifierSubKind = 0;
        // The four lists are parallel: index 1 stands for station "3", MODEL-B, type 22 and
        // sub-kind 0.
        app::HostStationList = {"1", "3"};
        app::HostStationModels = {"MODEL-A", "MODEL-B"};
        app::HostStationTypes = {"21", "22"};
        app::HostStationSubKinds = {"0", "0"};
        scoped = std::make_unique<forms::ScopedUi>(ui);
        app::SetShell(&shell);
    }
    void TearDown() override {
        // The application holds a pointer to a member of this fixture, so it is taken back before
        // the fixture goes away.
        app::SetShell(nullptr);
        scoped.reset();
        comm::CurrentStationKey.clear();
        comm::CurrentKindTypeText.clear();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    CountingShell shell;
};

TEST_F(HostProjectTest, UnlistedStationChangesNothingButConsumesTheConfirmSkip) {
    app::SkipStationConfirm = 1;
    // An index of -1 means that the host's station has no entry in the list.
    app::HostStationIndex = -1;
    project::SelectTreeStation();
    EXPECT_EQ(app::SkipStationConfirm, 0);
    EXPECT_EQ(comm::CurrentStationKey, "1");
    EXPECT_EQ(shell.applied, 0);
}

TEST_F(HostProjectTest, FailedModelTablesKeepThePreviousStation) {
    // A data folder without the model's tables: the station change is refused with "0315".
    app::DataFolder = (tempDir / "empty").string() + "/";
    std::filesystem::create_directories(tempDir / "empty");
    // The message table is the only file copied, so "0315" has its text while the model tables are
    // absent.
    std::filesystem::copy_file(dataDir / "message.dat", tempDir / "empty" / "message.dat");
    ui.PushButton(forms::IDOK);
    // The index counts from 0, so this asks for station "3" of type 22 while type 21 is current.
    app::HostStationIndex = 1;
    project::SelectTreeStation();
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0315"});
    EXPECT_EQ(comm::CurrentStationKey, "1");
    EXPECT_EQ(comm::CurrentKindTypeText, "MODEL-A");
    // The type has to stay with the station key and the model text; a mix of old and new values
    // would describe no listed station.
    EXPECT_EQ(app::AmplifierType, 21);
    EXPECT_EQ(shell.applied, 0);
}

}  // namespace
