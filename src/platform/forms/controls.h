// Light control wrappers with the VB properties and events the windows use, over Qt widgets.
// A control is a member of its window; it registers under its name and index when constructed.
// Events are std::function members named after the VB event; a window sets them in its
// constructor, e.g. `Command1.Click = [this] { Command1_Click(); };`.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/twips.h"

class QWidget;
class QObject;
class QAction;
class QEvent;

namespace twr::forms {

// Shift state of key events: VB's bits, plus kShiftMeta for the Windows (Meta) key.
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;
constexpr int kShiftMeta = 8;

// Key codes (Windows virtual-key values) of KeyDown.
constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;
constexpr int vbKeyF1 = 112;

class Control {
public:
    // `container` is the widget the control sits in (a Frame's or a tab page's); nullptr puts
    // it on the window's client area.
    Control(Form& form, std::string name, int index, const char* typeName);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& Parent() const { return form_; }
    const std::string& Name() const { return name_; }
    int Index() const { return index_; }                // -1: not in a control array
    std::string QualifiedName() const;                  // "Text2(1)" or "Command1"
    const char* TypeName() const { return typeName_; }  // "CommandButton", "TextBox", ...
    // nullptr for controls that have no window (Timer, menu items).
    QWidget* Widget() const;

    virtual bool Enabled() const;
    virtual void SetEnabled(bool enabled);
    virtual bool Visible() const;  // the control's own setting, whatever its window shows
    virtual void SetVisible(bool visible);
    // Geometry in twips relative to the container.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void Move(int left, int top, int width = -1, int height = -1);
    void SetLeft(int twips) { Move(twips, Top()); }
    void SetTop(int twips) { Move(Left(), twips); }
    void SetWidth(int twips) { Move(Left(), Top(), twips, Height()); }
    void SetHeight(int twips) { Move(Left(), Top(), Width(), twips); }

    // The text a control shows: the Caption of buttons, labels, frames, check and option buttons
    // and menu items; the Text of text and combo boxes. Empty for controls without one.
    virtual std::string Caption() const { return {}; }
    virtual void SetCaption(const std::string&) {}

    std::string FontName() const;
    void SetFontName(const std::string& face);
    double FontSize() const;
    void SetFontSize(double points);
    bool FontBold() const;
    void SetFontBold(bool bold);
    virtual VbColor BackColor() const;
    virtual void SetBackColor(VbColor color);
    virtual VbColor ForeColor() const;
    virtual void SetForeColor(VbColor color);
    void SetFocus();
    // Position in the window's Tab-key order (0 first). Controls that were given an index are
    // visited in ascending order of it; -1 (the default) leaves the control where Qt puts it.
    int TabIndex() const;
    void SetTabIndex(int index);

    std::string Tag;

    // Validation: runs before the focus leaves this control, by a click or the Tab key, for a
    // control of the same window whose CausesValidation is on (the default); setting cancel keeps
    // the focus here (the click or the key is dropped). A move made by SetFocus from code does not
    // validate.
    std::function<void(bool& cancel)> Validate;
    bool CausesValidation() const;
    void SetCausesValidation(bool on);
    // Runs the Validate of the window's control that has the focus when the focus is about to
    // move to `target`; true when it may move.
    static bool ValidateFocusMove(Control& target);

    // True while the widget is being deleted: its events are no longer passed on.
    bool Destroying() const { return destroying_; }

