// The simulation window's settings from a parameter file (through its hooks) and the reader of
// the simulation settings file with its status codes.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/hooks.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "params/sim_files.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

// Checks two readers: SimPrmLoad, which fills four gain boxes and a level text from a saved
// parameter file, and SvmFileLoad, which fills a record from a comma-separated settings file and
// returns a status code. For the first, SaveModelFile writes the file and leaves its path in
// SelectedFilePath, SimRows names the parameters to fetch, and the hooks catch what would go to
// the window. SimPrmLoad reports failures as messages, while SvmFileLoad shows none and speaks
// through its status alone.
class SimFilesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetSharedTables();
        app::ResetMessageService();
        ResetParamDefinitions();
        ResetParamTables();
        ResetSimFiles();
        vb::ResetFileState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        scoped = std::make_unique<forms::ScopedUi>(ui);
        // Both hooks capture this fixture, so they must not be called after the test object is
        // gone.
        Hooks().setGainText = [this](int k, const std::string& text) { boxes[k] = text; };
        Hooks().loadSimLevelPicture = [this] { ++pictures; };
    }
    void TearDown() override {
        scoped.reset();
        ResetSimFiles();
        app::ResetSharedTables();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }

    // A type-20 parameter file of the initial values with PA09 25 and PA11 "50.5".
    std::string SaveModelFile() {
        app::AmplifierType = 20;
        app::ReadParameterIndex(1);
        app::DefaultBlockSetting = "000B";
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(LoadParamDefaults(), -1);
        // Values are padded to ten characters. The group index here starts at 1 for PA, whereas
        // SimParamTable names the same group with the text "0".
        app::ParamTable[9][1].Value = "25        ";
        app::ParamTable[11][1].Value = "50.5      ";
        app::SelectedFilePath = (tempDir / "gains.prm").string();
        EXPECT_TRUE(PrmFileSave());
        return app::SelectedFilePath;
    }
    // SimParamTable rows 1 to 8: group number text (column 4) and parameter number (column 1).
    static void SimRows(const std::vector<std::pair<std::string, std::string>>& rows) {
        app::SimParamTable.assign(rows.size() + 1, app::ParamListRow{});
        for (std::size_t r = 0; r < rows.size(); ++r) {
            app::SimParamTable[r + 1][4] = rows[r].first;
            app::SimParamTable[r + 1][1] = rows[r].second;
        }
    }

    // ui is declared before scoped, so it is destroyed after it and outlives the scope that refers
    // to it.
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::array<std::string, 4> boxes{"a", "b", "c", "d"};
    int pictures = 0;
};

TEST_F(SimFilesTest, GainsAndLevelFromAParameterFile) {
    SaveModelFile();
    SimRows({{"0", "1"}, {"0", "2"}, {"0", "9"}, {"0", "11"}, {"0", "5"}, {"1", "1"}, {"1", "2"}, {"0", "10"}});
    // The boxes come from rows 3, 4, 6 and 7, that is PA09, PA11, PB01 and PB02. The padding of
    // the saved values is gone: "25" and not ten characters.
    SimPrmLoad();
    // PB01 and PB02 hold the model's initial values.
    EXPECT_EQ(boxes, (std::array<std::string, 4>{"25", "50.5", "0000", "0000"}));
    EXPECT_EQ(SimResponseLevelText, "100");
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(SimFilesTest, AFailingReadStopsWhereItFails) {
    SaveModelFile();
    // The third item's record lies beyond the file: the first two boxes are filled, "0039".
    SimRows({{"0", "1"}, {"0", "2"}, {"0", "9"}, {"0", "11"}, {"0", "5"}, {"5", "60"}, {"1", "2"}, {"0", "10"}});
    ui.PushButton(app::kButtonOk);
    // Row 6 asks for group 5, number 60. Boxes already filled keep their new text, the rest keep
    // "c" and "d", and the level picture is not loaded.
    SimPrmLoad();
    EXPECT_EQ(boxes, (std::array<std::string, 4>{"25", "50.5", "c", "d"}));
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0039"});
    EXPECT_EQ(pictures, 0);

    // A file of another model: "0235" once, nothing filled.
    boxes = {"a", "b", "c", "d"};
    app::AmplifierType = 21;
    ui.Clear();
    ui.PushButton(app::kButtonOk);
    // The file was saved for type 20 while the program is now set to 21. The bad row 6 is still in
    // the table, but the model is refused before any row is read, so "0039" does not appear.
    SimPrmLoad();
    EXPECT_EQ(boxes, (std::array<std::string, 4>{"a", "b", "c", "d"}));
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0235"});
    EXPECT_EQ(SimResponseLevelText, "");
}

// The items of a complete settings file, block by block; `gate` is block 5's integer and
// `cut` drops everything from that item number on.
std::string SettingsFile(int gate, std::size_t cut = 100000) {
    std::vector<std::string> items{"7", "1", "2", "3", "\"Title, with comma\"", "4", "5"};
    for (int i = 0; i < 22; ++i) {
        items.push_back("\"pair" + std::to_string(i) + "\"");
        items.push_back(std::to_string(i));
    }
    items.push_back("8");
    items.push_back("2.5");
    items.push_back(std::to_string(gate));
    for (int i = 0; i < 48; ++i) items.push_back("\"c" + std::to_string(i) + "\"");
    for (int i = 0; i < 17; ++i) items.push_back("\"t\"");
    items.push_back("\"b8\"");
    for (int i = 0; i < 5; ++i) items.push_back("9");
    items.push_back("10");
    items.push_back("\"b10\"");
    for (int r = 0; r < 10; ++r) {
        items.push_back(std::to_string(r));
        for (int c = 0; c < 10; ++c) items.push_back("\"r" + std::to_string(r) + "\"");
        items.push_back("11");
        items.push_back("12");
    }
    for (int i = 0; i < 3; ++i) items.push_back("12");
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 3; ++c) items.push_back("\"s\"");
        items.push_back("1");
        items.push_back("2");
    }
    for (int i = 0; i < 3; ++i) items.push_back("14");
    for (int i = 0; i < 9; ++i) items.push_back("\"f\"");
    items.push_back("\"b16\"");
    for (int i = 0; i < 4; ++i) items.push_back("\"g\"");
    items.push_back("\"last\"");
    std::string file;
    // A line ends after every seventh item, wherever that falls within a block, so the reader must
    // accept a comma and a line end alike as separators. A cut file ends right after a separator.
    for (std::size_t i = 0; i < items.size() && i < cut; ++i) file += items[i] + (i % 7 == 6 ? "\r\n" : ",");
    return file;
}

