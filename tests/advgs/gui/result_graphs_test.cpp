// The graph buttons of the search result pages: which result's waveform file the wizard names from
// its choice lists and records, and that the graph window is shown, focused and given the file
// (a stand-in graph window records what it was given to read).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/controls.h"
#include "support/window_fixture.h"

namespace twr::advgs {
namespace result_graphs_test {

namespace fs = std::filesystem;

class StandInGraphForm final : public forms::Form {
public:
    // The name has to equal the one it is registered under, because the tests look the loaded
    // window up by it.
    StandInGraphForm() : Form("graph2_frm", forms::FormKind::TopLevel) {}
};

class ResultGraphsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::AmplifierType = 20;
        app::ParamDefFile = "PrmDef20.dat";
        app::SpecialWorkFolder = app::DataFolder;
        const fs::path work = tempDir / "work";
        fs::create_directories(work);
        app::WorkFolder = work.string() + "/";
        Wire();
        forms::RegisterFormType("graph2_frm", [] { return std::make_unique<StandInGraphForm>(); });
        app::WindowFileOperations files;
        // The path is copied at the moment of the call, since SelectedFilePath is empty again once
        // the page's function has returned.
        files.open = [this]() -> std::int16_t {
            read.push_back(app::SelectedFilePath);
            return 1;
        };
        app::RegisterWindowFileOperations(11, files);
        w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        // Both pages get the same choice, so the file names expected for them differ only in
        // folder, pattern and direction.
        for (advgs::HeaData* r : {&w->OffGsHea, &w->OnGsHea}) {
            r->PositionCount = 2;
            r->CommandCount = 1;
            r->UserResult = 3;
        }
        // Position entry 2 (position 1), command entry 1 (command 0).
        for (int k : {1, 2}) {
            Fill(*w->ComboSetPosition[k], {"All", "Position 1", "Position 2"}, 2);
            Fill(*w->ComboSetCommand[k], {"All", "Command 1"}, 1);
        }
        Fill(*w->ComboSetCcwOrCw, {"Both", "Forward", "Reverse"}, 2);
    }
    // The chosen entry counts from 0, so 2 picks the third text. The entries must be in the list
    // before one of them can be chosen.
    static void Fill(forms::ComboBox& list, const std::vector<std::string>& entries, int chosen) {
        list.Clear();
        for (const std::string& e : entries) list.AddItem(e);
        list.SetListIndexQuiet(chosen);
    }
    static void Touch(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "GRAPH2_FILE\r\n";
    }
    bool GraphShown() const { return forms::FindLoadedForm("graph2_frm") != nullptr; }

    // A plain pointer to the form that ShowForm made; the fixture does not delete it.
    DivoDevUDE_frm* w = nullptr;
    std::vector<std::string> read;
};

TEST_F(ResultGraphsTest, TheChosenResultsWaveformOpensInTheGraphWindow) {
    struct Case {
        std::int32_t page;
        bool bothDirections;
        std::string file;
    };
    // The names hold position, command and result. List entry 0 is "All", so entry 2 becomes
    // position 1 and entry 1 becomes command 0; with user result 3 this gives 1-0-3. The last
    // figure on page 5 is the direction: 1 when both directions were run, even though the
    // direction list stands at 2, otherwise the list's entry.
    const Case cases[] = {
        {4, true, OffGsFolder + "/OffGSResult1-0-3.gpf"},
        {5, true, OnGsFolder + "/1_0_3_1.gpf"},
        {5, false, OnGsFolder + "/1_0_3_2.gpf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        read.clear();
        w->ConditionsHea.BothDirections = c.bothDirections;
        Touch(c.file);
        EXPECT_TRUE(w->OpenGpfOfGs(c.page));
        EXPECT_EQ(read, std::vector<std::string>{c.file});
        EXPECT_TRUE(app::SelectedFilePath.empty());
        EXPECT_TRUE(GraphShown());
        // The window is unloaded so that the next case cannot pass on a window left over from this
        // one.
        forms::FindLoadedForm("graph2_frm")->Unload();
    }
    // The recommended result when the user picked none.
    w->OffGsHea.UserResult = -1;
    // With -1 as the user's result the name ends in the recommended 7, while position and command
    // still come from the lists.
    w->OffGsHea.RecommendedResult = 7;
    Touch(OffGsFolder + "/OffGSResult1-0-7.gpf");
    read.clear();
    EXPECT_TRUE(w->OpenGpfOfGs(4));
    EXPECT_EQ(read, std::vector<std::string>{OffGsFolder + "/OffGSResult1-0-7.gpf"});
}

TEST_F(ResultGraphsTest, AMissingFileOrAnotherPageOpensNothing) {
    // An answer is prepared for the message about the missing file; no file was created in this
    // test.
    Answer(1);
    EXPECT_FALSE(w->OpenGpfOfGs(4));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0407"});
    EXPECT_FALSE(GraphShown());
    // The first message is cleared so that the check below speaks for the two other pages alone:
    // they return false without any message.
    ui.Clear();
    EXPECT_FALSE(w->OpenGpfOfGs(3));
    EXPECT_FALSE(w->OpenMediateGpf(6));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(read.empty());
}

// The graph-choice dialog names its pick in SelectedFilePath and closes; a cancel names nothing.
class StandInGraphChoice final : public forms::Form {
public:
    // The values are static because the form is created by the registered factory, so the test has
    // no object to set them on beforehand.
    static inline std::string pick;
    static inline std::int16_t handedPositions = 0;
    StandInGraphChoice() : Form("HeaOutPutGpf_frm", forms::FormKind::Dialog) {}

protected:
    void Form_Activate() override {
        // The zero timer runs once control is back in the event loop, so the dialog closes after
        // its activation has finished and not in the middle of it.
        QTimer::singleShot(0, [this] {
            handedPositions = HeaEditData.PositionCount;
            app::SelectedFilePath = pick;
            Unload();
        });
    }
};

TEST_F(ResultGraphsTest, TheGraphChoiceOpensThePickedFileOrNothing) {
    forms::RegisterFormType("HeaOutPutGpf_frm", [] { return std::make_unique<StandInGraphChoice>(); });
    // A count that differs from the fixture's 2 shows that the page's current record reaches the
    // shared edit record before the dialog opens.
    w->OnGsHea.PositionCount = 3;
    for (const std::string pick : {std::string("/picked/result.gpf"), std::string()}) {
        SCOPED_TRACE(pick);
        read.clear();
        StandInGraphChoice::pick = pick;
        // A cancelled choice also returns true; only the recorded path and the graph window tell
        // the two outcomes apart.
        EXPECT_TRUE(w->OpenMediateGpf(5));
        EXPECT_EQ(StandInGraphChoice::handedPositions, 3) << "the page's record handed to the dialog";
        EXPECT_EQ(read, pick.empty() ? std::vector<std::string>{} : std::vector<std::string>{pick});
        EXPECT_EQ(GraphShown(), !pick.empty());
        EXPECT_TRUE(app::SelectedFilePath.empty());
        if (forms::Form* graph = forms::FindLoadedForm("graph2_frm")) graph->Unload();
    }
}

}  // namespace result_graphs_test
}  // namespace twr::advgs
