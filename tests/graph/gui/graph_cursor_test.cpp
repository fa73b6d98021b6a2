// The graph window's cursors (moves, chain, layout, switching, drags) and the cursor read-out
// window (times, values, statistics, typed times, activation and activity, closing), on the graph
// window's controls and on a fake two- or three-channel owner with a hand-made record.
#include <QImage>
#include <cmath>

#include "app/app_state.h"
#include "app/message_service.h"
#include "graph/cls_graph2.h"
#include "graph/cursor_readout.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_cursor_frm.h"
#include "graph/gui/graph2_frm.h"
#include "picture_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "support/comm_fixture.h"

namespace twr::graph {
namespace {

// Form coordinates are in twips, 15 to the pixel. Dividing as a double keeps the fraction, so a
// one-twip rounding shows up as about 0.067 pixel, just inside the 0.07 tolerance used below.
double Px(int twips) { return twips / 15.0; }

forms::Picture Solid(QColor color) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return forms::Picture::FromImage(image);
}

// An owner of a read-out window: its graph, time labels and picture sizes, and the calls made.
class FakeOwner final : public GraphCursorOwner {
public:
    // The graph state belongs to the fake, so a test can set it directly and see what the read-out
    // window writes back into it.
    clsGraph2 g;
    // The captions of the view's two ends, 0 and 1000; a typed time beyond them counts as outside
    // the view.
    std::string left = "0", right = "1000";
    // Two widths on purpose: a cursor position is turned into a time with the inner width, a typed
    // time into a position with the outer one. They start equal; TypedTimes sets them apart to
    // tell the two conversions from each other.
    double width = 600, scaleWidth = 600, scaleHeight = 400;
    int cursorClicks = 0, hCalls = 0, vCalls = 0;
    std::vector<std::pair<int, float>> moves;
    clsGraph2& Graph() override { return g; }
    std::string TimeLabelCaption(int i) const override { return i == 2 ? left : right; }
    double GraphWidth() const override { return width; }
    double GraphScaleWidth() const override { return scaleWidth; }
    double GraphScaleHeight() const override { return scaleHeight; }
    void BtnCursor_Click() override {
        ++cursorClicks;
        // A toggle, like the real button's handler, so a second call switches the cursors on
        // again.
        g.SetCursorBtn(!g.CursorBtn());
    }
    void CursorH() override { ++hCalls; }
    void CursorV() override { ++vCalls; }
    // Records the call and leaves the position alone. A changed CursorPosH after a typed time was
    // therefore written by the read-out window itself, not by its owner.
    void CursorHMove(std::int16_t index, float step) override { moves.emplace_back(index, step); }
};

class CursorFixture : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        test::EnsureGraphQtApplication();
        // The resets come before the folder is set, so the tests start from fresh state with this
        // fixture's folder in place when the message index is read.
        app::ResetAppState();
        ResetGraphState();
        app::DataFolder = dataDir.string() + "/";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ui.Clear();
        // The lambda captures this fixture, so TearDown has to take the source away again before
        // the fixture is gone.
        forms::SetProgramActiveSource([this] { return active; });
    }
    void TearDown() override {
        forms::SetProgramActiveSource(nullptr);
        ResetGraphState();
        CommFixture::TearDown();
    }
    // What the program-active source answers; a test flips it to play the user switching to
    // another program and back.
    bool active = true;
};

// ---------------------------------------------------------------- the graph window's cursors

