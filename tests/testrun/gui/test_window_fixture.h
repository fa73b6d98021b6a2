// The fixture of the test-operation windows' tests (JOG, positioning, step feed, forced output):
// the window fixture with the program's messages and texts in English, the folder wired and the
// amplifier's clock stepped by the test, and what those tests read of the simulated amplifier.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "platform/forms/controls.h"
#include "platform/forms/ui.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "support/window_fixture.h"
#include "testrun/test_checks.h"
#include "testrun/wiring.h"

namespace twr::testrun {

// A Ui that runs `look` as each message box opens, on the windows behind the box as a person sees
// them then, and answers from the scripted Ui.
class LookingUi final : public forms::Ui {
public:
    LookingUi(forms::Ui& answers, std::function<void()> look) : answers_(answers), look_(std::move(look)) {}
    int MsgBox(const std::string& text, int style, const std::string& title) override {
        look_();
        return answers_.MsgBox(text, style, title);
    }
    std::optional<std::string> OpenFileDialog(const forms::FileDialogRequest& r) override {
        return answers_.OpenFileDialog(r);
    }
    std::optional<std::string> SaveFileDialog(const forms::FileDialogRequest& r) override {
        return answers_.SaveFileDialog(r);
    }
    std::optional<std::string> FolderDialog(const std::string& title, const std::string& folder) override {
        return answers_.FolderDialog(title, folder);
    }
    std::optional<forms::PrinterSettings> PrintDialog(const forms::PrinterSettings& current, int flags) override {
        return answers_.PrintDialog(current, flags);
    }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override {
        return answers_.InputBox(prompt, title, defaultText);
    }

private:
    forms::Ui& answers_;
    std::function<void()> look_;
};

class TestWindowFixture : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        Wire();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
    }

    // The ready wait's clock is the amplifier's, from `start` seconds: each pause lets 10 ms pass.
    void WaitOnAmplifierClock(double start) {
        seconds_ = start;
        TimeOfDaySource().now = [this] { return seconds_; };
        TimeOfDaySource().pause = [this] {
            seconds_ += 0.01;
            control->AdvanceClock(10);
        };
        app::InputWaitTime = 2;
    }

    // The amplifier with this system code online by USB, as the program's amplifier of this type
    // and sub-kind with its common command table.
    void GoOnline(LONG systemCode, int type, int subKind) {
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(systemCode, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        comm::DeviceLinkUp = true;
        app::ConnectDevice.device = 1;
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = static_cast<std::int16_t>(subKind);
        app::ModelCommonFile = "CommTbl" + std::to_string(type) + ".dat";
    }
    // The amplifier's calls are logged from here on.
    void LogCalls() {
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }

    // The window of this name shown and made the active window.
    template <class W>
    W& ShowActive(const char* name) {
        auto* w = dynamic_cast<W*>(forms::ShowForm(name));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Widget()->window());
        return *w;
    }

    // The calls since the last clear that begin with the prefix, with their arguments.
    std::vector<std::string> Calls(const std::string& prefix = "TestRun_") {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    static LONG Bit(int field) { return LONG{1} << app::TestSignalBits[static_cast<std::size_t>(field)]; }
    // The input-word write of these signal fields.
    static std::string Word(std::initializer_list<int> fields) {
        LONG w = 0;
        for (int f : fields) w |= Bit(f);
        return "TestRun_SetDI(" + std::to_string(w) + ")";
    }
    // Ticks of the window's poll with `ms` of the amplifier's clock before each.
    template <class W>
    void Poll(W& w, int ticks, double ms = 50) {
        for (int i = 0; i < ticks && w.IsLoaded(); ++i) {
            ASSERT_EQ(control->AdvanceClock(ms), S_OK);
            w.Timer2->Fire();
        }
    }
    // The amplifier's test status: "0001" while the motor moves, "0000" ready and still.
    std::string Status() {
        std::string reply;
        EXPECT_EQ(comm::device::Generic_CommandData(comm::CurrentComm.Get(), "0C", "00", 0, "", 4, reply), -1);
        return reply;
    }
    // The status display's cumulative feedback pulses (item 0).
    double FeedbackPulses() {
        std::string value;
        EXPECT_EQ(comm::device::Monitor_Read(comm::CurrentComm.Get(), 0, 0, 1), -1);
        EXPECT_EQ(comm::device::Monitor_GetMonitorData(comm::CurrentComm.Get(), 0, value), -1);
        return std::stod(value);
    }
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(control->GetTestMode(0, &mode), S_OK);
        return mode;
    }
    static void Click(forms::Control& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton); }

    // Shift pressed alone in the window sets its input-signal option: the notice "0274" and the
    // option's write on entry "8C 10".
    template <class W>
    void ExpectShiftSetsInputOption(W& w) {
        ui.Clear();
        Answer(1);
        QTest::keyPress(w.Text1->Widget(), Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_EQ(w.Check3->Value(), 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0274"});
        EXPECT_FALSE(Calls("Generic_CommandData(\"8C\", \"10\"").empty());
    }
    // The poll stopped longer than the keep-alive, the amplifier leaves the test mode: the next
    // tick closes the window after "0269", not as a lost link and without leaving the mode.
    template <class W>
    void ExpectDroppedModeCloses(W& w, const char* window) {
        Poll(w, 3);
        ui.Clear();
        Answer(1);
        ASSERT_EQ(control->AdvanceClock(2500), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        w.Timer2->Fire();
        EXPECT_EQ(forms::FindLoadedForm(window), nullptr);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0269"});
        // Its text tells what happened: the test operation ended (not only an alarm cleared).
        EXPECT_NE(ui.Requests().back().text.find("test operation has ended"), std::string::npos);
        EXPECT_FALSE(app::CommLost);
        EXPECT_TRUE(Calls("TestRun_SelectRunMode").empty());
    }

    // A common command table without the window's block, then one with a record too many after
    // `lastRecord`: each is refused with "0039" at the opening, the window closed before a call.
    void ExpectBlockEditsCloseAtActivation(const char* window, const std::string& block, const std::string& lastRecord,
                                           const std::string& extraRecord) {
        const std::string table = (dataDir / app::ModelCommonFile).string();
        const std::vector<std::string> original = text::ReadAllLines(table);
        struct Case {
            std::string what;
            std::function<void(std::vector<std::string>&)> edit;
        };
        for (const Case& c : {Case{"no " + block + "01",
                                   [&](std::vector<std::string>& lines) {
                                       std::erase_if(lines,
                                                     [&](const std::string& l) { return l.rfind(block, 0) == 0; });
                                   }},
                              Case{"a record too many", [&](std::vector<std::string>& lines) {
                                       for (std::size_t i = 0; i < lines.size(); ++i)
                                           if (lines[i].rfind(lastRecord, 0) == 0) {
                                               lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                            extraRecord + " 0C 07" + std::string(10, ' '));
                                               break;
                                           }
                                   }}}) {
            SCOPED_TRACE(c.what);
            std::vector<std::string> lines = original;
            c.edit(lines);
            {
                std::ofstream out(table, std::ios::trunc | std::ios::binary);
                for (const std::string& l : lines) out << l << "\r\n";
            }
            ui.Clear();
            Answer(1);
            ASSERT_EQ(control->ClearCallLog(), S_OK);
            forms::ShowForm(window);
            EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
            EXPECT_EQ(forms::FindLoadedForm(window), nullptr);
            EXPECT_TRUE(Calls().empty());
        }
    }

private:
    double seconds_ = 0;
};

}  // namespace twr::testrun
