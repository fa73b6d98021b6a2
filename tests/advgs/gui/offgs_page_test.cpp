// The wizard's off-line page as a person runs it: the run button shows the progress dialog, whose
// bar follows the search while the events run; the dialog's Cancel button and its close box stop
// the search; a refused discard shows no dialog. The simulation entry is the scripted stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <array>

#include "advgs/engine/offline_pool.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_run_offgs_frm.h"
#include "advgs/io/command_file.h"
#include "advgs/offline_sim_fake.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "platform/forms/controls.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace offgs_page_test {

namespace fake = test::offsim_fake;

HeaParamRow PageRow(const std::string& abbrev, const std::string& value) {
    HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

// A gain set of a rigid machine with PG1 searched over five values.
HeaData PageSearchRecord() {
    HeaData r;
    r.PositionCount = 1;
    r.CommandCount = 1;
    r.GainRows = {PageRow("GD2", "2.0"), PageRow("PG1", "30"),   PageRow("PG2", "60"),
                  PageRow("VG2", "720"), PageRow("VIC", "20.0"), PageRow("FFC", "100")};
    r.SystemRows = {PageRow("CMX", "1"), PageRow("CDV", "1"), PageRow("COP3", "0001")};
    r.Target.InPosition = PageRow("INP", "100");
    r.Target.InPosition.Range = "0-65535";
    r.Target.PulseScale = 1.0;
    r.Target.Overshoot = "100";
    r.OffGsAnalogChannels.resize(3);
    r.OffGsAnalogChannels[0].SignalCode = 4;
    r.OnGsSignals.resize(4);
    SearchParam p;
    p.Row = PageRow("PG1", "30");
    p.PointCount = 5;
    for (std::int16_t k = 1; k <= 5; ++k) {
        p.SearchOrder.push_back(k);
        p.Candidates.push_back(std::to_string(10 * k));
    }
    r.SearchParams = {p};
    r.SearchParamCount = 1;
    return r;
}

class OffGsPageTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        fake::Install();
        OfflineSimPool::SetWorkerCountOverride(2);
        Wire();
        for (int i = 0; i < 20; ++i) Answer(1);
        w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        // The page as the F/B tuning leaves it, shown.
        w->OffGsHea = PageSearchRecord();
        HeaMachineData machine;
        machine.SampleTime = "0.000111111111111111";
        machine.ModelA = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        machine.ModelB = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        machine.ModelC = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        machine.ModelD = kinemath::Matrix(1, 1, std::vector<double>{0.0});
        w->HeaMachineData = {machine};
        HeaCommandData command;
        command.GraphAnalogChannels[0].SignalCode = 4;
        command.GraphAnalogChannels[1].SignalCode = 2;
        for (int i = 0; i < 100; ++i) {
            command.TimeAxis.push_back(i * 0.5);
            command.GraphAnalogChannels[0].Samples.push_back(i < 50 ? 10.0 * i : 0.0);
            command.GraphAnalogChannels[1].Samples.push_back(0.0);
        }
        command.SampleCount = 100;
        w->HeaCommandData = {command};
        w->HeaMotorConstants.Col80To89 = "262144";
        HeaPageDone = {true, true, true, true, false, false, false};
        w->FrameHEA[w->FrameIndex]->SetVisible(false);
        w->FrameHEA[4]->SetVisible(true);
        w->OffGsFrameEnable(false, true);
        QApplication::processEvents();
        ui.Clear();
        for (int i = 0; i < 20; ++i) Answer(1);
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        OfflineSimPool::SetWorkerCountOverride(0);
        kinemath::test::Reset();
        HeaPageDone = {};
        WindowFixture::TearDown();
    }
    static HeaRunOffGs_frm* Dialog() {
        return dynamic_cast<HeaRunOffGs_frm*>(forms::FindLoadedForm("HeaRunOffGs_frm"));
    }
    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    bool Shows(const char* number) const {
        const auto shown = Shown();
        return std::find(shown.begin(), shown.end(), number) != shown.end();
    }

    DivoDevUDE_frm* w = nullptr;
};