class GraphCursorTest : public CursorFixture {
protected:
    void SetUp() override {
        CursorFixture::SetUp();
        window = std::make_unique<graph2_frm>();
        window->m_clsGraph2 = std::make_unique<clsGraph2>();
        // Left 180, top 40, width 600, height 300 in pixels. The expected positions below are
        // built on these numbers.
        window->PicGraphBox->Move(180 * 15, 40 * 15, 600 * 15, 300 * 15);
        // Hues 0, 50 up to 250 give six different pictures, so comparing a button's picture with
        // an entry shows which one was chosen.
        for (int i = 0; i < 6; ++i) g().SetCurImgData(i, Solid(QColor::fromHsv(i * 50, 255, 255)));
        // Cursor positions are pixels from the graph's left or top edge, not window coordinates: A
        // at 200 stands at 180 + 200 = 380 in the window.
        g().SetCursorPosH(0, 200);
        g().SetCursorPosH(1, 400);
        g().SetCursorPosV(0, 100);
        g().SetCursorPosV(1, 200);
    }
    void TearDown() override {
        // The read-out holds a plain pointer to the window, so it is unbound before either of them
        // is destroyed.
        if (readOut) readOut->m_tgtForm = nullptr;
        readOut.reset();
        window.reset();
        CursorFixture::TearDown();
    }
    clsGraph2& g() { return *window->m_clsGraph2; }
    void On() {
        // The click toggles, so the flag is cleared first; the call then ends with the cursors on
        // whatever the state was before.
        g().SetCursorBtn(false);
        window->BtnCursor_Click();
    }
    // A read-out window bound to the graph window, as the set-up makes it.
    graph2Cursor_frm& BindReadOut() {
        readOut = std::make_unique<graph2Cursor_frm>();
        readOut->m_tgtForm = window.get();
        readOut->m_iCh = 3;
        readOut->Load();
        readOut->Hide();
        window->m_CursorFrm = readOut.get();
        return *readOut;
    }
    // The strip is gripped at x = 1 and the move is given relative to the strip, so 1 + by shifts
    // the cursor by exactly that many pixels.
    void DragH(int n, double by) {
        window->PicCursorH_MouseDown(n, 1, 5);
        window->PicCursorH_MouseMove(n, 1 + by);
        window->PicCursorH_MouseUp(n);
    }

    std::unique_ptr<graph2_frm> window;
    std::unique_ptr<graph2Cursor_frm> readOut;
};

