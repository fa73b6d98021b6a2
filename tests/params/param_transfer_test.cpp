// Read all, write, verify and the initial values against the simulated amplifier (type 20) through
// the automation server, with the generated definition, group and block files of that model.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/variant_sets.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/link_opening.h"
#include "comm/param_io.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "params/param_transfer_calls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

constexpr LONG kTransferOutOfRange = static_cast<LONG>(0x80070103);
constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);

// The window as the transfers see it: a selected tab, a grid with value texts, and a record of
// what they asked of it.
struct FakeView : ParamTransferView {
    int tab = 2;
    int row = 1;
    std::map<int, std::string> gridValues;
    int blockOption = -1;
    std::int16_t focus = 0;
    std::array<std::string, 2> pending;
    std::function<void(int rows)> onGridRows;
    std::vector<std::int16_t> botanSet;
    std::string modelLabel = "unchanged";
    int captionCuts = 0;

    int SelectedTab() const override { return tab; }
    std::int16_t FocusParamNo() const override { return focus; }
    std::string PendingText(int item) const override { return pending[static_cast<std::size_t>(item)]; }
    int GridRow() const override { return row; }
    std::string GridValueText(int r) const override {
        auto it = gridValues.find(r);
        return it == gridValues.end() ? std::string() : it->second;
    }
    int SelectedBlockOption() const override { return blockOption; }
    void SetGridRows(int rows) override {
        if (onGridRows) onGridRows(rows);
    }
    void ShowModelLabel(const std::string& text) override { modelLabel = text; }
    void BotanSet(std::int16_t flag) override { botanSet.push_back(flag); }
    void CutFileNameFromCaption() override { ++captionCuts; }
};

class ParamTransferTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        // Manual tuning: the gains written here stay as written (no auto tuning replaces them).
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        ASSERT_EQ(comm::CurrentComm.Get(), comm::OnlineComm.Peek());
        app::ResetModelTables();
        app::ResetParamTableState();
        ResetParamTables();
        ResetParamDefinitions();
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef20.dat";
        LoadGroupsAndBlocks();
        RestrictedBlockValue = "000A";
        app::DefaultBlockSetting = "000B";
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        ResetParamTables();
        app::ResetParamTableState();
        CommFixture::TearDown();
    }

    // The model's group and block files, read by the model-table loader's own reader.
    void LoadGroupsAndBlocks() {
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::ReadParameterIndex(1);
        ASSERT_EQ(app::ParamGroupCount, 6);
    }

    // Message-box answers in order; OK for every box after them.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 40; ++i) ui.PushButton(app::kButtonOk);
    }

    std::string Amplifier(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string text;
        EXPECT_EQ(comm::ReadParameter(group, number, type, text), -1);
        return text;
    }
    static std::string Value(int p, int g) { return text::Trim(app::ParamTable[p][g].Value); }
    void Online() {
        app::IsOnline = true;
        comm::SelectCurrentConnection();
    }

    FakeView view;
};

TEST_F(ParamTransferTest, ReadChangeWriteVerifyAndReadAgain) {
    Answers({});
    RunParamCommand(3, view);  // read all
    EXPECT_EQ(Value(9, 1), "16");
    EXPECT_EQ(text::Trim(app::ParamTable[9][1].Range), "1-32");
    EXPECT_EQ(text::Trim(app::ParamTable[9][1].Symbol), "PA09");
    EXPECT_EQ(Value(1, 1), "1000");    // hexadecimal, without the file's mark
    EXPECT_EQ(Value(11, 1), "100.0");  // one decimal
    EXPECT_EQ(Value(5, 2), "");        // PB05 is reserved
    EXPECT_EQ(CurrentBlockValue, "000B");
    for (int g = 1; g <= 6; ++g) EXPECT_EQ(GroupEnabled[static_cast<std::size_t>(g)], 1) << g;
    EXPECT_TRUE(app::ParamDataLoaded);
    EXPECT_EQ(view.captionCuts, 1);

    app::ParamTable[9][1].Value = "25        ";
    app::ParamTable[7][2].Value = "40        ";
    RunParamCommand(0, view);  // write all
    RunParamCommand(2, view);  // verify
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0064", "0021", "0020"}));
    EXPECT_FALSE(WindowBusyFlags[0]);

    app::ParamTable[9][1].Value = "1         ";
    RunParamCommand(3, view);
    EXPECT_EQ(Value(9, 1), "25");
    EXPECT_EQ(Value(7, 2), "40");
    EXPECT_TRUE(app::IsOnline);
}

