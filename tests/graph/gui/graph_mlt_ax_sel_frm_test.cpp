// The multi-axis graph's channel selection dialog offscreen, against a simulated host project
// (stations 1, 2 and 3 of kinds 21/0, 22 and 21/1 behind a controller) and the board start,
// through the real COM layer: the answering axes in the rows, the lists following each row's
// axis (a sparse analog table, a digital map with blank records), OK's checks and store, Cancel,
// the initial settings, the evaluation sections, a failed read or scan, and scrolling.
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph/gui/graph_mlt_ax_sel_frm.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"

namespace twr::graph {
namespace {

constexpr forms::VbColor kGrey = forms::RGB(224, 224, 224);

class MultiAxisSelectionDialogTest : public GraphWindowFixture {
protected:
    MultiAxisSelectionDialogTest() : GraphWindowFixture({.amplifierType = 21, .shellInstalled = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", ""};
        UseHostControllerRoute();
        UseSystem(std::string(R"({"controller":"ZM48D","cpuType":1569,"stations":[)") +
                  R"({"number":1,"type":21,"subKind":0},{"number":2,"type":22,"subKind":0},)" +
                  R"({"number":3,"type":21,"subKind":1}]})");
        app::HostStationList = {"1", "2", "3"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K3"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "1"};
        app::HostKindPresent.fill(0);
        for (int k : {1, 2, 3}) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
        app::IsOnline = true;
        ASSERT_TRUE(comm::OpenStations(probe));
        comm::CurrentComm = probe.Kind(1).Share();
        GraphMltMode = 1;
        // Each kind's tables as the multi-axis graph loads them. K1: analog 0-40 and a digital
        // map of 20 + 10; K2: analog entry 3 unnamed, and two blank map records before its third
        // signal; K3: analog 0-21 only.
        for (int k = 1; k <= 6; ++k) KindSignals(k) = SignalTableSet{};
        Analog(1, 0, 40, "K1-");
        Digital(KindSignals(1).dig1, 20, "K1d");
        Digital(KindSignals(1).dig2, 10, "K1o");
        Analog(2, 0, 2, "K2-");
        Analog(2, 4, 30, "K2-");
        KindSignals(2).dig1[0] = {"K2d0", "", "00"};
        KindSignals(2).dig1[1] = {"K2d1", "", "01"};
        KindSignals(2).dig1[2] = {"K2d2", "", "04"};
        Analog(3, 0, 21, "K3-");
        Digital(KindSignals(3).dig1, 4, "K3d");
        ClrAxChSel(AxChSel, true, "----");
        ChSelChg = false;
        RegisterMultiAxisSelectionDialog();
    }
    static void Analog(int kind, int from, int to, const std::string& prefix) {
        for (int i = from; i <= to; ++i) {
            AnaSigEntry& e = KindSignals(kind).ana[static_cast<std::size_t>(i)];
            e.name = prefix + std::to_string(i);
            e.caption = "cap " + e.name;
            e.number = static_cast<std::int16_t>(17 + i);
        }
    }
    static void Digital(DigSigTable& list, int n, const std::string& prefix) {
        for (int i = 0; i < n; ++i) {
            char p[8];
            std::snprintf(p, sizeof p, "%02X", i & 0xFF);
            list[static_cast<std::size_t>(i)] = {prefix + std::to_string(i), "", p};
        }
    }
    // Shows the dialog modally; `act` runs once it is up, and a dialog left open is cancelled.
    // False when the dialog was not up (it closed itself).
    bool WithDialog(const std::function<void(graphMltAxSel_frm&)>& act) {
        bool seen = false;
        // The timer goes with this call: a dialog that closed itself leaves nothing to fire later.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<graphMltAxSel_frm*>(forms::FindLoadedForm("graphMltAxSel_frm"));
            if (!d) return;
            seen = true;
            act(*d);
            if (d->IsLoaded()) d->BtnCancel->PerformClick();
        });
        timer.start(0);
        forms::FormInstance("graphMltAxSel_frm")->Show(forms::vbModal);
        return seen;
    }
    static long Code(const forms::ComboBox& list) {
        return list.ListIndex() < 0 ? -2 : list.ItemData(list.ListIndex());
    }
    static void PickCode(forms::ComboBox& list, long code) {
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.ItemData(i) == code) list.SetListIndex(i);
        ASSERT_EQ(Code(list), code);
    }
    static std::vector<std::string> Findings(graphMltAxSel_frm& d) {
        std::vector<std::string> found;
        for (const std::string& f : LayoutFindings(d))
            if (f != "Picture1 reaches past its window") found.push_back(f);  // it scrolls
        return found;
    }
};

TEST_F(MultiAxisSelectionDialogTest, ThreeAxesInitialSettingsAndOk) {
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.Caption(), "Multi-axis channel selection");
        EXPECT_EQ(d.AxCount, 3);
        EXPECT_EQ(d.AxRows, 3);
        for (std::size_t r = 0; r < kAxChSelRows; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(d.Combo1[r]->Enabled(), r < 3);
            EXPECT_EQ(d.Combo1[r]->ListCount(), r < 3 ? 4 : 1);
            EXPECT_FALSE(d.CmbACh[0][r]->Enabled());
            EXPECT_EQ(d.CmbDCh[3][r]->BackColor(), kGrey);
            EXPECT_EQ(d.CmbACh[1][r]->ListCount(), 1);
        }
        EXPECT_EQ(d.Combo1[1]->List(2), "Axis2");
        EXPECT_EQ(Findings(d), std::vector<std::string>{});
        ui.Clear();
        ui.PushButton(1);
        d.BtnIni->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0346"});
        for (std::size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(d.Combo1[r]->ListIndex(), static_cast<int>(r) + 1);
            EXPECT_TRUE(d.CmbACh[2][r]->Enabled());
            EXPECT_EQ(d.CmbACh[2][r]->BackColor(), forms::RGB(255, 255, 255));
        }
        // K1 offers 1005 and 1008; K2 has no second list and no 1005: that channel stays.
        EXPECT_EQ(Code(*d.CmbDCh[0][0]), 1005);
        EXPECT_EQ(Code(*d.CmbDCh[0][1]), -1);
        EXPECT_EQ(Code(*d.CmbDCh[2][1]), 0);
        d.BtnOK->PerformClick();
        EXPECT_FALSE(d.IsLoaded());
    }));
    EXPECT_TRUE(ChSelChg);
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(AxChSel[r].inUse, 1);
        EXPECT_EQ(AxChSel[r].axis, static_cast<std::int16_t>(r + 1));
        EXPECT_EQ(AxChSel[r].aChCode, (std::array<std::int16_t, 3>{0, 1, 5}));
    }
    EXPECT_EQ(AxChSel[1].AxKind, 22);
    EXPECT_EQ(AxChSel[2].AxUnit, 1);
    EXPECT_EQ(AxChSel[1].AChCap[2], "cap K2-5");
    EXPECT_EQ(AxChSel[1].aChName[0], "K2-0");
    EXPECT_EQ(AxChSel[0].dChCode, (std::array<std::int16_t, 4>{1005, 1008, 0, -1}));
    EXPECT_EQ(AxChSel[0].dChName[3], "----");
    EXPECT_EQ(AxChSel[3].inUse, 0);
    EXPECT_EQ(AxChSel[3].AChCap[0], "----");
    // Reopened: the same choice is shown.
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.Combo1[2]->Text(), "Axis3");
        EXPECT_EQ(Code(*d.CmbACh[2][1]), 5);
        EXPECT_EQ(Code(*d.CmbDCh[1][0]), 1008);
    }));
}

