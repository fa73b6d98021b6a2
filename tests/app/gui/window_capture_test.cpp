// Pictures of a window: the JPEG file, its replacement of an earlier file, the failures that keep
// the earlier file, and the clipboard.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/gui/window_capture.h"
#include "app/message_service.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/scripted_ui.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// A white window with a red rectangle at pixels (20, 10) to (59, 39).
class PictureForm : public forms::Form {
public:
    PictureForm() : Form("graph_frm", forms::FormKind::TopLevel) {
        Move(0, 0, forms::PixelsToTwips(160), forms::PixelsToTwips(100));
        SetBackColor(forms::vbWhite);
        Picture1.Move(forms::PixelsToTwips(20), forms::PixelsToTwips(10), forms::PixelsToTwips(40),
                      forms::PixelsToTwips(30));
        // Known colours at known places let the tests probe single pixels: (40, 25) is inside the
        // rectangle, (100, 70) outside.
        Picture1.SetBackColor(forms::vbRed);
    }
    // Built after the base Form and before the constructor's body, so the body may already move
    // and colour it.
    forms::PictureBox Picture1{*this, "Picture1"};
};

// Reads the file as raw bytes. A file that cannot be opened gives an empty string.
std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CaptureTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetMessageService();
        DataFolder = dataDir.string() + "/";
        LanguageCode = "US";
        // The form must be shown before its widget is measured. The tests use the measured pixels
        // and not the 160 by 100 asked for.
        window.Show();
        width = window.Widget()->width();
        height = window.Widget()->height();
    }
    void TearDown() override {
        window.Unload();
        TwrFixture::TearDown();
    }
    test::QtApp app;
    forms::ScriptedUi ui;
    forms::ScopedUi scopedUi{ui};
    PictureForm window;
    int width = 0;
    int height = 0;
};

TEST_F(CaptureTest, JpegShowsTheWindowAtItsSizeAndReplacesAnEarlierFile) {
    const std::filesystem::path folder = tempDir / "pictures";
    std::filesystem::create_directory(folder);
    const std::filesystem::path path = folder / "window.jpg";
    { std::ofstream(path) << "an earlier picture"; }
    SaveCaptureJpeg(window, 0, 0, width, height, path.string());
    EXPECT_TRUE(ui.Requests().empty());
    // The earlier file held plain text, so an image that loads from this path proves the
    // replacement.
    QImage back(QString::fromStdString(path.string()));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(width, height));
    // JPEG changes colours slightly, so the checks use limits and not exact values. Green tells
    // the two apart: white has full green and red has none, while both have full red.
    const QColor inside = back.pixelColor(40, 25), outside = back.pixelColor(100, 70);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_GT(outside.green(), 200);
    // Only the picture is left in the folder: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(CaptureTest, ARectangleOfTheClientArea) {
    // The rectangle asked for is exactly the red one. Pixel (5, 5) of the result is pixel (25, 15)
    // of the window; if the offset were ignored it would be white.
    const forms::Picture picture = CaptureClientArea(window, 20, 10, 40, 30);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture.Image().size(), QSize(40, 30));
    EXPECT_EQ(picture.Image().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(CaptureWindowPicture(window, false, 0, 0, 10, 10).Image().size(), QSize(10, 10));
}

TEST_F(CaptureTest, AFailedWriteShowsTheErrorAndKeepsTheEarlierFile) {
    struct Case {
        const char* language;
        bool withDescription;
    };
    const std::filesystem::path folder = tempDir / "pictures";
    std::filesystem::create_directory(folder);
    // A plain file stands where a folder is needed, so nothing can be created below it.
    const std::filesystem::path blocker = folder / "a file";
    { std::ofstream(blocker) << "x"; }
    const std::filesystem::path readOnly = folder / "kept.jpg";
    { std::ofstream(readOnly) << "the earlier picture"; }
    // The file refuses writing but its folder does not. On POSIX systems a rename over the file
    // could still succeed, so the save must respect the file's own permissions to keep it.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    struct Target {
        std::filesystem::path path;
        int error;
    };
    // Two targets in two languages make four failing saves. In Visual Basic 76 is "Path not found"
    // and 75 "Path/File access error".
    for (const Target& target : {Target{blocker / "x.jpg", 76}, Target{readOnly, 75}}) {
        for (const Case& c : {Case{"US", false}, Case{"JP", true}}) {
            SCOPED_TRACE(target.path.string() + " " + c.language);
            LanguageCode = c.language;
            ui.Clear();
            ui.PushButton(forms::IDOK);
            SaveCaptureJpeg(window, 0, 0, width, height, target.path.string());
            ASSERT_EQ(ui.Requests().size(), 1u);
            const std::string& text = ui.Requests()[0].text;
            EXPECT_EQ(ui.Requests()[0].title, "File");
            EXPECT_NE(text.find("Error: " + std::to_string(target.error)), std::string::npos) << text;
            // The line break marks the added description, which is expected for JP and not for US.
            EXPECT_EQ(text.find("\r\n") != std::string::npos, c.withDescription) << text;
        }
    }
    EXPECT_EQ(FileText(readOnly), "the earlier picture");
    // The two entries are the blocker and kept.jpg, so none of the four failures left a temporary
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}

TEST_F(CaptureTest, ClipboardHoldsTheWindowsPicture) {
    // Emptied first, so that a picture from elsewhere cannot pass for this one.
    QApplication::clipboard()->clear();
    CaptureToClipboard(window, 0, 0, width, height);
    const QImage held = QApplication::clipboard()->image();
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held.size(), QSize(width, height));
    // The clipboard picture has not been through JPEG, so the colour must match exactly.
    EXPECT_EQ(held.pixelColor(40, 25), QColor(Qt::red));
}

}  // namespace
}  // namespace twr::app