// Each case starts with A at 200 and B at 400 on a 600-pixel graph. Unchained, A dragged by 350
// would reach 550 and stops at B, 400; B dragged by -350 would reach 50 and stops at A, 200.
// Chained, the 200-pixel distance is kept: B dragged by 500 stops at the edge, 600, and A follows
// to 400; A dragged by -500 stops at 0 and B ends at 200.
TEST_F(GraphCursorTest, MovesWithinTheLimitsAloneAndChained) {
    On();
    struct Case {
        const char* name;
        bool chained;
        int strip;
        double by;
        int a, b;
    };
    const Case cases[] = {
        {"unchained A past B", false, 0, 350, 400, 400},
        {"unchained B past A", false, 1, -350, 200, 200},
        {"chained past the right edge", true, 1, 500, 400, 600},
        {"chained past the left edge", true, 0, -500, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g().SetCursorPosH(0, 200);
        g().SetCursorPosH(1, 400);
        g().SetChainHOn(c.chained);
        DragH(c.strip, c.by);
        EXPECT_EQ(g().CursorPosH(0), c.a);
        EXPECT_EQ(g().CursorPosH(1), c.b);
        // The strips and the chain bar follow.
        EXPECT_NEAR(Px(window->PicCursorH[0]->Left()), 180 + c.a, 0.07);
        EXPECT_NEAR(Px(window->linChainH[1]->X1()), 180 + c.b, 0.07);
        // The button sits midway between strip A's right edge and cursor B, hence the strip width
        // in the sum. Whole-pixel placing can shift the centre by half a pixel, which the 0.6
        // allows for.
        EXPECT_NEAR(Px(window->BtnChainH->Left()) + Px(window->BtnChainH->Width()) / 2,
                    (180 + c.a + Px(window->PicCursorH[0]->Width()) + 180 + c.b) / 2, 0.6);
    }
    // A typed time keeps A out of the chain: the arrow key moves A alone.
    g().SetCursorPosH(0, 200);
    g().SetCursorPosH(1, 400);
    g().SetChainHOn(true);
    g().SetKeyInput(0, true);
    window->CursorHMove(0, 1);
    EXPECT_EQ(g().CursorPosH(0), 201);
    EXPECT_EQ(g().CursorPosH(1), 400);
    // A chained value pair moves together, whichever cursor the key moves.
    g().SetChainVOn(true);
    window->CursorVMove(1, 5);
    EXPECT_EQ(g().CursorPosV(0), 105);
    EXPECT_EQ(g().CursorPosV(1), 205);
}

TEST_F(GraphCursorTest, LayoutOfBothKinds) {
    window->PicGraphBox->Move(180 * 15, 40 * 15, 600 * 15, 300 * 15);
    On();
    // The graph ends at 40 + 300 = 340 and the chain bar lies 25 pixels below it, at 365. The side
    // line checked next spans that gap, from 340 to 365.
    EXPECT_NEAR(Px(window->linChainH[2]->Y1()), 365, 0.07);
    EXPECT_NEAR(Px(window->linChainH[0]->Y1()), 340, 0.07);
    EXPECT_NEAR(Px(window->linChainH[0]->Y2()), 365, 0.07);
    EXPECT_NEAR(Px(window->BtnChainH->Top()) + Px(window->BtnChainH->Height()) / 2, 365, 0.6);
    EXPECT_NEAR(Px(window->PicCursorH[1]->Height()), 300, 0.07);
    EXPECT_TRUE(window->PicCursorH[0]->Visible());
    EXPECT_FALSE(window->PicCursorV[0]->Visible());
    // The value kind: the bar 15 pixels right of the graph; the chain's picture is refreshed,
    // the chain unchanged.
    g().SetChainVOn(false);
    g().SetCursorSelHV(1);
    window->CursorV();
    // 180 + 600 is the graph's right edge, plus 15 gives 795.
    EXPECT_NEAR(Px(window->linChainV[2]->X1()), 795, 0.07);
    EXPECT_FALSE(g().ChainVOn());
    EXPECT_EQ(window->BtnChainV->ButtonPicture(), g().CurImgData(3));
    EXPECT_TRUE(window->PicCursorV[1]->Visible());
    EXPECT_FALSE(window->BtnChainH->Visible());
    EXPECT_NEAR(Px(window->PicCursorV[1]->Top()), 40 + 200, 0.07);
}

TEST_F(GraphCursorTest, SwitchingRescalesAndTakesTheUnits) {
    g().SetGrpSizeW(600);
    g().SetGrpSizeH(300);
    g().SetAChSel(0, 3);
    // Signal -1 means the channel shows nothing, so its unit must be empty although its scale
    // label reads "%/Div".
    g().SetAChSel(1, -1);
    g().SetAChSel(2, 5);
    // A unit is the scale label without this suffix: "r/min/Div" gives "r/min". The label "Div" is
    // shorter than the suffix and gives an empty unit.
    window->m_sDivSuffix = "/Div";
    window->LblChScl[0]->SetCaption("r/min/Div");
    window->LblChScl[1]->SetCaption("%/Div");
    window->LblChScl[2]->SetCaption("Div");
    On();
    EXPECT_EQ(g().Unit(0), "r/min");
    EXPECT_EQ(g().Unit(1), "");
    EXPECT_EQ(g().Unit(2), "");
    EXPECT_EQ(window->BtnCursor->ButtonPicture(), g().CurImgData(4));
    window->BtnCursor_Click();  // off: the sizes are remembered
    EXPECT_FALSE(g().CursorBtn());
    EXPECT_FALSE(window->PicCursorH[0]->Visible());
    EXPECT_EQ(window->BtnCursor->ButtonPicture(), g().CurImgData(5));
    // The graph grows from 600 to 900 while the cursors are off. Switching on scales by 900 / 600:
    // A goes from 200 to 300, B from 400 to 600. The height stays 300, so the value cursor keeps
    // 100.
    g().SetGrpSizeW(900);
    window->PicGraphBox->Move(180 * 15, 40 * 15, 900 * 15, 300 * 15);
    window->BtnCursor_Click();
    EXPECT_EQ(g().CursorPosH(0), 300);
    EXPECT_EQ(g().CursorPosH(1), 600);
    EXPECT_EQ(g().CursorPosV(0), 100);
}

TEST_F(GraphCursorTest, DragsRecalculateOnReleaseOrAtEveryMoveOverHistory) {
    graph2Cursor_frm& r = BindReadOut();
    g().SetTimeDev(100);
    On();
    ASSERT_TRUE(r.m_bShown);
    // 1000 ms are in view. The inner width is asked from the window instead of written as 600,
    // because the read-out divides by it and a border may make it smaller.
    EXPECT_EQ(r.txtA->Text(), ReadOutText(200 * 1000.0 / window->GraphScaleWidth()));
    const std::string before = r.txtB->Text();
    // Without the chain, B moves alone and A's time cannot influence the result.
    g().SetChainHOn(false);
    window->PicCursorH_MouseDown(1, 1, 5);
    window->PicCursorH_MouseMove(1, 51);
    EXPECT_EQ(r.txtB->Text(), before);  // current data: nothing while dragging
    window->PicCursorH_MouseUp(1);
    // B went from 400 to 400 + 50 = 450, and the release did the calculation.
    EXPECT_EQ(r.txtB->Text(), ReadOutText(450 * 1000.0 / window->GraphScaleWidth()));
    // With a history record on display every move updates the read-out.
    g().SetHistCurrent(1);
    window->PicCursorH_MouseDown(1, 1, 5);
    window->PicCursorH_MouseMove(1, 51);
    // The second drag starts from 450, so B is at 500. The text is read before the button is
    // released, which proves that the move itself updated it.
    EXPECT_EQ(r.txtB->Text(), ReadOutText(500 * 1000.0 / window->GraphScaleWidth()));
    window->PicCursorH_MouseUp(1);
}

TEST_F(GraphCursorTest, ClosingOrUnloadingTheReadOutSwitchesTheCursorsOff) {
    // Both ways out must end in the same state, so each pass binds a new read-out, switches the
    // cursors on and then closes it differently.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "close button" : "unload");
        graph2Cursor_frm& r = BindReadOut();
        On();
        ASSERT_TRUE(g().CursorBtn());
        ASSERT_TRUE(r.Visible());
        if (way == 0)
            r.BtnClose->PerformClick();
        else
            r.Unload();
        EXPECT_FALSE(g().CursorBtn());
        EXPECT_FALSE(window->PicCursorH[0]->Visible());
        EXPECT_FALSE(window->BtnChainH->Visible());
        EXPECT_EQ(window->BtnCursor->ButtonPicture(), g().CurImgData(5));
        EXPECT_FALSE(r.Visible());
        // The window keeps a plain pointer to the read-out; it is cleared before the read-out is
        // destroyed, so the next pass does not start with a dangling one.
        window->m_CursorFrm = nullptr;
        readOut.reset();
    }
}

