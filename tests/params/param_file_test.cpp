// The parameter file over the generated data folder of each amplifier type: the byte layout,
// the round trip, the model and special-number checks, the group walk and its limit, and the
// writes that must never cost the previous file.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "support/file_bytes.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// The trimmed fields of every entry of the table, to compare two tables.
std::vector<std::string> TableTexts() {
    std::vector<std::string> texts;
    for (int g = 1; g < app::kParamTableGroups; ++g) {
        for (int p = 1; p < app::kParamTableEntries; ++p) {
            const app::ParamRecord& r = app::ParamTable[p][g];
            texts.push_back(text::Trim(r.Symbol) + "|" + text::Trim(r.Abbrev) + "|" + text::Trim(r.Name) + "|" +
                            text::Trim(r.Value) + "|" + text::Trim(r.Unit) + "|" + text::Trim(r.Range));
        }
    }
    return texts;
}

struct TableState {
    std::vector<std::string> table;
    std::array<std::int16_t, app::kParamGroupRows> flags;
    std::string modelName, modelCode, block;
    std::int16_t specialNo;
    bool operator==(const TableState&) const = default;
};
TableState State() {
    return {TableTexts(),      GroupEnabled,  text::Trim(TableModelName), text::Trim(TableModelCode),
            CurrentBlockValue, TableSpecialNo};
}

class ParamFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetStartup();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        app::ResetSharedParamFile();
        ResetParamDefinitions();
        ResetParamTables();
        vb::ResetFileState();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        UseModel(20, 0);
    }
    void TearDown() override {
        scoped.reset();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        ResetParamTables();
        app::ResetParamTableState();
        TwrFixture::TearDown();
    }

    // The model's group and block files and its initial values, origin "MODEL-X" / "CODE-1".
    void UseModel(std::int16_t type, std::int16_t subKind) {
        app::AmplifierType = type;
        app::AmplifierSubKind = subKind;
        app::BufferFlag = false;
        app::SpecialFlag = 0;
        app::ParamDefLoaded = false;
        app::ReadParameterIndex(1);
        app::DefaultBlockSetting = type == 25 ? "00E" : "000B";
        app::ParamTable[19][1].Value.clear();
        ASSERT_EQ(LoadParamDefaults(), -1);
        TableModelName = "MODEL-X";
        TableModelCode = "CODE-1";
        TableSpecialNo = 0;
        app::RangeFlag = true;
    }

    std::filesystem::path FilePath(const std::string& name = "table.prm") {
        app::SelectedFilePath = (tempDir / name).string();
        return tempDir / name;
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
    }
    // Every table value of the model's groups changed, so a load must bring the saved ones back.
    static void Scramble() {
        for (int g = 1; g <= app::ParamGroupCount; ++g) {
            for (int p = 1; p < app::kParamTableEntries; ++p) app::ParamTable[p][g].Value = "999";
        }
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

// A header written for the selected model with its fields replaced.
std::string Header(const std::string& type, const std::string& subKind, const std::string& buffer,
                   const std::string& flags, const std::string& special) {
    ParamFileHeader h{type, subKind, buffer, flags, special, "MODEL-Y", "1", "CODE-2"};
    return FormatParamFileHeader(h);
}
std::string Rec(const std::string& symbol, const std::string& value, const std::string& range = "0-9999") {
    return FormatParamFileRecord({symbol, "AB", "Name", value, "", range});
}

TEST_F(ParamFileTest, SaveThenLoadGivesTheSameTableForEveryType) {
    const std::pair<std::int16_t, std::int16_t> models[] = {{20, 0}, {21, 0}, {22, 0}, {23, 0}, {24, 0}, {25, 0}};
    for (const auto& [type, subKind] : models) {
        SCOPED_TRACE(type);
        UseModel(type, subKind);
        const auto path = FilePath();
        const TableState saved = State();
        ASSERT_TRUE(PrmFileSave());
        EXPECT_TRUE(ui.Requests().empty());

        // The layout byte by byte.
        const std::string bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size() % kParamFileRecordLength, 0u);
        for (std::size_t at = kParamFileRecordLength - 2; at < bytes.size(); at += kParamFileRecordLength) {
            ASSERT_EQ(bytes.substr(at, 2), "\r\n") << at;
        }
        const std::string t = std::to_string(type);
        EXPECT_EQ(bytes.substr(0, 7), t + " " + std::to_string(subKind) + " 0 ");
        std::string flags;
        for (int g = 1; g <= app::ParamGroupCount; ++g) flags += std::to_string(GroupEnabled[g]);
        EXPECT_EQ(bytes.substr(7, 11), flags + std::string(11 - flags.size(), ' '));
        EXPECT_EQ(bytes.substr(18, 6), " 0000 ");
        EXPECT_EQ(bytes.substr(24, 24), "MODEL-X" + std::string(17, ' '));
        EXPECT_EQ(bytes.substr(48, 14), " 1 CODE-1     ");
        EXPECT_EQ(bytes.substr(62, 60), std::string(60, ' '));
        const std::string pa01 = bytes.substr(kParamFileRecordLength, kParamFileRecordLength);
        EXPECT_EQ(pa01.substr(0, 6), text::Trim(app::ParamTable[1][1].Symbol) +
                                         std::string(6 - text::Trim(app::ParamTable[1][1].Symbol).size(), ' '));
        EXPECT_EQ(text::Trim(pa01.substr(76, 10)), text::Trim(app::ParamTable[1][1].Value));

        Scramble();
        TableModelName = "OTHER";
        GroupEnabled.fill(0);
        ASSERT_TRUE(PrmFileLoad(0, 0));
        const TableState loaded = State();
        EXPECT_EQ(loaded.table, saved.table);
        EXPECT_EQ(loaded.flags, saved.flags);
        EXPECT_EQ(loaded.modelName + loaded.modelCode + loaded.block, saved.modelName + saved.modelCode + saved.block);
        EXPECT_EQ(loaded.specialNo, saved.specialNo);
        EXPECT_TRUE(app::ParamDataLoaded);
    }
}

