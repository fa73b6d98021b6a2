// The wizard's machine and command pages as a person uses them: files browsed, measured and
// shown through the page buttons, their lists, their copies in the work folder, the checks of
// Next, and the motor dialog those checks open; on the shipped type-20 model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../hea_files_fixture.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/GetMotName_frm.h"
#include "advgs/records/hea_records.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "graph/graph_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "support/file_bytes.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace file_pages_test {

namespace fs = std::filesystem;
using test::hea_files::GpfSpec;
using test::hea_files::HgfSpec;

// A window that stands for another window of the machine by its name.
class NamedStandIn final : public forms::Form {
public:
    explicit NamedStandIn(const char* name) : Form(name, forms::FormKind::TopLevel) {}
};

// A graph window whose two measuring flags the test sets.
class MeasuringGraphStandIn final : public forms::Form, public graph::Graph2Window {
public:
    MeasuringGraphStandIn() : Form("graph2_frm", forms::FormKind::TopLevel) {}
    bool ButtonEnabled(graph::Graph2Button) const override { return true; }
    void SetButtonEnabled(graph::Graph2Button, bool) override {}
    void SetPilesupPicture(const forms::Picture&) override {}
    void SetMsgCaption(const std::string&) override {}
    bool MeasurementRunning() const override { return false; }
};

class FilePagesTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        Wire();
    }
    DivoDevUDE_frm& Open() {
        auto* w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }
    // Factory values taken, Next to `page` (1 or 2; page 2 through a registered machine file).
    DivoDevUDE_frm& OpenOnPage(int page) {
        DivoDevUDE_frm& w = Open();
        Answer(1);
        Click(*w.CommandSerectPrm[2]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0404"});
        ui.Clear();
        Click(*w.CommandNextFrame);
        if (page == 2) {
            EXPECT_TRUE(w.InputHgfFileName(Hgf("first").string()));
            Click(*w.CommandNextFrame);
        }
        EXPECT_EQ(w.FrameIndex, page);
        EXPECT_TRUE(Shown().empty());
        ui.Clear();
        return w;
    }
    // A machine file of the shipped model's motor.
    fs::path Hgf(const std::string& name, HgfSpec spec = {}) {
        if (spec.motorName == HgfSpec{}.motorName) spec.motorName = "VM-F40K";
        if (spec.encoderPulses == HgfSpec{}.encoderPulses) spec.encoderPulses = "262144";
        const fs::path p = tempDir / (name + ".hgf");
        test::hea_files::WriteHgf(p, spec);
        return p;
    }
    fs::path Gpf(const std::string& name, const GpfSpec& spec = {}) {
        const fs::path p = tempDir / (name + ".gpf");
        test::hea_files::WriteGpf(p, spec);
        return p;
    }
    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    // Types into a box as a person does, then Enter.
    static void Type(forms::TextBox& box, const std::string& text) {
        box.SetFocus();
        box.SetText("");
        for (char c : text) {
            int key = Qt::Key_unknown;
            if (c >= '0' && c <= '9') key = Qt::Key_0 + (c - '0');
            if (c == '.') key = Qt::Key_Period;
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(box.Widget(), &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(box.Widget(), &enter);
        QApplication::processEvents();
    }
    std::string LastDetail() const {
        const std::string& t = ui.Requests().back().text;
        return t.substr(t.rfind(' ') + 1);
    }
};

TEST_F(FilePagesTest, BrowsedMachineFileIsListedCopiedAndChecked) {
    DivoDevUDE_frm& w = OpenOnPage(1);
    const fs::path source = Hgf("measured");
    // The source may be read-only: its work copy is not.
    fs::permissions(source, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    w.ConditionsHea.AmpIdent.MotorName = "OLD-MOTOR";
    ui.PushPath(source.string());
    Click(*w.CommandMachine[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.MSFlexGridMachine->TextMatrix(1, 2), "measured.hgf");
    EXPECT_EQ(w.ConditionsHea.Positions[0].FilePath, source.string());
    EXPECT_TRUE(w.ConditionsHea.AmpIdent.MotorName.empty());
    const fs::path copy = fs::path(HgfFileFolder) / "0" / "measured.hgf";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(test::ReadBytes(copy), test::ReadBytes(source));
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
    // The work copy registered in its own place is not copied onto itself.
    ASSERT_TRUE(w.InputHgfFileName(copy.string()));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(test::ReadBytes(copy), test::ReadBytes(source));

    // Next checks it: the ratio, the motor and its encoder from the file, no motor dialog.
    Click(*w.CommandNextFrame);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.FrameIndex, 2);
    EXPECT_DOUBLE_EQ(w.ConditionsHea.AmpIdent.InertiaRatio, 2.0);
    EXPECT_EQ(w.ConditionsHea.AmpIdent.MotorName, "VM-F40K");
    EXPECT_EQ(w.ConditionsHea.AmpIdent.EncoderResolution, 262144);
    EXPECT_TRUE(w.IsEncPulseHgf);
    EXPECT_EQ(w.HeaMotorConstants.MotorName, "VM-F40K");
}

TEST_F(FilePagesTest, MachineDataNeedsExistingHgfFiles) {
    DivoDevUDE_frm& w = OpenOnPage(1);
    const fs::path upper = tempDir / "upper.HGF";
    test::hea_files::WriteHgf(upper, HgfSpec{});
    struct Case {
        fs::path file;
        bool usable;
    };
    for (const Case& c : {Case{Hgf("fine"), true}, Case{upper, false}, Case{tempDir / "gone.hgf", false}}) {
        w.ConditionsHea.Positions[0].FilePath = c.file.string();
        EXPECT_EQ(w.CheckMachineData(), c.usable) << c.file;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FilePagesTest, BadMachineFilesKeepThePageAndAreNamed) {
    DivoDevUDE_frm& w = OpenOnPage(1);
    w.TextTotalPointNum->SetEnabled(true);
    Type(*w.TextTotalPointNum, "3");
    ASSERT_EQ(w.ConditionsHea.PositionCount, 3);
    HgfSpec other;
    other.motorName = "MT-PA005";
    const fs::path files[3] = {Hgf("one"), Hgf("two", other), Hgf("three")};
    for (int r = 1; r <= 3; ++r) {
        w.MSFlexGridMachine->SetRow(r);
        ASSERT_TRUE(w.InputHgfFileName(files[r - 1].string()));
    }
    Answer(1);
    Click(*w.CommandNextFrame);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0463"});
    EXPECT_EQ(LastDetail(), "2");
    EXPECT_EQ(w.FrameIndex, 1);
    EXPECT_TRUE(w.FrameHEA[1]->Widget()->isVisible());
}

TEST_F(FilePagesTest, AnUnknownMotorIsChosenInTheMotorDialog) {
    DivoDevUDE_frm& w = OpenOnPage(1);
    HgfSpec unknown;
    unknown.motorName = "NOT-IN-TABLE";
    ASSERT_TRUE(w.InputHgfFileName(Hgf("unknown", unknown).string()));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<GetMotName_frm*>(forms::FindLoadedForm("GetMotName_frm"));
        ASSERT_NE(d, nullptr);
        shown = true;
        EXPECT_EQ(test::FormLayoutFindings(*d), std::vector<std::string>{});
        d->Combo1->SetListIndex(1);  // every model
        int entry = -1;
        for (int i = 0; i < d->Combo2->ListCount(); ++i)
            if (d->Combo2->List(i) == "VM-F40K") entry = i;
        ASSERT_GT(entry, 0);
        d->Combo2->SetListIndex(entry);
        Click(*d->CommandOK[0]);
    });
    Click(*w.CommandNextFrame);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.FrameIndex, 2);
    EXPECT_EQ(w.ConditionsHea.AmpIdent.MotorName, "VM-F40K");
    EXPECT_EQ(w.HeaMachineData[0].MotorName, "VM-F40K");
    EXPECT_EQ(w.ConditionsHea.AmpIdent.EncoderResolution, 262144);
}

TEST_F(FilePagesTest, MeasureAndShowRefuseWhileAnotherWindowIsInTheWay) {
    struct Case {
        const char* name;
        bool machine;
        int button;
        const char* standIn;  // "" none, "graph measuring" the graph window measuring
        const char* message;
    };
    const Case cases[] = {
        {"analyzer run window", true, 1, "manadat_frm", "0454"},
        {"graph window open", true, 2, "graph2_frm", "0410"},
        {"no file in the row", true, 2, "", "0475"},
        {"analyzer open", false, 1, "macana_frm", "0406"},
        {"graph measuring", false, 1, "graph measuring", "0455"},
        {"no command file in the row", false, 2, "", "0474"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DivoDevUDE_frm& w = OpenOnPage(c.machine ? 1 : 2);
        std::unique_ptr<forms::Form> other;
        if (std::string(c.standIn) == "graph measuring") {
            auto graph = std::make_unique<MeasuringGraphStandIn>();
            graph->m_bMonitor_start = graph->ActGraphflg = true;
            graph::SetGraph2Window(graph.get());
            other = std::move(graph);
        } else if (*c.standIn) {
            other = std::make_unique<NamedStandIn>(c.standIn);
        }
        if (other) other->Load();
        if (!c.machine) w.MSFlexGridInstruct->SetTextMatrix(1, 2, "");
        Answer(1);
        Click(*(c.machine ? w.CommandMachine : w.CommandInstruct)[static_cast<std::size_t>(c.button)]);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_FALSE(app::HeaAwaitMeasure);
        EXPECT_FALSE(app::HeaMeasureRequest[0] || app::HeaMeasureRequest[1]);
        graph::SetGraph2Window(nullptr);
        other.reset();
        forms::ResetForms();
        ui.Clear();
    }
}

TEST_F(FilePagesTest, MeasureOpensTheMeasuringWindowForTheWizard) {
    forms::RegisterFormType("macana_frm", [] { return std::make_unique<NamedStandIn>("macana_frm"); });
    forms::RegisterFormType("graph2_frm", [] { return std::make_unique<NamedStandIn>("graph2_frm"); });
    DivoDevUDE_frm& w = OpenOnPage(1);
    Click(*w.CommandMachine[1]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::HeaAwaitMeasure);
    EXPECT_TRUE(app::HeaMeasureRequest[1]);
    ASSERT_NE(forms::FindLoadedForm("macana_frm"), nullptr);
    forms::FindLoadedForm("macana_frm")->Unload();
    app::HeaAwaitMeasure = false;
    app::HeaMeasureRequest = {};

    ASSERT_TRUE(w.InputHgfFileName(Hgf("first").string()));
    Click(*w.CommandNextFrame);
    ASSERT_EQ(w.FrameIndex, 2);
    Click(*w.CommandInstruct[1]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(app::HeaAwaitMeasure);
    EXPECT_TRUE(app::HeaMeasureRequest[0]);
    EXPECT_TRUE(w.HeaGpfFlg);
    EXPECT_NE(forms::FindLoadedForm("graph2_frm"), nullptr);
    forms::FindLoadedForm("graph2_frm")->Unload();

    // Show with a file deleted meanwhile: nothing at all.
    const fs::path gone = Gpf("gone");
    ASSERT_TRUE(w.InputGpfFileName(gone.string()));
    fs::remove(gone);
    Click(*w.CommandInstruct[2]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(forms::FindLoadedForm("graph2_frm"), nullptr);
}

TEST_F(FilePagesTest, CommandFilesAreCheckedBeforeTheFbTuningPage) {
    DivoDevUDE_frm& w = OpenOnPage(2);
    GpfSpec moving;
    moving.command = {20, 50, 0, 0};
    ui.PushPath(Gpf("moving", moving).string());
    Click(*w.CommandInstruct[0]);
    EXPECT_EQ(w.MSFlexGridInstruct->TextMatrix(1, 2), "moving.gpf");
    EXPECT_TRUE(fs::exists(fs::path(CommandFileFolder) / "0" / "moving.gpf"));
    Answer(1);
    Click(*w.CommandNextFrame);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0456"});
    EXPECT_EQ(w.FrameIndex, 2);
    ui.Clear();
    // A complete move passes the check; the F/B page's own preparation is another's to build.
    ui.PushPath(Gpf("complete").string());
    Click(*w.CommandInstruct[0]);
    EXPECT_TRUE(w.CheckCommandFile());
    EXPECT_EQ(w.HeaCommandData.size(), 1u);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FilePagesTest, FileListRowsAndTheirButtons) {
    DivoDevUDE_frm& w = OpenOnPage(1);
    forms::FlexGrid& g = *w.MSFlexGridMachine;
    ASSERT_TRUE(w.InitFileListGrid(g, 3));
    EXPECT_EQ(g.Rows(), 4);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.TextMatrix(r, 0), std::to_string(r));
    // Ten entries (more than the list shows), row 3 current with the first row on top.
    w.ConditionsHea.PositionCount = 10;
    ASSERT_TRUE(w.InitFileListGrid(g, 10));
    g.SetTopRow(1);
    w.MoveTxtboxInGrid(3, 0);
    // Heights read back on whole pixels.
    for (int r = 1; r <= 10; ++r) EXPECT_NEAR(g.RowHeight(r), r == 3 ? 550 : r == 10 ? 310 : 250, 15) << r;
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Col(), 1);
    // The buttons stand at the foot of the current row.
    g.SetCol(2);
    const int rowBottom = g.Top() + g.CellTop() + g.RowHeight(3);
    for (auto& b : w.CommandMachine) EXPECT_NEAR(b->Top() + b->Height(), rowBottom - 40, 15);
    // A click in the list moves them with the current row.
    w.ConditionsHea.PositionCount = 1;
    w.SetMachinePositionNum();
    w.TextTotalPointNum->SetEnabled(true);
    Type(*w.TextTotalPointNum, "3");
    g.SetRow(2);
    w.MSFlexGridMachine_Click();
    EXPECT_NEAR(g.RowHeight(2), 550, 15);
    EXPECT_NEAR(g.RowHeight(1), 250, 15);
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
}

// ---- the motor dialog

class MotorDialogTest : public FilePagesTest {
protected:
    void SetUp() override {
        FilePagesTest::SetUp();
        std::ofstream index(dataDir / "MotIndexForADGS.dat", std::ios::binary);
        for (const auto& [name, series] :
             {std::pair<std::string, std::string>{"MTR-23 (200W)", "MTR"}, {"MTR-13", "MTR"}, {"GONE-1", "OLD"}})
            index << test::hea_files::Pad(name, 30) + test::hea_files::Pad(series, 15) << "\r\n";
        index.close();
        test::hea_files::WriteMotorTable(
            dataDir, {test::hea_files::MotorLine("MTR-23", "400"), test::hea_files::MotorLine("MTR-13", "8192")});
        HeaEditData = HeaData{};
        HeaEditData.SystemRows = {HeaParamRow{"LIM", "LIM", "", "", "", "10", "", ""},
                                  HeaParamRow{"LID", "LID", "", "", "", "4", "", ""}};
        HeaEditData.AmpIdent.EncoderResolution = -1.0;
    }
    GetMotName_frm& ShowDialog() {
        auto* d = dynamic_cast<GetMotName_frm*>(forms::ShowForm("GetMotName_frm"));
        EXPECT_NE(d, nullptr);
        QApplication::processEvents();
        return *d;
    }
    static void Choose(GetMotName_frm& d, const std::string& model) {
        d.Combo1->SetListIndex(1);
        for (int i = 0; i < d.Combo2->ListCount(); ++i)
            if (d.Combo2->List(i) == model) d.Combo2->SetListIndex(i);
    }
};

TEST_F(MotorDialogTest, TheModelStepTakesTheNameBeforeItsParenthesis) {
    struct Case {
        const char* name;
        std::int16_t subKind;
        bool encoderFromFile;
        bool closes;
    };
    const Case cases[] = {
        {"rotary", 0, false, true}, {"linear with the file's encoder", 2, true, true}, {"linear", 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AmplifierSubKind = c.subKind;
        DivoDevUDE_frm& w = Open();
        w.IsEncPulseHgf = c.encoderFromFile;
        // The wizard's load started HeaEditData afresh.
        HeaEditData.SystemRows = {HeaParamRow{"LIM", "LIM", "", "", "", "10", "", ""},
                                  HeaParamRow{"LID", "LID", "", "", "", "4", "", ""}};
        HeaEditData.AmpIdent.MotorName.clear();
        HeaEditData.AmpIdent.EncoderResolution = -1.0;
        GetMotName_frm& d = ShowDialog();
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        d.Combo1->SetListIndex(2);  // the series "MTR"
        EXPECT_EQ(d.Combo2->ListCount(), 3);
        d.Combo2->SetListIndex(1);
        EXPECT_EQ(d.Combo2->List(1), "MTR-23 (200W)");
        Click(*d.CommandOK[0]);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(d.IsLoaded(), !c.closes);
        if (c.closes) {
            EXPECT_EQ(HeaEditData.AmpIdent.MotorName, "MTR-23");
            EXPECT_EQ(HeaEditData.AmpIdent.EncoderResolution, -1.0);
        } else {
            // The resolution step, starting at LIM / LID.
            EXPECT_TRUE(d.Text1->Widget()->isVisible());
            EXPECT_FALSE(d.Combo1->Widget()->isVisible());
            EXPECT_EQ(d.Text1->Text(), "2.500000");
            EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
            EXPECT_TRUE(HeaEditData.AmpIdent.MotorName.empty());
        }
        forms::ResetForms();
    }
}

TEST_F(MotorDialogTest, TheResolutionStepDerivesTheEncoderPulses) {
    app::AmplifierSubKind = 2;
    struct Start {
        const char* lim;
        const char* lid;
        const char* shown;
    };
    for (const Start& s : {Start{"10", "4", "2.500000"}, Start{"0", "4", "1.000000"}, Start{"10", "", ""}}) {
        SCOPED_TRACE(s.shown);
        HeaEditData.SystemRows[0].Value = s.lim;
        HeaEditData.SystemRows[1].Value = s.lid;
        GetMotName_frm& d = ShowDialog();
        Choose(d, "MTR-23 (200W)");
        Click(*d.CommandOK[0]);
        EXPECT_EQ(d.Text1->Text(), s.shown);
        forms::ResetForms();
    }
    HeaEditData.SystemRows[0].Value = "10";
    HeaEditData.SystemRows[1].Value = "4";
    GetMotName_frm& d = ShowDialog();
    Choose(d, "MTR-23 (200W)");
    Click(*d.CommandOK[0]);
    for (const char* refused : {"0", "100000.5", "1.0000001", "x"}) {
        Type(*d.Text1, refused);
        EXPECT_EQ(d.Text1->Text(), "2.500000") << refused;
    }
    Type(*d.Text1, "0.05");
    EXPECT_EQ(d.Text1->Text(), "0.050000");
    // The motor's scale of 40 over 0.05: 8000 pulses.
    Click(*d.Command_LM_OK);
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(HeaEditData.AmpIdent.MotorName, "MTR-23");
    EXPECT_EQ(HeaEditData.AmpIdent.EncoderResolution, 8000);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(MotorDialogTest, NoChoiceAMissingModelOrCancelLeaveTheRecord) {
    const HeaData before = HeaEditData;
    GetMotName_frm& d = ShowDialog();
    Answer(1);
    Click(*d.CommandOK[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0435"});
    EXPECT_TRUE(d.IsLoaded());
    ui.Clear();
    Choose(d, "GONE-1");
    Click(*d.CommandOK[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(d.IsLoaded());
    Choose(d, "MTR-13");
    Click(*d.CommandOK[1]);
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(HeaEditData.AmpIdent.MotorName, before.AmpIdent.MotorName);
    EXPECT_EQ(HeaEditData.SystemRows.size(), before.SystemRows.size());
}

}  // namespace file_pages_test
}  // namespace twr::advgs
