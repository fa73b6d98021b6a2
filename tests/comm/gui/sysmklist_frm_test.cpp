// The system list window on the stations of a host project against the simulated system, through
// the real COM layer: station 1 (type 21/0), station 3 (type 22) and station 5 (type 21/1).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/gui/sysmklist_frm.h"
#include "comm/route_opening.h"
#include "comm/station_selection.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/twips.h"
#include "support/window_fixture.h"

namespace twr::comm {
namespace {

constexpr forms::VbColor kGrey = 8421504;
// A present station's number cell keeps the grid's fixed-cell colour (never black).
constexpr forms::VbColor kPresent = forms::vbButtonFaceRgb;

class SysMklistTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::ResetModelTables();
        app::LanguageCode = "US";
        app::ModelCommonFile = "CommTbl21.dat";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", ""};
        UseHostControllerRoute();
        const std::filesystem::path file = tempDir / "system.json";
        std::ofstream(file) << R"({"controller":"ZM48D","cpuType":1569,"stations":[)"
                            << R"({"number":1,"type":21,"subKind":0},{"number":3,"type":22,"subKind":0},)"
                            << R"({"number":5,"type":21,"subKind":1}]})";
        setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        app::HostKindPresent.fill(0);
        for (int k : {1, 2, 3}) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
        app::HostStationList = {"1", "3", "5"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K3"};
        app::AmplifierType = 21;
        app::AmplifierSubKind = 0;
        ASSERT_TRUE(OpenRouteConnections());
        ASSERT_TRUE(app::IsOnline);
        SelectCurrentConnection();
        RegisterWindows();
    }
    void TearDown() override {
        unsetenv("TWR_SVCOMM_SYSTEM");
        WindowFixture::TearDown();
    }

    sysMklist_frm& Open() {
        auto* window = dynamic_cast<sysMklist_frm*>(forms::FormInstance("sysMklist_frm"));
        EXPECT_NE(window, nullptr);
        window->Show();
        return *window;
    }
    // The colour painted in the station cell (column 0) of a row: a pixel inside the cell, clear
    // of its text and its borders.
    static forms::VbColor StationCell(sysMklist_frm& w, int row) {
        forms::FlexGrid& grid = *w.MSFlexGrid1;
        grid.SetRow(row);
        grid.SetCol(0);
        const QImage image = grid.Widget()->grab().toImage();
        const QPoint at(forms::TwipsToPixels(grid.CellLeft()) + 3,
                        forms::TwipsToPixels(grid.CellTop() + grid.CellHeight()) - 4);
        return forms::FromQColor(image.pixelColor(at));
    }
    static std::vector<std::string> Row(sysMklist_frm& w, int row) {
        std::vector<std::string> cells;
        for (int col = 0; col < 6; ++col) cells.push_back(w.MSFlexGrid1->TextMatrix(row, col));
        return cells;
    }
};

TEST_F(SysMklistTest, ListsEveryStationAndGreysTheOneThatDoesNotAnswer) {
    ASSERT_EQ(control->SetStationAnswering(5, 0), S_OK);
    sysMklist_frm& w = Open();
    EXPECT_EQ(w.Caption(), "System list");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(0, 1), "Amplifier type");
    EXPECT_NEAR(w.MSFlexGrid1->ColWidth(4), 2600, 15);  // twips held as whole pixels
    EXPECT_NEAR(w.MSFlexGrid1->RowHeight(0), 270, 15);
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 4);
    EXPECT_NEAR(w.MSFlexGrid1->RowHeight(1), 250, 15);
    EXPECT_TRUE(w.Timer1->Running());
    EXPECT_EQ(w.Timer1->Interval(), 500);

    w.Timer1->Fire();
    const auto one = Row(w, 1), three = Row(w, 2), five = Row(w, 3);
    EXPECT_EQ(one[0], "1");
    EXPECT_NE(one[1], "----");
    EXPECT_EQ(one[2], "000");  // the model's "D201" status read: no alarm
    EXPECT_NE(one[5], "----");
    EXPECT_NE(three[1], "----");
    EXPECT_NE(one[1], three[1]);  // two kinds of amplifier
    EXPECT_EQ(five, (std::vector<std::string>{"5", "----", "----", "----", "----", "----"}));
    EXPECT_EQ(StationCell(w, 1), kPresent);
    EXPECT_EQ(StationCell(w, 3), kGrey);

    // Rows already read keep their texts; only the status column is read again. Station 5
    // answering again is read at the next refresh.
    w.MSFlexGrid1->SetTextMatrix(1, 1, "kept");
    w.MSFlexGrid1->SetTextMatrix(1, 2, "old");
    ASSERT_EQ(control->SetStationAnswering(5, 1), S_OK);
    w.Timer1->Fire();
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 1), "kept");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 2), "000");
    EXPECT_NE(w.MSFlexGrid1->TextMatrix(3, 1), "----");
    EXPECT_EQ(StationCell(w, 3), kPresent);

    // The window's own objects are closed when it unloads.
    ASSERT_TRUE(w.Unload());
    EXPECT_EQ(w.stations.current.Get(), nullptr);
    for (int kind = 1; kind <= 6; ++kind) EXPECT_EQ(w.stations.Kind(kind).Peek(), nullptr);
}

