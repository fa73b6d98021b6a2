// The alarm-time monitor as a person uses it, against the simulated amplifier through the real
// COM layer on its stepped clock: an alarm raised while the motor runs, the values the amplifier
// stored at that instant read with Read, the menu states the window leaves, and the File menu's
// save, open and print of its rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/identity_checks.h"
#include "monitor/gui/alarmdsp_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "platform/forms/controls.h"
#include "platform/text/decimal_symbol.h"
#include "project/alarm_display_file.h"
#include "support/recording_printer.h"

namespace twr::monitor {
namespace {

std::string Pad(const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
}

// The first `flags.size()` items of the model's item file with these shown flags.
void WriteItemFile(const std::filesystem::path& model, const std::filesystem::path& path,
                   const std::vector<std::string>& flags) {
    std::ifstream in(model, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    std::string record(47, ' ');
    for (const std::string& flag : flags) {
        if (!in.read(record.data(), 47)) {
            // Beyond the model's list: items of their own.
            record = Pad("FF", 3) + Pad("Extra", 35) + Pad("", 6) + " \r\n";
        }
        record[44] = flag[0];
        out << record;
    }
}

class RecordingShell final : public app::MainShell {
public:
    std::vector<int> menuStates;
    void SetMenuState(std::int16_t code, std::int16_t) override { menuStates.push_back(code); }
};

class AlarmTimeMonitorTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        comm::MonitorCodeTexts = {"Servo off or ready", "Running", "Text 3", "Text 4", "Text 5", "Other"};
        text::SetLocaleDecimalSymbol(".");
        app::SetShell(&shell);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        MonitorGuiFixture::TearDown();
        app::SetShell(nullptr);
    }
    void Use(int type, const std::vector<std::string>& flags) {
        OpenLinksAs(type);
        WriteItemFile(dataDir / ("MoniItm" + std::to_string(type) + "_0.dat"), dataDir / "own_items.dat", flags);
        app::MonitorItemFile = "own_items.dat";
    }
    alarmdsp_frm& Open() {
        auto* w = dynamic_cast<alarmdsp_frm*>(forms::ShowForm("alarmdsp_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // The status display's value texts of items 0 to count - 1 now.
    std::vector<std::string> StatusNow(LONG count) {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        EXPECT_FALSE(comm::device::IsFailure(comm::device::Monitor_Read(c, 0, 0, count)));
        std::vector<std::string> values(static_cast<std::size_t>(count));
        for (LONG i = 0; i < count; ++i)
            comm::device::Monitor_GetMonitorData(c, i, values[static_cast<std::size_t>(i)]);
        return values;
    }
    RecordingShell shell;
};

TEST_F(AlarmTimeMonitorTest, ReadShowsTheStatusDisplayOfTheAlarmInstantOnContiguousRows) {
    std::vector<std::string> flags(18, "0");
    flags[1] = flags[4] = "1";  // hidden
    Use(20, flags);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(1000000, 1000, 100, 500), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    const std::vector<std::string> atAlarm = StatusNow(18);
    ASSERT_EQ(control->RaiseAlarm(u"32"), S_OK);
    ASSERT_EQ(control->AdvanceClock(400), S_OK);  // the machine goes on after the alarm
    ASSERT_EQ(control->RaiseAlarm(u""), S_OK);    // and the alarm is reset before the read

    alarmdsp_frm& w = Open();
    EXPECT_EQ(w.Caption(), "Alarm-time monitor");
    EXPECT_FALSE(w.Command1[1]->Visible());
    EXPECT_EQ(shell.menuStates.back(), 2);
    w.Label5[1]->SetCaption("earlier.amo");
    ClearLog();
    Click(*w.Command1[0]);
    EXPECT_EQ(Log("Alarm_PreRead"), std::vector<std::string>{"Alarm_PreRead(1, 0, 22)"});
    const int shownItems[] = {0, 2, 3, 5, 6};
    for (int row = 0; row < 5; ++row) {
        const auto item = static_cast<std::size_t>(shownItems[row]);
        EXPECT_EQ(w.Label2[static_cast<std::size_t>(row)]->Caption(), atAlarm[item]) << row;
    }
    EXPECT_EQ(w.Label1[0]->Caption(), "Cumulative feedback pulses");
    EXPECT_EQ(w.Label1[1]->Caption(), "Droop pulses");
    EXPECT_EQ(w.Label3[1]->Caption(), "pulse");
    EXPECT_EQ(w.Label1[16]->Caption(), "");
    EXPECT_NE(w.Label2[1]->Caption(), StatusNow(18)[2]);  // stored, not live
    EXPECT_EQ(w.Label5[1]->Caption(), "");
    EXPECT_TRUE(w.DataValid);
    EXPECT_EQ(shell.menuStates.back(), 3);

    // Activation with data, with nothing, and deactivation.
    shell.menuStates.clear();
    auto& other = *forms::ShowForm("alarm_frm");
    w.Activate();
    EXPECT_EQ(shell.menuStates, (std::vector<int>{0, 3}));
    other.Unload();
}

// A device keeps the values it stored at an alarm with its history: after a restart of the
// amplifier the alarm-time monitor reads them, not "0".
TEST_F(AlarmTimeMonitorTest, TheAlarmTimeValuesOutlastARestartOfTheAmplifier) {
    Use(20, std::vector<std::string>(18, "0"));
    const std::string state = (tempDir / "svcomm_state.json").string();
    ASSERT_EQ(control->SetStateFile(com::Bstr(state).Get()), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(1000000, 1000, 100, 500), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(300), S_OK);
    const std::vector<std::string> atAlarm = StatusNow(18);
    ASSERT_NE(atAlarm[0], "0");
    ASSERT_EQ(control->RaiseAlarm(u"32"), S_OK);
    ASSERT_EQ(control->RaiseAlarm(u""), S_OK);

    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    ASSERT_EQ(control->SetStateFile(com::Bstr(state).Get()), S_OK);
    OpenLinksAs(20);
    alarmdsp_frm& w = Open();
    Click(*w.Command1[0]);
    for (std::size_t row = 0; row < 16; ++row) EXPECT_EQ(w.Label2[row]->Caption(), atAlarm[row]) << row;
}

TEST_F(AlarmTimeMonitorTest, TheStateTextOfType25StandsThreeRowsBeforeItsIndex) {
    std::vector<std::string> flags(18, "0");
    flags[3] = flags[7] = flags[12] = "1";  // the state item (15) comes to row 12
    Use(25, flags);
    app::SpecialMonitorIndex25 = 15;
    ASSERT_EQ(control->RaiseAlarm(u"32"), S_OK);
    alarmdsp_frm& w = Open();
    Click(*w.Command1[0]);
    EXPECT_EQ(w.Label1[12]->Caption(), "Amplifier state");
    EXPECT_EQ(w.Label2[12]->Caption(), comm::MonitorCodeText("4"));  // an alarm was pending
}

TEST_F(AlarmTimeMonitorTest, OfflineReadIsDisabled) {
    Use(20, std::vector<std::string>(18, "0"));
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    Answer(1);
    alarmdsp_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_FALSE(w.Command1[0]->Enabled());
    w.Activate();
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(shell.menuStates.back(), 2);
}

TEST_F(AlarmTimeMonitorTest, AnItemFileOfMoreShownItemsThanRowsFailsTheRead) {
    Use(20, std::vector<std::string>(23, "0"));
    ASSERT_EQ(control->SetMonitorItemCount(23), S_OK);
    alarmdsp_frm& w = Open();
    Answer(1);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    // The twentieth row, the last there is: the model's item 20.
    EXPECT_EQ(w.Label1[19]->Caption(), "Load-side cumulative pulses");
    EXPECT_FALSE(w.DataValid);
    EXPECT_EQ(shell.menuStates.back(), 2);
}

TEST_F(AlarmTimeMonitorTest, TheFileMenuSavesOpensAndPrintsTheRows) {
    Use(20, std::vector<std::string>(4, "0"));
    ASSERT_EQ(control->RaiseAlarm(u"32"), S_OK);
    alarmdsp_frm& w = Open();
    Click(*w.Command1[0]);
    const app::WindowFileOperations* files = app::FindWindowFileOperations(6);
    ASSERT_NE(files, nullptr);
    app::SelectedFilePath = (tempDir / "alarm.amo").string();
    files->save();
    EXPECT_EQ(w.Label5[1]->Caption(), app::SelectedFilePath);
    EXPECT_EQ(std::filesystem::file_size(tempDir / "alarm.amo"), 4u * project::kAmoRecordLength);
    w.Unload();

    alarmdsp_frm& again = Open();
    EXPECT_FALSE(project::AlarmDisplayLoaded);
    EXPECT_EQ(files->open(), 3);
    EXPECT_EQ(again.Label1[3]->Caption(), "Cumulative command pulses");
    EXPECT_EQ(again.Label2[0]->Caption(), "0");
    EXPECT_TRUE(project::AlarmDisplayLoaded);
    forms::Form& other = *forms::ShowForm("alarm_frm");
    again.Activate();  // back from another window, with the file's data
    EXPECT_EQ(shell.menuStates.back(), 3);
    other.Unload();

    twr::test::PrintRecord printed;
    const auto previous =
        forms::SetLinePrinterFactory([&] { return std::make_unique<twr::test::RecordingPrinter>(printed); });
    files->print();
    forms::SetLinePrinterFactory(previous);
    const auto rows = printed.Rows(0);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "0:Values stored at the last alarm " + app::SelectedFilePath);
    EXPECT_EQ(rows[6].substr(0, 39), "250:4   / 700:Cumulative command pulses");
}

}  // namespace
}  // namespace twr::monitor
