// The point-table template load the model-table loader calls, and the program clear.
#include "testrun/point_table.h"
#include "testrun/program_compiler.h"

#include <fstream>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"

namespace twr::testrun {
namespace {

// Runs OpPntDt on a two-line template and checks the global point rows it fills, first called
// directly and then through the hooks that WireModelTableRoutines registers. The scale code and
// the decimal symbol shape the positions, and the row count in the index entry says how many lines
// are needed. The last test also fills the program table and clears it through its hook.
class PointTableTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetModelTables();
        app::ResetMessageService();
        ResetPointTableState();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        // Set after the resets above, so that they cannot undo the folder and the index entry.
        app::DataFolder = dataDir.string() + "/";
        app::PointTableIndexEntry.templateFile = "Pnt.dat";
        app::PointTableIndexEntry.rowCount = 2;
        std::ofstream(dataDir / "Pnt.dat", std::ios::binary)
            << "   1     100.000   1000    100    200      0      0      1      9\r\n"
            << "   2      -2.500     50     10     20      0      0      0      0\r\n";
    }
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
};

TEST_F(PointTableTest, TemplatePositionsTakeTheScalesDecimals) {
    struct Case {
        std::int16_t scale;
        const char* decimal;
        const char* first;
        const char* second;
    };
    // The digits stay and the decimal symbol moves: code 4 gives three decimals, 2 gives one and 0
    // none. So 100.000 becomes 10000.0 and then 100000.
    for (const Case& c : {Case{4, ".", "100.000", "-2.500"}, Case{2, ".", "10000.0", "-250.0"},
                          Case{0, ".", "100000", "-2500"}, Case{4, ",", "100,000", "-2,500"}}) {
        SCOPED_TRACE(c.scale);
        text::SetLocaleDecimalSymbol(c.decimal);
        // A name left from an earlier file, which a successful template load must clear.
        PointTableFileName = "old.ptb";
        ASSERT_EQ(OpPntDt(c.scale, 0), -1);
        EXPECT_EQ(PointCount, 2);

        EXPECT_EQ(PointTableRows[1].Position, c.first);
        EXPECT_EQ(PointTableRows[2].Position, c.second);
        // Columns keep their width of 7 with leading blanks, while the position is stored without
        // padding.
        EXPECT_EQ(PointTableRows[1].Columns[0], "   1000");
        EXPECT_EQ(PointTableRows[1].Columns[6], "      9");
        EXPECT_EQ(PointTableFileName, "");
    }
}

TEST_F(PointTableTest, ShortTemplateFailsWithMessageAndKeepsTheRows) {
    ASSERT_EQ(OpPntDt(4, 0), -1);
    // Three rows are now wanted from a file of two lines. The good load before it supplies the two
    // rows that must survive the failure.
    app::PointTableIndexEntry.rowCount = 3;
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    // Queued beforehand, because the failing load shows a message that needs an answer.
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(OpPntDt(4, 0), 0);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("62"), std::string::npos);
    EXPECT_EQ(PointCount, 2);
    EXPECT_FALSE(vb::IsFileOpen(1));
}

TEST_F(PointTableTest, RegisteredRoutinesServeTheLoaderAndClearThePrograms) {
    for (PositioningProgram& p : ProgramTable) {
        p.StartWord = 7;
        p.Text = "STOP\r\n";
        p.Words[0] = kProgramEndWord;
        // Index 119 is the last word the clear resets and 120 the first it leaves, so the pair
        // pins the limit at 120 words.
        p.Words[119] = 5;
        p.Words[120] = 9;
    }
    WireModelTableRoutines();
    ASSERT_NE(app::Hooks().OpPntDt, nullptr);
    EXPECT_EQ(app::Hooks().OpPntDt(4, 0), -1);
    app::Hooks().ClearProgramTable();
    for (const PositioningProgram& p : ProgramTable) {
        EXPECT_EQ(p.StartWord, 0);
        EXPECT_EQ(p.Text, "");
        EXPECT_EQ(p.Words[0], 0);
        EXPECT_EQ(p.Words[119], 0);
        EXPECT_EQ(p.Words[120], 9);  // beyond the shared budget: kept
    }
}

}  // namespace
}  // namespace twr::testrun
