#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HeaOutPutGpf_frm.h"
#include "advgs/gui/heaGpfSave_frm.h"
#include "advgs/gui/hea_project_file.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "advgs/wizard/wizard_state.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/form_layout.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace hea_project_window_test {

namespace fs = std::filesystem;

// A window that stands for the on-line run window.
class StandInGsWindow final : public forms::Form {
public:
    StandInGsWindow() : Form("HeaGS_frm", forms::FormKind::TopLevel) {}
};

std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HeaProjectWindowTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        workDir = tempDir / "work";
        Wire();
        projectFolder = tempDir / "projects";
        fs::create_directories(projectFolder);
        project = projectFolder / "line1.hea";
    }
    DivoDevUDE_frm& Wizard() {
        forms::Form* form = forms::ShowForm("DivoDevUDE_frm");
        QApplication::processEvents();
        return *dynamic_cast<DivoDevUDE_frm*>(form);
    }
    // The conditions page done with a value of our own.
    void FinishConditions(DivoDevUDE_frm& w, const std::string& overshoot) {
        w.ConditionsHea.Target.Overshoot = overshoot;
        w.ConditionsHea.AmpIdent.AmplifierType = 20;
        HeaPageDone[0] = true;
    }
    // File > Save and File > Open on the active wizard, as the main window's menu calls them.
    void FileSave() {
        app::SelectedFilePath = project.string();
        const app::WindowFileOperations* ops = app::FindWindowFileOperations(82);
        ASSERT_NE(ops, nullptr);
        ops->save();
    }
    std::int16_t FileOpen() {
        app::SelectedFilePath = project.string();
        return app::FindWindowFileOperations(82)->open();
    }
    // A fresh start of the program's wizard.
    DivoDevUDE_frm& Restart() {
        forms::ResetForms();
        HeaPageDone = {};
        return Wizard();
    }

    fs::path workDir, projectFolder, project;
};

TEST_F(HeaProjectWindowTest, SavedConditionsOpenAgainInAFreshStart) {
    DivoDevUDE_frm& w = Wizard();
    FinishConditions(w, "77");
    FileSave();
    EXPECT_TRUE(Shown().empty());  // no graph files: no dialog, nothing to say
    const std::string text = FileBytes(project);
    EXPECT_EQ(text.rfind("0,0,0,3\r\n20,0,0,0,", 0), 0u);
    EXPECT_NE(text.find("\r\n7,\"\",\"\"\r\n"), std::string::npos);

    DivoDevUDE_frm& fresh = Restart();
    EXPECT_NE(fresh.ConditionsHea.Target.Overshoot, "77");
    EXPECT_EQ(FileOpen(), app::kMenuStateUnchanged);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(fresh.ConditionsHea.Target.Overshoot, "77");
    EXPECT_EQ(fresh.TextSetSystem[1]->Text(), "77");
    EXPECT_TRUE(HeaPageDone[0]);
    EXPECT_FALSE(HeaPageDone[3]);
    EXPECT_EQ(fresh.Caption(), fresh.WizardText[1] + " - line1");
    EXPECT_TRUE(app::SelectedFilePath.empty());
}

