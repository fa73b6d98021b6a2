// The gain map window as a person uses it, against the simulated type-20 amplifier: opened online
// and offline, a result opened through the File menu's kind, the cursor dragged over the map, the
// legend's ends dragged, the chosen gains written and verified, the window closed or kept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/kinemath_binding.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "graph/cls_graph2.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/gain_search_file.h"
#include "support/form_layout.h"
#include "support/window_fixture.h"
#include "tuning/gain_map.h"
#include "tuning/gui/gain_frm.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

using project::GainSearchData;

// The top bit makes this a failing HRESULT. The cast is needed because the literal is unsigned and
// lies above the largest positive LONG.
constexpr LONG kGainRefusedCode = static_cast<LONG>(0x80A00102);

// Records the menu states and the main-menu items asked for; the items start enabled and report
// their state before each change.
struct MenuShell : app::MainShell {
    std::vector<int> states;
    // Kept in the order of the calls, as the closing test compares the whole sequence.
    std::vector<std::pair<int, int>> items;
    std::map<int, std::int16_t> enabled;
    void SetMenuState(std::int16_t code, std::int16_t) override { states.push_back(code); }
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) override {
        items.emplace_back(code, flag);
        // Inserts -1 the first time an item is named and otherwise leaves the stored state alone.
        // Switching item 2 off twice therefore reports -1 the first time and 0 the second, which
        // is what a window has to cope with when it is activated again.
        const auto at = enabled.try_emplace(code, std::int16_t{-1}).first;
        previous = at->second;
        at->second = flag;
    }
};

