#include <gtest/gtest.h>
#include <unistd.h>
#include <QImage>
#include <filesystem>
#include <fstream>

#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/vbrt/vb_error.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

class GraphForm : public Form {
public:
    GraphForm() : Form("graph_frm", FormKind::TopLevel) {}
    PictureBox PicGraph{*this, "PicGraph"};
};

class PictureBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        pic.Move(0, 0, PixelsToTwips(200), PixelsToTwips(100));
        pic.SetBackColor(vbWhite);
    }
    test::QtApp app;
    GraphForm form;
    PictureBox& pic = form.PicGraph;
};

TEST_F(PictureBoxTest, DefaultScaleIsTwipsAndFollowsTheSize) {
    EXPECT_EQ(pic.Image().width(), 200);
    EXPECT_EQ(pic.ScaleWidth(), 3000);
    EXPECT_EQ(pic.ScaleHeight(), 1500);
    pic.PSet(150, 30, vbRed);  // twips -> pixel (10, 2)
    EXPECT_EQ(pic.Image().pixelColor(10, 2), QColor(255, 0, 0));
    pic.SetWidth(PixelsToTwips(300));
    EXPECT_EQ(pic.ScaleWidth(), 4500);
    EXPECT_EQ(pic.Image().pixelColor(10, 2), QColor(255, 0, 0));  // kept when resized
}

TEST_F(PictureBoxTest, UserScaleWithUpwardYAxis) {
    // A graph scale: x 0..100 left to right, y -1..1 bottom to top.
    pic.Scale(0, 1, 100, -1);
    EXPECT_EQ(pic.ScaleHeight(), -2);
    pic.Line(0, 0, 100, 0, vbBlue);  // the zero line, across the middle
    EXPECT_EQ(pic.Point(50, 0), vbBlue);
    EXPECT_EQ(pic.Image().pixelColor(100, 50), QColor(0, 0, 255));
    EXPECT_EQ(pic.Image().pixelColor(100, 40), QColor(255, 255, 255));

    pic.Line(10, 0.9, 20, 0.5, vbGreen, kLineBoxFilled);  // pixels x 20..40, y 5..25
    EXPECT_EQ(pic.Image().pixelColor(30, 15), QColor(0, 255, 0));
    EXPECT_EQ(pic.Image().pixelColor(45, 15), QColor(255, 255, 255));
    EXPECT_EQ(pic.CurrentX, 20);
    EXPECT_EQ(pic.Point(1000, 0), -1);  // outside

    pic.Line(60, -0.2, 80, -0.8, vbRed, kLineBox);  // outline only
    EXPECT_EQ(pic.Image().pixelColor(120, 70), QColor(255, 0, 0));
    EXPECT_EQ(pic.Image().pixelColor(140, 75), QColor(255, 255, 255));

    pic.Cls();
    EXPECT_EQ(pic.Point(50, 0), vbWhite);
    EXPECT_EQ(pic.CurrentX, 0);
    EXPECT_EQ(pic.CurrentY, 1);
}

TEST_F(PictureBoxTest, CircleAndPrintDrawAndMoveTheCursor) {
    pic.SetScaleMode(vbPixels);
    pic.SetFillStyle(0);
    pic.SetFillColor(vbYellow);
    pic.Circle(100, 50, 20, vbBlack);
    EXPECT_EQ(pic.Image().pixelColor(100, 50), QColor(255, 255, 0));
    EXPECT_EQ(pic.Image().pixelColor(100, 10), QColor(255, 255, 255));

    pic.Cls();
    pic.CurrentX = 5;
    pic.CurrentY = 5;
    double lineHeight = pic.TextHeight("X");
    EXPECT_GT(lineHeight, 0);
    pic.Print("WWW");
    EXPECT_EQ(pic.CurrentX, 0);
    EXPECT_DOUBLE_EQ(pic.CurrentY, 5 + lineHeight);
    QImage written = pic.Image().copy(5, 5, static_cast<int>(pic.TextWidth("WWW")), static_cast<int>(lineHeight));
    bool inked = false;
    for (int y = 0; y < written.height() && !inked; ++y)
        for (int x = 0; x < written.width() && !inked; ++x) inked = written.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);

    pic.Print("A", false);
    EXPECT_DOUBLE_EQ(pic.CurrentX, pic.TextWidth("A"));
}

