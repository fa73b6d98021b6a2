// The device-parameter lists of the model and of the extension unit: which index record names
// the list, how the list's fields become the column lists, and the failure exit.
#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// Pads the fields with blanks, or cuts them, to length - 2 bytes and ends with CR LF, so the
// record takes exactly length bytes; length must be at least 2. With 31, "21 1 0   Last.dat" has
// its file name from column 10 on, with 20 columns for it.
std::string ListRecord(const std::string& fields, std::size_t length) {
    std::string r = fields;
    r.resize(length - 2, ' ');
    return r + "\r\n";
}
// A list record: input group and number at 4-5 and 7-9, input code position at 10-11, output
// group and number at 32-33 and 35-37, output code position at 38-39.
std::string Dio(const std::string& diGroup, const std::string& diNo, const std::string& diPos,
                const std::string& doGroup, const std::string& doNo, const std::string& doPos) {
    // The columns above count from 1, the offsets here from 0. Each argument must fill its field
    // exactly: "3" instead of " 03" would shorten the record and pull the later fields two columns
    // to the left. With CR LF a record has 59 bytes.
    std::string r(57, ' ');
    r.replace(3, 2, diGroup);
    r.replace(6, 3, diNo);
    r.replace(9, 2, diPos);
    r.replace(31, 2, doGroup);
    r.replace(34, 3, doNo);
    r.replace(37, 2, doPos);
    return r + "\r\n";
}

// A pin-map record: designation at 1-16, kind at 22-23, label array at 24-31, index at 32-34.
std::string Pin(const std::string& designation, const std::string& kind, const std::string& array,
                const std::string& index) {
    std::string r(34, ' ');
    r.replace(0, designation.size(), designation);
    r.replace(21, 2, kind);
    r.replace(23, array.size(), array);
    // The index is set against the right edge of its three columns: "3" goes to offset 33, "  3"
    // to offset 31. More than three characters would run back into the label array.
    r.replace(31 + 3 - index.size(), index.size(), index);
    return r + "\r\n";
}
// A function-bit record: type at 1-2, group at 9-10, number at 12-13, bit codes from 17 on.
std::string OnFunc(const std::string& type, const std::string& group, const std::string& number,
                   const std::string& bits) {
    std::string r(64, ' ');
    r.replace(0, 2, type);
    r.replace(8, 2, group);
    r.replace(11, 2, number);
    // The codes are two characters with a blank between, so those of "02 0A 00" start at columns
    // 17, 20 and 23.
    r.replace(16, bits.size(), bits);
    return r + "\r\n";
}

// A pin-map index record: the key (type, sub-kind, buffer flag) at 1-9, the input map at 10-29,
// the output map at 30-49.
std::string MapIdx(const std::string& key, const std::string& inputs, const std::string& outputs) {
    std::string r(49, ' ');
    r.replace(0, key.size(), key);
    r.replace(9, inputs.size(), inputs);
    r.replace(29, outputs.size(), outputs);
    return r + "\r\n";
}

// Fixture for LoadDeviceFunctionMaps, which leaves its results in tables shared by the whole
// process. A test writes index and list files to dataDir, sets ExtUnitType, loads, and then reads
// the tables; the load returns 0 on success and 1 at the failure exit.
class DeviceParamListsTest : public test::TwrFixture {
protected:
    // The model is type 21, sub-kind 1, without buffer, which the index files write as "21 1 0";
    // the tests' model records match or miss this key.
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetModelTables();
        ResetMessageService();
        vb::ResetFileState();
        DataFolder = dataDir.string() + "/";
        AmplifierType = 21;
        AmplifierSubKind = 1;
        BufferFlag = false;
    }
    void TearDown() override {
        vb::ResetFileState();
        ResetModelTables();
        TwrFixture::TearDown();
    }
    // The text of a message of the data folder's message.dat.
    std::string MessageText(const std::string& number) {
        for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string())) {
            // rfind with position 0 matches only at the start of the line. The search from 5 steps
            // over the blank behind the four-digit number and finds the one behind the title, so
            // "0039 Title Some text" gives "Some text".
            if (line.rfind(number + " ", 0) == 0) return line.substr(line.find(' ', 5) + 1);
        }
        return "?";
    }
    void Write(const std::map<std::string, std::string>& files) {
        for (const auto& [name, content] : files) {
            // Binary mode keeps CR LF at two bytes on every platform; a translated line end would
            // shift the fixed-length records. The unnamed stream closes at the end of the
            // statement, so the content is written before the load, and a name written again
            // replaces the old file.
            std::ofstream(dataDir / name, std::ios::binary | std::ios::trunc) << content;
        }
    }
    // Pin maps and function bits of the model (type 21, sub-kind 1) and of unit type 2.
    void WriteMapsAndBits() {
        Write({{"diomap.idx", MapIdx("21 1 0", "DiMap.dat", "DoMap.dat")},
               {"diomapUNT.idx", MapIdx(" 2", "UDiMap.dat", "UDoMap.dat")},
               {"DiMap.dat", Pin("CN1-15", " 0", "", "")},
               {"DoMap.dat", Pin("CN1-22", " 0", "", "")},
               {"UDiMap.dat", Pin("CN2-10", " 0", "", "")},
               {"UDoMap.dat", Pin("CN2-30", " 0", "", "")},
               {"DiOnFunc.dat", ""}});
    }
};