// Read all works out each definition's unit and range once; another decimal symbol or a changed
// definition file is seen at the next read.
TEST_F(ParamTransferTest, ReadAllFollowsTheDecimalSymbolAndTheDefinitionFile) {
    ASSERT_EQ(Allpararead(view), -1);
    EXPECT_EQ(Value(9, 1), "16");
    const std::string range = app::ParamTable[11][1].Range;  // PA11, one decimal
    ASSERT_NE(range.find('.'), std::string::npos) << range;

    text::SetLocaleDecimalSymbol(",");
    ASSERT_EQ(Allpararead(view), -1);
    std::string expected = range;
    std::replace(expected.begin(), expected.end(), '.', ',');
    EXPECT_EQ(app::ParamTable[11][1].Range, expected);
    EXPECT_EQ(Value(11, 1), "100.0");  // the amplifier's text as it came

    text::SetLocaleDecimalSymbol(".");
    ASSERT_EQ(Allpararead(view), -1);
    EXPECT_EQ(app::ParamTable[11][1].Range, range);

    // PA09's range becomes 1-10 (same size, at once): its value 16 is now out of range.
    const std::string path = app::SpecialWorkFolder + app::ParamDefFile;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = bytes.find("1-32 ", bytes.find("PA09"));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 4, "1-10");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ASSERT_EQ(Allpararead(view), -1);
    EXPECT_EQ(text::Trim(app::ParamTable[9][1].Range), "1-10");
    EXPECT_EQ(Value(9, 1), "----");
}

// Read all replaces every record of the table: a record read gets its definition's texts, its
// value and no line end; a value read with a warning leaves its record blank; every other record
// is blanked and keeps its line end. A later read blanks what an earlier one filled and the
// later one does not.
TEST_F(ParamTransferTest, ReadAllReplacesEveryRecordOfTheTable) {
    const app::ParamRecord junk{"S", "A", "Name that needs room of its own", "U", "R", "V", "\r\n"};
    const auto check = [&](const std::array<LONG, app::kParamTableGroups>& sizes, int warnedP, int warnedG) {
        for (int p = 0; p < app::kParamTableEntries; ++p) {
            for (int g = 0; g < app::kParamTableGroups; ++g) {
                SCOPED_TRACE(testing::Message() << "record " << p << " of group " << g);
                const app::ParamRecord& r = app::ParamTable[p][g];
                const bool read = p >= 1 && p <= sizes[static_cast<std::size_t>(g)];
                if (read && !(p == warnedP && g == warnedG)) {
                    EXPECT_EQ(r.Symbol.size(), 6u);
                    EXPECT_NE(text::Trim(r.Value), "V");
                    EXPECT_EQ(r.Value.size(), 10u);
                    EXPECT_EQ(r.LineEnd, "");
                } else {
                    EXPECT_EQ(r.Symbol + r.Abbrev + r.Name + r.Unit + r.Range + r.Value, "");
                    EXPECT_EQ(r.LineEnd, read ? "" : "\r\n");
                }
            }
        }
    };
    const auto sizesNow = [&] {
        std::array<LONG, app::kParamTableGroups> sizes{};
        for (int g = 1; g <= 6; ++g)
            EXPECT_EQ(comm::device::Parameter_GetSize2(comm::CurrentComm.Get(), 1, transfer::GroupNoOf(g),
                                                       sizes[static_cast<std::size_t>(g)]),
                      -1);
        return sizes;
    };

    for (auto& row : app::ParamTable) row.fill(junk);
    ASSERT_EQ(control->SetDataResult(0, 10, 4), S_OK);  // PA10 read with a warning
    ASSERT_EQ(Allpararead(view), -1);
    check(sizesNow(), 10, 1);
    EXPECT_EQ(Value(9, 1), "16");
    EXPECT_EQ(text::Trim(app::ParamTable[9][1].Symbol), "PA09");

    // The last group is shorter now; PA10 reads without a warning.
    const LONG last = transfer::GroupNoOf(6);
    ASSERT_EQ(control->SetDataResult(0, 10, 0), S_OK);
    ASSERT_EQ(control->SetGroupSize(last, 3), S_OK);
    for (auto& row : app::ParamTable)
        for (auto& r : row) r.LineEnd = "\r\n";
    ASSERT_EQ(Allpararead(view), -1);
    const auto shorter = sizesNow();
    ASSERT_EQ(shorter[6], 3);
    check(shorter, 0, 0);
    EXPECT_EQ(text::Trim(app::ParamTable[10][1].Symbol), "PA10");
    ASSERT_EQ(control->SetGroupSize(last, -1), S_OK);
}

