// The wizard's machine page with a file measured on the spot: the measure button opens the
// machine analyzer for the wizard, the analyzer measures the shipped amplifier's machine
// on the simulated amplifier's stepped clock (each shipped type from 20 to 24), the measurement is saved after "0462"
// and registered on the page, and Next accepts it without asking for the motor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/io/io_hooks.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "analyzer/gui/macana_frm.h"
#include "analyzer/gui/manadat_frm.h"
#include "analyzer/gui/start_dialogs.h"
#include "analyzer/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/link_opening.h"
#include "params/param_services.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "testrun/test_checks.h"
#include "testrun/wiring.h"
#include "tuning/analyzer_result.h"

namespace twr::advgs {
namespace measured_files_test {

namespace fs = std::filesystem;

class MeasuredFilesTest : public test::WindowFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        fs::create_directories(tempDir / "work");
        app::WorkFolder = (tempDir / "work").string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        testrun::Wire();
        analyzer::Wire();
        Wire();
        // The main window's File Save of the measuring window, into the test's folder.
        Io().saveWindowFile = [this](std::int16_t kind, const std::string&, const std::string&, const std::string&) {
            const app::WindowFileOperations* files = app::FindWindowFileOperations(kind);
            ASSERT_NE(files, nullptr);
            app::SelectedFilePath = (tempDir / "measured.hgf").string();
            files->save();
        };
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        auto now = [this] { return ms_ / 1000.0; };
        auto pause = [this] { Advance(10); };
        params::WaitClockSource() = {now, pause};
        testrun::TimeOfDaySource() = {now, pause};
        Use(GetParam());
    }
    void TearDown() override {
        params::WaitClockSource() = saved_;
        testrun::TimeOfDaySource() = savedTime_;
        WindowFixture::TearDown();
    }
    void Advance(double ms) {
        ms_ += ms;
        ASSERT_EQ(control->AdvanceClock(ms), S_OK);
    }
    // The shipped amplifier of the type online by USB with the program's tables of that type.
    void Use(int type) {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        const LONG code = comm::ChooseSystemCode(static_cast<std::int16_t>(type), 0, 0, 0, 0);
        ASSERT_EQ(comm::OnlineComm->Open(code, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        comm::DeviceLinkUp = true;
        app::ConnectDevice.device = 1;
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        app::ParamDefFile = "PrmDef" + std::to_string(type) + ".dat";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();
        app::LoadTestSignalBits();
    }
    static void Click(forms::CommandButton& b) { QTest::mouseClick(b.Widget(), Qt::LeftButton); }
    template <class T>
    static T* Loaded(const char* name) {
        return dynamic_cast<T*>(forms::FindLoadedForm(name));
    }

    double ms_ = 0;
    params::WaitClock saved_ = params::WaitClockSource();
    testrun::TimeOfDayClock savedTime_ = testrun::TimeOfDaySource();
};

TEST_P(MeasuredFilesTest, AMachineFileMeasuredForTheWizardIsRegisteredAndAccepted) {
    auto* w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    Answer(1);
    Click(*w->CommandSerectPrm[2]);
    Click(*w->CommandNextFrame);
    ASSERT_EQ(w->FrameIndex, 1);
    ui.Clear();

    // Measure: the analyzer opens for the wizard (its warning before a measurement answered).
    Answer(1);
    Click(*w->CommandMachine[1]);
    auto* analyzer = Loaded<analyzer::macana_frm>("macana_frm");
    ASSERT_NE(analyzer, nullptr);
    EXPECT_TRUE(app::HeaAwaitMeasure);
    EXPECT_TRUE(app::HeaMeasureRequest[1]);
    // Start, Run and OK; the run measures all three stages. The warnings before the motor moves
    // and "0462" at the end are all answered Yes.
    Answer(1);
    Click(*analyzer->Command1[0]);
    auto* ope = Loaded<analyzer::manaope_frm>("manaope_frm");
    ASSERT_NE(ope, nullptr);
    ope->ActivateTimer->Fire();
    Click(*ope->Command1[0]);
    auto* msg = Loaded<analyzer::manamsg_frm>("manamsg_frm");
    ASSERT_NE(msg, nullptr);
    Click(*msg->Command1[0]);
    auto* run = Loaded<analyzer::manadat_frm>("manadat_frm");
    ASSERT_NE(run, nullptr);
    Answer(app::kButtonYes);
    for (int i = 0; i < 200000 && run->IsLoaded(); ++i) {
        Advance(20);
        run->RunTimer->Fire();
    }
    QApplication::processEvents();
    std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "0462");
    for (const std::string& m : shown) EXPECT_TRUE(m == "0412" || m == "0086" || m == "0462" || m == "?") << m;
    const fs::path saved = tempDir / "measured.hgf";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(forms::FindLoadedForm("macana_frm"), nullptr);  // it closes after the save
    EXPECT_EQ(w->MSFlexGridMachine->TextMatrix(1, 2), "measured.hgf");
    EXPECT_EQ(w->ConditionsHea.Positions[0].FilePath, saved.string());
    EXPECT_TRUE(fs::exists(fs::path(HgfFileFolder) / "0" / "measured.hgf"));

    // Next accepts it: the shipped motor and its encoder are those of the motor table.
    ui.Clear();
    Click(*w->CommandNextFrame);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->FrameIndex, 2);
    EXPECT_EQ(w->ConditionsHea.AmpIdent.MotorName, GetParam() == 22 ? "MT-PAF40" : "VM-F40K");
    EXPECT_EQ(w->ConditionsHea.AmpIdent.EncoderResolution, 262144);
    EXPECT_TRUE(w->IsEncPulseHgf);
    EXPECT_GT(w->ConditionsHea.AmpIdent.InertiaRatio, 0);

    // Back on the machine page, Show opens the registered file in the analyzer.
    Click(*w->CommandBackFrame);
    ASSERT_EQ(w->FrameIndex, 1);
    ui.Clear();
    Answer(1);
    Click(*w->CommandMachine[2]);
    auto* showing = Loaded<analyzer::macana_frm>("macana_frm");
    ASSERT_NE(showing, nullptr);
    EXPECT_EQ(showing->Label2[0]->Caption(), saved.string());
    EXPECT_TRUE(tuning::AnalyzerFileLoaded);
    EXPECT_TRUE(w->ConditionsHea.AmpIdent.MotorName.empty());
}

INSTANTIATE_TEST_SUITE_P(ShippedTypes, MeasuredFilesTest, ::testing::Values(20, 21, 22, 23, 24));

}  // namespace measured_files_test
}  // namespace twr::advgs