TEST_F(MultiAxisSelectionDialogTest, SameAxisTwiceRefusedAndCancelHandsNothingBack) {
    AxChSel[0].inUse = 1;
    AxChSel[0].axis = 2;
    AxChSel[0].aChCode = {7, -1, -1};  // found by its code on K2's sparse list
    AxChSel[0].dChCode = {2, -1, -1, -1};
    const AxChSelArray before = AxChSel;
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.Combo1[0]->Text(), "Axis2");
        EXPECT_EQ(d.CmbACh[0][0]->Text(), "K2-7");
        EXPECT_EQ(d.CmbDCh[0][0]->Text(), "K2d2");
        // Another axis of another kind: K3 offers code 7 but not the digital code 2... it does.
        d.Combo1[0]->SetListIndex(3);
        EXPECT_EQ(d.CmbACh[0][0]->Text(), "K3-7");
        EXPECT_EQ(d.CmbDCh[0][0]->Text(), "K3d2");
        // And back to station 2: the same signals again.
        d.Combo1[0]->SetListIndex(2);
        EXPECT_EQ(d.CmbACh[0][0]->Text(), "K2-7");
        EXPECT_EQ(d.CmbDCh[0][0]->Text(), "K2d2");
        PickCode(*d.CmbACh[1][0], 25);
        d.Combo1[0]->SetListIndex(1);  // K1 offers 25 too
        EXPECT_EQ(Code(*d.CmbACh[1][0]), 25);
        d.Combo1[0]->SetListIndex(3);  // K3 does not
        EXPECT_EQ(Code(*d.CmbACh[1][0]), -1);
        // Row 1 on the same axis.
        d.Combo1[1]->SetListIndex(3);
        ui.Clear();
        ui.PushButton(1);
        d.BtnOK->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0342"});
        EXPECT_TRUE(d.IsLoaded());
        // Row 1 back to the blank axis: its lists hold the no-channel entry and are disabled.
        d.Combo1[1]->SetListIndex(0);
        EXPECT_EQ(d.CmbACh[0][1]->ListCount(), 1);
        EXPECT_FALSE(d.CmbACh[0][1]->Enabled());
        EXPECT_FALSE(d.CmbDCh[3][1]->Enabled());
    }));
    EXPECT_FALSE(ChSelChg);
    EXPECT_EQ(AxChSel[0].aChCode, before[0].aChCode);
    EXPECT_EQ(AxChSel[0].axis, 2);
    EXPECT_EQ(AxChSel[1].inUse, 0);
}