TEST_F(GraphCursorTest, TheActivityTimerHidesAndShowsTheReadOut) {
    graph2Cursor_frm& r = BindReadOut();
    g().SetCursorCaption(0, "Cursor");
    On();
    ASSERT_TRUE(r.Visible());
    active = false;
    // The timer is fired by hand, so the test does not depend on real time passing.
    r.tmrChkActive->Fire();
    EXPECT_FALSE(r.Visible());
    EXPECT_FALSE(r.m_bShown);
    // The caption is emptied so that finding "Cursor" again proves the texts were fetched anew
    // when the window came back.
    r.SetCaption("");
    active = true;
    r.tmrChkActive->Fire();
    EXPECT_TRUE(r.Visible());
    EXPECT_EQ(r.Caption(), "Cursor");  // the texts taken again
    EXPECT_TRUE(r.StayOnTop());
    // Cursors off: hidden, and it stays hidden.
    window->BtnCursor_Click();
    r.tmrChkActive->Fire();
    EXPECT_FALSE(r.Visible());
    // Losing and regaining activity is what brought the read-out back above; with the cursors off
    // the same sequence must leave it hidden.
    active = false;
    r.tmrChkActive->Fire();
    active = true;
    r.tmrChkActive->Fire();
    EXPECT_FALSE(r.Visible());
}

// ---------------------------------------------------------------- the read-out on a fake owner

class ReadOutTest : public CursorFixture {
protected:
    void SetUp() override {
        CursorFixture::SetUp();
        // 100 ms per division over ten divisions. With the fake's 600-pixel width one pixel is
        // 1000 / 600 ms, about 1.67 ms.
        owner.g.SetTimeDev(100);  // 0 .. 1000 ms in view
        owner.g.SetGrapgXPos(0);
        owner.g.SetCursorBtn(true);
        r = std::make_unique<graph2Cursor_frm>();
        r->m_tgtForm = &owner;
        r->Load();
    }
    void TearDown() override {
        // Unbound first, so destroying the window does not reach back into the owner.
        r->m_tgtForm = nullptr;
        r.reset();
        CursorFixture::TearDown();
    }
    // 1001 samples 1 ms apart on channel 0: value(i).
    template <class F>
    void Record(F value) {
        // 1001 samples make the sample number equal to its time in ms, with both 0 and 1000
        // included. Each call overwrites the current record, which the tests use to tell it from a
        // stored one.
        owner.g.SetBuffSize(1001);
        for (int i = 0; i <= 1000; ++i) {
            owner.g.SetTimeSum(i, i);
            owner.g.SetACh(0, i, value(i));
        }
        owner.g.SetAChSel(0, 0);
        owner.g.SetGraphDataOK(true);
    }
    void Type(int box, const std::string& text) {
        forms::TextBox& b = box == 0 ? *r->txtA : *r->txtB;
        b.SetText(text);
        // Leaving the box is what applies a typed time; setting the text alone does not. The
        // handler is called directly, so no real keyboard focus is needed.
        r->TimeBox_LostFocus(box);
    }
    std::vector<std::string> ValueBoxes() const {
        return {r->txtAV->Text(),   r->txtMax->Text(),  r->txtMin->Text(),
                r->txtAVal->Text(), r->txtBVal->Text(), r->txtA_BVal->Text()};
    }