// The difference list window of the verify, as far as the map window fills it.
struct DifferenceList : forms::Form {
    DifferenceList() : Form("gainsearchmsg_frm", forms::FormKind::TopLevel) {
        for (int i = 0; i < 18; ++i)
            Label4[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label4", i);
    }
    // Three labels make a row: the name, the amplifier's value and the map's value. Eighteen give
    // room for six rows, and an empty name means that the row is unused.
    std::array<std::unique_ptr<forms::Label>, 18> Label4;
    forms::CommandButton Command1{*this, "Command1"};
};

// Each test starts online with empty search data and no map window. The result data, the run flags
// and the selected file path are globals shared with the window, so tests can set them directly
// and see what the window makes of them.
class GainFrmTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        text::SetLocaleDecimalSymbol(".");
        // The search data outlives a test, so a result from the one before must be cleared, or the
        // window would open with it.
        project::ResetGainSearchData();
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        ui.Clear();
        Wire();
        // Registered under the name of the difference list, so that the verify opens a window
        // whose labels a test can read.
        forms::RegisterFormType("gainsearchmsg_frm", [] { return std::make_unique<DifferenceList>(); });
        // The shell is a member of the fixture and is registered by address, so TearDown has to
        // take it back before the fixture goes away.
        app::SetShell(&shell);
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
    }
    void TearDown() override {
        // The map window refuses to close while this flag is set, so it is cleared before the
        // windows are taken down.
        GainRunWindowOpen = false;
        WindowFixture::TearDown();
        app::SetShell(nullptr);
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    // Returns null if the window did not stay loaded. After an Unload it gives a new window, which
    // reads the parameters afresh.
    gain_frm* Open() {
        forms::ShowForm("gain_frm");
        QApplication::processEvents();
        return dynamic_cast<gain_frm*>(forms::FindLoadedForm("gain_frm"));
    }
    void Poke(int group, int number, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(group, number, value.c_str()), S_OK);
    }
    static std::string Held(const char* group, const char* number) {
        LONG valueType = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, valueType, value), -1);
        // Padding around a value is not part of the comparison.
        return text::Trim(value);
    }
    static void Press(forms::Control& c) {
        QWidget* w = c.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    // Builds the event by Qt's rules: a move names no button of its own but lists the one held,
    // and a release no longer lists the button let go. Sent straight to the widget, the event also
    // arrives for points outside it, such as x = -10 in the legend test, as it does when a real
    // drag leaves the box.
    static void Mouse(forms::PictureBox& box, QEvent::Type type, QPoint at, Qt::MouseButton button) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), box.Widget()->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(box.Widget(), &e);
        QApplication::processEvents();
    }
    // A 5 x 5 result with evaluation values rising along each row and upwards, and a clear best
    // cell (2, 3); saved as a gain search file.
    std::string SaveResult() {
        auto& d = GainSearchData;
        d.GridChoice = 0;
        d.GridPoints = 5;
        d.PG1Low = "20", d.PG1High = "60", d.PG2Low = "40", d.PG2High = "80";
        // The VIC axis falls from 30.0 to 10.0, so its "low" end is the larger number and its step
        // is negative.
        d.VG2Low = "1000", d.VG2High = "3000", d.VICLow = "30.0", d.VICHigh = "10.0";
        // The first two elements of a map hold its numbers of rows and columns, here 5 and 5; the
        // cells follow from index 2.
        for (auto* map : {&d.SettleMap, &d.OvershootMap, &d.EvalMap, &d.InpBreakMap}) {
            map->fill(0);
            (*map)[0] = (*map)[1] = 5;
        }
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 5; ++c) {
                // Rows and columns count from 1. Cell (1, 1) is element 2, cell (2, 3) is 5 + 3 +
                // 1 = 9, and the last cell (5, 5) is 26.
                const auto k = static_cast<std::size_t>((r - 1) * 5 + c + 1);
                d.EvalMap[k] = 100 + 10 * r + c;
                d.SettleMap[k] = 5 + r;
                d.OvershootMap[k] = c;
            }
        // By the formula this cell would be 123. With 50 it is the lowest value of the map and so
        // the best cell, and the evaluation values run from 50 to 155, the ends the legend test
        // starts from.
        d.EvalMap[static_cast<std::size_t>((2 - 1) * 5 + 3 + 1)] = 50;
        d.ResultValid = true;
        const std::string path = (tempDir / "result.gan").string();
        // The save takes its file name from this global, not from an argument.
        app::SelectedFilePath = path;
        EXPECT_TRUE(project::GanFileSave());
        return path;
    }
    // Opens the file through the operations registered for the window's kind, the way the File
    // menu reaches them. The result is 11 for an opened file and -1 for a refused one; -2 is the
    // helper's own value for a missing operation, so the three cannot be confused.
    std::int16_t FileOpen(const std::string& path) {
        app::SelectedFilePath = path;
        const app::WindowFileOperations* ops = app::FindWindowFileOperations(kGainMapWindowKind);
        EXPECT_NE(ops, nullptr);
        return ops && ops->open ? ops->open() : -2;
    }
    // Gains and evaluation of the 5 x 5 result, as the read-out shows them for cell (r, c).
    static std::array<std::string, 4> CellGains(int r, int c) {
        // The row gives the first gain, the column the other three. Four steps span each axis: (60
        // - 20) / 4 = 10, (80 - 40) / 4 = 10, (3000 - 1000) / 4 = 500 and (10 - 30) / 4 = -5. Cell
        // (2, 3) is thus 30, 60, 2000 and 20.0, cell (5, 1) is 60, 40, 1000 and 30.0. Adding 0.5
        // before floor rounds halves up, for the last gain at one decimal.
        return {vb::CStr(std::floor(20 + (r - 1) * 10.0 + 0.5)), vb::CStr(std::floor(40 + (c - 1) * 10.0 + 0.5)),
                vb::CStr(std::floor(1000 + (c - 1) * 500.0 + 0.5)),
                vb::Format(std::floor((30 - (c - 1) * 5.0) * 10 + 0.5) / 10, "###0.0")};
    }
    static std::array<std::string, 4> ShownGains(const gain_frm& w) {
        std::array<std::string, 4> g;
        for (std::size_t i = 0; i < 4; ++i) g[i] = text::Trim(w.Label2[i]->Caption());
        return g;
    }

    void PressWithTheLinkGone(int button);

    MenuShell shell;
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