// Two records match the model and the later one counts; for the unit the first match counts.
// First.dat and Unit2b.dat are not written by the test. The unit record "AB" stands before the
// match and is passed over without an error.
TEST_F(DeviceParamListsTest, TheLastModelRecordAndTheFirstUnitRecordNameTheLists) {
    ExtUnitType = 2;
    WriteMapsAndBits();
    Write({{"didopr.idx", ListRecord("21 1 0   First.dat", 31) + ListRecord("21 0 0   OtherSub.dat", 31) +
                              ListRecord("21 1 1   OtherBuffer.dat", 31) + ListRecord("21 1 0   Last.dat", 31) +
                              ListRecord("22 1 0   OtherType.dat", 31)},
           {"didoprunt.idx", ListRecord(" 1       Unit1.dat", 31) + ListRecord("AB       Bad.dat", 31) +
                                 ListRecord(" 2       Unit2.dat", 31) + ListRecord(" 2       Unit2b.dat", 31)},
           {"Last.dat", Dio("04", " 03", "  ", "04", "007", "  ") + Dio("04", "  4", "  ", "  ", "   ", "  ") +
                            Dio("  ", "   ", "  ", "04", " 09", "  ") + "   04  05 partial record"},
           {"Unit2.dat", Dio("03", " 13", " 3", "03", " 17", " 1") + Dio("03", " 13", " 5", "03", " 17", " 3")}});
    EXPECT_EQ(LoadDeviceFunctionMaps(), 0);

    EXPECT_EQ(DioParamFile, "Last.dat");
    ASSERT_EQ(DioParamTable.size(), 3u);  // the part record is not one
    EXPECT_EQ(DioParamTable[0], Dio("04", " 03", "  ", "04", "007", "  "));
    using L = std::vector<std::string>;
    // A group is reduced to its number, "04" to "4", while a number only loses its blanks, so
    // "007" keeps its zeros. A blank field gives an empty entry rather than none, which keeps
    // entry i of all four lists on record i.
    EXPECT_EQ(DiParamGroup, (L{"4", "4", ""}));
    EXPECT_EQ(DiParamNo, (L{"03", "4", ""}));
    EXPECT_EQ(DoParamGroup, (L{"4", "", "4"}));
    EXPECT_EQ(DoParamNo, (L{"007", "", "09"}));

    EXPECT_EQ(UnitDioParamFile, "Unit2.dat");
    ASSERT_EQ(UnitDioParamTable.size(), 2u);
    EXPECT_EQ(UnitDiParamGroup, (L{"3", "3"}));
    EXPECT_EQ(UnitDiParamNo, (L{"13", "13"}));
    EXPECT_EQ(UnitDoParamNo, (L{"17", "17"}));
    EXPECT_EQ(UnitDiParamPos, (L{"3", "5"}));
    EXPECT_EQ(UnitDoParamPos, (L{"1", "3"}));
}

// The unit's tables are filled beforehand, so values that survive the load show that it did not
// touch them. The model's own list must still be loaded.
TEST_F(DeviceParamListsTest, WithoutAnExtensionUnitTheUnitListIsLeftAsItWas) {
    UnitDioParamFile = "Kept.dat";
    UnitDioParamTable = {"kept"};
    UnitDiParamNo = {"13"};
    UnitDiPinMapFile = "KeptMap.dat";
    UnitDoPinMap = {"kept"};
    WriteMapsAndBits();
    std::filesystem::remove(dataDir / "diomapUNT.idx");  // never opened without a unit
    Write({{"didopr.idx", ListRecord("21 1 0   Amp.dat", 31)}, {"Amp.dat", Dio("04", " 03", "  ", "04", " 07", "  ")}});
    ExtUnitType = 0;
    EXPECT_EQ(LoadDeviceFunctionMaps(), 0);
    EXPECT_EQ(DiParamNo, std::vector<std::string>{"03"});
    EXPECT_EQ(UnitDioParamFile, "Kept.dat");
    EXPECT_EQ(UnitDioParamTable, std::vector<std::string>{"kept"});
    EXPECT_EQ(UnitDiParamNo, std::vector<std::string>{"13"});
    EXPECT_EQ(UnitDiPinMapFile, "KeptMap.dat");
    EXPECT_EQ(UnitDoPinMap, std::vector<std::string>{"kept"});
}

