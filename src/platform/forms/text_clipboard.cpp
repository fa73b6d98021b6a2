/*
 * Routes clipboard access either to Qt or to whichever clipboard was last installed, with one
 * process-wide pointer making the choice at each lookup.
 */
#include "platform/forms/text_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QString>

namespace twr::forms {

namespace {

class SystemClipboard final : public TextClipboard {
public:
    void Clear() override {
        if (QClipboard* c = QApplication::clipboard()) c->clear();
    }
    void SetText(const std::string& text) override {
        if (QClipboard* c = QApplication::clipboard()) c->setText(QString::fromStdString(text));
    }
    std::string Text() const override {
        const QClipboard* c = QApplication::clipboard();
        return c ? c->text().toStdString() : std::string();
    }
};

TextClipboard* installed = nullptr;

}  // namespace

TextClipboard& CurrentTextClipboard() {
    // Constructed on the first call, even when an installed clipboard is what gets returned, and
    // kept until the program exits.
    static SystemClipboard system;
    return installed ? *installed : system;
}

TextClipboard* SetTextClipboard(TextClipboard* clipboard) {
    TextClipboard* previous = installed;
    installed = clipboard;
    return previous;
}

}  // namespace twr::forms