    FakeOwner owner;
    test::PictureWindow page;  // where a history record is drawn to put it on display
    std::unique_ptr<graph2Cursor_frm> r;
};

TEST_F(ReadOutTest, TimesValuesAndStatistics) {
    // 150 * 1000 / 600 = 250 ms and 450 * 1000 / 600 = 750 ms, 500 ms apart.
    owner.g.SetCursorPosH(0, 150);
    owner.g.SetCursorPosH(1, 450);
    // No data: times shown, the six value boxes "-".
    r->CursorRecalc(2);
    EXPECT_EQ(r->txtA->Text(), "250.0");
    EXPECT_EQ(r->txtB->Text(), "750.0");
    EXPECT_EQ(r->txtA_B->Text(), "500.0");
    EXPECT_EQ(ValueBoxes(), std::vector<std::string>(6, "-"));
    // A sine of amplitude 10 and period 100 ms: whole periods between 250 and 750 ms.
    Record([](int i) { return 10 * std::sin(2 * M_PI * i / 100.0); });
    r->CursorRecalc(2);
    // The effective value: 10 / sqrt(2) = 7.07, shown as 7.1. A plain mean over whole periods
    // would be 0.
    EXPECT_EQ(r->txtAV->Text(), "7.1");
    EXPECT_EQ(r->txtMax->Text(), "10.0");
    EXPECT_EQ(r->txtMin->Text(), "-10.0");
    // The sine is almost exactly zero here, so the expectation goes through the same formatting as
    // the box rather than guessing how a tiny remainder is written.
    EXPECT_EQ(r->txtAVal->Text(), ReadOutText(10 * std::sin(2 * M_PI * 250 / 100.0)));
    // Mode 1 changes nothing.
    Record([](int) { return 3.0; });
    r->CursorRecalc(1);
    // The record is now a constant 3, so a recalculation would have shown 3.0; the old 10.0 proves
    // that nothing was read.
    EXPECT_EQ(r->txtMax->Text(), "10.0");
    // Mode 4 reads the history record on display (the sine); the current record stays out of it.
    Record([](int i) { return 10 * std::sin(2 * M_PI * i / 100.0); });
    // The sine is stored before the constant overwrites the current record. From here the maximum
    // tells the source: 10.0 is the history record, 3.0 the current one.
    owner.g.Add_HistData();
    Record([](int) { return 3.0; });
    owner.g.SetHistCurrent(0);
    owner.g.Show_HistData(0, page, 1);
    r->CursorRecalc(4);
    EXPECT_EQ(r->txtMax->Text(), "10.0");
    EXPECT_EQ(r->txtAVal->Text(), ReadOutText(10 * std::sin(2 * M_PI * 250 / 100.0)));
    r->CursorRecalc(2);
    EXPECT_EQ(r->txtMax->Text(), "3.0");
    // A cursor past the last sample reads the last sample.
    Record([](int i) { return i / 10.0; });
    // The record now counts 900 samples, so the last is number 899 with the value 89.9. The cursor
    // at 600 stands at 1000 ms; reading sample 1000 instead would give 100.0.
    owner.g.SetChgBuffSize(900);
    owner.g.SetCursorPosH(1, 600);
    r->CursorRecalc(2);
    EXPECT_EQ(r->txtBVal->Text(), "89.9");
}

