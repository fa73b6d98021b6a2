// Multi-line text box over QPlainTextEdit.
#include "platform/forms/multiline_text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "platform/forms/key_codes.h"
#include "platform/forms/qt_convert.h"

namespace twr::forms {

namespace {

QPlainTextEdit* PlainEdit(const Control& c) { return static_cast<QPlainTextEdit*>(c.Widget()); }

struct DisplayLine {
    int start;  // position in the document (one character per line end)
    int length;
};

std::vector<DisplayLine> DisplayLines(QPlainTextEdit* edit) {
    std::vector<DisplayLine> lines;
    QTextDocument* doc = edit->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        doc->documentLayout()->blockBoundingRect(block);  // lays the block out
        QTextLayout* layout = block.layout();
        int count = layout ? layout->lineCount() : 0;
        if (count == 0) {
            lines.push_back({block.position(), block.length() - 1});
            continue;
        }
        for (int i = 0; i < count; ++i) {
            QTextLine line = layout->lineAt(i);
            int length = line.textLength();
            // The last line of a paragraph does not count its paragraph end.
            if (i == count - 1) length = std::min(length, block.length() - 1 - line.textStart());
            lines.push_back({block.position() + line.textStart(), std::max(length, 0)});
        }
    }
    return lines;
}

int ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int ButtonsHeld(Qt::MouseButtons buttons) {
    return (buttons & Qt::LeftButton ? 1 : 0) + (buttons & Qt::RightButton ? 2 : 0) +
           (buttons & Qt::MiddleButton ? 4 : 0);
}

}  // namespace

// Keys and focus of the box, and the mouse over its text, turned into its events.
class MultiLineFilter : public QObject {
public:
    explicit MultiLineFilter(MultiLineTextBox& box) : box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (box_.Destroying()) return false;
        // A mouse event the text area leaves goes on to the box itself: it counts once.
        const bool overText = watched == PlainEdit(box_)->viewport();
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (box_.KeyDown) {
                // A key without a code of its own ("(", "+" ...) still types; only a code the
                // handler set to 0 drops the key.
                int keyCode = VbKeyCode(key->key());
                const int original = keyCode;
                box_.KeyDown(keyCode, VbShiftState(key->modifiers()));
                if (original != 0 && keyCode == 0) return true;
            }
            int keyAscii = VbKeyAscii(*key);
            if (keyAscii == 0 || !box_.KeyPress) return false;
            int original = keyAscii;
            box_.KeyPress(keyAscii);
            if (keyAscii == original) return false;
            if (keyAscii != 0 && keyAscii >= 32 && !PlainEdit(box_)->isReadOnly()) {
                PlainEdit(box_)->insertPlainText(QString(QChar(keyAscii)));
            }
            return true;
        }
        case QEvent::KeyRelease: {
            if (!box_.KeyUp) break;
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->isAutoRepeat()) break;
            int keyCode = VbKeyCode(key->key());
            box_.KeyUp(keyCode, VbShiftState(key->modifiers()));
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            if (!overText) break;
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int button = ButtonCode(mouse->button());
            auto& handler = event->type() == QEvent::MouseButtonPress ? box_.MouseDown : box_.MouseUp;
            if (button != 0 && handler) handler(button, VbShiftState(mouse->modifiers()));
            break;
        }
        case QEvent::MouseMove: {
            if (!overText) break;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (box_.MouseMove) box_.MouseMove(ButtonsHeld(mouse->buttons()), VbShiftState(mouse->modifiers()));
            break;
        }
        case QEvent::FocusIn:
            if (RaisesGotFocus(box_.Widget(), static_cast<QFocusEvent*>(event)->reason()) && box_.GotFocus)
                box_.GotFocus();
            break;
        case QEvent::FocusOut:
            if (RaisesLostFocus(box_.Widget(), static_cast<QFocusEvent*>(event)->reason()) && box_.LostFocus)
                box_.LostFocus();
            break;
        default: break;
        }
        return false;
    }

private:
    MultiLineTextBox& box_;
};

MultiLineTextBox::MultiLineTextBox(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "TextBox") {
    auto* edit = new QPlainTextEdit;
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Attach(edit, container);
    auto* filter = new MultiLineFilter(*this);
    filter->setParent(edit);
    edit->installEventFilter(filter);
    // The mouse reaches the text area, not the frame around it; moves count without a button too.
    edit->viewport()->installEventFilter(filter);
    edit->viewport()->setMouseTracking(true);
    QObject::connect(edit, &QPlainTextEdit::textChanged, [this] {
        if (!Destroying() && Change) Change();
    });
    QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, [this](int) {
        if (!Destroying() && Scroll) Scroll();
    });
}

