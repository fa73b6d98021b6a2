// The robust compensation's Bode graph window, opened by the tuning window's key chord in its file
// mode and used as a person uses it: Compute, the zero-line buttons, the division boxes typed into
// and left; checked on its scales, its value boxes and the pixels it draws.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/vbrt/vb_number.h"
#include "robust_windows_fixture.h"
#include "tuning/gui/graphRobust_frm.h"
#include "tuning/robust_bode.h"

namespace twr::tuning {
namespace robust_bode_window_test {

using robust_test::RobustWindowsTest;

class RobustBodeWindowTest : public RobustWindowsTest {
protected:
    // The tuning window in its file mode with a machine file, and the graph opened by the chord.
    graphRobust_frm* OpenGraph() {
        tuning_ = OpenTuning();
        if (tuning_ == nullptr) return nullptr;
        tuning_->Label6->SetCaption(WriteMachineFile("machine.hgf"));
        Choose(*tuning_->Option1[0]);
        Key(*tuning_->Option1[0], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        return dynamic_cast<graphRobust_frm*>(forms::FindLoadedForm("graphRobust_frm"));
    }
    static std::vector<std::string> Scale(const std::array<std::unique_ptr<forms::Label>, 7>& labels) {
        std::vector<std::string> out;
        for (const auto& l : labels) out.push_back(l->Caption());
        return out;
    }
    // Pixels of the colour in a graph.
    static int Pixels(const forms::PictureBox& pic, QRgb colour) {
        const QImage image = pic.Image().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++n;
        return n;
    }
    // Typed into the box in place of its text, and entered.
    static void Enter(forms::ComboBox& box, const char* typed) {
        test::ClickInWindow(box.Widget());
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus, Qt::Key_End);
        for (std::size_t i = box.Text().size(); i > 0; --i) QTest::keyClick(focus, Qt::Key_Backspace);
        QTest::keyClicks(focus, typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static constexpr QRgb kWhite = qRgb(255, 255, 255), kDarkRed = qRgb(128, 0, 0);
    robust_frm* tuning_ = nullptr;
};

TEST_F(RobustBodeWindowTest, ItOpensOnTheMeasuredMachineAndComputeDrawsBothOpenLoops) {
    graphRobust_frm* g = OpenGraph();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(RobustWindowName, "graphRobust_frm");
    EXPECT_EQ(LayoutFindings(*g), std::vector<std::string>{});
    EXPECT_EQ(Scale(g->Label15), (std::vector<std::string>{"80", "60", "40", "20", "0", "-20", "-40"}));
    EXPECT_EQ(Scale(g->Label16), (std::vector<std::string>{"180", "90", "0", "-90", "-180", "-270", "-360"}));
    EXPECT_EQ(g->CmbYDiv[0]->Text(), "20");
    EXPECT_EQ(g->CmbYDiv[1]->ListCount(), 6);
    EXPECT_EQ(g->Text1[0]->Text(), "56");
    EXPECT_EQ(g->Text1[1]->Text(), "1798");
    EXPECT_EQ(g->Text1[2]->Text(), "17.8");
    EXPECT_FALSE(g->Command3[0]->ButtonPicture().IsNull());  // our arrows
    EXPECT_TRUE(g->Command3[0]->Caption().empty());
    // The machine in white, nothing else yet.
    EXPECT_GT(Pixels(*g->Picture1, kWhite), 200);
    EXPECT_GT(Pixels(*g->Picture2, kWhite), 200);
    EXPECT_EQ(Pixels(*g->Picture1, kDarkRed), 0);

    // The value boxes round an exact tie to the even neighbour.
    const double wlpf = RobustResult.robust_wlpf;
    for (auto [value, shown] : {std::pair{0.0625, "0.062"}, std::pair{0.1875, "0.188"}}) {
        RobustResult.robust_wlpf = value;
        Press(*g->Command1);
        EXPECT_EQ(g->Text1[4]->Text(), shown);
    }
    RobustResult.robust_wlpf = wlpf;
    Press(*g->Command1);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(g->Text1[7]->Text(), vb::CStr(RobustResult.robust_kgv));
    EXPECT_TRUE(RobustOpenLoopsComputed());
    EXPECT_GT(Pixels(*g->Picture1, kDarkRed), 200);
    EXPECT_GT(Pixels(*g->Picture2, kDarkRed), 200);
    EXPECT_GT(Pixels(*g->Picture1, kWhite), 200);

    // The zero lines move one division a click and stop at the edges.
    for (int i = 0; i < 5; ++i) Press(*g->Command3[0]);
    EXPECT_EQ(g->GainLevel, 0);
    EXPECT_EQ(Scale(g->Label15).front(), "0");
    EXPECT_EQ(Scale(g->Label15).back(), "-120");
    for (int i = 0; i < 7; ++i) Press(*g->Command4[1]);
    EXPECT_EQ(g->PhaseLevel, 6);
    EXPECT_EQ(Scale(g->Label16).front(), "540");
    EXPECT_EQ(Scale(g->Label16).back(), "0");
    EXPECT_EQ(Scale(g->Label15).front(), "0");  // the other graph keeps its scale
    EXPECT_GT(Pixels(*g->Picture1, kDarkRed), 0);

    // Offline nothing is computed or drawn.
    const QImage before = g->Picture1->Image();
    app::IsOnline = false;
    Press(*g->Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(g->Picture1->Image(), before);
}

TEST_F(RobustBodeWindowTest, TheDivisionBoxesTakeDigitsWithin1To200AndNeverDivideByZero) {
    graphRobust_frm* g = OpenGraph();
    ASSERT_NE(g, nullptr);
    forms::ComboBox& gain = *g->CmbYDiv[0];
    struct Case {
        const char* typed;
        const char* shown;
        std::int32_t div;
    };
    const Case cases[] = {{"0", "1", 1}, {"250", "200", 200}, {"05", "05", 5}, {"4x0", "40", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(gain, c.typed);
        EXPECT_EQ(gain.Text(), c.shown);
        EXPECT_EQ(g->GainDiv, c.div);
        EXPECT_EQ(g->Label15[0]->Caption(), std::to_string(4 * c.div));
    }
    EXPECT_TRUE(ui.Requests().empty());
    // A text without a number (pasted, or emptied) comes back as the last one, the focus stays.
    for (const char* text : {"a", ""}) {
        SCOPED_TRACE(text);
        test::ClickInWindow(gain.Widget());
        gain.SetText(text);
        test::ClickInWindow(g->Text1[0]->Widget());
        EXPECT_EQ(gain.Text(), "40");
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == gain.Widget() || gain.Widget()->isAncestorOf(focus));
        EXPECT_EQ(g->GainDiv, 40);
    }
    // Left empty while another window became the active one: the last division stays in use.
    gain.SetText("");
    Raise(*tuning_);
    EXPECT_EQ(forms::ActiveForm(), tuning_);
    EXPECT_EQ(g->GainDiv, 40);
    EXPECT_EQ(g->Label15[0]->Caption(), "160");
    // A choice from the list.
    Raise(*g);
    g->CmbYDiv[1]->SetListIndex(0);
    EXPECT_EQ(g->PhaseDiv, 180);
    EXPECT_EQ(g->Label16[0]->Caption(), "360");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(RobustBodeWindowTest, BeforeAnyComputationARedrawShowsTheAxesOnly) {
    graphRobust_frm* g = OpenGraph();
    ASSERT_NE(g, nullptr);
    ASSERT_GT(Pixels(*g->Picture1, kWhite), 0);
    Press(*g->Command3[1]);
    EXPECT_EQ(g->GainLevel, 5);
    EXPECT_EQ(Pixels(*g->Picture1, kWhite), 0);
    EXPECT_EQ(Pixels(*g->Picture2, kWhite), 0);
    EXPECT_EQ(Pixels(*g->Picture1, kDarkRed), 0);
    EXPECT_GT(Pixels(*g->Picture1, qRgb(128, 128, 128)), 0);  // the graph's own background
    EXPECT_TRUE(ui.Requests().empty());
    // A reopening starts afresh on the measured machine.
    Press(*g->Command2);
    EXPECT_FALSE(Loaded("graphRobust_frm"));
    Raise(*tuning_);
    Key(*tuning_->Option1[0], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    g = dynamic_cast<graphRobust_frm*>(forms::FindLoadedForm("graphRobust_frm"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GainLevel, 4);
    EXPECT_GT(Pixels(*g->Picture1, kWhite), 0);
}

}  // namespace robust_bode_window_test
}  // namespace twr::tuning