TEST_F(ParamFileTest, DecimalCommaOnScreenIsAPointInTheFile) {
    text::SetLocaleDecimalSymbol(",");
    app::ParamTable[11][1].Value = "1,5       ";
    const auto path = FilePath();
    ASSERT_TRUE(PrmFileSave());
    const std::string record = ReadBytes(path).substr(11 * kParamFileRecordLength, kParamFileRecordLength);
    EXPECT_EQ(record.substr(76, 10), "1.5       ");
    EXPECT_EQ(text::Trim(record.substr(101, 21)), "0.0-292.3");
    Scramble();
    ASSERT_TRUE(PrmFileLoad(0, 0));
    EXPECT_EQ(text::Trim(app::ParamTable[11][1].Value), "1,5");
    EXPECT_EQ(text::Trim(app::ParamTable[11][1].Range), "0,0-292,3");
}

TEST_F(ParamFileTest, FileOfAnotherModelIsRefusedAndChangesNothing) {
    struct Case {
        const char* type;
        const char* subKind;
        const char* buffer;
    };
    const Case cases[] = {{"21", "0", "0"}, {"20", "1", "0"}, {"20", "0", "1"}};
    const auto path = FilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.subKind + c.buffer);
        WriteBytes(path, Header(c.type, c.subKind, c.buffer, "111111", "0000") + Rec("PA01", "1"));
        const TableState before = State();
        Answers({app::kButtonOk});
        EXPECT_FALSE(PrmFileLoad(0, 0));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0235"});
        EXPECT_EQ(State(), before);
        std::string min, max, value;
        Answers({app::kButtonOk});
        EXPECT_FALSE(PrmValueRead(path.string(), "0", "1", min, max, value));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0235"});
    }
}

