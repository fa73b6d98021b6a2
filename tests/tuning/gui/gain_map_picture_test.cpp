// The gain map painted on a real picture box (cells, break mark, white circle, grid lines as
// pixels) and the simulation's level picture loaded into Picture8 or its loader's error raised.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "graph/gui/picture_box_surface.h"
#include "params/sim_files.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "project/gain_search_file.h"
#include "support/window_fixture.h"
#include "tuning/gain_map.h"
#include "tuning/gui/sim_level_picture.h"

namespace twr::tuning {
namespace {

using project::GainSearchData;

struct MapForm : forms::Form {
    MapForm() : Form("gain_picture_test_frm", forms::FormKind::TopLevel) {
        Picture1.Move(0, 0, forms::PixelsToTwips(400), forms::PixelsToTwips(400));
        Picture1.SetScaleMode(forms::vbPixels);
        Picture1.SetBackColor(forms::vbBlack);
    }
    forms::PictureBox Picture1{*this, "Picture1"};
};

struct PictureView : GainMapView {
    explicit PictureView(forms::PictureBox& box) : surface(box) {}
    graph::DrawSurface* MapSurface() override { return &surface; }
    int ShownQuantity() const override { return 2; }
    std::int16_t BreakMarks() const override { return 1; }
    graph::PictureBoxSurface surface;
};

// A stand-in of the simulation window: the picture box the level picture goes into.
struct SimForm : forms::Form {
    SimForm() : Form("msimu_frm", forms::FormKind::TopLevel) {
        Picture8.Move(0, 0, forms::PixelsToTwips(100), forms::PixelsToTwips(80));
        Picture8.SetScaleMode(forms::vbPixels);
        Picture8.SetBackColor(forms::vbBlack);
    }
    forms::PictureBox Picture8{*this, "Picture8"};
};

class GainMapPictureTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        project::ResetGainSearchData();
    }
};

QColor Pixel(const forms::PictureBox& box, int x, int y) { return box.Image().pixelColor(x, y); }

TEST_F(GainMapPictureTest, MapCellsMarksCircleAndGridArePainted) {
    auto& d = GainSearchData;
    d.GridPoints = 5;
    d.ResultValid = true;
    d.EvalMap[0] = d.EvalMap[1] = 5;
    for (int k = 2; k < 27; ++k) d.EvalMap[static_cast<std::size_t>(k)] = 1000;
    d.EvalMap[2] = 0;            // cell (1, 1): the best, dark blue
    d.InpBreakMap[2 + 6] = 1.0;  // cell (2, 2)
    MapForm form;
    PictureView view(form.Picture1);
    RedrawGainMap(view);
    const auto& box = form.Picture1;
    // Cell (5, 5) at the top right in the top colour, cell (1, 1) at the bottom left dark blue.
    EXPECT_EQ(Pixel(box, 360, 20), QColor(127, 0, 0));
    EXPECT_EQ(Pixel(box, 20, 390), QColor(0, 0, 127));
    // The white circle at the best cell's centre, the break mark at the upper right of (2, 2).
    EXPECT_EQ(Pixel(box, 40, 360), QColor(255, 255, 255));
    EXPECT_EQ(Pixel(box, 155, 245), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(box, 140, 245), QColor(127, 0, 0));
    // Grid lines at multiples of 80.
    EXPECT_EQ(Pixel(box, 80, 20), QColor(0, 0, 0));
    EXPECT_EQ(Pixel(box, 200, 160), QColor(0, 0, 0));
    // The empty map: white cells, black grid.
    ClearGainMap(view);
    EXPECT_EQ(Pixel(box, 40, 360), QColor(255, 255, 255));
    EXPECT_EQ(Pixel(box, 360, 20), QColor(255, 255, 255));
    EXPECT_EQ(Pixel(box, 320, 20), QColor(0, 0, 0));
}

TEST_F(GainMapPictureTest, LevelPictureIntoPicture8OrItsErrorRaised) {
    SimForm sim;
    sim.Load();
    params::SimResponseLevelText = "7";
    LoadSimLevelPicture();
    EXPECT_EQ(params::SimResponseLevel, 7);
    EXPECT_EQ(SimLevelPictureName(7), "12m07.bmp");
    const QImage shown = sim.Picture8.Image();
    const QImage file(QString::fromStdString(app::DataFolder + "12m07.bmp"));
    ASSERT_FALSE(file.isNull());
    int painted = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) painted += shown.pixelColor(x, y) != QColor(0, 0, 0);
    EXPECT_GT(painted, 0);
    // Missing: the loader's "file not found" reaches the caller.
    params::SimResponseLevelText = "77";
    try {
        LoadSimLevelPicture();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 53);
    }
}

}  // namespace
}  // namespace twr::tuning