TEST_F(MultiAxisSelectionDialogTest, StoredRowWhoseStationNoLongerAnswersMovesTheOthersUp) {
    AxChSel[0].inUse = 1;
    AxChSel[0].axis = 1;
    AxChSel[2].inUse = 1;
    AxChSel[2].axis = 3;
    AxChSel[2].aChCode = {4, -1, -1};
    ASSERT_EQ(control->SetStationAnswering(1, 0), S_OK);
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.AxCount, 2);
        EXPECT_EQ(d.Combo1[0]->Text(), "Axis3");
        EXPECT_EQ(d.CmbACh[0][0]->Text(), "K3-4");
        EXPECT_FALSE(d.Combo1[2]->Enabled());
        d.BtnOK->PerformClick();
    }));
    EXPECT_EQ(AxChSel[0].axis, 3);
    EXPECT_EQ(AxChSel[0].aChCode[0], 4);
    EXPECT_EQ(AxChSel[1].inUse, 0);
    EXPECT_EQ(AxChSel[2].inUse, 0);
    EXPECT_EQ(AxChSel[2].axis, 0);
}

TEST_F(MultiAxisSelectionDialogTest, FailedReadClosesAndFailedScanOffersNoAxis) {
    AxChSel[0].inUse = 1;
    AxChSel[0].axis = 2;
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", static_cast<LONG>(0x80A00102)), S_OK);
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    EXPECT_FALSE(WithDialog([](graphMltAxSel_frm&) {}));
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", 0), S_OK);
    EXPECT_FALSE(forms::FormInstance("graphMltAxSel_frm")->IsLoaded());
    EXPECT_EQ(AxChSel[0].axis, 2);
    EXPECT_FALSE(ChSelChg);
    // Board start without a board to ask: no axis; OK writes ten free rows.
    GraphMltMode = 2;
    app::BoardUnit.clear();
    app::BoardHead.clear();
    app::BoardAxisList.axisNumbers = {"1", "2"};
    app::BoardAxisList.models = {"MODEL-K1", "MODEL-K2"};
    app::BoardAxisList.types = {"21", "22"};
    app::BoardAxisList.subKinds = {"0", "0"};
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.AxCount, 0);
        for (std::size_t r = 0; r < kAxChSelRows; ++r) {
            EXPECT_FALSE(d.Combo1[r]->Enabled());
            EXPECT_EQ(d.Combo1[r]->BackColor(), kGrey);
            EXPECT_EQ(d.Combo1[r]->ListCount(), 1);
        }
        d.BtnOK->PerformClick();
    }));
    EXPECT_TRUE(ChSelChg);
    for (const MltAxChSelRec& r : AxChSel) {
        EXPECT_EQ(r.inUse, 0);
        EXPECT_EQ(r.axis, 0);
    }
}