TEST_F(ParamFileTest, SpecialNumberQuestion) {
    const auto path = FilePath();
    ASSERT_TRUE(PrmFileSave());
    const std::string saved = ReadBytes(path);

    // SpecialFlag 0 and "0000" in the file: no question.
    Scramble();
    ASSERT_TRUE(PrmFileLoad(0, 0));
    EXPECT_TRUE(ui.Requests().empty());

    // Another special number, Cancel at "0348": nothing changes.
    std::string other = saved;
    other.replace(19, 4, "0007");
    WriteBytes(path, other);
    Scramble();
    const TableState before = State();
    Answers({app::kButtonCancel});
    EXPECT_FALSE(PrmFileLoad(0, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0348"});
    EXPECT_EQ(State(), before);

    // OK loads it, and the table's origin takes the file's number; the check can be skipped.
    Answers({app::kButtonOk});
    EXPECT_TRUE(PrmFileLoad(0, 0));
    EXPECT_EQ(TableSpecialNo, 7);
    ui.Clear();
    EXPECT_TRUE(PrmFileLoad(0, 1));
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ParamFileTest, SixtyFifthRecordOfAGroupFailsAndKeepsEverything) {
    std::string file = Header("20", "0", "0", "111111", "0003");
    for (int p = 1; p <= 65; ++p) file += Rec("PA" + std::to_string(p), "5");
    const auto path = FilePath();
    WriteBytes(path, file);
    const TableState before = State();
    Answers({app::kButtonOk});
    EXPECT_FALSE(PrmFileLoad(0, 1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(vb::IsFileOpen(1));
}

// A file cut anywhere, or one that is no file at all, is refused as a run-time error: the table,
// its flags and its origin stay; the value read gives nothing.
TEST_F(ParamFileTest, DamagedFilesAreRefusedAndKeepTheTable) {
    const auto path = FilePath("whole.prm");
    ASSERT_TRUE(PrmFileSave());
    const std::string whole = ReadBytes(path);
    ASSERT_GT(whole.size(), 4u * kParamFileRecordLength);
    Scramble();
    const TableState before = State();
    std::filesystem::create_directory(tempDir / "folder.prm");
    ASSERT_EQ(mkfifo((tempDir / "pipe.prm").c_str(), 0600), 0);
    // A sparse file one byte longer than a full table.
    WriteBytes(tempDir / "long.prm", whole);
    std::filesystem::resize_file(tempDir / "long.prm", kParamFileLargestBytes + 1);
    struct Case {
        const char* name;
        std::size_t cut;  // bytes kept of the whole file; npos: the file as it stands
    };
    const Case cases[] = {
        {"0 bytes", 0},
        {"50 bytes", 50},
        {"the header only", 124},
        {"a byte of the first parameter", 125},
        {"200 bytes", 200},
        {"a partial last record", whole.size() - 10},
        {"folder.prm", std::string::npos},
        {"pipe.prm", std::string::npos},
        {"long.prm", std::string::npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path file = tempDir / c.name;
        if (c.cut != std::string::npos) {
            file = tempDir / "cut.prm";
            WriteBytes(file, whole.substr(0, c.cut));
        }
        app::SelectedFilePath = file.string();
        Answers({app::kButtonOk});
        EXPECT_FALSE(PrmFileLoad(0, 1));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_TRUE(ui.Requests().front().text.ends_with("321")) << ui.Requests().front().text;
        EXPECT_EQ(State(), before);

        std::string min = "m", max = "M", value = "v";
        Answers({app::kButtonOk});
        EXPECT_FALSE(PrmValueRead(file.string(), "0", "1", min, max, value));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_EQ(value, "v");
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
    // The whole file still loads.
    app::SelectedFilePath = path.string();
    EXPECT_TRUE(PrmFileLoad(0, 1));
    EXPECT_NE(State(), before);
}

TEST_F(ParamFileTest, ZeroBytesAndRecordsAfterTheLastGroup) {
    std::string header = Header("20", "0", "0", "110000", "0042");
    header[19] = '\0';
    header[24] = '\0';
    // No PA19 (an unused block row has no code to match): the header's flags stay. A record of
    // an unknown group ends the walk.
    std::string file =
        header + Rec("PA01", "1") + Rec("PA19", "0FFF") + Rec("PB01", "2") + Rec("ZZ01", "3") + Rec("PA02", "4");
    const auto path = FilePath();
    WriteBytes(path, file);
    ASSERT_TRUE(PrmFileLoad(0, 1));
    EXPECT_EQ(TableSpecialNo, 0);
    EXPECT_EQ(TableModelName, "");
    EXPECT_EQ(TableModelCode, "");
    // The walk: PA01 is entry 1, PA19 entry 2 (records fill groups in file order).
    EXPECT_EQ(text::Trim(app::ParamTable[1][1].Value), "1");
    EXPECT_EQ(text::Trim(app::ParamTable[2][1].Value), "0FFF");
    EXPECT_EQ(text::Trim(app::ParamTable[1][2].Value), "2");
    EXPECT_EQ(text::Trim(app::ParamTable[3][1].Symbol), "");
    for (int g = 3; g <= app::ParamGroupCount; ++g) EXPECT_EQ(text::Trim(app::ParamTable[1][g].Symbol), "") << g;
    EXPECT_EQ(GroupEnabled[1], 1);
    EXPECT_EQ(GroupEnabled[2], 1);
    EXPECT_EQ(GroupEnabled[3], 0);
}

TEST_F(ParamFileTest, BlockOfPA19DecidesTheGroups) {
    // Saved under block 000C (every group), loaded with the header's flags saying PA only.
    struct Case {
        const char* pa19;
        std::array<std::int16_t, 7> flags;  // groups 1 to 6
    };
    const Case cases[] = {
        {"000C", {0, 1, 1, 1, 1, 1, 1}},  // a block of ParamBlockTable: its groups
        {"0FFF", {0, 1, 0, 0, 0, 0, 0}},  // no block: the header's flags
    };
    const auto path = FilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pa19);
        std::string file = Header("20", "0", "0", "100000", "0000");
        for (int p = 1; p <= 19; ++p) {
            file += Rec("PA" + std::string(p < 10 ? "0" : "") + std::to_string(p), p == 19 ? c.pa19 : "1");
        }
        WriteBytes(path, file);
        ASSERT_TRUE(PrmFileLoad(0, 1));
        EXPECT_EQ(CurrentBlockValue, c.pa19);
        for (int g = 1; g <= 6; ++g) EXPECT_EQ(GroupEnabled[g], c.flags[g]) << g;
    }
}

TEST_F(ParamFileTest, BlankPA03SavesNothing) {
    const auto path = FilePath();
    app::ParamTable[3][1].Value = "          ";
    Answers({app::kButtonOk});
    EXPECT_FALSE(PrmFileSave());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0013"});
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ParamFileTest, FailedWriteKeepsThePreviousFile) {
    const auto path = FilePath();
    // A longer previous file: as written in place, a shorter table would leave stale records.
    const std::string previous(kParamFileRecordLength * 200, 'p');
    WriteBytes(path, previous);
    // The file-size limit makes the write fail half-way, as a full disk would.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit limit = old;
    limit.rlim_cur = kParamFileRecordLength * 5;
    auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    Answers({app::kButtonOk});
    const bool saved = PrmFileSave();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    // Its message is shown ("0012" or "0039" by the error the system reports).
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(ReadBytes(path), previous);
    for (const auto& entry : std::filesystem::directory_iterator(tempDir)) {
        EXPECT_EQ(entry.path().filename().string().find(".table.prm."), std::string::npos) << entry.path();
    }

    // A path under a regular file: "0012", nothing written.
    app::SelectedFilePath = (path / "x.prm").string();
    Answers({app::kButtonOk});
    EXPECT_FALSE(PrmFileSave());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
}

TEST_F(ParamFileTest, ValueReadOfOneParameter) {
    const auto path = FilePath();
    ASSERT_TRUE(PrmFileSave());
    std::string min, max, value;
    // A hexadecimal parameter: the trailing "h" goes from the maximum (and a value that has one).
    ASSERT_TRUE(PrmValueRead(path.string(), "0", "1", min, max, value));
    EXPECT_EQ(min, "0000");
    EXPECT_EQ(max, "1FFF");
    EXPECT_EQ(value, "1000");
    text::SetLocaleDecimalSymbol(",");
    ASSERT_TRUE(PrmValueRead(path.string(), "0", "11", min, max, value));
    EXPECT_EQ(value, "100,0");
    EXPECT_EQ(max, "292,3");
    EXPECT_TRUE(ui.Requests().empty());

    // An unknown group: false without a message. Past the end: "0039".
    EXPECT_FALSE(PrmValueRead(path.string(), "77", "1", min, max, value));
    EXPECT_TRUE(ui.Requests().empty());
    Answers({app::kButtonOk});
    EXPECT_FALSE(PrmValueRead(path.string(), "5", "60", min, max, value));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(vb::IsFileOpen(1));
}

// The refresh of the window's selected page after a load, and the pending edit of host mode 1.
struct PageView : ParamFileView {
    int tab = 0;
    std::string calls;
    int SelectedTab() const override { return tab; }
    void BlkDsp() override { calls += "B"; }
    void DispDataSet() override { calls += "L"; }
    void BaseDsp(std::int16_t flag) override { calls += flag == -1 ? "D" : "d"; }
    void BasePDataSet() override { calls += "P"; }
    void BaseFirstSet() override { calls += "F"; }
};

TEST_F(ParamFileTest, LoadRefreshesTheSelectedPage) {
    FilePath();
    ASSERT_TRUE(PrmFileSave());
    struct Case {
        int tab;
        std::int16_t refresh;
        const char* calls;
    };
    const int blockTab = app::ParamGroupCount + 2;
    const Case cases[] = {{1, 1, "DPF"}, {2, 1, "L"}, {blockTab - 1, 1, "L"}, {blockTab, 1, "B"}, {2, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        PageView view;
        view.tab = c.tab;
        ASSERT_TRUE(PrmFileLoad(c.refresh, 0, &view));
        EXPECT_EQ(view.calls, c.calls);
    }
    EXPECT_FALSE(app::ParamsEdited);
    app::HostStartMode = 1;
    ASSERT_TRUE(PrmFileLoad(0, 0));
    EXPECT_TRUE(app::ParamsEdited);
    app::ParamsEdited = false;
}

}  // namespace
}  // namespace twr::params