    // The window was loaded or unloaded (controls that run on their own, like timers, follow it).
    virtual void LoadedChanged() {}

protected:
    // Called after Move changed the control's size or position.
    virtual void Moved() {}
    // Places `widget` in `container` (or the window's client area) and takes ownership.
    void Attach(QWidget* widget, QWidget* container);
    // Deletes the widget now. Controls with event handlers call it first in their destructor, so
    // that nothing the widget does while it goes reaches a half-destroyed control.
    void DestroyWidget();

private:
    Form& form_;
    std::string name_;
    int index_;
    const char* typeName_;
    bool destroying_ = false;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

class CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~CommandButton() override { DestroyWidget(); }
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    // Presses the button as a click would (nothing while it is disabled).
    void PerformClick();
    // The picture shown on the button (with its caption, if any); a default handle shows none.
    const Picture& ButtonPicture() const { return picture_; }
    void SetPicture(const Picture& picture);
    std::function<void()> Click;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    // A key going down while the button has the focus; setting keyCode to 0 drops the key.
    std::function<void(int& keyCode, int shift)> KeyDown;
    // A mouse button going down or up over the button (1 left, 2 right, 4 middle) with the shift
    // state as the key events give it; a disabled button gets neither.
    std::function<void(int button, int shift)> MouseDown;
    std::function<void(int button, int shift)> MouseUp;

private:
    Picture picture_;
};

class Label : public Control {
public:
    Label(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    // 0 left, 1 right, 2 centre.
    void SetAlignment(int alignment);
    void SetWordWrap(bool wrap);
    // 0 no border, 1 a single line around the label (in its text colour); other values are ignored.
    int BorderStyle() const;
    void SetBorderStyle(int style);
    // A click and a double-click with the left button on the label.
    std::function<void()> Click;
    std::function<void()> DblClick;
    // A mouse button going down on the label (1 left, 2 right, 4 middle), with the shift state
    // and the position in twips within the label.
    std::function<void(int button, int shift, int x, int y)> MouseDown;
    // Starts dragging the label (from MouseDown): until the mouse button is released the label
    // under the mouse, in any window of the program, gets DragOver, and the one it is released
    // over DragDrop; elsewhere the window under the mouse gets its Form_DragOver. The release
    // that ends the drag is no Click.
    void Drag();
    // The label as a drag target: `source` is the dragged control; state 0 entering, 1 leaving,
    // 2 moving over it. A drop on the label gives DragDrop and no leave.
    std::function<void(Control& source, int state)> DragOver;
    std::function<void(Control& source)> DragDrop;
};

class TextBox : public Control {
public:
    TextBox(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~TextBox() override { DestroyWidget(); }
    std::string Caption() const override { return Text(); }
    void SetCaption(const std::string& text) override { SetText(text); }
    std::string Text() const;
    void SetText(const std::string& text);  // raises Change when the text differs
    // Caret and selection, in characters.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    std::string SelText() const;
    bool Locked() const;
    void SetLocked(bool locked);
    int MaxLength() const;  // 0: no limit
    void SetMaxLength(int length);
    void SetAlignment(int alignment);  // 0 left, 1 right, 2 centre

    std::function<void()> Change;
    // The character typed; setting it to 0 drops the key, another code types that character.
    std::function<void(int& keyAscii)> KeyPress;
    // A key going down; setting keyCode to 0 drops the key.
    std::function<void(int& keyCode, int shift)> KeyDown;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

private:
    friend class TextBoxEventFilter;
};

class CheckBox : public Control {
public:
    CheckBox(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~CheckBox() override { DestroyWidget(); }
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    int Value() const;         // 0 unchecked, 1 checked, 2 grayed
    void SetValue(int value);  // raises Click when the value changes
    // Sets the value without raising Click (a program showing a stored value, not a user's choice).
    void SetValueQuiet(int value);
    std::function<void()> Click;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    std::function<void(int& keyCode, int shift)> KeyDown;
};

class OptionButton : public Control {
public:
    OptionButton(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~OptionButton() override { DestroyWidget(); }
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    bool Value() const;
    // Selecting one option clears the others of the same container and raises Click.
    void SetValue(bool value);
    std::function<void()> Click;
};

class ComboBox : public Control {
public:
    // Style 0: drop-down with an editable text; 2: drop-down list.
    ComboBox(Form& form, std::string name, int index = -1, QWidget* container = nullptr, int style = 2);
    ~ComboBox() override { DestroyWidget(); }
    std::string Caption() const override { return Text(); }
    void SetCaption(const std::string& text) override { SetText(text); }
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;  // empty outside the list
    void SetList(int index, const std::string& item);
    int ListIndex() const;         // -1: none
    void SetListIndex(int index);  // -1 clears; raises Click when it changes; outside the list: ignored
    // As SetListIndex, but raises no Click (a program showing a stored value, not a user's choice).
    void SetListIndexQuiet(int index);
    long ItemData(int index) const;
    void SetItemData(int index, long data);
    std::string Text() const;
    void SetText(const std::string& text);
    // Selects part of an editable box's text (characters); nothing for a drop-down list.
    void SetSelStart(int start);
    void SetSelLength(int length);
    int SelLength() const;
    std::function<void()> Click;
    std::function<void()> Change;
    // A key going down while the box has the focus; setting keyCode to 0 drops the key.
    std::function<void(int& keyCode, int shift)> KeyDown;
    // The character typed; setting it to 0 drops the key.
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;

private:
    friend class ComboEventFilter;
};

class ListBox : public Control {
public:
    ListBox(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~ListBox() override { DestroyWidget(); }
    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const;
    std::string List(int index) const;
    int ListIndex() const;
    void SetListIndex(int index);
    // MultiSelect: 0 one entry at a time, 1 each click selects or deselects an entry, 2 extended
    // (Shift and Ctrl clicks).
    void SetMultiSelect(int mode);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    std::function<void()> Click;
    std::function<void()> DblClick;
};

class Frame : public Control {
public:
    Frame(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    // The widget controls inside the frame are placed in.
    QWidget* Container() const { return Widget(); }
    // A double-click with the left button on the frame itself (not on a control inside it).
    std::function<void()> DblClick;
};

// Fires Timer every Interval milliseconds while Enabled, Interval > 0 and its window is loaded.
class Timer : public Control {
public:
    Timer(Form& form, std::string name, int index = -1);
    ~Timer() override;
    int Interval() const;
    void SetInterval(int milliseconds);
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    bool Visible() const override { return false; }
    void SetVisible(bool) override {}
    // Runs the Timer event now, as an elapsed interval would (tests; nothing while disabled, while
    // the window is not loaded, or while the event runs already).
    void Fire();
    bool Running() const;
    void LoadedChanged() override { Update(); }
    std::function<void()> TimerEvent;

private:
    void Update();
    struct State;
    std::unique_ptr<State> s_;
};

// While held, an elapsed interval runs no Timer event anywhere (Fire still does): for checks of
// how windows look, which must not race the windows' own polling on a slow machine. The forms
// state reset releases the hold.
void HoldTimers(bool held);
bool TimersHeld();

// A tabbed dialog control: tabs numbered from 0, each with a page that holds its controls.
class TabControl : public Control {
public:
    TabControl(Form& form, std::string name, int index = -1, QWidget* container = nullptr, int tabs = 3);
    ~TabControl() override { DestroyWidget(); }
    int Tabs() const;
    void SetTabs(int count);
    int Tab() const;
    void SetTab(int tab);  // raises Click(previousTab) when it changes
    std::string TabCaption(int tab) const;
    void SetTabCaption(int tab, const std::string& caption);
    bool TabVisible(int tab) const;
    void SetTabVisible(int tab, bool visible);
    bool TabEnabled(int tab) const;
    void SetTabEnabled(int tab, bool enabled);
    QWidget* Page(int tab) const;
    // The page area in twips, relative to the control's container (where frames laid over the
    // tabs go).
    int ClientLeft() const;
    int ClientTop() const;
    int ClientWidth() const;
    int ClientHeight() const;
    // Before the selected tab changes (by a click, a key or SetTab): the tab to come and a flag
    // that keeps the selected tab as it is when set.
    std::function<void(int newTab, bool& cancel)> BeforeClick;
    std::function<void(int previousTab)> Click;
    // A key going down while the tabs have the focus; setting keyCode to 0 drops the key.
    std::function<void(int& keyCode, int shift)> KeyDown;

private:
    int current_ = 0;
    bool switching_ = false;
};

// A line drawn on the window between (X1, Y1) and (X2, Y2), in twips of its container.
class LineShape : public Control {
public:
    LineShape(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~LineShape() override { DestroyWidget(); }
    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void SetPoints(int x1, int y1, int x2, int y2);
    VbColor BorderColor() const { return color_; }
    void SetBorderColor(VbColor color);
    int BorderWidth() const { return width_; }
    void SetBorderWidth(int pixels);
    // Line style: solid or dotted.
    static constexpr int kSolid = 1;
    static constexpr int kDotted = 3;
    int BorderStyle() const { return style_; }
    void SetBorderStyle(int style);

private:
    friend class LineWidget;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    VbColor color_ = vbBlack;
    int width_ = 1;
    int style_ = kSolid;
};

// A rectangle, square, oval or circle drawn on the window (indicator lamps, frames, cursors).
class ShapeControl : public Control {
public:
    ShapeControl(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~ShapeControl() override { DestroyWidget(); }
    // 0 rectangle, 1 square, 2 oval, 3 circle, 4 rounded rectangle, 5 rounded square.
    int Shape() const { return shape_; }
    void SetShape(int shape);
    int BackStyle() const { return backStyle_; }  // 0 transparent, 1 opaque
    void SetBackStyle(int style);
    VbColor BackColor() const override { return backColor_; }
    void SetBackColor(VbColor color) override;
    int FillStyle() const { return fillStyle_; }  // 0 solid, 1 transparent
    void SetFillStyle(int style);
    VbColor FillColor() const { return fillColor_; }
    void SetFillColor(VbColor color);
    VbColor BorderColor() const { return borderColor_; }
    void SetBorderColor(VbColor color);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int pixels);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 solid
    void SetBorderStyle(int style);

private:
    friend class ShapeWidget;
    int shape_ = 0;
    int backStyle_ = 0;
    VbColor backColor_ = vbWhite;
    int fillStyle_ = 1;
    VbColor fillColor_ = vbBlack;
    VbColor borderColor_ = vbBlack;
    int borderWidth_ = 1;
    int borderStyle_ = 1;
};

// Min, Max and Value of the scroll bar, up-down and progress controls.
class RangeControl : public Control {
public:
    using Control::Control;
    virtual int Min() const = 0;
    virtual int Max() const = 0;
    virtual int Value() const = 0;
    virtual void SetMin(int value) = 0;
    virtual void SetMax(int value) = 0;
    // Kept within Min..Max (whichever way round they are).
    virtual void SetValue(int value) = 0;
};

// A horizontal slider with tick marks. Change follows every new Value once a step, a key or a
// drag has ended (also one set by the program); Scroll follows the thumb while it is dragged.
class Slider : public RangeControl {
public:
    Slider(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~Slider() override { DestroyWidget(); }
    int Min() const override;
    int Max() const override;
    int Value() const override;
    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetValue(int value) override;
    int TickFrequency() const;
    void SetTickFrequency(int value);
    int SmallChange() const;
    void SetSmallChange(int value);
    int LargeChange() const;
    void SetLargeChange(int value);
    std::function<void()> Change;
    std::function<void()> Scroll;
};

// A horizontal or vertical scroll bar. Change follows every new Value (also one set by the
// program); Scroll follows the thumb while it is dragged.
class ScrollBar : public RangeControl {
public:
    ScrollBar(Form& form, std::string name, int index = -1, QWidget* container = nullptr, bool vertical = false);
    ~ScrollBar() override { DestroyWidget(); }
    int Min() const override;
    int Max() const override;
    int Value() const override;
    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetValue(int value) override;
    int SmallChange() const;
    void SetSmallChange(int value);
    int LargeChange() const;
    void SetLargeChange(int value);
    // The colour the bar is painted in; kNoBarColor (the default) paints it in the system's.
    static constexpr VbColor kNoBarColor = -1;
    VbColor BarColor() const { return barColor_; }
    void SetBarColor(VbColor color);
    std::function<void()> Change;
    std::function<void()> Scroll;

private:
    VbColor barColor_ = kNoBarColor;
};

// An up-down (spinner) control; with a buddy text box it writes each new Value into the box.
class UpDown : public RangeControl {
public:
    UpDown(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~UpDown() override { DestroyWidget(); }
    int Min() const override { return min_; }
    int Max() const override { return max_; }
    int Value() const override { return value_; }
    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetValue(int value) override;  // raises Change when it changes
    // The value taken over from the buddy box's text without writing the box or raising Change,
    // so that the next arrow steps from what the box shows.
    void SetValueQuiet(int value);
    int Increment() const { return increment_; }
    void SetIncrement(int value) { increment_ = value; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    void SetBuddy(TextBox* buddy) { buddy_ = buddy; }
    // One step up or down, as a click on the arrows does.
    void StepUp();
    void StepDown();
    std::function<void()> Change;
    std::function<void()> UpClick;
    std::function<void()> DownClick;

private:
    void Step(int direction);
    int min_ = 0, max_ = 10, value_ = 0, increment_ = 1;
    bool wrap_ = false;
    TextBox* buddy_ = nullptr;
};

class ProgressBar : public RangeControl {
public:
    ProgressBar(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~ProgressBar() override { DestroyWidget(); }
    int Min() const override;
    int Max() const override;
    int Value() const override;
    void SetMin(int value) override;
    void SetMax(int value) override;
    void SetValue(int value) override;
};

// A menu command. Top-level items go on the window's menu bar; items with a parent item form
// that item's drop-down menu.
class MenuItem : public Control {
public:
    MenuItem(Form& form, std::string name, int index = -1, MenuItem* parentMenu = nullptr);
    ~MenuItem() override;
    std::string Caption() const override;
    void SetCaption(const std::string& caption) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    bool Visible() const override;
    void SetVisible(bool visible) override;
    bool Checked() const;
    void SetChecked(bool checked);
    QAction* Action() const { return action_; }
    // Runs the command as choosing it would (nothing while disabled).
    void PerformClick();
    std::function<void()> Click;

private:
    QAction* action_;
};

}  // namespace twr::forms