// Visible text controls of one container that overlap, or captions wider than their control.
std::vector<std::string> GainLayoutFindings(forms::Form& form) {
    std::vector<std::string> findings;
    std::vector<forms::Control*> shown;
    for (forms::Control* c : form.Controls()) {
        QWidget* w = c->Widget();
        // Hidden controls and those without a caption cannot disturb the reader, and their
        // geometry may overlap on purpose.
        if (!w || !w->isVisibleTo(form.Window()) || c->Caption().empty()) continue;
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QPushButton*>(w) && !qobject_cast<QRadioButton*>(w) &&
            !qobject_cast<QCheckBox*>(w))
            continue;
        shown.push_back(c);
        if (auto face = test::FaceFinding(c->QualifiedName(), w->font())) findings.push_back(*face);
        // Both rectangles are in the parent's coordinates, so a control that sticks out of its
        // frame on any side is found.
        if (!w->parentWidget()->rect().contains(w->geometry())) findings.push_back(c->QualifiedName() + " reaches out");
        const QFontMetrics fm(w->font());
        // A label can use its whole contents width; for buttons, radio buttons and check boxes 24
        // pixels are taken off for the frame or the mark.
        const int room = qobject_cast<QLabel*>(w) ? w->contentsRect().width() : w->width() - 24;
        if (fm.horizontalAdvance(QString::fromStdString(c->Caption())) > room)
            findings.push_back(c->QualifiedName() + " cuts \"" + c->Caption() + "\"");
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            QWidget* a = shown[i]->Widget();
            QWidget* b = shown[j]->Widget();
            // Geometry is relative to the parent, so two controls can be compared only within the
            // same container. Starting j at i + 1 reports each pair once.
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                findings.push_back(shown[i]->QualifiedName() + " overlaps " + shown[j]->QualifiedName());
        }
    for (std::string& f : test::ReadabilityFindings(form)) findings.push_back(std::move(f));
    return findings;
}

TEST_F(GainFrmTest, OpenedOnlineTheLimitsComeFromTheResponseLevel) {
    struct Case {
        const char16_t* level;
        double low, high;
    };
    // The map spans from four levels below the response level up to the level itself, but not
    // below 1: level 12 gives 8 to 12, level 3 gives 1 to 3 instead of -1 to 3.
    for (const Case c : {Case{u"12", 8, 12}, Case{u"3", 1, 3}}) {
        Poke(0, 9, c.level);
        Poke(1, 6, u"2.0");
        gain_frm* w = Open();
        ASSERT_NE(w, nullptr);
        // The level literals are plain digits, so copying the UTF-16 units one by one into a
        // std::string is enough; the second unit tells whether there are one or two digits.
        EXPECT_EQ(text::Trim(app::TuningValue[25]), std::string(c.level, c.level + (c.level[1] ? 2 : 1)));
        std::array<double, 9> low{}, high{};
        // The expected axis ends are calculated with the library's own function. Its elements 2
        // and 5 are the gains on the two axes, shown rounded to whole numbers.
        ASSERT_EQ(kinemath::atu_gain(low, c.low, 3.0, 1.0), 0);
        ASSERT_EQ(kinemath::atu_gain(high, c.high, 3.0, 1.0), 0);
        EXPECT_EQ(w->Label8[0]->Caption(), vb::CStr(std::floor(low[2] + 0.5))) << c.low;
        EXPECT_EQ(w->Label8[1]->Caption(), vb::CStr(std::floor(high[2] + 0.5)));
        EXPECT_EQ(w->Label9[0]->Caption(), vb::CStr(std::floor(low[5] + 0.5)));
        EXPECT_EQ(w->Label9[1]->Caption(), vb::CStr(std::floor(high[5] + 0.5)));
        // No result: cursor and optimisation off, read-out "---", nothing shown.
        EXPECT_FALSE(w->Command4->Enabled());
        EXPECT_FALSE(w->Command5->Enabled());
        EXPECT_TRUE(w->Command1->Enabled());
        EXPECT_TRUE(w->Command3->Enabled());
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(w->Label2[i]->Caption(), "---");
            EXPECT_EQ(w->Label5[i]->Caption(), "---");
        }
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(GainLayoutFindings(*w), std::vector<std::string>{});
        // Closed here so that the next case opens a new window and reads the newly poked level.
        w->Unload();
    }
}

TEST_F(GainFrmTest, TheLegendRunsThroughTheColourScale) {
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    const QImage& legend = w->Picture2->Image();
    // Lines two pixels wide, each covering its x and the pixel left of it: left of 127 a pixel
    // shows its own index, from 127 on the next one (index 128 drawn twice at x = 128).
    const auto color = [](int index) {
        // A VB colour keeps red in its lowest byte, then green, then blue, the reverse of the
        // usual RRGGBB, so the bytes are taken out from the low end upwards.
        const forms::VbColor c = GainScaleColor(index);
        return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    };
    for (int x : {0, 40, 80, 126}) EXPECT_EQ(legend.pixelColor(x, 5), color(x)) << x;
    EXPECT_EQ(legend.pixelColor(127, 5), QColor(0, 255, 0));
    for (int x : {128, 175, 214, 254}) EXPECT_EQ(legend.pixelColor(x, 5), color(x + 1)) << x;
    // By the x + 1 rule the last pixel would ask for index 256, so its dark red is given outright.
    EXPECT_EQ(legend.pixelColor(255, 5), QColor(127, 0, 0));
}