// A batch paints with one painter: what it draws is on the surface, the pen of each call is its
// own, and drawing that paints by itself (Print, PSet) still works inside a batch.
TEST_F(PictureBoxTest, BatchDrawingAndPolylines) {
    pic.SetScaleMode(vbPixels);
    pic.BeginBatch();
    pic.BeginBatch();  // nested
    pic.Line(0, 10, 199, 10, vbRed);
    const ScalePoint zigzag[] = {{10, 20}, {10, 40}, {11, 40}, {11, 20}};
    pic.Polyline(zigzag, vbBlue);
    pic.SetDrawWidth(3);
    const ScalePoint wide[] = {{50, 60}, {150, 60}};
    pic.Polyline(wide, vbGreen);
    pic.PSet(190, 90, vbBlack);
    pic.EndBatch();
    pic.Line(0, 80, 199, 80, vbRed);  // still in the outer batch
    pic.EndBatch();
    pic.EndBatch();  // one too many: ignored
    const QImage& img = pic.Image();
    EXPECT_EQ(img.pixelColor(100, 10), QColor(255, 0, 0));
    for (int y = 20; y <= 40; ++y) EXPECT_EQ(img.pixelColor(10, y), QColor(0, 0, 255)) << y;
    EXPECT_EQ(img.pixelColor(11, 30), QColor(0, 0, 255));
    for (int y = 59; y <= 61; ++y) EXPECT_EQ(img.pixelColor(100, y), QColor(0, 255, 0)) << y;
    EXPECT_EQ(img.pixelColor(100, 63), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(190, 90), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 80), QColor(255, 0, 0));
    EXPECT_EQ(pic.CurrentX, 199);

    // Cls inside a batch erases what the batch drew; a single point is drawn as a point.
    pic.SetDrawWidth(1);
    pic.BeginBatch();
    pic.Cls();
    const ScalePoint dot[] = {{5, 5}};
    pic.Polyline(dot, vbRed);
    pic.EndBatch();
    EXPECT_EQ(img.pixelColor(100, 10), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(255, 0, 0));

    // A copy of the image taken inside a batch keeps what it had; the box goes on drawing, by
    // pixels and by painter alike.
    pic.BeginBatch();
    pic.Line(0, 95, 199, 95, vbRed);
    QImage copy = pic.Image();
    pic.Line(0, 96, 199, 96, vbBlue);
    pic.SetDrawWidth(2);
    pic.Line(0, 98, 199, 98, vbGreen);
    pic.EndBatch();
    EXPECT_EQ(pic.Image().pixelColor(100, 95), QColor(255, 0, 0));
    EXPECT_EQ(pic.Image().pixelColor(100, 96), QColor(0, 0, 255));
    EXPECT_EQ(pic.Image().pixelColor(100, 98), QColor(0, 255, 0));
    EXPECT_EQ(copy.pixelColor(100, 95), QColor(255, 0, 0));
    EXPECT_EQ(copy.pixelColor(100, 96), QColor(255, 255, 255));
}

TEST_F(PictureBoxTest, PictureHandles) {
    auto dir = std::filesystem::temp_directory_path() / ("twr_picture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString((dir / "on.bmp").string())));
    { std::ofstream((dir / "broken.bmp").string()) << "not a picture"; }

    Picture on = LoadPicture((dir / "on.bmp").string());
    ASSERT_FALSE(on.IsNull());
    EXPECT_EQ(on.Image().size(), QSize(4, 3));
    Picture copy = on;
    EXPECT_TRUE(copy == on);  // copies share the picture
    EXPECT_FALSE(Picture() == on);
    EXPECT_TRUE(Picture().Image().isNull());
    EXPECT_TRUE(LoadPicture("").IsNull());
    auto errorOf = [](const std::string& path) {
        try {
            LoadPicture(path);
        } catch (const vb::VbError& e) {
            return e.number;
        }
        return 0;
    };
    EXPECT_EQ(errorOf((dir / "missing.bmp").string()), 53);
    EXPECT_EQ(errorOf((dir / "broken.bmp").string()), 481);
    EXPECT_EQ(errorOf(dir.string()), 53);  // a folder is not a picture file
    // A name that differs in case only finds the one file of that name; two such files leave
    // the choice open and count as missing.
    EXPECT_EQ(LoadPicture((dir / "ON.BMP").string()).Image().size(), QSize(4, 3));
    ASSERT_TRUE(image.save(QString::fromStdString((dir / "Two.bmp").string())));
    ASSERT_TRUE(image.save(QString::fromStdString((dir / "TWO.bmp").string())));
    EXPECT_FALSE(LoadPicture((dir / "Two.bmp").string()).IsNull());
    EXPECT_EQ(errorOf((dir / "two.BMP").string()), 53);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace twr::forms
