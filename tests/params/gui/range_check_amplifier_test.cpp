// The window's key chord lets an entry outside its range into the table, but the simulated
// amplifier still refuses it when it is written (type 20: PA09 is a whole number 1-40).
#include <QApplication>

#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/gui/paramet_frm.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

// The literal is unsigned because its top bit is set; the cast gives the negative LONG that
// WriteParameter is compared with.
constexpr LONG kOutOfRange = static_cast<LONG>(0x80070103);

class RangeCheckAmplifierTest : public test::CommFixture {
protected:
    static void SetUpTestSuite() {
        // Static because QApplication keeps references to argc and argv, which have to stay valid
        // as long as it lives.
        static int argc = 1;
        static char name[] = "params_gui_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused and this one
        // is never deleted.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        CommFixture::SetUp();
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(13, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        comm::SelectCurrentConnection();
        app::ResetParamTableState();
        app::ResetSharedTables();
        ResetParamTables();
        text::SetLocaleDecimalSymbol(".");
        app::LanguageCode = "US";
        app::AmplifierType = 20;
        app::BasicSettingsFile = "PrmBase20.txt";
        app::ParamDefFile = "PrmDef20.dat";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::ParamGroupTable[0] = {" 0", " PA", "1   ", "19  ", "Basic"};
        app::ParamGroupCount = 1;
        app::ParamBlockTable[0] = {"000B", "", "1", "", " 1", {"00"}};
        // Enable flags and the second index of ParamTable count groups from 1, whereas
        // ParamGroupTable and the group text "0" passed to the comm calls count from 0.
        GroupEnabled[1] = 1;
        CurrentBlockValue = "000B";
        for (int p = 1; p <= 19; ++p) {
            app::ParamRecord& r = app::ParamTable[static_cast<std::size_t>(p)][1];
            // Pads to two digits: 9 gives PA09, 10 gives PA10.
            r.Symbol = std::string("PA") + (p < 10 ? "0" : "") + std::to_string(p);
            r.Range = "0-100";
            r.Value = "1         ";
        }
        // Needed for the entry 99 to be out of range, as the 0-100 of the other rows would admit
        // it.
        app::ParamTable[9][1].Range = "1-40";
        app::ParamTable[9][1].Value = "16        ";
        app::ParamDataLoaded = true;
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        CommFixture::TearDown();
    }
};

TEST_F(RangeCheckAmplifierTest, EntryAcceptedWithTheCheckOffIsStillRefusedByTheAmplifier) {
    paramet_frm window;
    window.Show();
    window.TabStrip1->SetTab(1);
    window.MSFlexGrid1->SetRow(9);
    window.MSFlexGrid1_Click();
    // Set directly in place of the key chord, and before the validation that consults it.
    app::RangeCheckOff = true;
    window.Text1->SetText("99");
    bool cancel = false;
    window.Text1_Validate(cancel);
    ASSERT_FALSE(cancel);
    // Table values are padded with blanks, so the text is trimmed before it is compared and sent.
    const std::string stored = text::Trim(app::ParamTable[9][1].Value);
    EXPECT_EQ(stored, "99");

    EXPECT_EQ(comm::WriteParameter("0", {"9"}, {stored}, 1), kOutOfRange);
    LONG type = 0;
    std::string read;
    app::IsOnline = true;
    comm::SelectCurrentConnection();
    EXPECT_EQ(comm::ReadParameter("0", "9", type, read), -1);
    // Still the old value, so the refused write changed nothing in the amplifier.
    EXPECT_EQ(read, "16");
    window.Unload();
    // Closing the window restores the check, so it cannot stay off for the next one.
    EXPECT_FALSE(app::RangeCheckOff);
}

}  // namespace
}  // namespace twr::params
