// The system information window as a person uses it, against the simulated amplifier through the
// real COM layer: opened by name, the hidden rows' chord with whichever control has the focus,
// refused reads, and the call log.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

#include "app/app_state.h"
#include "comm/comm_objects.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "monitor/gui/sysinfo_frm.h"
#include "platform/forms/controls.h"

namespace twr::monitor {
namespace {

// Fixture that keeps the amplifier's call log running from the start, so each test can judge the
// window by what it shows and by which COM calls it made. The amplifier type given to Open decides
// which rows are read.
class SysInfoWindowTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    sysinfo_frm& Open(int type) {
        OpenLinksAs(type);
        // Clearing after the links are opened keeps the connection's own calls out of the counts,
        // so the log holds just what the window sends.
        ClearLog();
        return Show();
    }
    sysinfo_frm& Show() {
        auto* w = dynamic_cast<sysinfo_frm*>(forms::ShowForm("sysinfo_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Window());
        QApplication::processEvents();
        return *w;
    }
    // Sends Ctrl+Meta+K straight to the given control's widget. sendEvent delivers synchronously,
    // so captions and log can be checked as soon as this returns.
    static void Chord(forms::Control& focused) {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        QApplication::sendEvent(focused.Widget(), &k);
    }
    // Values of the hidden rows in display order. Value Label2[i] belongs to caption Label1[i +
    // 4], so Label2[8] is the ROM name and Label2[11] the serial number.
    std::vector<std::string> Hidden(const sysinfo_frm& w) {
        return {w.Label2[8]->Caption(), w.Label2[9]->Caption(), w.Label2[10]->Caption(), w.Label2[11]->Caption()};
    }
};

TEST_F(SysInfoWindowTest, TheAmplifierDescribesItselfOncePerOpening) {
    auto& w = Open(20);
    EXPECT_EQ(w.Caption(), "System information");
    // Comparing the whole vector fixes the order as well as the number of reads: a repeated or
    // swapped call fails here.
    EXPECT_EQ(Log("Diagnosis_GetData("), (std::vector<std::string>{"Diagnosis_GetData(2)", "Diagnosis_GetData(3)",
                                                                   "Diagnosis_GetData(21)", "Diagnosis_GetData(22)"}));
    EXPECT_EQ(w.Label2[0]->Caption().substr(0, 1), " ");
    EXPECT_GT(w.Label2[0]->Caption().size(), 1u);
    EXPECT_EQ(w.Label2[4]->Caption(), " VM-F40K");
    EXPECT_EQ(w.Label2[5]->Caption(), " 0A21");
    EXPECT_EQ(w.Label2[6]->Caption(), " 262144");
    EXPECT_EQ(w.Label2[7]->Caption(), " ----");
    EXPECT_EQ(w.Label1[16]->Caption(), "h");
    EXPECT_FALSE(w.Label2[8]->Visible());
    EXPECT_FALSE(w.Label1[12]->Visible());
    // The hidden rows' captions, each on its own row.
    EXPECT_EQ(w.Label1[12]->Caption(), "ROM name");
    EXPECT_EQ(w.Label1[13]->Caption(), "Printed board type");
    EXPECT_EQ(w.Label1[14]->Caption(), "Encoder version");
    EXPECT_EQ(w.Label1[15]->Caption(), "Serial number");
    // Activated again: nothing read; opened anew: everything read again.
    ClearLog();
    // The window is still loaded, so this activation must reuse what it has. Only the unload by
    // Command1_Click below makes the next opening read again.
    w.Activate();
    EXPECT_TRUE(Log("Diagnosis_GetData(").empty());
    w.Command1_Click();
    ASSERT_FALSE(w.IsLoaded());
    Show();
    EXPECT_EQ(Log("Diagnosis_GetData(").size(), 4u);
}

TEST_F(SysInfoWindowTest, ARemovedMotorShowsNoTypeAndTypeTwentyFiveHasNoOptionCard) {
    ASSERT_EQ(control->RemoveMotor(1), S_OK);
    auto& w = Open(20);
    // The leading space marks a value filled in online; the offline rows show "----" without it.
    EXPECT_EQ(w.Label2[4]->Caption(), " ----");
    EXPECT_EQ(w.Label2[5]->Caption(), " 0");
    w.Command1_Click();
    // Puts the motor back, so that the type 25 opening can show a motor type again.
    ASSERT_EQ(control->RemoveMotor(0), S_OK);
    auto& t25 = Open(25);
    EXPECT_EQ(t25.Label2[7]->Caption(), " No Connection");
    EXPECT_TRUE(Log("System_GetOptionCardType(").empty());
    EXPECT_NE(t25.Label2[4]->Caption(), " ----");
}

// The widest gap between drawn columns of the power-on time's row, from its value to the window's
// right edge: the space between the number and its unit "h".
int WidestGapAfterThePowerOnTime(const sysinfo_frm& w) {
    QApplication::processEvents();
    const QImage image = w.Window()->grab().toImage();
    // Both geometries are in their parent's coordinates; their union spans the number and its
    // unit, and only this band of pixel rows is scanned.
    const QRect row = w.Label2[2]->Widget()->geometry().united(w.Label1[16]->Widget()->geometry());
    // Background sample taken just right of the unit, at mid-height of the row.
    const QRgb paper = image.pixel(row.right() + 4, row.center().y());
    int gap = 0, widest = 0;
    bool inked = false;
    for (int x = row.left(); x < image.width(); ++x) {
        bool ink = false;
        // A column counts as drawn when one of its pixels is over 80 grey levels darker than the
        // background: with a background of 240, anything below 160.
        for (int y = row.top(); y <= row.bottom() && !ink; ++y) ink = qGray(image.pixel(x, y)) < qGray(paper) - 80;
        if (ink) {
            // A gap is recorded only when ink follows earlier ink, so the margin before the number
            // and the blank run to the window's edge never count. Gaps of 3 and 10 columns between
            // strokes, then 200 blank ones, give 10.
            if (inked) widest = std::max(widest, gap);
            inked = true;
            gap = 0;
        } else {
            ++gap;
        }
    }
    return widest;
}

TEST_F(SysInfoWindowTest, TheHourUnitStandsRightAfterThePowerOnTime) {
    auto& w = Open(20);
    ASSERT_NE(w.Label2[2]->Caption(), "----");
    EXPECT_LE(WidestGapAfterThePowerOnTime(w), 12) << w.Label2[2]->Caption();
    w.Command1_Click();
    // Offline the unit follows the dashes.
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    // Opening offline shows a message, so its answer is queued before the window is shown.
    Answer(1);
    auto& offline = Show();
    ASSERT_EQ(offline.Label2[2]->Caption(), "----");
    EXPECT_LE(WidestGapAfterThePowerOnTime(offline), 12);
}

TEST_F(SysInfoWindowTest, TheChordReadsTheFourHiddenRowsOnceWhateverHasTheFocus) {
    auto& w = Open(21);
    w.Command1->SetFocus();
    ClearLog();
    Chord(*w.Command1);
    EXPECT_EQ(Hidden(w), (std::vector<std::string>{" SV21-ROM B2.10", " BD-2101A", " E1.02", " X00123456   "}))
        << Hidden(w)[1] << "|" << Hidden(w)[2];
    for (int i = 12; i <= 15; ++i) EXPECT_TRUE(w.Label1[i]->Visible()) << i;
    for (int i = 8; i <= 11; ++i) EXPECT_TRUE(w.Label2[i]->Visible()) << i;
    EXPECT_EQ(Log("Generic_CommandData(").size(), 2u);
    ClearLog();
    // With the rows already visible, a second chord must send nothing; the log was emptied just
    // before to prove it.
    Chord(*w.Command1);
    EXPECT_TRUE(Log("Generic_CommandData(").empty());
    EXPECT_TRUE(Log("System_").empty());
}

TEST_F(SysInfoWindowTest, OfflineEveryRowShowsDashesAndTheChordReadsNothing) {
    // Open would show the window while still online, so the steps are done singly here: link, go
    // offline, then show.
    OpenLinksAs(20);
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    ClearLog();
    Answer(1);
    auto& w = Show();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(w.Label2[i]->Caption(), "----") << i;
    Chord(*w.Command1);
    EXPECT_EQ(Hidden(w), (std::vector<std::string>(4, "----")));
    EXPECT_TRUE(Log("Generic_CommandData(").empty());
    EXPECT_TRUE(Log("Diagnosis_GetData(").empty());
}

TEST_F(SysInfoWindowTest, ARefusedRomNameReadEndsTheHiddenReading) {
    auto& w = Open(20);
    // The last two arguments are the calls let through first and the calls then refused. Here only
    // the first call is refused; a second would succeed, so the count of 1 below shows that
    // reading stopped.
    ASSERT_EQ(control->FailCommand(u"Generic_CommandData", E_FAIL, 0, 1), S_OK);
    ClearLog();
    ui.Clear();
    Answer(1);
    Chord(*w.Command1);
    EXPECT_EQ(Hidden(w), (std::vector<std::string>(4, "Read failed")));
    EXPECT_EQ(Log("Generic_CommandData(").size(), 1u);
    EXPECT_TRUE(Log("System_GetPrintedBoardType(").empty());
    EXPECT_TRUE(Log("System_GetENCVersion(").empty());
}

TEST_F(SysInfoWindowTest, ARefusedDiagnosisReadClosesTheWindowAndAFailedIdentityReadShowsTheFailureText) {
    OpenLinksAs(20);
    // One call passes and the next is refused, hence two logged calls below instead of four. It is
    // set after linking, so the count starts with the window's reads.
    ASSERT_EQ(control->FailCommand(u"Diagnosis_GetData", E_FAIL, 1, 1), S_OK);
    ClearLog();
    ui.Clear();
    Answer(1);
    auto* w = forms::ShowForm("sysinfo_frm");
    EXPECT_EQ(Shown().size(), 1u);
    // A null result and a form that is no longer loaded both count as closed.
    EXPECT_FALSE(w && w->IsLoaded());
    EXPECT_EQ(Log("Diagnosis_GetData(").size(), 2u);
    // Zero refused calls lifts the earlier refusal, leaving the motor type read as the one that
    // fails.
    ASSERT_EQ(control->FailCommand(u"Diagnosis_GetData", S_OK, 0, 0), S_OK);
    ASSERT_EQ(control->FailCommand(u"System_GetServoMotorType", E_FAIL, 0, 1), S_OK);
    ui.Clear();
    Answer(1);
    auto& again = Show();
    // A single refused call marks both motor rows, and the window stays open, unlike after a
    // refused diagnosis read.
    EXPECT_EQ(again.Label2[4]->Caption(), "Read failed");
    EXPECT_EQ(again.Label2[5]->Caption(), "Read failed");
    EXPECT_NE(again.Label2[0]->Caption(), "Read failed");  // the other rows still read
    EXPECT_NE(again.Label2[7]->Caption(), "Read failed");
}

}  // namespace
}  // namespace twr::monitor