TEST_F(SimFilesTest, SettingsFileStatus) {
    auto write = [this](const std::string& name, const std::string& bytes) {
        std::ofstream(tempDir / name, std::ios::binary) << bytes;
        return (tempDir / name).string();
    };
    // Items before block 11, and 3 rows of block 11 (13 items each) plus a part of the fourth.
    const std::size_t beforeBlock11 = 5 + 2 + 44 + 2 + 1 + 48 + 17 + 1 + 5 + 2;
    std::filesystem::create_directory(tempDir / "folder");
    struct Case {
        std::string path;
        std::int16_t status;
    };
    // -4 stands for content that ends early or does not convert, such as "x" where a number is
    // due. An empty file and a gate of 0 share -5. A folder exists but cannot be read as a file,
    // hence -3 and not -2.
    const Case cases[] = {
        {"   ", -1},
        {(tempDir / "missing.svm").string(), -2},
        {(tempDir / "folder").string(), -3},
        {write("empty.svm", ""), -5},
        {write("gate0.svm", SettingsFile(0)), -5},
        {write("cut.svm", SettingsFile(1, beforeBlock11 + 3 * 13 + 5)), -4},
        {write("bad.svm", "x,1,2,3,\"t\"\r\n"), -4},
        {write("full.svm", SettingsFile(1)), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SimSettingsData record;
        // A value that no case stores, so the -1 below proves that the reader reset the record
        // itself.
        record.leading = 99;
        EXPECT_EQ(SvmFileLoad(c.path, record), c.status);
        if (c.status == -1 || c.status == -2 || c.status == -3 || c.path.ends_with("empty.svm")) {
            EXPECT_EQ(record.leading, -1);
        }
        if (c.path.ends_with("gate0.svm")) {
            // A gate of 0 does not discard what came before: the 48 cells after it are still
            // filled, the last being 7 * 6 + 5 = 47, but block 8 is not reached.
            EXPECT_EQ(record.leading, 7);
            EXPECT_EQ(record.title, "Title, with comma");
            EXPECT_EQ(record.cells[7][5], "c47");
            EXPECT_EQ(record.block8, "");
        }
        if (c.path.ends_with("cut.svm")) {
            EXPECT_EQ(record.table11[2].texts[9], "r2");
            EXPECT_EQ(record.table11[2].value2, 12);
            EXPECT_EQ(record.table11[3].number, 3);
            EXPECT_EQ(record.table11[4].number, 0);
        }
        if (c.status == 0) {
            EXPECT_EQ(record.pairTexts[21], "pair21");
            EXPECT_EQ(record.pairValues[21], 21);
            EXPECT_FLOAT_EQ(record.block4Real, 2.5f);
            EXPECT_EQ(record.block17[3], "g");
            EXPECT_EQ(record.block18, "last");
        }
        // File number 1 must be closed again on every outcome, or the next case could not rely on
        // it.
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
    EXPECT_TRUE(ui.Requests().empty());
}

}  // namespace
}  // namespace twr::params