TEST_F(HeaProjectWindowTest, AProjectThatCannotBeOpenedLeavesTheWizardAsItWas) {
    DivoDevUDE_frm& w = Wizard();
    FinishConditions(w, "77");
    FileSave();
    const std::string good = FileBytes(project);
    w.ConditionsHea.Target.Overshoot = "12";
    struct Case {
        std::string file;
        std::vector<std::string> messages;
    };
    std::string otherType = good;
    otherType.replace(otherType.find("\r\n20,") + 2, 2, "21");
    std::string cut = good.substr(0, good.size() / 2);
    for (const Case& c : {Case{otherType, {"0429", "0465"}}, Case{cut, {"0039", "0465"}}}) {
        std::ofstream(project, std::ios::binary) << c.file;
        ui.Clear();
        for (std::size_t i = 0; i < c.messages.size(); ++i) Answer(1);
        EXPECT_EQ(FileOpen(), -1);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(w.ConditionsHea.Target.Overshoot, "12");
        EXPECT_TRUE(HeaPageDone[0]);
    }
    // The on-line run window is open: nothing is read.
    forms::RegisterFormType("HeaGS_frm", [] { return std::make_unique<StandInGsWindow>(); });
    forms::ShowForm("HeaGS_frm");
    std::ofstream(project, std::ios::binary) << good;
    ui.Clear();
    Answer(1);
    EXPECT_EQ(FileOpen(), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0467"});
    EXPECT_EQ(w.ConditionsHea.Target.Overshoot, "12");
}

TEST_F(HeaProjectWindowTest, GraphFilesComeBackOnlyFromAPlainFolderOfTheProject) {
    DivoDevUDE_frm& w = Wizard();
    FinishConditions(w, "77");
    FileSave();
    std::string saved = FileBytes(project);
    // The graph folder beside the project, as the graph-file dialog leaves it.
    auto graphFolder = [&](const fs::path& folder, const std::string& id) {
        fs::create_directories(folder / "OffGS");
        fs::create_directories(folder / "OnGs");
        std::ofstream(folder / "OffGS" / "r1.gpf") << "graph";
        std::ofstream(folder / "GraphID.dat") << "0,0,0,0\r\n\"" << id << "\"\r\n";
    };
    graphFolder(projectFolder / "G1", "id-1");
    graphFolder(tempDir / "outside", "id-1");
    fs::create_directory_symlink(tempDir / "outside", projectFolder / "link");
    std::ofstream(projectFolder / "other.txt") << "not a graph";
    const std::string line3 = "\r\n7,\"\",\"\"\r\n";
    struct Case {
        std::string folder;
        bool restored;
    };
    for (const Case& c : {Case{"..", false}, Case{"a/b", false}, Case{"..\\x", false}, Case{"link", false},
                          Case{"G9", false}, Case{"G1", true}}) {
        std::string text = saved;
        text.replace(text.find(line3), line3.size(), "\r\n1,\"" + c.folder + "\",\"id-1\"\r\n");
        std::ofstream(project, std::ios::binary) << text;
        fs::remove(fs::path(HeaFolderPath) / "GraphID.dat");
        ui.Clear();
        if (!c.restored) Answer(1);
        EXPECT_EQ(FileOpen(), app::kMenuStateUnchanged) << c.folder;
        EXPECT_EQ(Shown(), c.restored ? std::vector<std::string>{} : std::vector<std::string>{"0428"}) << c.folder;
        EXPECT_EQ(fs::exists(fs::path(OffGsFolder) / "r1.gpf"), c.restored) << c.folder;
        EXPECT_EQ(fs::exists(fs::path(HeaFolderPath) / "GraphID.dat"), c.restored) << c.folder;
        EXPECT_EQ(w.ConditionsHea.Target.Overshoot, "77");  // the project is open either way
    }
    EXPECT_FALSE(fs::exists(fs::path(HeaFolderPath) / "other.txt"));
}

// File Save with result graphs in the work folders: the graph-file dialog, answered by `act`.
class GraphFileSaveTest : public HeaProjectWindowTest {
protected:
    bool SaveWithDialog(const std::function<void(heaGpfSave_frm&)>& act) {
        bool seen = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<heaGpfSave_frm*>(forms::FindLoadedForm("heaGpfSave_frm"));
            if (!d) return;
            seen = true;
            act(*d);
            if (d->IsLoaded()) d->CommandCancel->PerformClick();
        });
        timer.start(0);
        FileSave();
        return seen;
    }
    std::string Line3() const {
        const std::string text = FileBytes(project);
        const auto from = text.find("\r\n", text.find("\r\n") + 2) + 2;
        return text.substr(from, text.find("\r\n", from) - from);
    }
};