TEST_F(OffGsPageTest, TheRunButtonRunsTheSearchInItsDialogWhoseBarFollowsIt) {
    std::vector<int> bar;
    std::vector<std::string> layout;
    app::Hooks().processEvents = [&] {
        QApplication::processEvents();
        HeaRunOffGs_frm* d = Dialog();
        ASSERT_NE(d, nullptr);
        if (bar.empty()) layout = test::FormLayoutFindings(*d);
        bar.push_back(d->ProgressBar->Value());
        // Nothing can start a second run or change the page meanwhile.
        EXPECT_FALSE(w->CommandOffGs->Enabled());
        EXPECT_FALSE(w->CommandNextFrame->Enabled());
    };
    Click(*w->CommandOffGs);

    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(w->OffGsResult);
    EXPECT_TRUE(HeaPageDone[4]);
    EXPECT_EQ(fake::Calls().size(), 5u);
    EXPECT_TRUE(layout.empty()) << layout.front();
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_EQ(bar.back(), 100);
    EXPECT_FALSE(Shows("0480"));
    EXPECT_FALSE(Shows("0400"));
    EXPECT_TRUE(w->CommandSelectBestOffGs->Enabled());
    EXPECT_TRUE(w->CommandOffGs->Enabled());
    EXPECT_TRUE(w->CommandNextFrame->Enabled());
}

// The dialog's Cancel button and its close box, used while the search runs: the search ends at its
// next check with "0480", and the page keeps its result controls off.
TEST_F(OffGsPageTest, CancelOrTheCloseBoxStopTheSearch) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel button");
        fake::Install();
        int passes = 0;
        app::Hooks().processEvents = [&] {
            QApplication::processEvents();
            if (++passes != 3) return;
            HeaRunOffGs_frm* d = Dialog();
            ASSERT_NE(d, nullptr);
            if (closeBox)
                d->Unload(forms::vbFormControlMenu);
            else
                Click(*d->Command);
        };
        Click(*w->CommandOffGs);

        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_TRUE(Shows("0480"));
        EXPECT_FALSE(w->OffGsResult);
        EXPECT_FALSE(HeaPageDone[4]);
        EXPECT_LT(w->OffGsResultTable.Cell(0, 0)[4].SettlingTime.Dir1, 0.0);
        EXPECT_FALSE(w->CommandSelectBestOffGs->Enabled());
        EXPECT_TRUE(w->CommandOffGs->Enabled());
        EXPECT_TRUE(w->CommandNextFrame->Enabled());
        ui.Clear();
        for (int i = 0; i < 20; ++i) Answer(1);
    }
}

TEST_F(OffGsPageTest, ARefusedDiscardRunsNothing) {
    HeaPageDone[4] = true;  // results exist: "0420" asks first
    ui.Clear();
    Answer(2);
    Click(*w->CommandOffGs);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(HeaPageDone[4]);
    EXPECT_TRUE(w->CommandSelectBestOffGs->Enabled());
    EXPECT_TRUE(w->CommandOffGs->Enabled());
}

// After a run the gain-selection button takes the recommended gains on to the on-line record,
// whose values the final page's summary shows; without any result to take it refuses.
TEST_F(OffGsPageTest, TheGainSelectionTakesTheRecommendedGainsOnToTheOnLineSearch) {
    app::Hooks().processEvents = [] {};
    Click(*w->CommandOffGs);
    ASSERT_TRUE(w->OffGsResult);
    const std::int32_t recommended = w->OffGsHea.RecommendedResult;
    ASSERT_GE(recommended, 0);
    ui.Clear();
    for (int i = 0; i < 5; ++i) Answer(1);
    w->ComboSetPosition[1]->SetListIndex(1);
    w->ComboSetCommand[1]->SetListIndex(1);
    Click(*w->CommandSelectBestOffGs);
    EXPECT_EQ(w->OffGsHea.SelectedResult, recommended);
    EXPECT_EQ(w->OnGsHea.SelectedResult, recommended);
    const std::string pg1 = std::to_string(10 * (recommended + 1));
    EXPECT_EQ(w->OnGsHea.GainRows[1].Value, pg1);
    w->SetHeaResult();
    EXPECT_EQ(w->LabelLast[32]->Caption(), pg1);
    EXPECT_EQ(w->LabelLast[26]->Caption(), "OK");
    EXPECT_EQ(w->LabelLast[40]->Caption(), "----");  // no FILT row in this record

    w->OffGsHea.UserResult = -1;
    w->OffGsHea.RecommendedResult = -1;
    ui.Clear();
    Answer(1);
    Click(*w->CommandSelectBestOffGs);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0481"});
    EXPECT_EQ(w->OffGsHea.SelectedResult, recommended);
}

