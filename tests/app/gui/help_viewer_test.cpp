// The help viewer: one window per help file, scrolled to the topic's anchor; a missing file shows
// nothing; closing a file's windows leaves the other files' windows open.
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>
#include <QWidget>
#include <fstream>
#include <string>

#include "app/gui/help_viewer.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

class HelpViewerTest : public twr::test::TwrFixture {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "app_gui_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // A help page with a title, topic 10 at the top and topic 2001 far below it.
    std::string WritePage(const std::string& name) {
        const std::string path = (tempDir / name).string();
        std::ofstream out(path);
        out << "<html><head><title>Page " << name << "</title></head><body>\n"
            << "<h2><a name=\"10\"></a>Main</h2>\n";
        for (int i = 0; i < 300; ++i) out << "<p>line " << i << "</p>\n";
        out << "<h2><a name=\"2001\"></a>PA01</h2><p>the first parameter</p>\n";
        for (int i = 0; i < 300; ++i) out << "<p>line " << i << "</p>\n";
        out << "</body></html>\n";
        return path;
    }
    static int ScrollOf(QWidget* window) {
        return window->findChild<QTextBrowser*>()->verticalScrollBar()->value();
    }
    QtHelpViewer viewer;
};

TEST_F(HelpViewerTest, ShowsTheTopicInOneWindowPerFile) {
    const std::string page = WritePage("a.htm");
    ASSERT_TRUE(viewer.ShowTopic(page, 2001));
    QWidget* window = viewer.WindowOf(page);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Page a.htm");
    const int below = ScrollOf(window);
    EXPECT_GT(below, 0);

    // The same file again: the same window, moved to the new topic.
    ASSERT_TRUE(viewer.ShowTopic(page, 10));
    EXPECT_EQ(viewer.WindowOf(page), window);
    EXPECT_LT(ScrollOf(window), below);

    // A topic the file does not have still shows the file, where it was.
    ASSERT_TRUE(viewer.ShowTopic(page, 9999));
    EXPECT_EQ(viewer.WindowOf(page), window);
}

TEST_F(HelpViewerTest, MissingFileShowsNothing) {
    const std::string missing = (tempDir / "none.htm").string();
    EXPECT_FALSE(viewer.ShowTopic(missing, 10));
    EXPECT_EQ(viewer.WindowOf(missing), nullptr);
    EXPECT_FALSE(viewer.ShowTopic(tempDir.string(), 10));  // a folder is no help file
}

TEST_F(HelpViewerTest, CloseAllClosesOnlyThatFilesWindow) {
    const std::string a = WritePage("a.htm");
    const std::string b = WritePage("b.htm");
    viewer.CloseAll(a);  // none open yet: nothing happens
    ASSERT_TRUE(viewer.ShowTopic(a, 10));
    ASSERT_TRUE(viewer.ShowTopic(b, 10));
    QPointer<QWidget> windowA = viewer.WindowOf(a);
    viewer.CloseAll(a);
    EXPECT_TRUE(windowA.isNull());
    EXPECT_EQ(viewer.WindowOf(a), nullptr);
    ASSERT_NE(viewer.WindowOf(b), nullptr);
    EXPECT_TRUE(viewer.WindowOf(b)->isVisible());

    // A window the user closed is gone; the next topic opens a new one.
    viewer.WindowOf(b)->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.WindowOf(b), nullptr);
    EXPECT_TRUE(viewer.ShowTopic(b, 2001));
    EXPECT_NE(viewer.WindowOf(b), nullptr);
}

}  // namespace
}  // namespace twr::app