TEST_F(GraphFileSaveTest, AcceptedGraphFilesAreSavedBesideTheProjectAndComeBack) {
    DivoDevUDE_frm& w = Wizard();
    FinishConditions(w, "77");
    std::ofstream(fs::path(OffGsFolder) / "r1.gpf") << "graph 1";
    std::ofstream(fs::path(OnGsFolder) / "OnGsResult0-0.dat") << "results";
    ASSERT_TRUE(SaveWithDialog([](heaGpfSave_frm& d) {
        EXPECT_EQ(d.TextFolderName->Text(), "line1");
        EXPECT_EQ(d.CommandOK->Caption(), "Save");
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        d.CommandOK->PerformClick();
    }));
    EXPECT_TRUE(Shown().empty());
    const fs::path graphs = projectFolder / "line1";
    EXPECT_EQ(FileBytes(graphs / "OffGS" / "r1.gpf"), "graph 1");
    EXPECT_TRUE(fs::exists(graphs / "OnGs" / "OnGsResult0-0.dat"));
    EXPECT_EQ(FileBytes(graphs / "GraphID.dat"), "0,0,0,0\r\n\"" + w.GpfFileID + "\"\r\n");
    EXPECT_EQ(Line3(), "1,\"line1\",\"" + w.GpfFileID + "\"");
    // A fresh start opens the project with its graphs.
    Restart();
    fs::remove(fs::path(OffGsFolder) / "r1.gpf");
    EXPECT_EQ(FileOpen(), app::kMenuStateUnchanged);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(FileBytes(fs::path(OffGsFolder) / "r1.gpf"), "graph 1");
    // Saved again into the same folder: asked, a new identification, the files merged.
    DivoDevUDE_frm& again = Wizard();
    const std::string firstId = again.GpfFileID;
    std::ofstream(fs::path(OffGsFolder) / "r2.gpf") << "graph 2";
    Answer(1);
    ASSERT_TRUE(SaveWithDialog([](heaGpfSave_frm& d) { d.CommandOK->PerformClick(); }));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0438"});
    EXPECT_TRUE(fs::exists(graphs / "OffGS" / "r2.gpf"));
    EXPECT_TRUE(fs::exists(graphs / "OffGS" / "r1.gpf"));
    EXPECT_NE(again.GpfFileID, firstId);
}

TEST_F(GraphFileSaveTest, RefusedNamesKeepTheDialogAndOtherOutcomesAreStored) {
    DivoDevUDE_frm& w = Wizard();
    FinishConditions(w, "77");
    std::ofstream(fs::path(OffGsFolder) / "r1.gpf") << "graph 1";
    // "." and ".." name no folder of its own, "a:b" holds a reserved character, and a target of
    // 260 bytes is too long: the window stays open with the text typed.
    for (const std::string& name : {std::string("."), std::string(".."), std::string("a:b"),
                                    std::string(260 - (projectFolder.string().size() + 1), 'x')}) {
        ui.Clear();
        Answer(1);
        ASSERT_TRUE(SaveWithDialog([&](heaGpfSave_frm& d) {
            d.TextFolderName->SetText(name);
            d.CommandOK->PerformClick();
            EXPECT_TRUE(d.IsLoaded());
            EXPECT_EQ(d.TextFolderName->Text(), name);
        }));
        EXPECT_EQ(Shown(), std::vector<std::string>{name.size() > 10 ? "0374" : "0436"}) << name;
        EXPECT_EQ(Line3(), "2,\"\",\"\"");  // then cancelled: not kept
    }
    // An existing folder whose overwrite is declined: "0437", outcome 7.
    fs::create_directories(projectFolder / "line1");
    ui.Clear();
    Answer(2);
    Answer(1);
    ASSERT_TRUE(SaveWithDialog([](heaGpfSave_frm& d) { d.CommandOK->PerformClick(); }));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0438", "0437"}));
    EXPECT_EQ(Line3(), "7,\"\",\"\"");
    EXPECT_FALSE(fs::exists(projectFolder / "line1" / "GraphID.dat"));
    // The empty name: the project's own folder, after "0438".
    ui.Clear();
    Answer(1);
    ASSERT_TRUE(SaveWithDialog([](heaGpfSave_frm& d) {
        d.TextFolderName->SetText("");
        d.CommandOK->PerformClick();
    }));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0438"});
    EXPECT_TRUE(fs::exists(projectFolder / "GraphID.dat"));
    EXPECT_TRUE(fs::exists(projectFolder / "OffGS" / "r1.gpf"));
    EXPECT_EQ(Line3().substr(0, 5), "1,\"\",");
}