// A value whose range check raises a run-time error stops read-all at that value: no value after
// it is asked for, and the table stays as it was.
TEST_F(ParamTransferTest, AValueThatCannotBeCheckedStopsTheReadThere) {
    ASSERT_EQ(control->PokeParameter(0, 9, u"99999999999"), S_OK);  // PA09, too large for a whole number
    app::ParamTable[9][1].Value = "7";
    ASSERT_EQ(control->ResetCounts(), S_OK);
    Answers({});
    EXPECT_EQ(Allpararead(view), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});  // the run-time error
    EXPECT_EQ(Calls(u"Parameter_GetData2"), 9);
    EXPECT_EQ(Value(9, 1), "7");
}

TEST_F(ParamTransferTest, VerifyListsWhatChangedBehindTheProgramsBack) {
    ASSERT_EQ(Allpararead(view), -1);
    ASSERT_EQ(control->PokeParameter(1, 7, u"44"), S_OK);  // PB07
    ASSERT_EQ(control->PokeParameter(0, 9, u"30"), S_OK);  // PA09
    ASSERT_EQ(control->PokeParameter(0, 10, u"7"), S_OK);  // PA10, reported with bit 1: not compared
    ASSERT_EQ(control->SetDataResult(0, 10, 2), S_OK);
    app::ParamTable[12][1].Value = "---";  // a missing value is not compared
    ASSERT_EQ(control->PokeParameter(0, 12, u"50.0"), S_OK);
    Answers({});
    EXPECT_EQ(paracmp(view), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_EQ(Detail(0, "0010"), "PA09 PB07 ");
    EXPECT_EQ(Value(9, 1), "16");  // verify changes nothing
}

TEST_F(ParamTransferTest, LinkLostDuringReadAllKeepsTheOldTableAndItsOrigin) {
    ASSERT_EQ(Allpararead(view), -1);
    app::ParamTable[9][1].Value = "33        ";
    GroupEnabled[4] = 0;
    CurrentBlockValue = "000B";
    TableModelName = "from a file";
    TableModelCode = "CODE";
    TableSpecialNo = 0;
    app::SelectedFilePath = "/tmp/table.prm";
    view.modelLabel = "unchanged";
    int reads = 0;
    view.onGridRows = [&](int) {
        if (++reads == 30) control->DropLink();  // inside group PB
    };
    Answers({});
    RunParamCommand(3, view);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0221"}));
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(view.botanSet, std::vector<std::int16_t>{0});
    EXPECT_EQ(Value(9, 1), "33");
    EXPECT_EQ(GroupEnabled[4], 0);
    EXPECT_EQ(CurrentBlockValue, "000B");
    EXPECT_EQ(TableModelName, "from a file");
    EXPECT_EQ(TableModelCode, "CODE");
    EXPECT_EQ(TableSpecialNo, 0);
    EXPECT_EQ(app::SelectedFilePath, "/tmp/table.prm");
    EXPECT_EQ(view.captionCuts, 0);
    EXPECT_EQ(view.modelLabel, "unchanged");
}

TEST_F(ParamTransferTest, WriteSelectedShowsWhetherARestartIsNeeded) {
    ASSERT_EQ(Allpararead(view), -1);
    struct Case {
        int row;
        std::string value;
        std::string message;
    };
    // The amplifier marks PA13 (bit 0 of its read result) as taking effect after a restart.
    ASSERT_EQ(control->SetDataResult(0, 13, 1), S_OK);
    for (const Case& c : {Case{9, "25", "0022"}, Case{13, "0101", "0021"}}) {
        Answers({});
        view.row = c.row;
        view.gridValues[c.row] = c.value;
        EXPECT_EQ(parawrite(view), TransferResult(-1)) << c.row;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.row;
        EXPECT_EQ(Amplifier("0", std::to_string(c.row)), c.value);
    }
    // The pair of the basic-settings page: PA08 reads back as "0002", so only "9607" is shown,
    // once, after PA09, although PA09 agrees.
    Answers({});
    view.tab = 1;
    view.focus = 8;
    view.pending = {"2", "20"};
    EXPECT_EQ(parawrite(view), TransferResult(-1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9607"});
    EXPECT_EQ(Amplifier("0", "8"), "0002");
    EXPECT_EQ(Amplifier("0", "9"), "20");
}

TEST_F(ParamTransferTest, AServoParameterThatReadsBackDifferentAsksTheServoState) {
    ASSERT_EQ(Allpararead(view), -1);
    app::TestSignalBits[1] = 3;
    struct Case {
        LONG inputs;
        std::string message;
    };
    // PB01 written as "1" reads back as "0001". The servo is off; its input decides the message.
    for (const Case& c : {Case{8, "9607"}, Case{0, "0293"}}) {
        ASSERT_EQ(control->SetInputBits(c.inputs), S_OK);
        Answers({});
        view.tab = 3;
        view.row = 1;
        view.gridValues[1] = "1";
        EXPECT_EQ(parawrite(view), TransferResult(-1));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.inputs;
    }
}

TEST_F(ParamTransferTest, AnOutOfRangeValueRefusedByTheAmplifierIsReportedAndNotStored) {
    ASSERT_EQ(Allpararead(view), -1);
    Answers({});
    view.row = 9;
    view.gridValues[9] = "99";
    EXPECT_EQ(parawrite(view), TransferResult(kTransferOutOfRange));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0221"}));
    EXPECT_EQ(view.botanSet, std::vector<std::int16_t>{0});
    Online();
    EXPECT_EQ(Amplifier("0", "9"), "16");
}

TEST_F(ParamTransferTest, WriteSelectedStopsSilentlyOnAMissingValueAndAsksForAnEmptyOne) {
    Answers({});
    view.row = 3;
    view.gridValues[3] = "----";
    EXPECT_EQ(parawrite(view), TransferResult());
    view.gridValues[3] = "";
    EXPECT_EQ(parawrite(view), TransferResult());
    view.tab = 8;  // the block page of six groups, no option chosen
    EXPECT_EQ(parawrite(view), TransferResult());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0009", "0009"}));
    EXPECT_EQ(control->GetCallCount(u"Parameter_Write2", nullptr), E_POINTER);
    LONG writes = -1;
    ASSERT_EQ(control->GetCallCount(u"Parameter_Write2", &writes), S_OK);
    EXPECT_EQ(writes, 0);
}

TEST_F(ParamTransferTest, ServoOnAsksFirstAndTheServoOffParametersKeepTheirValues) {
    ASSERT_EQ(Allpararead(view), -1);
    // PB01 is taken with the servo off only (but for 1, the start of the adaptive tuning).
    app::ParamTable[1][2].Value = "0003    ";
    app::ParamTable[9][1].Value = "20        ";
    ASSERT_EQ(control->SetServoOn(1), S_OK);

    Answers({app::kButtonCancel});
    EXPECT_EQ(Allparawrite(view), TransferResult());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0199"});
    EXPECT_EQ(Amplifier("0", "9"), "16");

    Answers({app::kButtonOk});
    EXPECT_EQ(Allparawrite(view), TransferResult(-1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0199", "0019"}));
    EXPECT_EQ(Detail(1, "0019"), "\r\nPB01 ");
    EXPECT_EQ(Amplifier("1", "1"), "0000");
    EXPECT_EQ(Amplifier("0", "9"), "20");

    // A servo state that cannot be read ends the write before anything is written.
    app::ParamTable[9][1].Value = "21        ";
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", static_cast<LONG>(0x80010014)), S_OK);
    Answers({});
    EXPECT_EQ(Allparawrite(view), TransferResult(1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0250", "0221"}));
    Online();
    EXPECT_EQ(Amplifier("0", "9"), "20");
}

TEST_F(ParamTransferTest, OutOfRangeMarksAndWarnings) {
    ASSERT_EQ(control->PokeParameter(0, 9, u"99"), S_OK);  // outside PA09's 1-32
    ASSERT_EQ(control->SetDataResult(0, 10, 4), S_OK);     // PA10 read with a warning
    ASSERT_EQ(Allpararead(view), -1);
    EXPECT_EQ(Value(9, 1), "----");
    EXPECT_EQ(Value(10, 1), "");
    EXPECT_EQ(text::Trim(app::ParamTable[10][1].Symbol), "");

    // "----" is not written: it is listed as out of range and, read back, as different.
    ASSERT_EQ(control->SetDataResult(0, 10, 0), S_OK);
    Answers({});
    EXPECT_EQ(Allparawrite(view), TransferResult(-1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0029", "0019"}));
    EXPECT_EQ(Detail(0, "0029"), "PA09 ");
    EXPECT_EQ(Detail(1, "0019"), "\r\nPA09 ");
    EXPECT_EQ(Amplifier("0", "9"), "99");
}

TEST_F(ParamTransferTest, RangesFromTheAmplifierAndTheModelCode) {
    app::RangeFlag = true;
    ASSERT_EQ(Allpararead(view), -1);
    EXPECT_EQ(text::Trim(app::ParamTable[1][1].Range), "0000-1FFFh");
    EXPECT_EQ(text::Trim(app::ParamTable[5][1].Range), "0/1000-1000000");  // PA05 of type 20
    EXPECT_EQ(text::Trim(app::ParamTable[11][1].Range), "0.0-292.3");
    EXPECT_EQ(TableModelName, "VX-RJ-40A");
    EXPECT_EQ(view.modelLabel, "VX-RJ-40A");
    EXPECT_EQ(TableModelCode, "RJ40 A1.10");  // diagnosis 22, at most 11 characters
    EXPECT_EQ(TableSpecialNo, -1);
}

TEST_F(ParamTransferTest, EveryTransferStopsOnAModelMismatch) {
    app::AmplifierType = 21;
    app::ParamTable[9][1].Value = "7";
    GroupEnabled[1] = 1;
    const std::vector<std::function<TransferResult()>> transfers = {
        [&] { return TransferResult(Allpararead(view)); },
        [&] { return parawrite(view); },
        [&] { return Allparawrite(view); },
        [&] { return TransferResult(paracmp(view)); },
    };
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        Answers({});
        view.row = 9;
        view.gridValues[9] = "20";
        EXPECT_EQ(transfers[i](), TransferResult(0)) << i;
        EXPECT_EQ(Shown(), std::vector<std::string>{"9738"}) << i;
    }
    EXPECT_EQ(Value(9, 1), "7");
    EXPECT_EQ(Amplifier("0", "9"), "16");
}

// The amplifier type selected in the saved settings chooses the system code, and the simulated
// amplifier answers as that model: read all fills the table from it without a model mismatch.
// A normal start with the sample special set 105 (type 21): the definitions come from the set's
// work folder and the amplifier, given that folder, answers as the special variant.
TEST_F(ParamTransferTest, ReadAllOfTheSampleSpecialSetAgainstTheSpecialAmplifier) {
    comm::ResetCommState();
    app::AmplifierType = 21;
    app::DataFolder = dataDir.string() + "/";
    app::WorkFolder = (tempDir / "App" / "Log").string() + "/";
    app::SpecialFlag = 105;
    ASSERT_EQ(app::InstallSpecialSet(), "");
    ASSERT_EQ(app::SpecialWorkFolder, (tempDir / "App" / "SpecialWork").string() + "/");
    LONG ret = -1;
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(14, 1, &ret), S_OK);
    ASSERT_EQ(comm::OfflineComm->Open(14, 2, &ret), S_OK);
    ASSERT_TRUE(comm::SetupAfterOpen(comm::OnlineComm, ""));
    ASSERT_TRUE(comm::SetupAfterOpen(comm::OfflineComm, ""));
    Online();
    app::ParamDefFile = "PrmDef21.dat";
    app::ResetModelTables();
    app::ResetParamTableState();
    ResetParamTables();
    ResetParamDefinitions();
    app::ReadParameterIndex(1);
    for (bool rangeFlag : {false, true}) {
        SCOPED_TRACE(rangeFlag);
        app::RangeFlag = rangeFlag;  // 1: the ranges and the model name come from the amplifier
        Answers({});
        ASSERT_EQ(Allpararead(view), -1);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(text::Trim(app::ParamTable[9][1].Symbol), "PA09");
        EXPECT_EQ(text::Trim(app::ParamTable[9][1].Range), "1-60");
        EXPECT_NE(app::ParamTable[9][1].Name.find("special range"), std::string::npos);
    }
    EXPECT_EQ(TableModelName, "VX-RK-20B-S105");
    // 50 lies beyond the standard model's range and inside the set's.
    ASSERT_EQ(comm::WriteParameter("0", {"9"}, {"50"}, 1), -1);
    LONG type = 0;
    std::string value;
    ASSERT_EQ(comm::ReadParameter("0", "9", type, value), -1);
    EXPECT_EQ(value, "50");
}

TEST_F(ParamTransferTest, ReadAllOfEverySelectedAmplifierType) {
    struct Case {
        std::int16_t type;
        const char* model;
    };
    for (const Case& c : {Case{21, "VX-RK-20B-M"}, Case{22, "VX-RNKQ-20B-N"}, Case{23, "VX-RP-20T-P"},
                          Case{24, "VX-RD-20S"}, Case{25, "VX-RQKD-20A-Q"}}) {
        SCOPED_TRACE(c.type);
        comm::ResetCommState();
        app::AmplifierType = c.type;
        const LONG code = comm::ChooseSystemCode(c.type, 0, 0, 0, 0);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(code, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(code, 2, &ret), S_OK);
        Online();
        app::ParamDefFile = "PrmDef" + std::to_string(c.type) + ".dat";
        app::ResetModelTables();
        app::ResetParamTableState();
        ResetParamTables();
        ResetParamDefinitions();
        LoadGroupsAndBlocks();
        app::RangeFlag = true;  // the ranges and the model name come from the amplifier
        Answers({});
        ASSERT_EQ(Allpararead(view), -1);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(TableModelName, c.model);
        EXPECT_EQ(text::Trim(app::ParamTable[33][5].Symbol), "PE33");  // past type 20's PE17
        EXPECT_EQ(Value(33, 5), c.type == 25 ? "064" : "0064");        // three hexadecimal digits on type 25
    }
}

TEST_F(ParamTransferTest, ATableOfAnotherSpecialNumberIsWrittenOnlyWhenConfirmed) {
    TableSpecialNo = 5;  // from a parameter file; the amplifier's type text ends in "40A"
    view.row = 9;
    view.gridValues[9] = "25";
    Answers({app::kButtonCancel});
    EXPECT_EQ(parawrite(view), TransferResult(-1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9754"});
    EXPECT_EQ(Amplifier("0", "9"), "16");

    Answers({app::kButtonOk});
    EXPECT_EQ(parawrite(view), TransferResult(-1));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9754", "0022"}));
    EXPECT_EQ(Amplifier("0", "9"), "25");
}

TEST_F(ParamTransferTest, DefinitionsThatDoNotFitTheAmplifier) {
    struct Case {
        LONG group;
        LONG size;
        std::int16_t special;
    };
    // The amplifier reports more parameters than the file defines; a special data set defines
    // more than the amplifier has.
    for (const Case& c : {Case{5, 30, 0}, Case{5, 20, 1}}) {
        app::ParamTable[9][1].Value = "7";
        app::SpecialFlag = c.special;
        ASSERT_EQ(control->SetGroupSize(c.group, c.size), S_OK);
        Answers({});
        EXPECT_EQ(Allpararead(view), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9755"});
        EXPECT_EQ(Value(9, 1), "7");
        ASSERT_EQ(control->SetGroupSize(c.group, -1), S_OK);
    }
}

TEST_F(ParamTransferTest, InitialValuesChangeTheOriginOnlyWithTheTable) {
    app::ParamTable[9][1].Value = "7";
    TableModelName = "from a file";
    TableModelCode = "CODE";
    TableSpecialNo = 12;
    app::SelectedFilePath = "/tmp/table.prm";

    Answers({app::kButtonCancel});
    RunParamCommand(4, view);
    EXPECT_EQ(Value(9, 1), "7");
    EXPECT_EQ(TableModelName, "from a file");
    EXPECT_EQ(TableModelCode, "CODE");
    EXPECT_EQ(TableSpecialNo, 12);
    EXPECT_EQ(app::SelectedFilePath, "/tmp/table.prm");
    EXPECT_EQ(view.captionCuts, 0);

    Answers({app::kButtonOk});
    RunParamCommand(4, view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0040"});
    EXPECT_EQ(Value(9, 1), "16");
    EXPECT_TRUE(app::ParamDataLoaded);
    EXPECT_EQ(TableModelName, "");
    EXPECT_EQ(TableModelCode, "");
    EXPECT_EQ(TableSpecialNo, -1);
    EXPECT_EQ(app::SelectedFilePath, "");
    EXPECT_EQ(view.captionCuts, 1);
}

TEST_F(ParamTransferTest, TransfersWhileOfflineOnlyTellSo) {
    app::IsOnline = false;
    Answers({});
    for (int index : {0, 1, 2, 3}) RunParamCommand(index, view);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221", "0221", "0221", "0221"}));
    LONG calls = -1;
    ASSERT_EQ(control->GetCallCount(u"System_GetAmplifierType", &calls), S_OK);
    EXPECT_EQ(calls, 0);
}

// Host-start mode 1: the amplifier through the multi-station transfers, values as 16-bit words;
// the host tool's image is the seam's single-word write, recorded here. The stations of a host
// tool are of the multi-axis kinds, whose parameters are 16-bit words: a type-21 model.
class HostRouteTest : public ParamTransferTest {
protected:
    void SetUp() override {
        ParamTransferTest::SetUp();
        ASSERT_EQ(control->SelectModel(21), S_OK);
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        comm::OfflineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(14, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(14, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        app::AmplifierType = 21;
        app::ParamDefFile = "PrmDef21.dat";
        ResetParamDefinitions();
        LoadGroupsAndBlocks();
        ResetHostWords();
        WireHostWords();
        ASSERT_EQ(LoadParamWordTable("PrmWrd21.dat", "1"), -1);
        app::HostStartMode = 1;
        comm::CurrentStationKey = "1";
        // The host tool's image (generation 1; no reply window, so no reply goes out).
        app::HostToolKind = 1;
        app::HostParamImage.assign(32 * 480, '\0');
    }
    void TearDown() override {
        comm::Hooks() = {};
        ResetHostWords();
        if (control) control->SelectModel(20);
        ParamTransferTest::TearDown();
    }
    // Station 1's word of parameter k (from 1) of group PA in the host's image.
    static std::string SharedWord(int k) {
        char word[5];
        std::snprintf(word, sizeof word, "%02X%02X", static_cast<unsigned char>(app::HostParamImage.at(2 * (k - 1))),
                      static_cast<unsigned char>(app::HostParamImage.at(2 * (k - 1) + 1)));
        return word;
    }
};

TEST_F(HostRouteTest, ReadAllTakesTheGroupsOfTheBlockAndFillsTheStation) {
    ASSERT_EQ(control->PokeParameter(0, 19, u"000B"), S_OK);  // block 000B opens PA to PD
    ASSERT_EQ(Allpararead(view), -1);
    EXPECT_EQ(Value(9, 1), "16");
    EXPECT_EQ(Value(11, 1), "100.0");
    EXPECT_EQ(Value(1, 1), "1000");  // hexadecimal words are compared as such with the range
    EXPECT_EQ(Value(1, 4), "0000");
    EXPECT_EQ(Value(1, 5), "");
    EXPECT_EQ((std::vector<std::int16_t>(GroupEnabled.begin() + 1, GroupEnabled.begin() + 7)),
              (std::vector<std::int16_t>{1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(CurrentBlockValue, "000B");
    EXPECT_TRUE(app::ParamsEdited);
    EXPECT_EQ(text::Trim(MultiAxisParamTable.At(0, 0, 8)), "16");
}

TEST_F(HostRouteTest, WriteReadBackAndVerify) {
    ASSERT_EQ(Allpararead(view), -1);
    Answers({});
    view.row = 9;
    view.gridValues[9] = "25";
    EXPECT_EQ(parawrite(view), TransferResult(-1));
    EXPECT_EQ(SharedWord(9), "0019");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0022"});  // "RSP" takes effect at once

    // The amplifier took the value but the host tool's image refused it (another transfer
    // holds it): not a success.
    app::HostTransferBusy = true;
    view.gridValues[9] = "26";
    EXPECT_EQ(parawrite(view), TransferResult(0));
    EXPECT_EQ(Amplifier("0", "9"), "26");
    EXPECT_EQ(SharedWord(9), "0019");
    app::HostTransferBusy = false;

    Answers({});
    app::ParamTable[9][1].Value = "30        ";
    EXPECT_EQ(Allparawrite(view), TransferResult(-1));
    EXPECT_EQ(Amplifier("0", "9"), "30");
    ASSERT_EQ(control->PokeParameter(1, 7, u"44"), S_OK);
    EXPECT_EQ(paracmp(view), -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0021", "0010"}));
    EXPECT_EQ(Detail(1, "0010"), "PB07 ");
}

}  // namespace
}  // namespace twr::params
