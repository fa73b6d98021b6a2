/*
 * Checks the ways a drawn picture leaves the program: as a JPEG file, as PDF or printer pages, and
 * through the clipboard. The fixture draws a picture of 120 by 80 pixels, its left half red and
 * the rest white, and the tests send it out and read the result back through Qt or plain file
 * streams. Failing targets must return false, and where an error string is passed, it must be
 * filled.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::forms {
namespace {

class OutputForm : public Form {
public:
    OutputForm() : Form("out_frm", FormKind::TopLevel) {}
    PictureBox Picture1{*this, "Picture1"};
};

class OutputTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        test::EnsureQtApplication();
        form.Picture1.Move(0, 0, PixelsToTwips(120), PixelsToTwips(80));
        form.Picture1.SetBackColor(vbWhite);
        // Set before drawing, so that the coordinates of the box are pixels and it covers x from 0
        // to 60.
        form.Picture1.SetScaleMode(vbPixels);
        form.Picture1.Line(0, 0, 60, 80, vbRed, kLineBoxFilled);
    }
    // Must stay above the form: members are constructed in this order and before SetUp runs, so
    // the call in SetUp alone would come too late for the form's widgets.
    test::QtApp app;
    OutputForm form;
};

TEST_F(OutputTest, JpegIsWrittenReadableAndReplacesAnOldFile) {
    std::string path = (tempDir / "graph.jpg").string();
    { std::ofstream(path) << "old contents"; }
    std::string error;
    ASSERT_TRUE(SaveJpeg(form.Picture1.Image(), path, 90, &error)) << error;
    QImage back(QString::fromStdString(path));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(120, 80));
    EXPECT_EQ(QImageReader(QString::fromStdString(path)).format(), "jpeg");
    // JPEG is lossy, so the colours are tested by thresholds, at points well away from the edge at
    // x = 60. High green tells white from red.
    QColor left = back.pixelColor(20, 40), right = back.pixelColor(100, 40);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 60);
    EXPECT_GT(right.green(), 200);

    // A window grabbed as it shows.
    form.Show();
    QImage shot = GrabWidget(form.Picture1.Widget());
    EXPECT_EQ(shot.size(), QSize(120, 80));
    EXPECT_TRUE(SaveJpeg(shot, (tempDir / "shot.jpg").string()));
}

TEST_F(OutputTest, JpegIntoAMissingFolderFailsWithAReason) {
    std::string error;
    EXPECT_FALSE(SaveJpeg(form.Picture1.Image(), (tempDir / "no" / "such" / "x.jpg").string(), -1, &error));
    EXPECT_FALSE(error.empty());
    // A null image fails too, and the error argument can be left out.
    EXPECT_FALSE(SaveJpeg(QImage(), (tempDir / "empty.jpg").string()));

    // A file that cannot be replaced keeps what it held.
    const std::string kept = (tempDir / "kept.jpg").string();
    { std::ofstream(kept) << "earlier picture"; }
    // The folder stays writable, so the refusal has to come from the permission of the file
    // itself.
    std::filesystem::permissions(kept, std::filesystem::perms::owner_read);
    // Cleared so that text left from the earlier failure cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(SaveJpeg(form.Picture1.Image(), kept, -1, &error));
    EXPECT_FALSE(error.empty());
    std::ifstream in(kept);
    std::string held;
    std::getline(in, held);
    EXPECT_EQ(held, "earlier picture");
}

TEST_F(OutputTest, PdfPagesFromAnImageAndAPainterCallback) {
    PrinterSettings target;
    target.outputFile = (tempDir / "picture.pdf").string();
    // 2 selects landscape, as the page callback below confirms by comparing width and height.
    target.orientation = 2;
    std::string error;
    ASSERT_TRUE(PrintImage(form.Picture1.Image(), target, &error)) << error;

    target.outputFile = (tempDir / "pages.pdf").string();
    std::vector<int> pages;
    ASSERT_TRUE(PrintPages(
        target, 3,
        [&](QPainter& painter, const QRectF& page, int n) {
            // Page numbers passed to the callback start at 0, hence n + 1 in the printed text.
            pages.push_back(n);
            EXPECT_GT(page.width(), page.height());  // landscape
            painter.drawText(page, Qt::AlignCenter, QString("Page %1").arg(n + 1));
        },
        &error))
        << error;
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2}));

    for (const char* name : {"picture.pdf", "pages.pdf"}) {
        QFile pdf(QString::fromStdString((tempDir / name).string()));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << name;
        QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF")) << name;
        if (std::string(name) == "pages.pdf") {
            // The final [^s] keeps out the /Type /Pages node of the PDF page tree, which would
            // otherwise be counted as a fourth page.
            static const QRegularExpression page(R"(/Type\s*/Page[^s])");
            EXPECT_EQ(QString::fromLatin1(bytes).count(page), 3);
        }
    }

    target.outputFile = (tempDir / "missing" / "x.pdf").string();
    error.clear();
    EXPECT_FALSE(PrintImage(form.Picture1.Image(), target, &error));
    EXPECT_FALSE(error.empty());

    // No output file is set here, so the device name decides where the output goes.
    PrinterSettings device;  // a device that is not installed
    device.deviceName = "NO SUCH PRINTER";
    error.clear();
    EXPECT_FALSE(PrintImage(form.Picture1.Image(), device, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(OutputTest, ImageReachesTheClipboard) {
    CopyImageToClipboard(form.Picture1.Image());
    QImage pasted = QApplication::clipboard()->image();
    EXPECT_EQ(pasted.size(), QSize(120, 80));
}

}  // namespace
}  // namespace twr::forms