// The graph choice of a search page, shown as the page shows it, answered by `act`.
class GraphChoiceTest : public HeaProjectWindowTest {
protected:
    void Choose(DivoDevUDE_frm& w, std::int32_t page, bool both, const std::function<void(HeaOutPutGpf_frm&)>& act) {
        w.FrameIndex = page;
        HeaEditData = SearchRecordOf(both);
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<HeaOutPutGpf_frm*>(forms::FindLoadedForm("HeaOutPutGpf_frm"));
            if (!d) return;
            act(*d);
            if (d->IsLoaded()) d->CommandOk[1]->PerformClick();
        });
        timer.start(0);
        forms::FormInstance("HeaOutPutGpf_frm")->Show(forms::vbModal);
    }
    static HeaData SearchRecordOf(bool both) {
        HeaData r;
        r.PositionCount = 2;
        r.CommandCount = 3;
        r.BothDirections = both;
        r.UserResult = 4;
        return r;
    }
};

TEST_F(GraphChoiceTest, EachPageNamesTheGraphOfItsChoice) {
    DivoDevUDE_frm& w = Wizard();
    struct Case {
        std::int32_t page;
        bool both;
        int direction;  // the list's choice
        std::string file;
        bool directionShown;
    };
    const std::vector<Case> cases = {
        {4, false, 1, OffGsFolder + "/OffGSResult1-2-4.gpf", false},
        {5, false, 1, OnGsFolder + "/1_2_4_2.gpf", false},
        {5, true, 1, OnGsFolder + "/1_2_4_1.gpf", true},
    };
    for (const Case& c : cases) {
        std::ofstream(c.file) << "graph";
        app::SelectedFilePath.clear();
        Choose(w, c.page, c.both, [&](HeaOutPutGpf_frm& d) {
            EXPECT_EQ(d.ComboSelectCommand->ListCount(), 3);
            EXPECT_EQ(d.ComboSelectCommand->List(0), "Command 1");
            EXPECT_EQ(d.ComboSelectPoint->ListCount(), 2);
            EXPECT_EQ(d.ComboCCWorCW->Visible(), c.directionShown);
            if (c.directionShown) {
                // The direction row on top, then the position, then the command.
                EXPECT_LT(d.ComboCCWorCW->Top(), d.ComboSelectPoint->Top());
                EXPECT_LT(d.ComboSelectPoint->Top(), d.ComboSelectCommand->Top());
            }
            EXPECT_EQ(d.CommandOk[0]->Top(), c.directionShown ? 2880 : 2160);
            EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
            d.ComboSelectPoint->SetListIndex(1);
            d.ComboSelectCommand->SetListIndex(2);
            d.ComboCCWorCW->SetListIndex(c.direction);
            d.CommandOk[0]->PerformClick();
            EXPECT_FALSE(d.IsLoaded());
        });
        EXPECT_TRUE(HeaGraphChosen) << c.file;
        EXPECT_EQ(app::SelectedFilePath, c.file);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GraphChoiceTest, AMissingGraphKeepsTheChoiceAndClosingIsCancel) {
    DivoDevUDE_frm& w = Wizard();
    Answer(1);
    Choose(w, 4, false, [&](HeaOutPutGpf_frm& d) {
        d.CommandOk[0]->PerformClick();
        EXPECT_TRUE(d.IsLoaded());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0407"});
        d.Window()->close();  // the close box
    });
    EXPECT_FALSE(HeaGraphChosen);
    EXPECT_TRUE(app::SelectedFilePath.empty());
}

}  // namespace hea_project_window_test
}  // namespace twr::advgs
