// The maintenance window and the version window as a person uses them, against the simulated
// amplifier's memory through the real COM layer: keys typed into the boxes, the options clicked,
// the timers' ticks, the key chords.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/variant_sets.h"
#include "comm/comm_objects.h"
#include "comm/result_checker.h"
#include "monitor/gui/debugmod_frm.h"
#include "monitor/gui/monitor_gui_fixture.h"
#include "monitor/gui/version_frm.h"
#include "monitor/wiring.h"
#include "platform/forms/controls.h"
#include "platform/text/code_page.h"

namespace twr::monitor {
namespace {

// Memory is read, dumped and written through one window, and a second window shows version lines
// and reacts to key chords. Poke and Byte reach the simulated memory directly, so what the window
// shows or writes is compared with the bytes themselves, while the call log gives the width and
// address it used. Width (Option2), number base (Option3) and byte order (Option4) act on each
// other and on the values already shown. An accepted address must come before a tick reads
// anything, and ticks are fired by hand.
class MaintenanceWindowsTest : public test::MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        // The chord test switches this global on; resetting it here keeps the other tests on the
        // normal error texts.
        comm::UseMakerErrorTexts = false;
        MonitorGuiFixture::TearDown();
    }

    void Use(int type) { OpenLinksAs(type); }
    debugmod_frm& OpenMaintenance(int type) {
        Use(type);
        auto* w = dynamic_cast<debugmod_frm*>(forms::ShowForm("debugmod_frm"));
        EXPECT_NE(w, nullptr);
        // Emptied after the window is shown, so calls made while it loads are not counted.
        ClearLog();
        return *w;
    }
    // Bytes go to rising addresses, first one lowest: 78 56 34 12 at 0x120 shows as 12345678 on
    // type 20. Addresses from 80000000 up become negative in the cast, so FFFFFFFC is passed as
    // -4.
    void Poke(std::uint32_t address, std::initializer_list<int> bytes) {
        for (int b : bytes) ASSERT_EQ(control->SetMemoryByte(static_cast<LONG>(address++), b), S_OK);
    }
    int Byte(std::uint32_t address) {
        // No byte can equal -1, so a failed call is not taken for data.
        LONG v = -1;
        EXPECT_EQ(control->GetMemoryByte(static_cast<LONG>(address), &v), S_OK);
        return v;
    }
    static std::string Selected(forms::TextBox& box) { return box.SelText(); }
};

TEST_F(MaintenanceWindowsTest, AddressBoxesArePaddedOrRefusedBeforeAnyRead) {
    debugmod_frm& w = OpenMaintenance(20);
    EXPECT_EQ(w.DataSize, 4);
    EXPECT_FALSE(w.Option3[1]->Enabled());  // no binary display for 4 bytes
    Type(*w.Text1, "0");
    // The base in Text1 was accepted just before; with both boxes filled, the timer for the single
    // read runs.
    Type(*w.Text2, "1234");
    EXPECT_EQ(w.Text2->Text(), "00001234");
    EXPECT_TRUE(w.Timer1->Enabled());
    struct Case {
        // The cases are nine characters where eight fit, a letter that is no hexadecimal digit,
        // and a sign.
        const char* text;
    } refused[] = {{"123456789"}, {"12G4"}, {"-1"}};
    for (const Case& c : refused) {
        ui.Clear();
        Answer(1);
        Type(*w.Text2, c.text);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0395"}) << c.text;
        EXPECT_EQ(Selected(*w.Text2), w.Text2->Text()) << c.text;
        EXPECT_FALSE(w.Timer1->Enabled()) << c.text;
        // Fired although it is disabled: a tick must not read with the refused address still in
        // the box.
        w.Timer1->Fire();
    }
    // The text matches reads and writes alike. The accepted 1234 was not read either, since
    // entering it starts the timer and does not read by itself.
    EXPECT_TRUE(Log("Debug_Data").empty());
    // An empty dump start becomes 00000000 and, without the dump, is read once from address 0.
    Type(*w.Text4[0], "");
    EXPECT_EQ(w.Text4[0]->Text(), "00000000");
    // One read for each of the eight rows of the dump.
    EXPECT_EQ(Log("Debug_DataRead").size(), 8u);
}