TEST_F(GainFrmTest, OpenedOfflineTheAxesShowTheDefinitionRanges) {
    // Set before Open, because the window decides while opening whether to read from the amplifier
    // or to use the definitions.
    app::IsOnline = false;
    ui.Clear();
    // More answers than the one notice needs: a second notice would then be answered and turn up
    // in Shown, instead of waiting for an answer that is not there.
    for (int i = 0; i < 3; ++i) Answer(1);
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Command1->Enabled());
    EXPECT_FALSE(w->Command3->Enabled());
    std::string symbol, abbrev, name, unit, range, initial;
    // The range comes as one text with the ends joined by "-". It is split at the first one and
    // each part trimmed, to match the two axis labels.
    params::LookupParameterDefinition("1", "7", symbol, abbrev, name, unit, range, initial);
    EXPECT_EQ(w->Label8[0]->Caption() + "-" + w->Label8[1]->Caption(),
              text::Trim(range.substr(0, range.find('-'))) + "-" + text::Trim(range.substr(range.find('-') + 1)));
    EXPECT_FALSE(w->Label9[1]->Caption().empty());
    // The notice once, however often the window is activated.
    w->Activate();
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    // Offline the window must not even try to read a parameter.
    EXPECT_EQ(Calls(u"Parameter_GetData2"), 0);
}

TEST_F(GainFrmTest, FileOpenDrawsTheResultAndARefusedFileLeavesTheWindow) {
    // This also leaves the result in the global search data with ResultValid set, so the refused
    // file below has something to invalidate.
    const std::string path = SaveResult();
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    // A refused file: nothing drawn, buttons unchanged.
    const std::string bad = (tempDir / "bad.gan").string();
    { std::ofstream(bad) << "not a gain search file\n"; }
    ui.Clear();
    Answer(1);
    // The refused open also resets the result's valid flag, so an earlier result does not pass for
    // that of the file.
    EXPECT_EQ(FileOpen(bad), -1);
    EXPECT_FALSE(w->Command4->Enabled());
    EXPECT_FALSE(GainSearchData.ResultValid);
    ui.Clear();
    EXPECT_EQ(FileOpen(path), 11);
    EXPECT_EQ(w->Label10[1]->Caption(), path);
    EXPECT_TRUE(w->Command4->Enabled());
    EXPECT_TRUE(w->Command5->Enabled());
    // The axis ends now come from the file and replace those worked out from the amplifier's
    // response level.
    EXPECT_EQ(w->Label8[0]->Caption(), "20");
    EXPECT_EQ(w->Label9[1]->Caption(), "3000");
    // The best cell (2, 3) is circled and read out; cells are 80 pixels.
    EXPECT_EQ(GainSearchData.MarkRow, 2);
    EXPECT_EQ(GainSearchData.MarkCol, 3);
    const QImage& map = w->Picture1->Image();
    // Row 1 is at the bottom. The centre of column 3 is 2 * 80 + 40 = 200 and that of row 2 is (5
    // - 2) * 80 + 40 = 280. This pixel is white, while one 15 to the right and 15 down is not.
    EXPECT_EQ(map.pixelColor(200, 280), QColor(255, 255, 255));
    EXPECT_NE(map.pixelColor(215, 295), QColor(255, 255, 255));
    EXPECT_EQ(ShownGains(*w), CellGains(2, 3));
}