MultiLineTextBox::~MultiLineTextBox() { DestroyWidget(); }

int MultiLineTextBox::ToVb(int qtPosition) const {
    // Every paragraph end before the position is CR LF: one more character.
    QTextDocument* doc = PlainEdit(*this)->document();
    int block = doc->findBlock(qtPosition).blockNumber();
    if (block < 0) block = doc->blockCount() - 1;
    return qtPosition + block;
}

int MultiLineTextBox::FromVb(int vbPosition) const {
    QTextDocument* doc = PlainEdit(*this)->document();
    int extra = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        int endVb = block.position() + extra + block.length() - 1;  // position of its CR
        if (vbPosition <= endVb || !block.next().isValid()) {
            return std::min(vbPosition - extra, block.position() + block.length() - 1);
        }
        // A position between CR and LF counts as the end of the line.
        if (vbPosition == endVb + 1) return block.position() + block.length() - 1;
        ++extra;
    }
    return 0;
}

std::string MultiLineTextBox::Text() const {
    QString text = PlainEdit(*this)->toPlainText();
    text.replace('\n', "\r\n");
    return FromQ(text);
}

void MultiLineTextBox::SetText(const std::string& text) {
    QString value = ToQ(text);
    value.replace("\r\n", "\n");
    if (PlainEdit(*this)->toPlainText() != value) PlainEdit(*this)->setPlainText(value);
}

int MultiLineTextBox::SelStart() const { return ToVb(PlainEdit(*this)->textCursor().selectionStart()); }

void MultiLineTextBox::SetSelStart(int start) {
    QTextCursor cursor = PlainEdit(*this)->textCursor();
    cursor.setPosition(FromVb(std::max(start, 0)));
    PlainEdit(*this)->setTextCursor(cursor);
}

int MultiLineTextBox::SelLength() const {
    QTextCursor cursor = PlainEdit(*this)->textCursor();
    return ToVb(cursor.selectionEnd()) - ToVb(cursor.selectionStart());
}

void MultiLineTextBox::SetSelLength(int length) {
    QTextCursor cursor = PlainEdit(*this)->textCursor();
    int start = cursor.selectionStart();
    int end = FromVb(ToVb(start) + std::max(length, 0));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    PlainEdit(*this)->setTextCursor(cursor);
}

std::string MultiLineTextBox::SelText() const {
    QString text = PlainEdit(*this)->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, "\r\n");
    return FromQ(text);
}

void MultiLineTextBox::SetSelText(const std::string& text) {
    QString value = ToQ(text);
    value.replace("\r\n", "\n");
    PlainEdit(*this)->textCursor().insertText(value);
}

bool MultiLineTextBox::Locked() const { return PlainEdit(*this)->isReadOnly(); }
void MultiLineTextBox::SetLocked(bool locked) { PlainEdit(*this)->setReadOnly(locked); }
void MultiLineTextBox::SetWordWrap(bool wrap) {
    PlainEdit(*this)->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

int MultiLineTextBox::LineCount() const { return static_cast<int>(DisplayLines(PlainEdit(*this)).size()); }

int MultiLineTextBox::FirstVisibleLine() const {
    QPlainTextEdit* edit = PlainEdit(*this);
    QTextCursor top = edit->cursorForPosition(QPoint(0, 0));
    auto lines = DisplayLines(edit);
    int position = top.position();
    int found = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].start <= position) found = static_cast<int>(i);
    }
    return found;
}

int MultiLineTextBox::LineIndex(int line) const {
    auto lines = DisplayLines(PlainEdit(*this));
    if (line < 0 || line >= static_cast<int>(lines.size())) return -1;
    return ToVb(lines[static_cast<std::size_t>(line)].start);
}

int MultiLineTextBox::LineLength(int line) const {
    auto lines = DisplayLines(PlainEdit(*this));
    if (line < 0 || line >= static_cast<int>(lines.size())) return 0;
    return lines[static_cast<std::size_t>(line)].length;
}

std::string MultiLineTextBox::LineText(int line) const {
    auto lines = DisplayLines(PlainEdit(*this));
    if (line < 0 || line >= static_cast<int>(lines.size())) return {};
    const DisplayLine& l = lines[static_cast<std::size_t>(line)];
    return FromQ(PlainEdit(*this)->toPlainText().mid(l.start, l.length));
}

}  // namespace twr::forms