TEST_F(MaintenanceWindowsTest, SingleReadAddsTheBaseWrappingAtThirtyTwoBits) {
    debugmod_frm& w = OpenMaintenance(20);
    Poke(0x120, {0x78, 0x56, 0x34, 0x12});
    Poke(0x10, {0x0D, 0xF0, 0xAD, 0x0B});
    struct Case {
        const char* base;
        const char* address;
        const char* logged;
        const char* shown;
    } cases[] = {
        {"100", "20", "Debug_DataRead(2, 288)", "12345678"},
        {"FFFFFFF0", "20", "Debug_DataRead(2, 16)", "0BADF00D"},
    };
    // Base and address are added in hexadecimal: 100 + 20 = 120, logged as 288. FFFFFFF0 + 20
    // passes 32 bits, the carry is dropped and 10 remains, logged as 16. The logged 2 goes with
    // the width of 4 bytes.
    for (const Case& c : cases) {
        ClearLog();
        Type(*w.Text1, c.base);
        Type(*w.Text2, c.address);
        w.Timer1->Fire();
        EXPECT_EQ(Log("Debug_DataRead"), std::vector<std::string>{c.logged}) << c.base;
        EXPECT_EQ(w.Label2->Caption(), c.shown) << c.base;
    }
    // The base is not used by the dump.
    ClearLog();
    // Text1 still holds FFFFFFF0 from the last case, so reading at 288 shows that the start was
    // taken as typed.
    Type(*w.Text4[0], "120");
    EXPECT_EQ(Log("Debug_DataRead")[0], "Debug_DataRead(2, 288)");
    EXPECT_EQ(w.Label6[0]->Caption(), "12345678");
}

TEST_F(MaintenanceWindowsTest, DumpRowsFollowTheStartWithTheWidthAndWrap) {
    debugmod_frm& w = OpenMaintenance(20);
    Click(*w.Option2[1]);  // 2 bytes
    ASSERT_EQ(w.DataSize, 2);
    Type(*w.Text4[0], "200");
    for (int i = 1; i < 8; ++i) {
        char expected[16];
        // Each row lies one width after the one before. With 2 bytes the last of the eight is 200
        // + 14 = 20E, the 526 expected in the log.
        std::snprintf(expected, sizeof expected, "%08X", 0x200 + 2 * i);
        EXPECT_EQ(w.Label4[i]->Caption(), expected);
    }
    EXPECT_EQ(Log("Debug_DataRead").back(), "Debug_DataRead(1, 526)");
    // From FFFFFFF8 with 4 bytes the rows run over the top to 00000000, each read where it shows.
    ClearLog();
    // Back to 4 bytes. The size change reads area 0 by itself, so the log is emptied again before
    // the second area is used.
    Click(*w.Option2[2]);
    EXPECT_EQ(Log("Debug_DataRead").size(), 8u);  // area 0 is read again at the size change
    ClearLog();
    Poke(0xFFFFFFFC, {0x44, 0x33, 0x22, 0x11});
    Type(*w.Text4[1], "FFFFFFF8");
    EXPECT_EQ(w.Label5[1]->Caption(), "FFFFFFFC");
    EXPECT_EQ(w.Label5[2]->Caption(), "00000000");
    EXPECT_EQ(w.Label5[3]->Caption(), "00000004");
    const auto reads = Log("Debug_DataRead");
    ASSERT_EQ(reads.size(), 8u);
    // The log shows addresses as signed numbers: FFFFFFF8 is -8 and FFFFFFFC is -4, and the row
    // after them starts again at 0.
    EXPECT_EQ(reads[0], "Debug_DataRead(2, -8)");
    EXPECT_EQ(reads[1], "Debug_DataRead(2, -4)");
    EXPECT_EQ(reads[2], "Debug_DataRead(2, 0)");
    EXPECT_EQ(w.Label7[1]->Caption(), "11223344");
}