// The cases break the load at the model index, the model list, the unit index and last at an
// output pin map, after the parameter lists. Each must end with return value 1, one message and
// empty tables.
TEST_F(DeviceParamListsTest, AMissingListOrIndexEntryStopsWith0039) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::int32_t unitType;
    };
    const Case cases[] = {
        {"no didopr.idx", {}, 0},
        {"no record of the model", {{"didopr.idx", ListRecord("20 1 0   Amp.dat", 31)}}, 0},
        {"the named list is missing", {{"didopr.idx", ListRecord("21 1 0   Gone.dat", 31)}}, 0},
        {"no record of the unit",
         {{"didopr.idx", ListRecord("21 1 0   Amp.dat", 31)},
          {"Amp.dat", Dio("04", " 03", "  ", "  ", "   ", "  ")},
          {"didoprunt.idx", ListRecord(" 1       Unit1.dat", 31)}},
         2},
        {"a missing pin map after the lists",
         {{"didopr.idx", ListRecord("21 1 0   Amp.dat", 31)},
          {"Amp.dat", Dio("04", " 03", "  ", "  ", "   ", "  ")},
          {"diomap.idx", MapIdx("21 1 0", "DiMap.dat", "Gone.dat")}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetModelTables();
        // Files of the case before could carry this one past its intended break. The maps are
        // written next and the case's own files last, since the last case replaces diomap.idx.
        for (const char* name : {"didopr.idx", "didoprunt.idx", "Amp.dat"}) std::filesystem::remove(dataDir / name);
        WriteMapsAndBits();
        Write(c.files);
        ExtUnitType = c.unitType;
        // Leftovers of a previous model, which the failure exit must clear even where the load
        // stops before it reads their files.
        UnitDioParamTable = {"old"};
        UnitDioParamFile = "Old.dat";
        DiPinMap = {"old"};
        forms::ScriptedUi ui;
        forms::ScopedUi scoped(ui);
        ui.PushButton(kButtonOk);
        EXPECT_EQ(LoadDeviceFunctionMaps(), 1);
        ASSERT_EQ(ui.Requests().size(), 1u);
        // The error number is appended to the message text. An index without a matching record
        // ends in the same 53 as a file that does not exist.
        EXPECT_EQ(ui.Requests()[0].text, MessageText("0039") + "53");  // file not found
        // Nothing of the half load nor of the previous model stays.
        EXPECT_TRUE(DioParamTable.empty());
        EXPECT_TRUE(DioParamFile.empty());
        EXPECT_TRUE(UnitDioParamTable.empty());
        EXPECT_TRUE(UnitDioParamFile.empty());
        EXPECT_TRUE(DiPinMap.empty());
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
}

// As with the lists, the last match counts for the model's map index and the first for the unit's.
// The unit key "2" matches as well as " 2", since the type is compared as a number.
TEST_F(DeviceParamListsTest, PinMapsAndFunctionBitsAreLoadedWhole) {
    ExtUnitType = 2;
    Write({{"didopr.idx", ListRecord("21 1 0   Amp.dat", 31)},
           {"Amp.dat", Dio("04", " 03", "  ", "04", " 07", "  ")},
           {"didoprunt.idx", ListRecord(" 2       Unit.dat", 31)},
           {"Unit.dat", Dio("03", " 13", " 3", "03", " 17", " 1")},
           // The last record of the model; a blank sub-kind and buffer flag read 0, so sub-kind
           // 1 does not match it.
           {"diomap.idx", MapIdx("21 1 0", "DiFirst.dat", "DoFirst.dat") + MapIdx("21", "DiBlank.dat", "DoBlank.dat") +
                              MapIdx("21 1 0", "DiMap.dat", "DoMap.dat")},
           // The first record of the unit.
           {"diomapUNT.idx", MapIdx(" 1", "U1i.dat", "U1o.dat") + MapIdx("2", "UDiMap.dat", "UDoMap.dat") +
                                 MapIdx(" 2", "Later.dat", "Later.dat")},
           {"DiMap.dat", Pin("CN1-15", " 0", "", "") + Pin("CN1-42", " 1", "Label18", "  0") + "CN1-43 half"},
           {"DoMap.dat", Pin("CN1-22", " 0", "", "")},
           {"UDiMap.dat", Pin("CN2-10", " 0", "", "") + Pin("CN2-11", " 2", "Label22", "  3")},
           {"UDoMap.dat", ""},
           {"DiOnFunc.dat",
            OnFunc("23", "03", "02", "02 0A 00") + OnFunc("20", "03", "11", "") + OnFunc("25", "03", "12", "03")}});
    ASSERT_EQ(LoadDeviceFunctionMaps(), 0);
    EXPECT_EQ(DiPinMapFile, "DiMap.dat");
    EXPECT_EQ(DoPinMapFile, "DoMap.dat");
    // A pin record has 36 bytes with its CR LF; the 11 bytes of "CN1-43 half" do not make one.
    ASSERT_EQ(DiPinMap.size(), 2u);  // the half record is not loaded
    EXPECT_EQ(PinKind(DiPinMap[0]), 0);
    EXPECT_EQ(PinKind(DiPinMap[1]), 1);
    EXPECT_EQ(PinLabelArray(DiPinMap[1]), "Label18");
    EXPECT_EQ(PinLabelIndex(DiPinMap[1]), "0");
    EXPECT_EQ(DoPinMap.size(), 1u);
    EXPECT_EQ(UnitDiPinMapFile, "UDiMap.dat");
    ASSERT_EQ(UnitDiPinMap.size(), 2u);
    EXPECT_EQ(PinKind(UnitDiPinMap[1]), 2);
    EXPECT_EQ(PinLabelIndex(UnitDiPinMap[1]), "3");
    EXPECT_TRUE(UnitDoPinMap.empty());
    // Every record of every type.
    ASSERT_EQ(DiOnFuncTable.size(), 3u);
    // None of the three records has the model's type 21, so loading does not filter this table by
    // model.
    EXPECT_EQ(DiOnFuncType(DiOnFuncTable[0]), 23);
    EXPECT_EQ(DiOnFuncGroup(DiOnFuncTable[0]), 3);
    EXPECT_EQ(DiOnFuncNumber(DiOnFuncTable[0]), "02");
    EXPECT_EQ(DiOnFuncBitCode(DiOnFuncTable[0], 1), "0A");
    EXPECT_EQ(DiOnFuncType(DiOnFuncTable[2]), 25);
    // The list's fields the windows read.
    EXPECT_EQ(DiCodePosition(UnitDioParamTable[0]), "3");
    EXPECT_EQ(DoCodePosition(UnitDioParamTable[0]), "1");
}

// Types are turned into numbers on the way to the match, so "AB" ahead of " 2" raises a type
// mismatch; in the unit's list index the same text is only passed over. The parameter lists have
// complete files, yet they must end empty too.
TEST_F(DeviceParamListsTest, AUnitMapIndexTypeThatIsNoNumberBeforeTheMatchEmptiesEveryTable) {
    ExtUnitType = 2;
    WriteMapsAndBits();
    Write({{"didopr.idx", ListRecord("21 1 0   Amp.dat", 31)},
           {"Amp.dat", Dio("04", " 03", "  ", "04", " 07", "  ")},
           {"didoprunt.idx", ListRecord(" 2       Unit.dat", 31)},
           {"Unit.dat", Dio("03", " 13", " 3", "03", " 17", " 1")},
           {"diomapUNT.idx", MapIdx("AB", "X.dat", "Y.dat") + MapIdx(" 2", "UDiMap.dat", "UDoMap.dat")}});
    // A value from before the load, so that an empty table at the end proves it was cleared.
    DiOnFuncTable = {"previous model"};
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    ui.PushButton(kButtonOk);
    EXPECT_EQ(LoadDeviceFunctionMaps(), 1);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, MessageText("0039") + "13");  // type mismatch
    EXPECT_TRUE(DioParamTable.empty());
    EXPECT_TRUE(UnitDioParamTable.empty());
    EXPECT_TRUE(UnitDiPinMapFile.empty());
    EXPECT_TRUE(DiPinMap.empty());
    EXPECT_TRUE(DiOnFuncTable.empty());
}

}  // namespace
}  // namespace twr::app
