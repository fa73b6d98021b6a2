#include "app/gui/help_viewer.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

namespace twr::app {

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;

// The canonical form of a path, so that two spellings of one file share its window.
QString FileKey(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

struct QtHelpViewer::Windows {
    // One window per help file; a window the user closed is gone (deleted on close).
    std::map<QString, QPointer<QWidget>> byFile;
};

QtHelpViewer::QtHelpViewer() : windows(std::make_unique<Windows>()) {}

QtHelpViewer::~QtHelpViewer() {
    for (auto& [file, window] : windows->byFile) delete window.data();
}

bool QtHelpViewer::ShowTopic(const std::string& path, std::int32_t topic) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || !info.isReadable()) return false;
    const QString key = FileKey(path);
    QPointer<QWidget>& window = windows->byFile[key];
    QTextBrowser* browser = nullptr;
    if (window) {
        browser = window->findChild<QTextBrowser*>();
    } else {
        window = new QWidget(nullptr, Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(kWindowWidth, kWindowHeight);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new QTextBrowser(window);
        // Links to other sites open nowhere: the help stays inside its own files.
        browser->setOpenExternalLinks(false);
        layout->addWidget(browser);
        browser->setSource(QUrl::fromLocalFile(key));
        const QString title = browser->documentTitle();
        window->setWindowTitle(title.isEmpty() ? info.fileName() : title);
    }
    if (!browser) return false;
    window->show();
    window->raise();
    window->activateWindow();
    // A topic the file does not have leaves the page where it is.
    browser->scrollToAnchor(QString::number(topic));
    return true;
}

void QtHelpViewer::CloseAll(const std::string& path) {
    const auto found = windows->byFile.find(FileKey(path));
    if (found == windows->byFile.end()) return;
    QPointer<QWidget> window = found->second;
    windows->byFile.erase(found);
    if (window) {
        window->close();
        delete window.data();
    }
}

QWidget* QtHelpViewer::WindowOf(const std::string& path) const {
    const auto found = windows->byFile.find(FileKey(path));
    return found == windows->byFile.end() ? nullptr : found->second.data();
}

}  // namespace twr::app