TEST_F(MaintenanceWindowsTest, OneByteReadsOnTheMemoryPathAndTheRawPath) {
    {
        debugmod_frm& w = OpenMaintenance(20);
        Click(*w.Option2[0]);
        EXPECT_FALSE(w.Option4[0]->Enabled());  // no byte order for one byte
        Poke(0x300, {0xCD, 0xAB});
        Type(*w.Text1, "0");
        // An odd address is used on purpose: a single byte must come from exactly there, AB at 301
        // and CD at 300.
        Type(*w.Text2, "301");
        w.Timer1->Fire();
        EXPECT_EQ(w.Label2->Caption(), "AB");
        Type(*w.Text2, "300");
        w.Timer1->Fire();
        EXPECT_EQ(w.Label2->Caption(), "CD");
        // One-byte reads carry the same 1 as two-byte reads do, and the address is passed on
        // unchanged: 0x301 is 769 and 0x300 is 768.
        EXPECT_EQ(Log("Debug_DataRead"),
                  (std::vector<std::string>{"Debug_DataRead(1, 769)", "Debug_DataRead(1, 768)"}));
        // Unloaded so that type 22 gets a newly loaded window, which sets itself up for the other
        // read path.
        w.Unload();
    }
    debugmod_frm& w = OpenMaintenance(22);
    Click(*w.Option2[0]);
    Poke(0x301, {0x5A});
    Type(*w.Text1, "0");
    Type(*w.Text2, "301");
    w.Timer1->Fire();
    EXPECT_EQ(w.Label2->Caption(), "5A");
    EXPECT_TRUE(Log("Debug_DataRead").empty());
    // The raw command carries the address as eight hexadecimal digits in text, not as a number.
    EXPECT_EQ(Log("Generic_CommandData"),
              std::vector<std::string>{"Generic_CommandData(\"1F\", \"01\", 8, \"00000301\", 4)"});
    EXPECT_EQ(Log("System_GetAmplifierType").size(), 1u);  // the model check after the raw read
}

TEST_F(MaintenanceWindowsTest, ByteOrderShowsEachTypesConstantsAsTheirNumbersAndSwapsBack) {
    for (int type : {20, 25}) {
        debugmod_frm& w = OpenMaintenance(type);
        // Each type starts with its own byte order: 1 for type 25, 2 for type 20.
        EXPECT_EQ(w.EndianMode, type == 25 ? 1 : 2);
        Type(*w.Text4[0], "00100000");
        EXPECT_EQ(w.Label6[0]->Caption(), "12345678") << type;
        EXPECT_EQ(w.Label6[1]->Caption(), "00000BB8") << type;  // 3000
        // Selects the order the type does not start with; the four bytes of the shown value are
        // then reversed.
        Click(*w.Option4[type == 25 ? 1 : 0]);
        EXPECT_EQ(w.Label6[0]->Caption(), "78563412") << type;
        Click(*w.Option2[1]);  // 2 bytes, re-read in the swapped order
        Click(*w.Option4[type == 25 ? 0 : 1]);
        // Back in the type's own order, the first two bytes of 12345678 differ by type: type 25
        // stores 12 34 first, type 20 stores 78 56 and shows them as 5678.
        EXPECT_EQ(w.Label6[0]->Caption(), type == 25 ? "1234" : "5678") << type;
        w.Unload();
    }
}

TEST_F(MaintenanceWindowsTest, BinaryDisplaySelectsTwoBytesAndConvertsEachValueOnce) {
    debugmod_frm& w = OpenMaintenance(20);
    // In type 20's order these are 000A8001 as one value, or 8001 and 000A as two.
    Poke(0x400, {0x01, 0x80, 0x0A, 0x00});
    Type(*w.Text1, "0");
    Type(*w.Text2, "400");
    w.Timer1->Fire();
    ASSERT_EQ(w.Label2->Caption(), "000A8001");
    Type(*w.Text4[0], "400");
    ClearLog();
    // The binary option is disabled while 4 bytes are selected; selected all the same (by the
    // program), it selects 2 bytes.
    EXPECT_FALSE(w.Option3[1]->Enabled());
    // SetValue works on a disabled option where a click would not. Four bytes have no binary
    // display, so the width must drop to 2 along with it.
    w.Option3[1]->SetValue(true);
    EXPECT_EQ(w.DataSize, 2);
    EXPECT_TRUE(w.Option2[1]->Value());
    EXPECT_FALSE(w.Option2[2]->Enabled());
    EXPECT_EQ(Log("Debug_DataRead").size(), 8u);  // the dump read again at 2 bytes
    // Rows are filled to the full width: 8001 gives sixteen digits, and 000A in the next row keeps
    // its leading zeros.
    EXPECT_EQ(w.Label6[0]->Caption(), "1000000000000001");
    EXPECT_EQ(w.Label6[1]->Caption(), "0000000000001010");
    // The single value converted from its eight digits, once.
    EXPECT_EQ(w.Label2->Caption(), "10101000000000000001");
    Click(*w.Option2[0]);
    // At one byte the second row moves from 402 to 401, which holds 80.
    EXPECT_EQ(w.Label6[1]->Caption(), "10000000");  // the byte at 401
    Click(*w.Option3[0]);
    EXPECT_EQ(w.Label6[1]->Caption(), "80");
    // Leaving the binary display gives the 4-byte width back.
    EXPECT_TRUE(w.Option2[2]->Enabled());
}