TEST_F(SysMklistTest, OnABoardEachRowFollowsItsOwnAxis) {
    // A board in the PC (unit 0, head 1) with axes 1, 3 and 5; the window's list has a fourth row.
    app::HostStartMode = 2;
    app::LoadKindTables();
    app::BoardUnit = "0";
    app::BoardHead = "1";
    const std::filesystem::path file = tempDir / "board.json";
    std::ofstream(file) << R"({"controller":"ZC6XX","board":{"unit":0,"head":1},"stations":[)"
                        << R"({"number":1,"type":21,"subKind":0},{"number":3,"type":22,"subKind":0},)"
                        << R"({"number":5,"type":21,"subKind":1}]})";
    setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    app::BoardAxisList.axisNumbers = {"1", "3", "5", "9"};
    const auto& k = app::KindTypeText;
    app::BoardAxisList.models = {k[1], k[2], k[3], k[1]};
    sysMklist_frm& w = Open();
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 5);
    w.Timer1->Fire();
    ASSERT_TRUE(w.IsLoaded());
    for (int row = 1; row <= 3; ++row) {
        EXPECT_NE(w.MSFlexGrid1->TextMatrix(row, 1), "----") << row;
        EXPECT_EQ(StationCell(w, row), kPresent) << row;
    }
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(4, 1), "----");
    EXPECT_EQ(StationCell(w, 4), kGrey);

    // The middle axis stops answering: its own row greys, the one of axis 5 stays present.
    ASSERT_EQ(control->SetStationAnswering(3, 0), S_OK);
    w.Timer1->Fire();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(StationCell(w, 1), kPresent);
    EXPECT_EQ(StationCell(w, 2), kGrey);
    EXPECT_EQ(StationCell(w, 3), kPresent);
    EXPECT_EQ(StationCell(w, 4), kGrey);
}

TEST_F(SysMklistTest, AnEmptyEntryEndsTheListAndOfflineShowsDashes) {
    app::HostStationList = {"1", "", "5"};
    app::IsOnline = false;
    Answer(1);
    sysMklist_frm& w = Open();
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221"}));
    EXPECT_EQ(Row(w, 1), (std::vector<std::string>{"1", "----", "----", "----", "----", "----"}));
    EXPECT_EQ(StationCell(w, 1), kGrey);
    EXPECT_FALSE(w.Timer1->Running());
}

TEST_F(SysMklistTest, AFailedPresenceReadClosesTheWindowAndCountsTheLinkLost) {
    sysMklist_frm& w = Open();
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", static_cast<LONG>(0x80010014)), S_OK);
    for (int i = 0; i < 4; ++i) Answer(1);
    w.Timer1->Fire();
    EXPECT_EQ(Shown().at(0), "0250");
    EXPECT_TRUE(app::CommLost);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(SysMklistTest, WithoutAStatusCommandTheStatusColumnShowsDashes) {
    app::ModelCommonFile = "no such table.dat";
    sysMklist_frm& w = Open();
    w.Timer1->Fire();
    EXPECT_NE(w.MSFlexGrid1->TextMatrix(1, 1), "----");
    EXPECT_EQ(w.MSFlexGrid1->TextMatrix(1, 2), "----");
}

TEST_F(SysMklistTest, AColumnOrRowDraggedTooSmallComesBackOnTheNextMouseMove) {
    sysMklist_frm& w = Open();
    w.MSFlexGrid1->SetColWidth(2, 20);
    w.MSFlexGrid1->SetRowHeight(1, 20);
    w.MSFlexGrid1_MouseMove();
    EXPECT_NEAR(w.MSFlexGrid1->ColWidth(2), 100, 15);
    EXPECT_NEAR(w.MSFlexGrid1->RowHeight(1), 100, 15);
}

}  // namespace
}  // namespace twr::comm
