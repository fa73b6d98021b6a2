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

std::string Rec(const std::string& fields, std::size_t length) {
    std::string r = fields;
    r.resize(length - 2, ' ');
    return r + "\r\n";
}
// A list record: input group and number at 4-5 and 7-9, input code position at 10-11, output
// group and number at 32-33 and 35-37, output code position at 38-39.
std::string Dio(const std::string& diGroup, const std::string& diNo, const std::string& diPos,
                const std::string& doGroup, const std::string& doNo, const std::string& doPos) {
    std::string r(57, ' ');
    r.replace(3, 2, diGroup);
    r.replace(6, 3, diNo);
    r.replace(9, 2, diPos);
    r.replace(31, 2, doGroup);
    r.replace(34, 3, doNo);
    r.replace(37, 2, doPos);
    return r + "\r\n";
}

class DeviceParamListsTest : public test::TwrFixture {
protected:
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
            if (line.rfind(number + " ", 0) == 0) return line.substr(line.find(' ', 5) + 1);
        }
        return "?";
    }
    void Write(const std::map<std::string, std::string>& files) {
        for (const auto& [name, content] : files) {
            std::ofstream(dataDir / name, std::ios::binary | std::ios::trunc) << content;
        }
    }
};

TEST_F(DeviceParamListsTest, TheLastModelRecordAndTheFirstUnitRecordNameTheLists) {
    ExtUnitType = 2;
    Write({{"didopr.idx", Rec("21 1 0   First.dat", 31) + Rec("21 0 0   OtherSub.dat", 31) +
                              Rec("21 1 1   OtherBuffer.dat", 31) + Rec("21 1 0   Last.dat", 31) +
                              Rec("22 1 0   OtherType.dat", 31)},
           {"didoprunt.idx", Rec(" 1       Unit1.dat", 31) + Rec("AB       Bad.dat", 31) +
                                 Rec(" 2       Unit2.dat", 31) + Rec(" 2       Unit2b.dat", 31)},
           {"Last.dat", Dio("04", " 03", "  ", "04", "007", "  ") + Dio("04", "  4", "  ", "  ", "   ", "  ") +
                            Dio("  ", "   ", "  ", "04", " 09", "  ") + "   04  05 partial record"},
           {"Unit2.dat", Dio("03", " 13", " 3", "03", " 17", " 1") + Dio("03", " 13", " 5", "03", " 17", " 3")}});
    EXPECT_EQ(LoadDeviceFunctionMaps(), 0);

    EXPECT_EQ(DioParamFile, "Last.dat");
    ASSERT_EQ(DioParamTable.size(), 3u);  // the part record is not one
    EXPECT_EQ(DioParamTable[0], Dio("04", " 03", "  ", "04", "007", "  "));
    using L = std::vector<std::string>;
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

TEST_F(DeviceParamListsTest, WithoutAnExtensionUnitTheUnitListIsLeftAsItWas) {
    UnitDioParamFile = "Kept.dat";
    UnitDioParamTable = {"kept"};
    UnitDiParamNo = {"13"};
    Write({{"didopr.idx", Rec("21 1 0   Amp.dat", 31)}, {"Amp.dat", Dio("04", " 03", "  ", "04", " 07", "  ")}});
    ExtUnitType = 0;
    EXPECT_EQ(LoadDeviceFunctionMaps(), 0);
    EXPECT_EQ(DiParamNo, std::vector<std::string>{"03"});
    EXPECT_EQ(UnitDioParamFile, "Kept.dat");
    EXPECT_EQ(UnitDioParamTable, std::vector<std::string>{"kept"});
    EXPECT_EQ(UnitDiParamNo, std::vector<std::string>{"13"});
}

TEST_F(DeviceParamListsTest, AMissingListOrIndexEntryStopsWith0039) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::int32_t unitType;
        bool amplifierListLoaded;
    };
    const Case cases[] = {
        {"no didopr.idx", {}, 0, false},
        {"no record of the model", {{"didopr.idx", Rec("20 1 0   Amp.dat", 31)}}, 0, false},
        {"the named list is missing", {{"didopr.idx", Rec("21 1 0   Gone.dat", 31)}}, 0, false},
        {"no record of the unit",
         {{"didopr.idx", Rec("21 1 0   Amp.dat", 31)},
          {"Amp.dat", Dio("04", " 03", "  ", "  ", "   ", "  ")},
          {"didoprunt.idx", Rec(" 1       Unit1.dat", 31)}},
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetModelTables();
        for (const char* name : {"didopr.idx", "didoprunt.idx", "Amp.dat"}) std::filesystem::remove(dataDir / name);
        Write(c.files);
        ExtUnitType = c.unitType;
        UnitDioParamTable = {"old"};
        forms::ScriptedUi ui;
        forms::ScopedUi scoped(ui);
        ui.PushButton(kButtonOk);
        EXPECT_EQ(LoadDeviceFunctionMaps(), 1);
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_EQ(ui.Requests()[0].text, MessageText("0039") + "53");  // file not found
        EXPECT_EQ(DioParamTable.size(), c.amplifierListLoaded ? 1u : 0u);
        EXPECT_EQ(UnitDioParamTable, std::vector<std::string>{"old"});
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
}

}  // namespace
}  // namespace twr::app