TEST_F(ReadOutTest, ValueCursors) {
    owner.g.SetAChSel(0, 0);
    // Ten divisions of 100 over 400 pixels make 2.5 per pixel, and zero at division 5 lies at
    // pixel 200. A at 100 is 100 pixels above it, 100 * 2.5 = 250; B at 200 is on the zero line.
    owner.g.SetGraphYDiv(0, 100);
    owner.g.SetGraphZeroPos(0, 5);
    owner.g.SetCursorSelHV(1);
    owner.g.SetCursorPosV(0, 100);
    owner.g.SetCursorPosV(1, 200);
    // A marker no calculation would produce; finding it afterwards shows the box was not written.
    r->txtAV->SetText("x");
    r->CursorRecalc(2);
    EXPECT_EQ(r->txtAVal->Text(), "250.0");
    EXPECT_EQ(r->txtBVal->Text(), "0.0");
    EXPECT_EQ(r->txtA_BVal->Text(), "250.0");
    EXPECT_EQ(r->txtAV->Text(), "x");  // the statistics are left alone
    // A channel without signal, and a picture of no height.
    owner.g.SetAChSel(0, -1);
    r->CursorRecalc(2);
    EXPECT_EQ(r->txtAVal->Text(), "-");
    owner.g.SetAChSel(0, 0);
    // The value per pixel is a division by the height, so a height of 0 must end in dashes, not in
    // a number.
    owner.scaleHeight = 0;
    r->CursorRecalc(2);
    EXPECT_EQ(r->txtA_BVal->Text(), "-");
}

TEST_F(ReadOutTest, TypedTimes) {
    // Both cursors at 300 * 1000 / 600 = 500 ms, so any typed time that crosses the other cursor
    // is cut to 500.
    owner.g.SetCursorPosH(0, 300);
    owner.g.SetCursorPosH(1, 300);
    r->CursorRecalc(2);
    ASSERT_EQ(r->txtB->Text(), "500.0");
    // Outside the view: "0014", the whole text selected, nothing applied.
    ui.PushButton(1);
    Type(0, "1200");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    // Four characters, the length of "1200", so the next key replaces the whole entry.
    EXPECT_EQ(r->txtA->SelLength(), 4);
    EXPECT_TRUE(owner.moves.empty());
    EXPECT_FALSE(owner.g.KeyInput(0));
    // A never after B, B never before A.
    ui.Clear();
    Type(0, "700");
    EXPECT_EQ(r->txtA->Text(), "500.0");
    EXPECT_TRUE(owner.g.KeyInput(0));
    // The read-out has already stored the new position; the step of 0 tells the owner which cursor
    // changed without moving it further.
    EXPECT_EQ(owner.moves.back(), (std::pair<int, float>(0, 0.0f)));
    Type(1, "300");
    EXPECT_EQ(r->txtB->Text(), "500.0");
    EXPECT_EQ(owner.moves.back(), (std::pair<int, float>(1, 0.0f)));
    // The position by the outer width; the box keeps the typed time.
    owner.width = 604;
    // B's box is set to 900 first, otherwise its time could limit what is typed for A.
    r->txtB->SetText("900");
    Type(0, "250");
    // 250 * 604 / 1000 = 151; the inner width of 600 would give 150. Reading 151 back would show
    // 251.7, so the box must not be recalculated after the entry.
    EXPECT_EQ(owner.g.CursorPosH(0), 151);
    EXPECT_EQ(r->txtA->Text(), "250.0");
    // A valid time while the other box holds a letter: nothing, and no message.
    const std::size_t movesBefore = owner.moves.size();
    r->txtB->SetText("x");
    Type(0, "100");
    EXPECT_EQ(owner.g.CursorPosH(0), 151);
    EXPECT_EQ(owner.moves.size(), movesBefore);
    EXPECT_TRUE(Shown().empty());
    // Enter moves to the other box.
    int key = 13;
    r->txtA->KeyPress(key);
    // The key is passed by reference; setting it to 0 marks it as used up, so Enter is not handled
    // any further.
    EXPECT_EQ(key, 0);
}