// Before a finished search the page shows nothing; afterwards a fresh list layout comes back as a
// refill. A loaded record shows the gains of its selected result, the page as visible as before.
TEST_F(OffGsPageTest, TheResultDisplayAndALoadedRecord) {
    ui.Clear();
    std::int16_t flag = -1;
    EXPECT_TRUE(w->ShowOffGsResult(flag));
    EXPECT_EQ(flag, -1);
    EXPECT_TRUE(Shown().empty());
    HeaPageDone[4] = true;
    for (int i = 0; i < 4; ++i) Answer(1);
    for (auto [given, returned] : {std::pair<std::int16_t, std::int16_t>{-1, 2}, {0, 0}, {2, 2}}) {
        flag = given;
        EXPECT_TRUE(w->ShowOffGsResult(flag));
        EXPECT_EQ(flag, returned);
    }

    w->OffGsHea.RecommendedResult = 1;
    w->OffGsHea.SelectedResult = 3;
    w->FrameHEA[4]->SetVisible(false);
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    EXPECT_TRUE(w->SetHeaDataToOffGsWindow());
    EXPECT_EQ(w->OffGsHea.GainRows[1].Value, "40");
    EXPECT_FALSE(w->FrameHEA[4]->Visible());
    EXPECT_TRUE(w->CommandSelectBestOffGs->Enabled());
}

}  // namespace offgs_page_test
}  // namespace twr::advgs

#include <QTableWidget>
#include <QTest>

#include "advgs/display/result_map.h"
#include "advgs/display/result_marks.h"
#include "platform/forms/chart.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"