TEST_F(MaintenanceWindowsTest, WritesPassTheWidthAndRefuseBadData) {
    debugmod_frm& w = OpenMaintenance(20);
    Click(*w.Option2[0]);
    Type(*w.Text3[0], "500");
    Type(*w.Text3[1], "a5");
    EXPECT_EQ(w.Text3[1]->Text(), "A5");
    Click(*w.Command1[0]);
    // 0x500 is 1280 and A5 is 165; the first argument is 0 for one byte and 1 for two.
    EXPECT_EQ(Log("Debug_DataWrite"), std::vector<std::string>{"Debug_DataWrite(0, 1280, 165)"});
    EXPECT_EQ(Byte(0x500), 0xA5);
    // Binary data: only 0 and 1, eight a byte.
    Click(*w.Option3[1]);
    ClearLog();
    struct Case {
        const char* data;
        // The first case has the right length and a wrong digit, the second has right digits but
        // four of the eight. 00110011 is hexadecimal 33, written as 51.
        bool written;
    } cases[] = {{"0000000x", false}, {"1010", false}, {"00110011", true}};
    for (const Case& c : cases) {
        ui.Clear();
        Answer(1);
        // Set by the program and not typed, so that the refusal comes from the write button's own
        // check.
        w.Text3[1]->SetText(c.data);
        Click(*w.Command1[0]);
        EXPECT_EQ(Shown().empty(), c.written) << c.data;
        if (!c.written) {
            EXPECT_EQ(Selected(*w.Text3[1]), c.data);
        }
    }
    // Three clicks, one write: neither refused entry reached the amplifier.
    EXPECT_EQ(Log("Debug_DataWrite"), std::vector<std::string>{"Debug_DataWrite(0, 1280, 51)"});
    // Two bytes in hexadecimal.
    Click(*w.Option3[0]);
    Click(*w.Option2[1]);
    w.Text3[1]->SetText("BEEF");
    Click(*w.Command1[0]);
    EXPECT_EQ(Log("Debug_DataWrite").back(), "Debug_DataWrite(1, 1280, 48879)");
    // BEEF is 48879. The low byte EF goes to 500 and the high byte BE to 501.
    EXPECT_EQ(Byte(0x501), 0xBE);
}

TEST_F(MaintenanceWindowsTest, AWriteIntoTheConstantTableIsRefused) {
    debugmod_frm& w = OpenMaintenance(20);
    ui.Clear();
    Answer(1);
    Type(*w.Text3[0], "00100000");
    // Well-formed data, so the window lets the write go and the refusal comes from the amplifier
    // as an error code.
    w.Text3[1]->SetText("00000000");
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_NE(Detail(0, "0250").find("800C0102"), std::string::npos);
    // The first byte of the constant 12345678 is still 78; a write that got through would have
    // left 0.
    EXPECT_EQ(Byte(0x00100000), 0x78);
    EXPECT_EQ(w.Text3[1]->Text(), "00000000");
}

TEST_F(MaintenanceWindowsTest, AnUnmappedDumpRowStopsTheDump) {
    debugmod_frm& w = OpenMaintenance(20);
    // The RAM ends at 00000FFF: the dump stops at the first row beyond it, its timer too.
    ui.Clear();
    Answer(1);
    // Check1 turns on the repeated dump, which Timer2 drives.
    Click(*w.Check1);
    ASSERT_TRUE(w.Timer2->Enabled());
    // Set by the program, so no read happens before the tick and the log counts that tick alone.
    w.Text4[0]->SetText("00000FF8");
    ClearLog();
    w.Timer2->Fire();
    EXPECT_EQ(Log("Debug_DataRead").size(), 3u);  // FF8, FFC, then 1000 refused
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    // The timer stops with the first failure; otherwise the same message would come back at each
    // tick.
    EXPECT_FALSE(w.Timer2->Enabled());
    EXPECT_EQ(w.Label6[0]->Caption(), "");  // the values of a stopped read are not shown
}