TEST_F(MultiAxisSelectionDialogTest, EvaluationSettingsFollowTheRowsAndAreStored) {
    // Two stored settling rows with different values: the first one's are shown and stored on both.
    for (std::size_t r : {0u, 1u}) {
        AxChSel[r].inUse = 1;
        AxChSel[r].axis = static_cast<std::int16_t>(r + 1);
        AxChSel[r].aChCode = {19, -1, -1};
        AxChSel[r].seiteiSel = 1;
        AxChSel[r].seiteiVal1 = r == 0 ? 300 : 40;
    }
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_TRUE(d.ComboSeitei->Enabled());
        EXPECT_EQ(d.ComboSeitei->ListIndex(), 1);
        EXPECT_EQ(d.txtSeiteiP->Text(), "300");
        EXPECT_TRUE(d.txtSeiteiP->Enabled());
        EXPECT_FALSE(d.txtSeiteiV->Enabled());
        EXPECT_FALSE(d.ComboOverS->Enabled());
        // Keys: letters dropped, digits kept.
        int key = 'a';
        d.txtSeiteiP->KeyPress(key);
        EXPECT_EQ(key, 0);
        key = '7';
        d.txtOverST->KeyPress(key);
        EXPECT_EQ(key, '7');
        // Row 2 records the overshoot signal; position 2 takes the level from the same box.
        d.Combo1[2]->SetListIndex(3);
        PickCode(*d.CmbACh[1][2], 20);
        EXPECT_TRUE(d.ComboOverS->Enabled());
        d.ComboOverS->SetListIndex(1);
        d.txtOverST->SetText("70000");
        d.ComboSeitei->SetListIndex(2);
        EXPECT_TRUE(d.lblSeiteiVU->Enabled());
        EXPECT_FALSE(d.lblSeiteiPU->Enabled());
        d.txtSeiteiP->SetText("30");
        d.BtnOK->PerformClick();
    }));
    for (std::size_t r = 0; r < kAxChSelRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(AxChSel[r].seiteiSel, r < 2 ? 2 : -1);
        EXPECT_EQ(AxChSel[r].seiteiVal2, r < 2 ? 30 : 0);
        EXPECT_EQ(AxChSel[r].seiteiVal1, 0);
        EXPECT_EQ(AxChSel[r].overSSel, r == 2 ? 1 : -1);
        EXPECT_EQ(AxChSel[r].overSTime, r == 2 ? 65535 : 0);
    }
    // The last code-19 channels changed away: the section is off and OK writes -1.
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.ComboSeitei->ListIndex(), 2);
        EXPECT_EQ(d.txtSeiteiP->Text(), "30");
        EXPECT_EQ(d.txtOverST->Text(), "65535");
        PickCode(*d.CmbACh[0][0], 3);
        EXPECT_TRUE(d.ComboSeitei->Enabled());
        PickCode(*d.CmbACh[0][1], 4);
        EXPECT_FALSE(d.ComboSeitei->Enabled());
        EXPECT_FALSE(d.txtSeiteiP->Enabled());
        d.BtnOK->PerformClick();
    }));
    for (const MltAxChSelRec& r : AxChSel) EXPECT_EQ(r.seiteiSel, -1);
}