namespace twr::advgs {
namespace offgs_page_test {

// The page after a real run over PG1 (5 values) and VG2 (3 values): every gain set settles and
// overshoots differently, so each has a map cell and a chart spot of its own.
class OffGsPicksTest : public OffGsPageTest {
protected:
    void SetUp() override {
        OffGsPageTest::SetUp();
        HeaData& r = w->OffGsHea;
        r.SearchParams[0].Row.ParamNo = "07";
        SearchParam vg2;
        vg2.Row = PageRow("VG2", "720");
        vg2.Row.ParamNo = "08";
        vg2.PointCount = 3;
        for (std::int16_t k = 1; k <= 3; ++k) {
            vg2.SearchOrder.push_back(k);
            vg2.Candidates.push_back(std::to_string(100 * k));
        }
        r.SearchParams.push_back(vg2);
        r.SearchParamCount = 2;
        fake::TheState().script = [](const fake::Call& c) {
            fake::Answer a;
            const double vg2Step = c.Param(15) / 100.0;  // 1 .. 3
            a.eval = {0, c.Pg1() + vg2Step, 2.0 * vg2Step + c.Pg1() / 10.0, 0, 0, 0, 0};
            return a;
        };
        app::Hooks().processEvents = [] {};
        Click(*w->CommandOffGs);
        ASSERT_TRUE(w->OffGsResult);
        recommended = w->OffGsHea.RecommendedResult;
        ASSERT_GE(recommended, 0);
        ui.Clear();
    }
    const std::vector<GsResult>& Cell() const { return w->OffGsResultTable.Cell(1, 1); }
    // Settling time and overshoot of a gain set as the chart shows them.
    QPointF ChartPixel(std::int32_t index) const {
        const GsResult& g = Cell()[static_cast<std::size_t>(index)];
        return w->TChartOffGs[0]->PixelOf(g.Overshoot.Dir1, g.SettlingTime.Dir1);
    }
    MapPoint MapCentre(std::int32_t index) const {
        forms::PictureBox& map = *w->PictureOffGsResult[0];
        MapLayout layout;
        InitMapLayout(layout, 5, 3);
        CalcMapLayout(map.Width(), map.Height(), layout, 5, 3);
        const MapPoint cell = GainSetMapCell(w->OffGsHea, index);
        return layout.CellCentres[static_cast<std::size_t>(cell.y)][static_cast<std::size_t>(cell.x)];
    }
    QColor MapPixel(const MapPoint& at) const {
        return w->PictureOffGsResult[0]->Image().pixelColor(at.x / 15, at.y / 15);
    }
    int CurrentResult() const {
        forms::FlexGrid& list = *w->VSFlexGridOffGsResultList;
        return std::stoi(list.TextMatrix(list.Row(), 0)) - 1;
    }
    // A result's row of the list, clicked where a person clicks it.
    void ClickListRow(std::int32_t index) {
        forms::FlexGrid& list = *w->VSFlexGridOffGsResultList;
        list.SetTopRow(index + 2);
        QApplication::processEvents();
        auto* table = qobject_cast<QTableWidget*>(list.Widget());
        ASSERT_NE(table, nullptr);
        const QRect cell = table->visualRect(table->model()->index(index + 2, 2));
        test::ClickInWindow(table->viewport(), cell.center());
    }
    std::int32_t recommended = -1;
};

// The run leaves the chart shown with every gain set and the recommended mark; the list is laid
// out for the two parameters and the five evaluations, its rows numbered and filled.
TEST_F(OffGsPicksTest, TheRunShowsTheChartAndTheListOfTheCell) {
    EXPECT_TRUE(w->TChartOffGs[0]->Visible());
    EXPECT_FALSE(w->PictureOffGsResult[0]->Visible());
    EXPECT_FALSE(w->PictureINPSlash[0]->Visible());
    EXPECT_EQ(w->TChartOffGs[0]->SeriesCount(), 15 + 1);
    EXPECT_EQ(w->TChartOffGs[0]->Image().pixelColor(ChartPixel(recommended).toPoint()), QColor(0, 255, 0));
    forms::FlexGrid& list = *w->VSFlexGridOffGsResultList;
    ASSERT_EQ(list.Cols(), 8);
    EXPECT_EQ(list.Rows(), 2 + 15);
    EXPECT_EQ(list.TextMatrix(1, 1), "PB07(PG1)");
    EXPECT_EQ(list.TextMatrix(1, 2), "PB08(VG2)");
    EXPECT_EQ(list.TextMatrix(1, 3), "Overshoot\r\n[pulse]");
    EXPECT_EQ(list.TextMatrix(1, 4), "Settling time");
    const std::vector<int> widths = {300, 1100, 1100, 1000, 1000, 1000, 1000, 1000};
    // Whole pixels of 15 twips.
    for (int c = 0; c < 8; ++c) EXPECT_NEAR(list.ColWidth(c), widths[static_cast<std::size_t>(c)], 15) << c;
    EXPECT_NEAR(list.RowHeight(1), 500, 15);
    EXPECT_EQ(list.TextMatrix(2 + 14, 0), "15");
    EXPECT_EQ(list.CellBackColorAt(2 + recommended, 1), kRecommendedRowColor);
    for (const std::string& finding : test::FormLayoutFindings(*w)) ADD_FAILURE() << finding;
    EXPECT_TRUE(Shown().empty());
}

// A press on a map cell picks the gain set the cell shows: its dot, its list row coloured and
// current. A right press or one beside every cell keeps the pick.
TEST_F(OffGsPicksTest, APressOnAMapCellPicksItsResult) {
    w->ComboSelectResultOff[0]->SetListIndex(0);  // the settling-time map
    ASSERT_TRUE(w->PictureOffGsResult[0]->Visible());
    EXPECT_FALSE(w->TChartOffGs[0]->Visible());
    EXPECT_TRUE(w->PictureOffGsColorBar[0]->Visible());
    const std::int32_t pick = recommended == 7 ? 8 : 7;
    const MapPoint at = MapCentre(pick);
    EXPECT_EQ(MapPixel(MapCentre(recommended)), QColor(0, 230, 0));
    test::ClickInWindow(w->PictureOffGsResult[0]->Widget(), QPoint(at.x / 15 + 2, at.y / 15 + 1));
    EXPECT_EQ(w->OffGsHea.UserResult, pick);
    EXPECT_EQ(MapPixel(at), QColor(255, 0, 0));
    EXPECT_EQ(CurrentResult(), pick);
    EXPECT_EQ(w->VSFlexGridOffGsResultList->CellBackColorAt(2 + pick, 1), kUserRowColor);
    EXPECT_TRUE(w->VSFlexGridOffGsResultList->Widget()->hasFocus());
    EXPECT_EQ(w->OffGsHea.SelectedResult, -1);  // only the gain selection adopts

    struct Press {
        const char* what;
        QPoint at;
        Qt::MouseButton button;
    };
    const MapPoint other = MapCentre(pick == 7 ? 2 : 3);
    for (const Press& p : {Press{"right button", QPoint(other.x / 15, other.y / 15), Qt::RightButton},
                           Press{"beside the cells", QPoint(2, 2), Qt::LeftButton}}) {
        SCOPED_TRACE(p.what);
        test::ClickInWindow(w->PictureOffGsResult[0]->Widget(), p.at, test::ClickKind::Single, p.button);
        EXPECT_EQ(w->OffGsHea.UserResult, pick);
        EXPECT_EQ(MapPixel(at), QColor(255, 0, 0));
        EXPECT_NE(MapPixel(other), QColor(255, 0, 0));
        EXPECT_EQ(CurrentResult(), pick);
    }
    EXPECT_TRUE(Shown().empty());
}

// A click on a chart point picks that gain set; on the green mark the recommended one.
TEST_F(OffGsPicksTest, AClickOnAChartPointPicksItsResult) {
    forms::Chart& chart = *w->TChartOffGs[0];
    const std::int32_t pick = recommended == 11 ? 12 : 11;
    test::ClickInWindow(chart.Widget(), ChartPixel(pick).toPoint());
    EXPECT_EQ(w->OffGsHea.UserResult, pick);
    EXPECT_EQ(chart.Image().pixelColor(ChartPixel(pick).toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(chart.Image().pixelColor(ChartPixel(recommended).toPoint()), QColor(0, 255, 0));
    EXPECT_EQ(CurrentResult(), pick);
    EXPECT_EQ(w->VSFlexGridOffGsResultList->CellBackColorAt(2 + pick, 1), kUserRowColor);

    test::ClickInWindow(chart.Widget(), ChartPixel(recommended).toPoint());
    EXPECT_EQ(w->OffGsHea.UserResult, recommended);
    EXPECT_EQ(CurrentResult(), recommended);
    EXPECT_TRUE(Shown().empty());
}

// Moving to a list row by mouse or key picks its result on the chart and the map; a refilled list
// makes the pick's row current again.
TEST_F(OffGsPicksTest, AListRowPicksItsResultOnTheChartAndTheMap) {
    const std::int32_t pick = recommended == 4 ? 5 : 4;
    ClickListRow(pick);
    EXPECT_EQ(w->OffGsHea.UserResult, pick);
    EXPECT_EQ(w->TChartOffGs[0]->Image().pixelColor(ChartPixel(pick).toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(w->VSFlexGridOffGsResultList->CellBackColorAt(2 + pick, 1), kUserRowColor);
    QTest::keyClick(w->VSFlexGridOffGsResultList->Widget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(w->OffGsHea.UserResult, pick + 1);
    w->ComboSelectResultOff[0]->SetListIndex(1);  // the overshoot map
    EXPECT_EQ(MapPixel(MapCentre(pick + 1)), QColor(255, 0, 0));

    // Laid out and refilled: the pick's row is current again; no row is picked by the program.
    w->VSFlexGridOffGsResultList->SetRow(2);
    w->OffGsHea.UserResult = 9;
    std::int16_t flag = -1;
    EXPECT_TRUE(w->ShowOffGsResult(flag));
    EXPECT_EQ(flag, 2);
    EXPECT_EQ(CurrentResult(), 9);
    EXPECT_EQ(w->OffGsHea.UserResult, 9);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace offgs_page_test
}  // namespace twr::advgs

#include "platform/forms/picture.h"

namespace twr::advgs {
namespace offgs_page_test {

// Each page's result part and settings part go on and off apart; the legend shows its dark
// pictures while the results are off; the on-line graph button shows only for recorded graphs.
TEST_F(OffGsPageTest, TheResultAndSettingsPartsOfBothPagesTurnOnAndOffApart) {
    auto shows = [](forms::PictureBox& box, const char* file) {
        return box.ShownPicture().Image() == forms::LoadPicture(app::DataFolder + file).Image();
    };
    struct Page {
        int number;
        std::vector<forms::Control*> results, settings;
        std::array<forms::PictureBox*, 4> legend;
    };
    const std::vector<Page> pages = {
        {4,
         {w->Frame1[0].get(), w->ComboSelectResultOff[0].get(), w->VSFlexGridOffGsResultList.get(),
          w->ComboSetPosition[1].get(), w->ComboSetCommand[1].get(), w->CommandSelectBestOffGs.get(),
          w->CommandShowGpfOffGs.get(), w->PictureOffGsResult[0].get(), w->TChartOffGs[0].get(), w->Label1[8].get(),
          w->Label1[9].get(), w->Label1[12].get(), w->Label1[13].get(), w->Label1[16].get()},
         {w->CommandSetDetail[2].get(), w->VSFlexGridOffGS.get(), w->CommandOffGs.get()},
         {w->Image2[10].get(), w->Image2[12].get(), w->Image2[11].get(), w->Image2[1].get()}},
        {5,
         {w->Frame1[1].get(), w->ComboSelectResult[0].get(), w->VSFlexGridGsResultList.get(),
          w->ComboSetPosition[2].get(), w->ComboSetCommand[2].get(), w->ComboSetCcwOrCw.get(),
          w->CommandSelectBestOnGs.get(), w->CommandShowGpfOnGs.get(), w->PictureGsResult[0].get(),
          w->TChartOnlineGs[0].get(), w->Label1[6].get(), w->Label1[7].get(), w->Label1[10].get(), w->Label1[11].get(),
          w->Label1[17].get()},
         {w->CommandSetDetail[3].get(), w->VSFlexGridOnGS.get(), w->CommandStartOnLGS.get()},
         {w->Image2[7].get(), w->Image2[9].get(), w->Image2[8].get(), w->Image2[14].get()}},
    };
    w->OnGsHea.SaveGraphs = false;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.number);
        for (bool results : {false, true}) {
            for (bool settings : {true, false}) {
                if (p.number == 4)
                    w->OffGsFrameEnable(results, settings);
                else
                    w->OnGsFrameEnable(results, settings);
                for (forms::Control* c : p.results) EXPECT_EQ(c->Enabled(), results) << c->QualifiedName();
                for (forms::Control* c : p.settings) EXPECT_EQ(c->Enabled(), settings) << c->QualifiedName();
            }
            const std::array<const char*, 4> files =
                results ? std::array<const char*, 4>{"HEAclick.bmp", "HEAgreen.bmp", "HEApink.bmp", "HEAorange.bmp"}
                        : std::array<const char*, 4>{"HEAclick_dark.bmp", "HEAdark.bmp", "HEAdark.bmp", "HEAdark.bmp"};
            for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(shows(*p.legend[i], files[i])) << files[i];
        }
    }
    EXPECT_FALSE(w->CommandShowGpfOnGs->Visible());
    w->OnGsHea.SaveGraphs = true;
    w->OnGsFrameEnable(false, true);
    EXPECT_TRUE(w->CommandShowGpfOnGs->Visible());
    // The result lists laid out for one searched parameter: off-line n + 6, on-line n + 4 columns.
    w->OnGsHea = w->OffGsHea;
    w->SetOffGsResultList();
    w->SetOnGsResultList();
    EXPECT_EQ(w->VSFlexGridOffGsResultList->Cols(), 7);
    EXPECT_EQ(w->VSFlexGridGsResultList->Cols(), 5);
    EXPECT_EQ(w->VSFlexGridGsResultList->TextMatrix(0, 1), "Gains");
    EXPECT_EQ(w->VSFlexGridGsResultList->TextMatrix(1, 4), "In-position break");
}

}  // namespace offgs_page_test
}  // namespace twr::advgs