TEST_F(ReadOutTest, NoTimeBaseOrNoWidthReadsDashesAndMovesNothing) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "time base 0" : "width 0");
        owner.g.SetTimeDev(way == 0 ? 0 : 100);
        // Both widths are set together because reading a time and applying a typed one use
        // different ones; either would otherwise divide by or scale with a normal width.
        owner.scaleWidth = owner.width = way == 0 ? 600 : 0;
        owner.g.SetCursorPosH(0, 150);
        r->CursorRecalc(2);
        EXPECT_EQ(r->txtA->Text(), "-");
        EXPECT_EQ(r->txtA_B->Text(), "-");
        EXPECT_EQ(r->txtMax->Text(), "-");
        r->txtB->SetText("900");
        Type(0, "250");
        // 150 is also where 250 ms falls on a normal 600-pixel view, so the empty move list and
        // the clear key flag below are what show that the entry was not applied.
        EXPECT_EQ(owner.g.CursorPosH(0), 150);
        EXPECT_TRUE(owner.moves.empty());
        EXPECT_FALSE(owner.g.KeyInput(0));
    }
}

TEST_F(ReadOutTest, ActivationKindAndChannel) {
    owner.g.SetCursorCaption(0, "Cursor");
    owner.g.SetCursorCaption(13, "ms");
    owner.g.SetUnit(1, "A");
    owner.g.SetCursorSelCh(1);
    // Set beforehand so that the test sees the activation clear it: a typed time does not stay in
    // force once the window is shown anew.
    owner.g.SetKeyInput(0, true);
    r->Show();
    EXPECT_TRUE(r->m_bShown);
    EXPECT_EQ(r->Caption(), "Cursor");
    EXPECT_EQ(r->lblmsec[2]->Caption(), "ms");
    EXPECT_FALSE(owner.g.KeyInput(0));
    EXPECT_TRUE(r->optCh[1]->Value());
    EXPECT_EQ(r->lblUnit[4]->Caption(), "A");
    // Showing the window in the time kind makes the owner lay out its time cursors once.
    EXPECT_EQ(owner.hCalls, 1);
    // The value kind from its option: the time side goes dark and empty.
    r->optCursor[1]->SetValue(true);
    EXPECT_EQ(owner.g.CursorSelHV(), 1);
    EXPECT_EQ(owner.vCalls, 1);
    EXPECT_FALSE(r->txtA->Enabled());
    EXPECT_FALSE(r->lblUnit[0]->Enabled());
    EXPECT_TRUE(r->txtAVal->Enabled());
    EXPECT_EQ(r->txtA->Text(), "");
}

TEST_F(ReadOutTest, EveryCaptionEntryReachesItsControl) {
    // Each entry gets its own text, so two captions exchanged by mistake cannot pass. The mapping
    // is not in order: the third channel takes entry 15, and the ms labels share entry 13.
    for (int i = 0; i <= 18; ++i) owner.g.SetCursorCaption(i, "c" + std::to_string(i));
    r->Show();
    const std::vector<std::pair<std::string, int>> shown = {
        {r->Caption(), 0},
        {r->fraCursor->Caption(), 1},
        {r->optCursor[0]->Caption(), 2},
        {r->optCursor[1]->Caption(), 3},
        {r->fraCh->Caption(), 4},
        {r->optCh[0]->Caption(), 5},
        {r->optCh[1]->Caption(), 6},
        {r->optCh[2]->Caption(), 15},
        {r->lblA->Caption(), 7},
        {r->lblB->Caption(), 8},
        {r->lblA_B->Caption(), 9},
        {r->lblAV->Caption(), 10},
        {r->lblMax->Caption(), 11},
        {r->lblMin->Caption(), 12},
        {r->lblmsec[0]->Caption(), 13},
        {r->lblmsec[2]->Caption(), 13},
        {r->BtnClose->Caption(), 14},
        {r->Label1[0]->Caption(), 16},
        {r->Label1[1]->Caption(), 17},
        {r->Label1[2]->Caption(), 18},
    };
    for (const auto& [caption, entry] : shown) EXPECT_EQ(caption, "c" + std::to_string(entry));
}

TEST_F(ReadOutTest, TwoChannelOwnerHidesCh3) {
    // The fixture's window is already loaded, and the channel count has to be set before Load, so
    // the test builds a new one.
    r.reset();
    r = std::make_unique<graph2Cursor_frm>();
    r->m_tgtForm = &owner;
    r->m_iCh = 2;
    r->Load();
    EXPECT_FALSE(r->optCh[2]->Visible());
    r->Show();
    // Checked again because showing refreshes the captions and the selected channel, and must not
    // bring the third option back.
    EXPECT_FALSE(r->optCh[2]->Visible());
}

}  // namespace
}  // namespace twr::graph