TEST_F(MultiAxisSelectionDialogTest, ScreenHeightAndScrolling) {
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        if (d.VScroll1->Visible()) {
            EXPECT_EQ(d.Height(), forms::ScreenHeight() - 500);
        } else {
            // The screen holds the whole dialog: no scroll bar, the panel whole. Shrunk by hand,
            // the panel follows the bar all the same.
            EXPECT_LT(d.Height(), forms::ScreenHeight());
            EXPECT_EQ(d.Picture1->Height() <= d.ScaleHeight(), true);
            d.SetHeight(d.Height() / 2);
        }
        const int overflow = d.Picture1->Height() - d.ScaleHeight();
        ASSERT_GT(overflow, 0);
        d.VScroll1->SetValue(100);
        EXPECT_NEAR(d.Picture1->Top(), -overflow, 1);
        d.VScroll1->SetValue(50);
        EXPECT_NEAR(d.Picture1->Top(), -overflow / 2, 1);
        d.VScroll1->SetValue(0);
        EXPECT_EQ(d.Picture1->Top(), 0);
    }));
}

// The board start: stations 1 (21/0), 3, 4 and 5 (type 24) behind the simulated motion board,
// found by a fresh scan each time the dialog opens.
class MultiAxisSelectionBoardTest : public MultiAxisSelectionDialogTest {
protected:
    void SetUp() override {
        MultiAxisSelectionDialogTest::SetUp();
        UseSystem(std::string(R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1}, "stations": [)") +
                  R"({"number": 1, "type": 21, "subKind": 0}, {"number": 3, "type": 24},)" +
                  R"({"number": 4, "type": 24}, {"number": 5, "type": 24}]})");
        app::HostStartMode = 2;
        app::LoadKindTables();  // the kind codes the scan tells the axes' kinds by
        app::BoardUnit = "0";
        app::BoardHead = "1";
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", "MODEL-K6"};
        app::BoardAxisListSet& list = app::BoardAxisList;
        list = {};
        for (const char* axis : {"1", "3", "4", "5"}) {
            const bool first = std::string(axis) == "1";
            list.axisNumbers.emplace_back(axis);
            list.models.emplace_back(first ? "MODEL-K1" : "MODEL-K6");
            list.types.emplace_back(first ? "21" : "24");
            list.subKinds.emplace_back("0");
            list.labels.push_back(std::string("Axis") + axis);
        }
        Analog(6, 0, 12, "K6-");
        GraphMltMode = 2;
    }
};

TEST_F(MultiAxisSelectionBoardTest, AxesOfAFreshScanAndTheTwoAxisUnitRule) {
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.AxCount, 4);
        ASSERT_EQ(d.Combo1[0]->ListCount(), 5);
        EXPECT_EQ(d.Combo1[0]->List(2), "Axis3");
        // Stations 3 and 4 are the two axes of one unit.
        d.Combo1[0]->SetListIndex(2);
        EXPECT_EQ(d.CmbACh[0][0]->List(13), "K6-12");
        d.Combo1[1]->SetListIndex(3);
        ui.Clear();
        ui.PushButton(1);
        d.BtnOK->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0334"});
        ASSERT_TRUE(d.IsLoaded());
        // Stations 5 and 4: 4 is the even axis of its unit, 5 the odd one of the next.
        d.Combo1[0]->SetListIndex(4);
        d.BtnOK->PerformClick();
        EXPECT_FALSE(d.IsLoaded());
    }));
    EXPECT_TRUE(ChSelChg);
    EXPECT_EQ(AxChSel[0].axis, 5);
    EXPECT_EQ(AxChSel[0].AxKind, 24);
    EXPECT_EQ(AxChSel[1].axis, 4);
    // Station 1 stops answering: the next scan does not offer it.
    ASSERT_EQ(control->SetBoardAxisAnswering(1, 0), S_OK);
    ASSERT_TRUE(WithDialog([&](graphMltAxSel_frm& d) {
        EXPECT_EQ(d.AxCount, 3);
        EXPECT_EQ(d.Combo1[0]->List(1), "Axis3");
        EXPECT_EQ(d.Combo1[0]->Text(), "Axis5");
    }));
}

}  // namespace
}  // namespace twr::graph
