// The detail-settings and parameter-list dialogs as a person uses them from the wizard on the
// shipped type-20 model and the simulated amplifier: opened by the wizard's buttons (modal), the
// rows of each page, edits in the grid by keys and list picks, OK and Cancel, the write buttons
// with read-back, and the read-only parameter list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HEASetting_frm.h"
#include "advgs/records/hea_init.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
#include "platform/vbrt/vb_format.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace detail_settings_test {

namespace fs = std::filesystem;

class DetailSettingsTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        Wire();
        forms::Form* form = forms::ShowForm("DivoDevUDE_frm");
        ASSERT_NE(form, nullptr);
        QApplication::processEvents();
        w = dynamic_cast<DivoDevUDE_frm*>(form);
        ASSERT_NE(w, nullptr);
        // The factory values on page 0.
        Answer(1);
        Click(*w->CommandSerectPrm[2]);
        ASSERT_EQ(Shown(), std::vector<std::string>{"0404"});
        ui.Clear();
    }

    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    static void Key(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
    // Presses `opener` and runs `body` on the modal dialog it shows; the body closes it.
    template <typename Dialog>
    void WithDialog(forms::Control& opener, const char* name, const std::function<void(Dialog&)>& body) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<Dialog*>(forms::FindLoadedForm(name));
            ASSERT_NE(d, nullptr);
            ran = true;
            QApplication::processEvents();
            body(*d);
            if (d->IsLoaded()) d->Unload();
        });
        Click(opener);
        EXPECT_TRUE(ran);
    }
    void WithDetail(int index, const std::function<void(HEASetting_frm&)>& body) {
        WithDialog<HEASetting_frm>(*w->CommandSetDetail[static_cast<std::size_t>(index)], "HEASetting_frm", body);
    }
    // The detail button of a later page: those pages bring their own buttons; the wizard's handler
    // is the same.
    void OpenDetailOf(int page, const std::function<void(HEASetting_frm&)>& body) {
        w->FrameIndex = page;
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<HEASetting_frm*>(forms::FindLoadedForm("HEASetting_frm"));
            ASSERT_NE(d, nullptr);
            ran = true;
            body(*d);
            if (d->IsLoaded()) d->Unload();
        });
        w->CommandSetDetail_Click(page - 2);
        EXPECT_TRUE(ran);
    }
    static int RowOf(const forms::FlexGrid& g, std::int32_t id) {
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.IsGroupRow(r) && g.RowData(r) == id) return r;
        return -1;
    }
    static void Pick(forms::FlexGrid& g, std::int32_t id, int index) {
        g.SetRow(RowOf(g, id));
        g.SetCol(3);
        Key(g.Widget(), Qt::Key_F2);
        auto* combo = qobject_cast<QComboBox*>(g.EditWindow());
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void TypeInto(forms::FlexGrid& g, std::int32_t id, const std::string& text) {
        g.SetRow(RowOf(g, id));
        g.SetCol(3);
        Key(g.Widget(), Qt::Key_F2);
        auto* box = qobject_cast<QLineEdit*>(g.EditWindow());
        ASSERT_NE(box, nullptr) << id;
        box->selectAll();
        QTest::keyClicks(box, QString::fromStdString(text));
        Key(box, Qt::Key_Return, "\r");
    }
    std::string AmpValue(const HeaData& record, const std::string& abbrev) {
        for (const auto* t : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
            for (const auto& r : *t)
                if (r.Abbrev == abbrev) {
                    LONG type = 0;
                    std::string text;
                    EXPECT_EQ(comm::ReadParameter(r.GroupNo, r.ParamNo, type, text), -1) << abbrev;
                    return text;
                }
        ADD_FAILURE() << abbrev;
        return {};
    }
    static std::string Atu(const HeaData& h) {
        for (const auto& r : h.SystemRows)
            if (r.Abbrev == "ATU") return r.Value;
        return {};
    }

    DivoDevUDE_frm* w = nullptr;
};

// Page 0: the short-cut and margin blocks; a typed gain margin turns the preset row to typed
// values; switching the short-cut off and OK puts pages 3 and 4 into the flow.
TEST_F(DetailSettingsTest, ConditionsPageShortCutOffJoinsTheTuningPagesToTheFlow) {
    ASSERT_FALSE(w->FrameEnable[3]);
    w->ConditionsHea.Margins.PhaseMargin.Value = "45.0";
    WithDetail(0, [&](HEASetting_frm& d) {
        forms::FlexGrid& g = *d.VSFlexGridSetDetail;
        EXPECT_EQ(d.Caption(), "Detail settings");
        EXPECT_EQ(g.Rows(), 7) << "six rows below the heading";
        EXPECT_FALSE(d.FrameWP->Widget()->isVisible());
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        EXPECT_EQ(g.TextMatrix(RowOf(g, 83), 3), "As one step");
        // The choice editor opens on the cell's own text.
        for (std::int32_t id : {10, 83}) {
            g.SetRow(RowOf(g, id));
            g.SetCol(3);
            Key(g.Widget(), Qt::Key_F2);
            auto* combo = qobject_cast<QComboBox*>(g.EditWindow());
            ASSERT_NE(combo, nullptr) << id;
            EXPECT_EQ(combo->currentText().toStdString(), g.TextMatrix(RowOf(g, id), 3)) << id;
            Key(g.EditWindow(), Qt::Key_Escape);
        }
        TypeInto(g, 11, "7");
        EXPECT_EQ(d.EditCopy.Margins.GainMargin.Value, "7.0");
        EXPECT_EQ(g.TextMatrix(RowOf(g, 10), 3), "Typed values") << "rebuilt after the edit";
        EXPECT_EQ(g.Rows(), 7);
        Pick(g, 83, 1);
        EXPECT_FALSE(d.EditCopy.AutoRun);
        EXPECT_EQ(g.TextMatrix(RowOf(g, 83), 3), "Step by step");
        EXPECT_FALSE(w->FrameEnable[3]) << "nothing handed back before OK";
        Click(*d.CommandSetHEA[1]);
        EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(HeaEditData.AutoRun);
    EXPECT_EQ(w->ConditionsHea.Margins.GainMargin.Value, "7.0");
    EXPECT_TRUE(w->FrameEnable[3]);
    EXPECT_TRUE(w->FrameEnable[4]);
    EXPECT_TRUE(w->Image_F[3]->Widget()->isVisible());
}

TEST_F(DetailSettingsTest, CancelOrADeclinedDiscardHandsNothingBack) {
    const std::string before = w->ConditionsHea.Margins.GainMargin.Value;
    WithDetail(0, [&](HEASetting_frm& d) {
        TypeInto(*d.VSFlexGridSetDetail, 11, "9");
        Click(*d.CommandSetHEA[0]);
    });
    EXPECT_EQ(w->ConditionsHea.Margins.GainMargin.Value, before);
    // With results of a later page the discard question comes first; declined, the edits go.
    HeaPageDone[3] = true;
    HeaEditData = HeaData{};
    WithDetail(0, [&](HEASetting_frm& d) {
        TypeInto(*d.VSFlexGridSetDetail, 11, "9");
        Answer(2);
        Click(*d.CommandSetHEA[1]);
        EXPECT_FALSE(d.IsLoaded());
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(HeaEditData.Margins.GainMargin.Value, before) << "only the wizard's own copy";
    EXPECT_EQ(w->ConditionsHea.Margins.GainMargin.Value, before);
    EXPECT_TRUE(HeaPageDone[3]);
}

// Page 3: four rows; the write frame follows the page's stage; the current settings go to the
// amplifier with the tuning mode manual, read back; a failed write still hands its ATU on OK.
TEST_F(DetailSettingsTest, FbTuningPageWritesTheCurrentOrTheInitialParameters) {
    w->FbTuneHea = w->ConditionsHea;
    HeaPageDone[3] = false;
    OpenDetailOf(3, [&](HEASetting_frm& d) {
        EXPECT_EQ(d.VSFlexGridSetDetail->Rows(), 5) << "four rows below the heading";
        EXPECT_TRUE(d.FrameWP->Widget()->isVisible());
        EXPECT_FALSE(d.FrameWP->Enabled());
        EXPECT_FALSE(d.CommandWP[0]->Enabled());
        EXPECT_FALSE(d.CommandWP[1]->Enabled());
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
    });
    HeaPageDone[3] = true;
    OpenDetailOf(3, [&](HEASetting_frm& d) {
        EXPECT_TRUE(d.CommandWP[0]->Enabled());
        for (auto& r : d.EditCopy.GainRows)
            if (r.Abbrev == "PG1") r.Value = "33";
        Answer(1);
        Click(*d.CommandWP[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0408"});
        EXPECT_EQ(Atu(d.EditCopy), "0003");
        EXPECT_EQ(AmpValue(d.EditCopy, "ATU"), "0003");
        EXPECT_EQ(AmpValue(d.EditCopy, "PG1"), "33");
        // Cancel: the amplifier keeps them, nothing is handed back.
        Click(*d.CommandSetHEA[0]);
    });
    EXPECT_NE(Atu(w->FbTuneHea), "0003");
    ui.Clear();
    OpenDetailOf(3, [&](HEASetting_frm& d) {
        d.EditCopy.GainRows[0].Value = "";  // a row that cannot be written
        Answer(1);
        Click(*d.CommandWP[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0409"});
        d.EditCopy.GainRows[0].Value = w->FbTuneHea.GainRows[0].Value;
        Answer(1);
        Click(*d.CommandSetHEA[1]);
    });
    EXPECT_EQ(Atu(HeaEditData), "0003");
    EXPECT_EQ(Atu(w->FbTuneHea), "0003");
    EXPECT_FALSE(HeaPageDone[3]) << "OK discarded the page's results";
    ui.Clear();
    // The initial values, then offline.
    HeaPageDone[3] = true;
    OpenDetailOf(3, [&](HEASetting_frm& d) {
        Answer(1);
        Click(*d.CommandWP[1]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0408"});
        for (const auto& r : d.ConditionsCopy.GainRows)
            if (r.Abbrev == "PG1") EXPECT_EQ(AmpValue(d.ConditionsCopy, "PG1"), r.Value);
        ui.Clear();
        app::IsOnline = false;
        Answer(1);
        Click(*d.CommandWP[1]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0449"});
        app::IsOnline = true;
        Click(*d.CommandSetHEA[0]);
    });
}

TEST_F(DetailSettingsTest, OnlinePageWithoutSearchedParametersShowsTheJudgeRowOnly) {
    w->OnGsHea = w->ConditionsHea;
    w->OnGsHea.SearchParamCount = 0;
    w->OnGsHea.SearchParams.clear();
    OpenDetailOf(5, [&](HEASetting_frm& d) {
        forms::FlexGrid& g = *d.VSFlexGridSetDetail;
        // Tuning targets (3), searched parameters (heading and judge row), graphs (2), directions (2).
        EXPECT_EQ(g.Rows(), 10);
        EXPECT_EQ(g.TextMatrix(4, 2), "Searched parameters");
        EXPECT_EQ(g.RowData(5), 32);
        EXPECT_TRUE(g.IsGroupRow(6));
        EXPECT_TRUE(d.Label1[0]->Widget()->isVisible());
        EXPECT_FALSE(d.FrameWP->Widget()->isVisible());
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        Pick(g, 72, 0);
        EXPECT_TRUE(d.EditCopy.BothDirections);
        Click(*d.CommandSetHEA[0]);
    });
}

TEST_F(DetailSettingsTest, OfflineSearchPageShowsItsBlocks) {
    w->OffGsHea = w->ConditionsHea;
    OpenDetailOf(4, [&](HEASetting_frm& d) {
        forms::FlexGrid& g = *d.VSFlexGridSetDetail;
        EXPECT_EQ(g.TextMatrix(RowOf(g, 33), 3), "PG1");
        EXPECT_GT(RowOf(g, 75), 0);
        EXPECT_GT(RowOf(g, 84), 0);
        EXPECT_EQ(g.TextMatrix(RowOf(g, 80), 3), vb::Format(d.EditCopy.TorqueVibration[0], "0.0"));
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        Click(*d.CommandSetHEA[0]);
    });
}

// The off-line page's settings grid: filled when the page is prepared, an edit taken into the
// page's record, or undone when the user keeps the later results.
TEST_F(DetailSettingsTest, OfflinePageGridStoresEditsAfterTheDiscardQuestion) {
    w->FbTuneHea = w->ConditionsHea;
    HeaPageDone[4] = false;
    ASSERT_TRUE(w->ProcessBeforeOffGsFrame());
    forms::FlexGrid& g = *w->VSFlexGridOffGS;
    EXPECT_EQ(g.Rows(), 20);
    EXPECT_EQ(g.TextMatrix(2, 3), w->OffGsHea.Target.Overshoot);
    w->FrameIndex = 4;
    w->ShowPageFrame(0, false);
    w->ShowPageFrame(4, true);
    QApplication::processEvents();
    TypeInto(g, 14, "250");
    EXPECT_EQ(w->OffGsHea.Target.Overshoot, "250");
    EXPECT_EQ(g.TextMatrix(RowOf(g, 14), 3), "250");
    EXPECT_FALSE(g.Editing());
    HeaPageDone[4] = true;  // the search has run
    Answer(2);
    TypeInto(g, 14, "300");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(w->OffGsHea.Target.Overshoot, "250");
    EXPECT_EQ(g.TextMatrix(RowOf(g, 14), 3), "250");
    EXPECT_TRUE(HeaPageDone[4]);
}

// The parameter list: the conditions record's four tables, no "BLK" row, nothing editable.
TEST_F(DetailSettingsTest, ParameterListIsReadOnly) {
    WithDialog<HeaParaList_frm>(*w->CommandShowParaList, "HeaParaList_frm", [&](HeaParaList_frm& d) {
        forms::FlexGrid& g = *d.VSFlexGridFirstPara;
        EXPECT_EQ(g.Cols(), 8);
        EXPECT_EQ(g.TextMatrix(1, 2), "Gain parameters");
        int groups = 0;
        for (int r = 1; r < g.Rows(); ++r) {
            EXPECT_NE(g.TextMatrix(r, 3), "BLK");
            if (g.IsGroupRow(r)) ++groups;
        }
        EXPECT_EQ(groups, 4);
        EXPECT_EQ(g.TextMatrix(2, 2).substr(0, 2), "PB");
        EXPECT_EQ(test::FormLayoutFindings(d), std::vector<std::string>{});
        g.SetRow(2);
        g.SetCol(5);
        Key(g.Widget(), Qt::Key_F2);
        EXPECT_FALSE(g.Editing());
        Key(g.Widget(), Qt::Key_5, "5");
        EXPECT_FALSE(g.Editing());
    });
}

}  // namespace detail_settings_test
}  // namespace twr::advgs