TEST_F(MaintenanceWindowsTest, ACommandTableWithoutTheByteReadCommand) {
    for (int type : {25, 20}) {
        Use(type);
        std::ofstream(dataDir / "own_table.dat", std::ios::binary) << "6101 35 00         \r\n";
        // Named after Use and before the window loads, so that the window finds a table holding
        // just the one record written above.
        app::ModelCommonFile = "own_table.dat";
        ui.Clear();
        Answer(1);
        auto* w = dynamic_cast<debugmod_frm*>(forms::ShowForm("debugmod_frm"));
        ASSERT_NE(w, nullptr);
        // Type 25 misses the command when the window loads and reports it. Type 20 gets by without
        // it, as its one-byte reads go through Debug_DataRead.
        EXPECT_EQ(Shown(), type == 25 ? std::vector<std::string>{"0039"} : std::vector<std::string>{}) << type;
        EXPECT_TRUE(w->IsLoaded());
        if (type == 25) {
            ClearLog();
            Click(*w->Option2[0]);
            Type(*w->Text1, "0");
            Type(*w->Text2, "10");
            // With no command to send, the tick makes no call and switches its timer off, while
            // the window itself stays open.
            w->Timer1->Fire();
            EXPECT_TRUE(Log("Generic_CommandData").empty());
            EXPECT_FALSE(w->Timer1->Enabled());
        }
        w->Unload();
    }
}

TEST_F(MaintenanceWindowsTest, VersionWindowLinesAndSpecialSet) {
    Use(20);
    app::TitleText[1] = "";
    app::InstalledUserCorp = std::string(35, 'C');
    // 36 characters, broken after the 18th into two lines; the 35 characters of the other text
    // stay on one line.
    app::InstalledUserName = std::string(18, 'N') + std::string(18, 'M');
    app::InstalledProductId = "123-4567";
    auto* w = dynamic_cast<version_frm*>(forms::ShowForm("version_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Label2[0]->Caption(), "  KVZQ7-TWRSETUP");
    EXPECT_EQ(w->Label2[3]->Caption(), std::string(35, 'C'));
    EXPECT_EQ(w->Label2[4]->Caption(), std::string(18, 'N') + "\r\n" + std::string(18, 'M'));
    EXPECT_EQ(w->Label3[3]->Caption(), "  123-4567");
    // Without a special set the label is hidden and its value stays empty.
    EXPECT_FALSE(w->Label4[2]->Visible());
    EXPECT_EQ(w->Label3[2]->Caption(), "");
    w->Unload();
    // Changed while the window is unloaded, so that the next showing builds its lines with the
    // special set.
    app::SpecialFlag = 105;
    app::SpecialVersionText = "SP105 Ver.2";
    w = dynamic_cast<version_frm*>(forms::ShowForm("version_frm"));
    EXPECT_TRUE(w->Label4[2]->Visible());
    EXPECT_EQ(w->Label3[2]->Caption(), "  SP105 Ver.2");
    // The flag is global and is put back for the tests that follow.
    app::SpecialFlag = 0;
}

TEST_F(MaintenanceWindowsTest, VersionWindowChordsWorkWhateverHasTheFocus) {
    Use(20);
    auto* w = dynamic_cast<version_frm*>(forms::ShowForm("version_frm"));
    ASSERT_NE(w, nullptr);
    // The focus goes to a button, so the keys reach the form by way of a child control.
    w->Command1->SetFocus();
    QWidget* target = w->Command1->Widget();
    // Control alone must do nothing; the chord needs Meta as well. sendEvent delivers at once, so
    // the result can be checked on the next line.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    QApplication::sendEvent(target, &plain);
    EXPECT_FALSE(comm::UseMakerErrorTexts);
    QKeyEvent j(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier | Qt::MetaModifier);
    QApplication::sendEvent(target, &j);
    EXPECT_TRUE(comm::UseMakerErrorTexts);
    EXPECT_EQ(forms::FindLoadedForm("debugmod_frm"), nullptr);
    // The next error shows the maker's text.
    ui.Clear();
    Answer(1);
    const LONG code = static_cast<LONG>(0x800C0102);
    // Handed straight to the checker without an amplifier call. It is the code of the refused
    // write into the constant table, now with the maker's text in its detail.
    comm::CheckComResult(code);
    EXPECT_NE(Detail(0, "0250").find("DBG_E_ROM"), std::string::npos);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    QApplication::sendEvent(target, &k);
    forms::Form* maintenance = forms::FindLoadedForm("debugmod_frm");
    ASSERT_NE(maintenance, nullptr);
    // The second chord loads the maintenance window and also shows it.
    EXPECT_TRUE(maintenance->Visible());
}

}  // namespace
}  // namespace twr::monitor
