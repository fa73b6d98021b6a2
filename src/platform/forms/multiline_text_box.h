// A multi-line text box with word wrap and a vertical scroll bar. Its text joins lines with
// CR LF and its character positions count a line end as two characters, as the original
// control's do. Line queries work on display lines (after wrapping).
#pragma once
#include <functional>
#include <string>

#include "platform/forms/controls.h"

namespace twr::forms {

class MultiLineTextBox : public Control {
public:
    MultiLineTextBox(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~MultiLineTextBox() override;
    std::string Caption() const override { return Text(); }
    void SetCaption(const std::string& text) override { SetText(text); }
    std::string Text() const;
    void SetText(const std::string& text);  // lines may end in CR LF or LF
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    std::string SelText() const;
    void SetSelText(const std::string& text);  // replaces the selection (or inserts at the caret)
    bool Locked() const;
    void SetLocked(bool locked);
    void SetWordWrap(bool wrap);

    // Display lines, counted from 0.
    int LineCount() const;
    int FirstVisibleLine() const;
    // Position of the first character of display line `line`, or -1 beyond the last line.
    int LineIndex(int line) const;
    int LineLength(int line) const;
    std::string LineText(int line) const;

    std::function<void()> Change;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int& keyCode, int shift)> KeyDown;
    // A key coming up while the box has the focus.
    std::function<void(int& keyCode, int shift)> KeyUp;
    // A mouse button going down or up over the text (1 left, 2 right, 4 middle), and the mouse
    // moving over it with the buttons held (the sum of their codes, 0 for none), each with the
    // shift state as the key events give it.
    std::function<void(int button, int shift)> MouseDown;
    std::function<void(int button, int shift)> MouseMove;
    std::function<void(int button, int shift)> MouseUp;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    // The text scrolled vertically.
    std::function<void()> Scroll;

private:
    friend class MultiLineFilter;
    int ToVb(int qtPosition) const;
    int FromVb(int vbPosition) const;
};

}  // namespace twr::forms