TEST_F(GainFrmTest, TheCursorFramesTheBestCellAndPicksTheCellUnderTheMouse) {
    const std::string path = SaveResult();
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FileOpen(path), 11);
    Press(*w->Command4);
    ASSERT_TRUE(w->Graph().CursorBtn());
    // Cell (2, 3) lies at column 3, fourth row from the top: 160..239 across, 240..319 down.
    EXPECT_EQ(w->Shape1->Widget()->geometry(), QRect(160, 240, 80, 80));
    // The two cursor lines cross in the middle of the framed cell.
    EXPECT_EQ(w->PicCursorH->Widget()->x(), 200);
    EXPECT_EQ(w->PicCursorV->Widget()->y(), 280);
    // Exactly between the centres of columns 1 and 2 (40 and 120) and rows 1 and 2 from the top.
    Mouse(*w->Picture1, QEvent::MouseButtonPress, QPoint(300, 300), Qt::LeftButton);
    // Pixel 80 is 40 away from both centres, and the tie goes to the left column and the upper
    // row. The upper row on the screen is row 5 of the result, so cell (5, 1) is read out, with
    // the evaluation 100 + 10 * 5 + 1 = 151.
    Mouse(*w->Picture1, QEvent::MouseMove, QPoint(80, 80), Qt::LeftButton);
    EXPECT_EQ(w->PicCursorH->Widget()->x(), 80);
    EXPECT_EQ(w->PicCursorV->Widget()->y(), 80);
    EXPECT_EQ(w->Shape1->Widget()->geometry(), QRect(0, 0, 80, 80));
    EXPECT_EQ(ShownGains(*w), CellGains(5, 1));
    EXPECT_EQ(w->Label5[2]->Caption(), "151.00");
    Mouse(*w->Picture1, QEvent::MouseButtonRelease, QPoint(80, 80), Qt::LeftButton);
    // Dragging moves the cursor alone; the mark stays on the best cell, and the read-out can fall
    // back to it.
    EXPECT_EQ(GainSearchData.MarkRow, 2);
    EXPECT_EQ(GainSearchData.MarkCol, 3);
    // Switched off, the read-out returns to the marked cell.
    Press(*w->Command4);
    EXPECT_FALSE(w->Shape1->Visible());
    EXPECT_EQ(ShownGains(*w), CellGains(2, 3));
}

TEST_F(GainFrmTest, WriteSetsManualModeAndTheChosenGainsThenVerifyAgrees) {
    const std::string path = SaveResult();
    // The mode starts at another value than the 0003 expected later, so that the write must have
    // set it.
    Poke(0, 8, u"0001");
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FileOpen(path), 11);
    ASSERT_TRUE(w->Command8->Enabled());
    struct Case {
        bool cursor;
        int r, c;
    };
    // With the cursor off the marked best cell is written, with it on the cell under the cursor.
    // The second case must therefore change gains that the first one has just stored.
    for (const Case k : {Case{false, 2, 3}, Case{true, 5, 1}}) {
        if (k.cursor) {
            Press(*w->Command4);
            Mouse(*w->Picture1, QEvent::MouseButtonPress, QPoint(30, 30), Qt::LeftButton);
            // (35, 35) lies in the left column and the top row, which is cell (5, 1).
            Mouse(*w->Picture1, QEvent::MouseMove, QPoint(35, 35), Qt::LeftButton);
            Mouse(*w->Picture1, QEvent::MouseButtonRelease, QPoint(35, 35), Qt::LeftButton);
        }
        ui.Clear();
        Answer(1);
        Answer(1);
        Press(*w->Command8);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0096", "0097"})) << k.cursor;
        EXPECT_EQ(Held("0", "8"), "0003");
        const auto g = CellGains(k.r, k.c);
        EXPECT_EQ(Held("1", "7"), g[0]) << k.cursor;
        EXPECT_EQ(Held("1", "8"), g[1]);
        EXPECT_EQ(Held("1", "9"), g[2]);
        // Compared as numbers, since the amplifier may write the same value with other decimals
        // than the map.
        EXPECT_EQ(vb::Val(Held("1", "10")), vb::Val(g[3]));
        ui.Clear();
        Answer(1);
        Answer(1);
        Press(*w->Command9);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"0098", "0099"})) << k.cursor;
    }
    // The amplifier holds another VIC: only VIC is listed.
    Poke(1, 10, u"12.5");
    ui.Clear();
    Answer(1);
    Press(*w->Command9);
    auto* list = dynamic_cast<DifferenceList*>(forms::FindLoadedForm("gainsearchmsg_frm"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Label4[0]->Caption(), w->texts[42]);
    EXPECT_EQ(list->Label4[1]->Caption(), "12.5");
    EXPECT_EQ(list->Label4[2]->Caption(), CellGains(5, 1)[3]);
    // The first label of the second row is empty, so the three gains that agree are not listed.
    EXPECT_EQ(list->Label4[3]->Caption(), "");
    // Cancel writes nothing.
    ui.Clear();
    Answer(2);
    // The writes of the two cases above are already counted, so the count has to start again
    // before the cancelled one.
    control->ResetCounts();
    Press(*w->Command8);
    EXPECT_EQ(Calls(u"Parameter_SetData2"), 0);
}

// Presses the write (8) or verify (9) button after the link is gone.
void GainFrmTest::PressWithTheLinkGone(int button) {
    const std::string path = SaveResult();
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FileOpen(path), 11);
    // The link goes after the file was opened, so the window still believes it is online and finds
    // out through the command of the pressed button.
    ASSERT_EQ(control->DropLink(), S_OK);
    ui.Clear();
    // How many messages come before the offline notice is left open; spare answers keep them from
    // waiting, and the last one alone is checked.
    for (int i = 0; i < 4; ++i) Answer(1);
    Press(button == 8 ? *w->Command8 : *w->Command9);
    const auto shown = Shown();
    EXPECT_FALSE(app::IsOnline);
    // back() is undefined on an empty vector, so the case without a message is compared as an
    // empty text and fails cleanly.
    EXPECT_EQ(shown.empty() ? "" : shown.back(), "0221");
    EXPECT_FALSE(w->Command8->Enabled());
    EXPECT_FALSE(w->Command9->Enabled());
    EXPECT_FALSE(w->Command1->Enabled());
}

TEST_F(GainFrmTest, AWriteFindingTheLinkGoneDisablesTheAmplifiersButtons) { PressWithTheLinkGone(8); }
TEST_F(GainFrmTest, AVerifyFindingTheLinkGoneDisablesTheAmplifiersButtons) { PressWithTheLinkGone(9); }

TEST_F(GainFrmTest, LegendDragPreviewsAndStoresTheEnds) {
    const std::string path = SaveResult();
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(FileOpen(path), 11);
    auto& d = GainSearchData;
    // These are the lowest and highest cell of the saved result, kept as text.
    ASSERT_EQ(d.EvalMin, "50");
    ASSERT_EQ(d.EvalMax, "155");
    const int width = forms::TwipsToPixels(w->Picture2->Width());
    // Released beyond the right end with the left button: the upper end stays.
    Mouse(*w->Picture2, QEvent::MouseButtonPress, QPoint(100, 5), Qt::LeftButton);
    // The preview box is visible only between press and release.
    EXPECT_TRUE(w->Picture4->Visible());
    Mouse(*w->Picture2, QEvent::MouseMove, QPoint(width + 20, 5), Qt::LeftButton);
    Mouse(*w->Picture2, QEvent::MouseButtonRelease, QPoint(width + 20, 5), Qt::LeftButton);
    EXPECT_FALSE(w->Picture4->Visible());
    EXPECT_EQ(w->Label11[1]->Caption(), "155");
    // Beyond the left end with the right button: the lower end stays.
    Mouse(*w->Picture2, QEvent::MouseButtonPress, QPoint(100, 5), Qt::RightButton);
    Mouse(*w->Picture2, QEvent::MouseButtonRelease, QPoint(-10, 5), Qt::RightButton);
    EXPECT_EQ(w->Label11[0]->Caption(), "50");
    // Within: the right button moves the lower end, stored; the preview changes no data.
    const int x = width / 2;
    // The position is carried over linearly to the span 155 - 50 = 105 and rounded down. In the
    // middle of a legend of even width that is 50 + 52.5, so 102 is stored.
    const std::string lower = vb::CStr(std::floor(50 + 105.0 * x / width));
    Mouse(*w->Picture2, QEvent::MouseButtonPress, QPoint(x, 5), Qt::RightButton);
    Mouse(*w->Picture2, QEvent::MouseMove, QPoint(x, 5), Qt::RightButton);
    // The move has already passed the new position to the preview, but the stored end changes only
    // on release.
    EXPECT_EQ(d.EvalMin, "50");
    Mouse(*w->Picture2, QEvent::MouseButtonRelease, QPoint(x, 5), Qt::RightButton);
    EXPECT_EQ(d.EvalMin, lower);
    EXPECT_EQ(w->Label11[0]->Caption(), lower);
    // A drag in two-level display ends in graded colours.
    Press(*w->Command7);
    ASSERT_TRUE(d.TwoLevelDisplay);
    Mouse(*w->Picture2, QEvent::MouseButtonPress, QPoint(x, 5), Qt::LeftButton);
    Mouse(*w->Picture2, QEvent::MouseButtonRelease, QPoint(x, 5), Qt::LeftButton);
    EXPECT_FALSE(d.TwoLevelDisplay);
}

TEST_F(GainFrmTest, StartOpensTheRunWindowOnlyAfterAPlainSuccessfulRead) {
    // An empty form under the run window's name is enough to see whether the start opens it, and
    // no search begins.
    forms::RegisterFormType("gainsearch_frm",
                            [] { return std::make_unique<forms::Form>("gainsearch_frm", forms::FormKind::MdiChild); });
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    // The amplifier refuses the read: the checker reports, nothing opens, the buttons go off.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", kGainRefusedCode), S_OK);
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    // Set beforehand to show that Start clears an old close request, and does so even when the
    // read then fails.
    GainRunCloseRequest = true;
    Press(*w->Command3);
    EXPECT_FALSE(GainRunCloseRequest);
    EXPECT_EQ(forms::FindLoadedForm("gainsearch_frm"), nullptr);
    EXPECT_FALSE(w->Command3->Enabled());
    EXPECT_FALSE(w->Command8->Enabled());
    // Code 0 lifts the refusal, so the next read succeeds.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", 0), S_OK);
    // The failed read has switched the buttons off; they must be on again, or the next press would
    // do nothing.
    w->BotanSet(true);
    Press(*w->Command3);
    EXPECT_NE(forms::FindLoadedForm("gainsearch_frm"), nullptr);
    EXPECT_FALSE(w->Command1->Enabled());
}

TEST_F(GainFrmTest, ClosingIsRefusedDuringARunUnlessTheHostsLinkIsDown) {
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    // A second activation, after another window was active, finds the items disabled by the first.
    forms::Form other("other_frm", forms::FormKind::MdiChild);
    other.Show();
    QApplication::processEvents();
    w->Activate();
    QApplication::processEvents();
    // Item 2 was switched off twice, and the second time the shell reported it as already off. The
    // window must keep the state from the first time, or closing would restore the item as
    // disabled.
    ASSERT_EQ(std::count(shell.items.begin(), shell.items.end(), std::pair<int, int>{2, 0}), 2);
    GainRunWindowOpen = true;
    // Unload returns false when the window refuses to close; the window stays loaded and the run
    // flag stays set.
    EXPECT_FALSE(w->Unload(forms::vbFormControlMenu));
    EXPECT_NE(forms::FindLoadedForm("gain_frm"), nullptr);
    // Started by a host, with the device link down, the window may close although a run is marked
    // as open.
    app::HostStartMode = 2;
    comm::DeviceLinkOpened = false;
    // Given a value so that the reset of the search data on closing can be seen.
    GainSearchData.LevelLow = "3";
    shell.items.clear();
    EXPECT_TRUE(w->Unload(forms::vbFormControlMenu));
    EXPECT_EQ(forms::FindLoadedForm("gain_frm"), nullptr);
    EXPECT_FALSE(GainRunWindowOpen);
    EXPECT_EQ(GainSearchData.LevelLow, "");
    // The menu items taken at activation come back.
    EXPECT_EQ(shell.items, (std::vector<std::pair<int, int>>{{2, -1}, {3, -1}, {13, -1}}));
    for (int item : {2, 3, 13}) EXPECT_EQ(shell.enabled[item], -1) << item;
}

TEST_F(GainFrmTest, SaveAsJpegWritesAPictureOfTheWindow) {
    gain_frm* w = Open();
    ASSERT_NE(w, nullptr);
    const std::string path = (tempDir / "map.jpg").string();
    const app::WindowFileOperations* ops = app::FindWindowFileOperations(kGainMapWindowKind);
    ASSERT_NE(ops, nullptr);
    ops->saveJpeg(path);
    // QImage is null if the file is missing or cannot be decoded, so this checks that a real
    // picture was written and not just any file.
    const QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    // A lower limit rather than an exact size, as the width depends on how the platform draws the
    // window.
    EXPECT_GT(picture.width(), 600);
}

}  // namespace
}  // namespace twr::tuning
