// Control wrappers over Qt widgets.
#include "platform/forms/controls.h"

#include "platform/forms/drag.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/forms/key_codes.h"
#include "platform/forms/qt_convert.h"

namespace twr::forms {

// What a control holds beyond its name and index. tabIndex stays negative until SetTabIndex gives
// one; validating is true while this control's Validate handler runs, which ValidateFocusMove uses
// against running it twice at once.
struct Control::Impl {
    // Qt deletes child widgets along with their parent, so the widget can go before the control
    // does. The QPointer then turns null, which keeps ~Control and DestroyWidget from deleting it
    // a second time.
    QPointer<QWidget> widget;
    int tabIndex = -1;
    bool causesValidation = true;
    bool validating = false;
};

namespace {

// Dynamic property by which a widget leads back to its control: Attach writes it, ControlOfWidget
// reads it.
constexpr const char* kControlProperty = "twrControl";

// The control whose widget is `w` or holds it.
Control* ControlOfWidget(QWidget* w) {
    // Climbing the parents lets an inner widget stand for its control: an arrow button of an
    // UpDown has no property of its own, but the box that holds it has one.
    for (QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant v = x->property(kControlProperty);
        if (v.isValid()) return static_cast<Control*>(v.value<void*>());
        // The window itself is still looked at, but the climb ends there: a dialog's parent is
        // another window, whose controls have nothing to do with this widget.
        if (x->isWindow()) break;
    }
    return nullptr;
}

// The widget the Tab key (or Shift+Tab) moves the focus to from `from`.
QWidget* NextTabStop(QWidget* from, bool forward) {
    QWidget* w = from;
    // The focus chain is a ring, so coming back to `from` means there is no other stop. The count
    // bounds the walk should the ring not lead back to `from`.
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        // The ring also links disabled, hidden and click-only widgets, which the Tab key skips.
        // The same tests are made here so that the control found is the one the focus will go to.
        if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible())
            return w;
    }
    return nullptr;
}

// The Tab key on a control's widget: the validation runs before the focus moves, and the key is
// dropped when the control keeps the focus.
class TabKeyValidation : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
        // With Ctrl or Alt held the key is not the plain Tab that moves the focus, so it passes
        // without validation.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the shift modifier; both count as
        // backward.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        QWidget* next = NextTabStop(static_cast<QWidget*>(watched), forward);
        Control* target = next ? ControlOfWidget(next) : nullptr;
        // Returning true swallows the key, so the focus stays. With no next stop, or a next stop
        // that belongs to no control, nothing is validated and Qt handles the key as usual.
        return target && !Control::ValidateFocusMove(*target);
    }
};

// A click: the window system hands it to the window first, before the widget under the pointer
// takes the focus. The window under the pointer is activated there (its Form_Activate runs before
// the click's focus, which therefore wins over a focus the activation set), then the validation
// runs and the click is dropped when the control that has the focus keeps it. One filter on the
// application sees every window's clicks.
class ClickValidation : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
        // The same press is later delivered to the widget as well. Acting just on the delivery to
        // the QWindow keeps the activation and the validation from running twice for one click.
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window) return false;
        QWidget* top = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) top = w;
        if (!top) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        // Activation may run program code that deletes this widget; the QPointer then reads null
        // instead of dangling. It is null from the start when the click hits bare window, and the
        // window itself is then activated.
        QPointer<QWidget> under = top->childAt(at);
        // A false result from the activation drops the click before the validation is reached.
        if (!ActivateForClick(under ? under.data() : top)) return true;

        if (!under) return false;
        // The activation may have changed what lies under the pointer.
        if (top->childAt(at) != under) return false;
        // Clicking something that takes no focus, such as a label, leaves the focus where it is,
        // so there is nothing to validate. A tab bar counts as taking it whatever its focus policy
        // says.
        const bool takesFocus =
            qobject_cast<QTabBar*>(under) != nullptr || ((under->focusPolicy() & Qt::ClickFocus) && under->isEnabled());
        if (!takesFocus) return false;
        Control* target = ControlOfWidget(under);
        return target && !Control::ValidateFocusMove(*target);
    }
};

// Called by Attach for each widget, yet installs one filter for the whole application. The filter
// is a child of qApp and dies with it; the QPointer then reads null, so a later application object
// would get a filter of its own.
void InstallClickValidation() {
    static QPointer<ClickValidation> installed;
    if (installed || !qApp) return;
    installed = new ClickValidation(qApp);
    qApp->installEventFilter(installed);
}

// Hands key presses to a handler that takes the key code by reference. The handler may change it:
// if the code is 0 afterwards the key goes no further, otherwise the widget gets the key as it was
// pressed, not the changed code.
class KeyDownFilter : public QObject {
public:
    explicit KeyDownFilter(std::function<void(int&, int)> handler) : handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        int keyCode = VbKeyCode(key->key());
        handler_(keyCode, VbShiftState(key->modifiers()));
        return keyCode == 0;
    }

private:
    std::function<void(int&, int)> handler_;
};

// GotFocus and LostFocus of a control's widget (not when the whole program goes to the background).
class FocusFilter : public QObject {
public:
    // The handlers are held by reference, not copied, because the program assigns them after the
    // control's constructor has installed this filter. The control must therefore outlive the
    // filter's last event.
    FocusFilter(const Control& control, std::function<void()>& got, std::function<void()>& lost, QObject* parent)
        : QObject(parent), control_(control), got_(got), lost_(lost) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // While the control is being taken down its widget can still lose the focus; the program's
        // handlers are not to hear of that.
        if (control_.Destroying()) return false;
        if (event->type() == QEvent::FocusIn) {
            if (RaisesGotFocus(control_.Widget(), static_cast<QFocusEvent*>(event)->reason()) && got_) got_();
        } else if (event->type() == QEvent::FocusOut) {
            if (RaisesLostFocus(control_.Widget(), static_cast<QFocusEvent*>(event)->reason()) && lost_) lost_();
        }
        return false;
    }

private:
    const Control& control_;
    std::function<void()>& got_;
    std::function<void()>& lost_;
};

}  // namespace

bool Control::CausesValidation() const { return d_->causesValidation; }
void Control::SetCausesValidation(bool on) { d_->causesValidation = on; }

// Asks the control that has the focus whether it may move to `target`; false means it must stay.
// The move is free when the target has CausesValidation off, when no control has the focus, when
// both are the same control or sit on different forms, or when there is no Validate handler. The
// target's CausesValidation decides, not that of the control being left.
bool Control::ValidateFocusMove(Control& target) {
    if (!target.CausesValidation()) return true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return true;
    Control* current = ControlOfWidget(focus);
    if (!current || current == &target || &current->Parent() != &target.Parent() || !current->Validate ||
        current->d_->validating)
        return true;
    bool cancel = false;
    // A Validate handler may open a message box, which keeps events going. With the flag up, a
    // focus move made meanwhile is let through instead of calling the same handler again inside
    // itself.
    current->d_->validating = true;
    try {
        current->Validate(cancel);
    } catch (...) {
        current->d_->validating = false;
        throw;
    }
    current->d_->validating = false;
    return !cancel;
}

// Registers with the form while just the base part exists, so Register may store the pointer but
// can't rely on anything of the derived control. `name` has been moved from by then; derived
// constructors must use QualifiedName or name_ instead.
Control::Control(Form& form, std::string name, int index, const char* typeName)
    : form_(form), name_(std::move(name)), index_(index), typeName_(typeName), d_(std::make_unique<Impl>()) {
    form_.Register(this);
}

// The derived part and its members are already gone when this runs. The control leaves the form's
// list first, so the form doesn't hold a control whose widget is being deleted.
Control::~Control() {
    form_.Unregister(this);
    if (d_->widget) delete d_->widget.data();
}

// A negative index marks a control outside a control array. "Command1" with index 2 gives
// "Command1(2)", with index -1 plain "Command1".
std::string Control::QualifiedName() const {
    if (index_ < 0) return name_;
    return name_ + "(" + std::to_string(index_) + ")";
}

QWidget* Control::Widget() const { return d_->widget; }

// Takes the widget down while the control object, with its handlers, still exists. The flag goes
// up before the delete, because deleting a widget can send it events such as a loss of focus.
void Control::DestroyWidget() {
    destroying_ = true;
    if (d_->widget) delete d_->widget.data();
}

// Ties a new widget to this control; derived constructors call it once the widget exists. Without
// a container the widget goes straight onto the form. From here on the widget belongs to its Qt
// parent as well as to the control.
void Control::Attach(QWidget* widget, QWidget* container) {
    d_->widget = widget;
    widget->setParent(container ? container : form_.Widget());
    widget->setObjectName(ToQ(QualifiedName()));
    // Stored as a Control*, exactly the type ControlOfWidget casts the void* back to. A pointer to
    // the derived class could hold another address and must not be put here.
    widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    // Qt runs the filter installed last first. The derived constructors add theirs after Attach,
    // so a KeyDown handler sees the Tab key before the validation does and can drop it by setting
    // the code to 0.
    widget->installEventFilter(new TabKeyValidation(widget));
    InstallClickValidation();
    // setParent hides a widget, and a child added to a window that is already showing stays hidden
    // until it is shown itself.
    widget->show();
}

// Qt's answer takes the parents into account: a control in a disabled frame reads as not enabled
// even if its own switch is on.
bool Control::Enabled() const { return Widget() && Widget()->isEnabled(); }
void Control::SetEnabled(bool enabled) {
    if (Widget()) Widget()->setEnabled(enabled);
}
// Asks whether the control was hidden itself, not whether it can be seen now. A control on a form
// not yet shown, or on a tab page behind another, still counts as visible.
bool Control::Visible() const { return Widget() && !Widget()->isHidden(); }
void Control::SetVisible(bool visible) {
    if (Widget()) Widget()->setVisible(visible);
}

// Position and size are kept by the widget alone, in whole pixels, and are relative to its
// container. A value in twips can therefore read back slightly different from the one that was
// set.
int Control::Left() const { return Widget() ? PixelsToTwips(Widget()->x()) : 0; }
int Control::Top() const { return Widget() ? PixelsToTwips(Widget()->y()) : 0; }
int Control::Width() const { return Widget() ? PixelsToTwips(Widget()->width()) : 0; }
int Control::Height() const { return Widget() ? PixelsToTwips(Widget()->height()) : 0; }
void Control::Move(int left, int top, int width, int height) {
    QWidget* w = Widget();
    if (!w) return;
    // A negative width or height means "leave as it is": Move(300, 300, -1, -1) just shifts the
    // control.
    int pw = width >= 0 ? TwipsToPixels(width) : w->width();
    int ph = height >= 0 ? TwipsToPixels(height) : w->height();
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), std::max(pw, 0), std::max(ph, 0));
    // Called once the new geometry is in place, so it can read the final position.
    Moved();
}

std::string Control::FontName() const { return Widget() ? FromQ(Widget()->font().family()) : std::string(); }
void Control::SetFontName(const std::string& face) {
    if (!Widget()) return;
    Widget()->setFont(WithFace(Widget()->font(), face));
}
double Control::FontSize() const { return Widget() ? Widget()->font().pointSizeF() : 0.0; }
void Control::SetFontSize(double points) {
    // Qt accepts no font size of zero or less, so such a value leaves the font alone.
    if (!Widget() || points <= 0) return;
    QFont font = Widget()->font();
    font.setPointSizeF(points);
    Widget()->setFont(font);
}
bool Control::FontBold() const { return Widget() && Widget()->font().bold(); }
void Control::SetFontBold(bool bold) {
    if (!Widget()) return;
    QFont font = Widget()->font();
    font.setBold(bold);
    Widget()->setFont(font);
}

VbColor Control::BackColor() const {
    return Widget() ? FromQColor(Widget()->palette().color(Widget()->backgroundRole())) : vbButtonFaceRgb;
}
namespace {

// Whether the widget's own palette already holds the colour in each of the roles, in every colour
// group: setting it again would change nothing but cost a palette propagation and a repaint.
bool PaletteHolds(const QWidget& w, std::initializer_list<QPalette::ColorRole> roles, const QColor& color) {
    // Without this attribute the colours are inherited from the parent. An equal colour then
    // doesn't count as held, since it would change along with the parent's.
    if (!w.testAttribute(Qt::WA_SetPalette)) return false;
    const QPalette& palette = w.palette();
    for (auto role : roles)
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            if (!palette.isBrushSet(group, role) || palette.color(group, role) != color) return false;
    return true;
}

}  // namespace

void Control::SetBackColor(VbColor color) {
    QWidget* w = Widget();
    if (!w) return;
    const QColor c = ToQColor(color);
    // Widgets paint their background from different roles: a label from Window, a push button from
    // Button, a text field from Base. Setting the three together makes one call work for the
    // different kinds.
    const auto kRoles = {QPalette::Window, QPalette::Button, QPalette::Base};
    // The palette alone is not enough to skip the work: without autoFillBackground a label, for
    // one, doesn't paint the colour it holds.
    if (w->autoFillBackground() && PaletteHolds(*w, kRoles, c)) return;
    QPalette palette = w->palette();
    for (auto role : kRoles) palette.setColor(role, c);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}
VbColor Control::ForeColor() const {
    return Widget() ? FromQColor(Widget()->palette().color(Widget()->foregroundRole())) : vbBlack;
}
void Control::SetForeColor(VbColor color) {
    QWidget* w = Widget();
    if (!w) return;
    const QColor c = ToQColor(color);
    const auto kRoles = {QPalette::WindowText, QPalette::ButtonText, QPalette::Text};
    if (PaletteHolds(*w, kRoles, c)) return;
    QPalette palette = w->palette();
    // setColor without a group fills the active, inactive and disabled groups alike, the same
    // three that PaletteHolds compares on the next call.
    for (auto role : kRoles) palette.setColor(role, c);
    w->setPalette(palette);
}
void Control::SetFocus() {
    // The move goes straight to the widget and passes neither the Tab key filter nor the click
    // filter, so this call itself asks no Validate handler.
    if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

int Control::TabIndex() const { return d_->tabIndex; }

void Control::SetTabIndex(int index) {
    // As in VB, the indexes stay distinct: the controls between the old and the new place move up
    // or down by one (a control that had none counts as standing after all others).
    const int old = d_->tabIndex;
    for (Control* c : form_.Controls()) {
        // Controls without an index don't take part. A negative new index takes this control out
        // of the order and leaves the others' numbers as they are.
        if (c == this || c->d_->tabIndex < 0 || index < 0) continue;
        int& i = c->d_->tabIndex;
        // Moving forward in the order: of A0 B1 C2 D3, D set to 1 pushes B to 2 and C to 3. A
        // control that had no index pushes up everything from the new place on.
        if (old < 0 || index < old) {
            if (i >= index && (old < 0 || i < old)) ++i;
        } else if (index > old && i > old && i <= index) {
            // Moving back in the order: of A0 B1 C2 D3, A set to 2 draws B to 0 and C to 1, and D
            // keeps 3.
            --i;
        }
    }
    d_->tabIndex = index;
    // Qt's tab chain follows the indexes: each indexed widget goes right after the one before it.
    std::vector<const Control*> ordered;
    // Menu items and timers have no widget; they can hold an index but have no place in Qt's
    // chain.
    for (const Control* c : form_.Controls()) {
        if (c->d_->tabIndex >= 0 && c->Widget()) ordered.push_back(c);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Control* a, const Control* b) { return a->d_->tabIndex < b->d_->tabIndex; });
    // setTabOrder puts its second widget right after its first, so the pairs must be linked from
    // the lowest index upwards for the whole chain to come out in order.
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
}

// --- CommandButton

namespace {
// Passes a mouse button going down or up on the watched widget to a handler, with the button
// (1 left, 2 right, 4 middle) and the shift state; the press goes on to the widget.
class MouseButtonFilter : public QObject {
public:
    explicit MouseButtonFilter(std::function<void(bool, int, int)> handler) : handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        const bool down = event->type() == QEvent::MouseButtonPress;
        if (!down && event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        int button = 0;
        switch (mouse->button()) {
        case Qt::LeftButton: button = 1; break;
        case Qt::RightButton: button = 2; break;
        case Qt::MiddleButton: button = 4; break;
        // Other buttons, such as the side buttons of a mouse, have no code here and reach the
        // widget unreported.
        default: return false;
        }
        handler_(down, button, VbShiftState(mouse->modifiers()));
        return false;
    }

private:
    std::function<void(bool, int, int)> handler_;
};
}  // namespace

namespace {
// A switched-off box, list or button shows its text in the system's grey text colour, which stays
// readable on the grey background a window gives a control it has switched off.
void UseSystemGreyText(QWidget* widget) {
    // Starts from the widget's present palette and changes just the disabled group, so the enabled
    // look stays as it was.
    QPalette palette = widget->palette();
    const QColor grey(0x6D, 0x6D, 0x6D);
    palette.setColor(QPalette::Disabled, QPalette::Text, grey);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, grey);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, grey);
    widget->setPalette(palette);
}
}  // namespace

// The lambdas read Click, KeyDown, MouseDown and MouseUp when the event comes, so handlers
// assigned after construction are found. The filters are children of the button and go with it. As
// the last one installed, the mouse filter runs first, but it lets its events pass on.
CommandButton::CommandButton(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "CommandButton") {
    auto* button = new QPushButton;
    UseSystemGreyText(button);
    Attach(button, container);
    QObject::connect(button, &QPushButton::clicked, [this] {
        if (Click) Click();
    });
    button->installEventFilter(new FocusFilter(*this, GotFocus, LostFocus, button));
    auto* keys = new KeyDownFilter([this](int& keyCode, int shift) {
        if (!Destroying() && KeyDown) KeyDown(keyCode, shift);
    });
    keys->setParent(button);
    button->installEventFilter(keys);
    auto* mouse = new MouseButtonFilter([this](bool down, int buttonCode, int shift) {
        if (Destroying()) return;
        auto& handler = down ? MouseDown : MouseUp;
        if (handler) handler(buttonCode, shift);
    });
    mouse->setParent(button);
    button->installEventFilter(mouse);
}
std::string CommandButton::Caption() const { return FromQ(static_cast<QPushButton*>(Widget())->text()); }
void CommandButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(Widget())->setText(ToQ(caption));
}
// Goes through the button's own click(), so Click is raised by the same path as for the user, and
// a disabled button does nothing.
void CommandButton::PerformClick() { static_cast<QPushButton*>(Widget())->click(); }
// A null picture takes the icon away. The icon size must be set to the picture's own, because a
// button otherwise scales the icon down to the small size its style prescribes.
void CommandButton::SetPicture(const Picture& picture) {
    picture_ = picture;
    auto* button = static_cast<QPushButton*>(Widget());
    if (picture.IsNull()) {
        button->setIcon(QIcon());
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(picture.Image());
    button->setIcon(QIcon(pixmap));
    button->setIconSize(pixmap.size());
}

// --- Label

namespace {
// Passes a left-button double-click on the watched widget itself to a control's DblClick.
class DblClickFilter : public QObject {
public:
    explicit DblClickFilter(std::function<void()>& handler, QObject* parent) : QObject(parent), handler_(handler) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonDblClick) return false;
        // With no handler set the event goes on to the widget and its parents, as if the filter
        // were not there.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !handler_) return false;
        handler_();
        return true;
    }

private:
    std::function<void()>& handler_;
};
}  // namespace

namespace {
// Passes key presses to a KeyDown handler that may drop them.
}  // namespace

// Passes a left-button click (press and release) on the watched widget to a control's Click.
class ClickFilter : public QObject {
public:
    explicit ClickFilter(std::function<void()>& handler, QObject* parent) : QObject(parent), handler_(handler) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !handler_) return false;
        handler_();
        return true;
    }

private:
    std::function<void()>& handler_;
};

// Passes a mouse button going down on the label to its MouseDown, with the position in twips.
class LabelPressFilter : public QObject {
public:
    LabelPressFilter(Label& label, QObject* parent) : QObject(parent), label_(label) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || label_.Destroying() || !label_.MouseDown) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        int button = 0;
        switch (mouse->button()) {
        case Qt::LeftButton: button = 1; break;
        case Qt::RightButton: button = 2; break;
        case Qt::MiddleButton: button = 4; break;
        default: return false;
        }
        // The position is relative to the label's own top left corner, so the handler gets
        // coordinates within the label.
        const QPoint at = mouse->position().toPoint();
        label_.MouseDown(button, VbShiftState(mouse->modifiers()), PixelsToTwips(at.x()), PixelsToTwips(at.y()));
        return false;
    }

private:
    Label& label_;
};

// The three filters watch different event types (double-click, release, press), so the order in
// which they are installed doesn't matter among them.
Label::Label(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Label") {
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);  // captions come from data files: never markup
    Attach(label, container);
    label->installEventFilter(new DblClickFilter(DblClick, label));
    label->installEventFilter(new ClickFilter(Click, label));
    label->installEventFilter(new LabelPressFilter(*this, label));
    AcceptControlDrags(*this);
}
void Label::Drag() { StartControlDrag(*this); }
std::string Label::Caption() const { return FromQ(static_cast<QLabel*>(Widget())->text()); }
void Label::SetCaption(const std::string& caption) { static_cast<QLabel*>(Widget())->setText(ToQ(caption)); }
// 1 is right, 2 is centred, and other values fall back to left. The text stays at the top, whereas
// a text box with the same codes centres it vertically.
void Label::SetAlignment(int alignment) {
    Qt::Alignment horizontal = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    static_cast<QLabel*>(Widget())->setAlignment(horizontal | Qt::AlignTop);
}
void Label::SetWordWrap(bool wrap) { static_cast<QLabel*>(Widget())->setWordWrap(wrap); }
// The style is not stored apart: it is read back from the frame's shape, which SetBorderStyle
// sets.
int Label::BorderStyle() const { return static_cast<QLabel*>(Widget())->frameShape() == QFrame::Box ? 1 : 0; }
void Label::SetBorderStyle(int style) {
    // A style other than 0 and 1 is refused, and the border stays as it was.
    if (style != 0 && style != 1) return;
    auto* label = static_cast<QLabel*>(Widget());
    label->setFrameStyle(style == 1 ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    label->setLineWidth(1);
}

// --- TextBox

// Key and focus events of a text box, turned into KeyDown, KeyPress, GotFocus and LostFocus.
class TextBoxEventFilter : public QObject {
public:
    explicit TextBoxEventFilter(TextBox& box) : box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (box_.Destroying()) return false;
        auto* edit = static_cast<QLineEdit*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // KeyDown comes first and can end the matter: when it sets the code to 0 the key is
            // swallowed, and KeyPress doesn't run for it.
            if (box_.KeyDown) {
                int keyCode = VbKeyCode(key->key());
                box_.KeyDown(keyCode, VbShiftState(key->modifiers()));
                if (keyCode == 0) return true;
            }
            int keyAscii = VbKeyAscii(*key);
            // Keys that give no character raise no KeyPress and go to the field unchanged.
            if (keyAscii == 0 || !box_.KeyPress) return false;
            int original = keyAscii;
            box_.KeyPress(keyAscii);
            // Three outcomes: the same code lets the field type the key itself, 0 drops it, and
            // another code is typed in its place. A handler that turns "a" (97) into 65 has "A"
            // inserted here, and the pressed key is then swallowed so that it doesn't appear too.
            if (keyAscii == original) return false;
            if (keyAscii == 0) return true;
            // Another character was asked for: type it instead of the one pressed.
            if (keyAscii >= 32 && !edit->isReadOnly()) edit->insert(QString(QChar(keyAscii)));
            return true;
        }
        // Focus moving to another program or to a menu is no focus change of the program.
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
    TextBox& box_;
};

namespace {
// The cast is unchecked: it relies on the constructor having attached a widget of just this type.
// Callers use the result without a null test, so the text box's members need a living widget,
// unlike Control's own accessors. The like helpers of the other controls work the same way.
QLineEdit* Edit(const Control& c) { return static_cast<QLineEdit*>(c.Widget()); }
}  // namespace

TextBox::TextBox(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "TextBox") {
    auto* edit = new QLineEdit;
    UseSystemGreyText(edit);
    Attach(edit, container);
    auto* filter = new TextBoxEventFilter(*this);
    filter->setParent(edit);
    edit->installEventFilter(filter);
    // textChanged comes for typed text and for text set by the program, so SetText raises Change
    // too when it alters the text.
    QObject::connect(edit, &QLineEdit::textChanged, [this] {
        if (Change) Change();
    });
}
std::string TextBox::Text() const { return FromQ(Edit(*this)->text()); }
void TextBox::SetText(const std::string& text) {
    QString value = ToQ(text);
    // Setting an equal text again would still send the cursor to the end and drop the selection
    // and the undo history.
    if (Edit(*this)->text() != value) Edit(*this)->setText(value);
}
// With no selection the start is where the cursor stands; with one it is the left end, whichever
// end the cursor is at.
int TextBox::SelStart() const {
    QLineEdit* e = Edit(*this);
    return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}
void TextBox::SetSelStart(int start) {
    QLineEdit* e = Edit(*this);
    // Setting the start drops the selection, so a caller that wants to select sets SelStart first
    // and SelLength after it.
    e->deselect();
    e->setCursorPosition(std::clamp(start, 0, static_cast<int>(e->text().size())));
}
int TextBox::SelLength() const { return static_cast<int>(Edit(*this)->selectedText().size()); }
void TextBox::SetSelLength(int length) {
    QLineEdit* e = Edit(*this);
    int start = SelStart();
    // Cut to what is left of the text: in a text of 10 characters with the start at 7, a length of
    // 5 selects 3.
    int len = std::clamp(length, 0, static_cast<int>(e->text().size()) - start);
    if (len == 0) {
        e->deselect();
        e->setCursorPosition(start);
    } else {
        e->setSelection(start, len);
    }
}
std::string TextBox::SelText() const { return FromQ(Edit(*this)->selectedText()); }
bool TextBox::Locked() const { return Edit(*this)->isReadOnly(); }
void TextBox::SetLocked(bool locked) { Edit(*this)->setReadOnly(locked); }
int TextBox::MaxLength() const {
    int length = Edit(*this)->maxLength();
    // 32767 is Qt's own default limit. It stands for "no limit", which callers see and set as 0.
    return length >= 32767 ? 0 : length;
}
void TextBox::SetMaxLength(int length) { Edit(*this)->setMaxLength(length <= 0 ? 32767 : length); }
void TextBox::SetAlignment(int alignment) {
    Qt::Alignment horizontal = alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    Edit(*this)->setAlignment(horizontal | Qt::AlignVCenter);
}

// --- CheckBox

CheckBox::CheckBox(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "CheckBox") {
    auto* box = new QCheckBox;
    box->setTristate(false);
    Attach(box, container);
    // stateChanged comes for changes made by code as well, so SetValue raises Click whenever it
    // alters the state.
    QObject::connect(box, &QCheckBox::stateChanged, [this](int) {
        if (Click) Click();
    });
    box->installEventFilter(new FocusFilter(*this, GotFocus, LostFocus, box));
    auto* keys = new KeyDownFilter([this](int& keyCode, int shift) {
        if (!Destroying() && KeyDown) KeyDown(keyCode, shift);
    });
    keys->setParent(box);
    box->installEventFilter(keys);
}
std::string CheckBox::Caption() const { return FromQ(static_cast<QCheckBox*>(Widget())->text()); }
void CheckBox::SetCaption(const std::string& caption) { static_cast<QCheckBox*>(Widget())->setText(ToQ(caption)); }
int CheckBox::Value() const {
    switch (static_cast<QCheckBox*>(Widget())->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}
void CheckBox::SetValue(int value) {
    auto* box = static_cast<QCheckBox*>(Widget());
    if (value == 2) box->setTristate(true);
    // 1 checks the box and 2 greys it; other values clear it.
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}
void CheckBox::SetValueQuiet(int value) {
    // The blocker silences the box for this scope and restores it on leaving, so the Click
    // connected in the constructor is not raised.
    QSignalBlocker block(Widget());
    SetValue(value);
}

// --- OptionButton

OptionButton::OptionButton(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "OptionButton") {
    auto* button = new QRadioButton;
    Attach(button, container);
    QObject::connect(button, &QRadioButton::toggled, [this](bool on) {
        // Checking one option unchecks another of its group, and both emit toggled. Raising Click
        // just for the one going on gives a single Click per choice, and makes SetValue(false)
        // silent.
        if (on && Click) Click();
    });
}
std::string OptionButton::Caption() const { return FromQ(static_cast<QRadioButton*>(Widget())->text()); }
void OptionButton::SetCaption(const std::string& caption) {
    static_cast<QRadioButton*>(Widget())->setText(ToQ(caption));
}
bool OptionButton::Value() const { return static_cast<QRadioButton*>(Widget())->isChecked(); }
void OptionButton::SetValue(bool value) {
    auto* button = static_cast<QRadioButton*>(Widget());
    if (value) {
        button->setChecked(true);
        return;
    }
    // Clearing the checked option of an exclusive group needs the exclusivity off for a moment.
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// --- ComboBox

namespace {
QComboBox* Combo(const Control& c) { return static_cast<QComboBox*>(c.Widget()); }
}  // namespace

// Typed characters and focus changes of a combo box (its text field has the box as focus proxy,
// so both reach the box).
class ComboEventFilter : public QObject {
public:
    explicit ComboEventFilter(ComboBox& box) : box_(box) {}
    bool eventFilter(QObject*, QEvent* event) override {
        // Same guard as in the text box's filter: no handler runs for events that arrive while the
        // widget is being taken down.
        if (box_.Destroying()) return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (!box_.KeyPress) return false;
            int keyAscii = VbKeyAscii(*static_cast<QKeyEvent*>(event));
            if (keyAscii == 0) return false;
            const int original = keyAscii;
            box_.KeyPress(keyAscii);
            return keyAscii != original;  // dropped (or another asked for, which a list cannot type)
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
    ComboBox& box_;
};

ComboBox::ComboBox(Form& form, std::string name, int index, QWidget* container, int style)
    : Control(form, std::move(name), index, "ComboBox") {
    auto* combo = new QComboBox;
    UseSystemGreyText(combo);
    // Style 0 gives a field to type in. With other styles there is no line edit, so the selection
    // members do nothing and Change is not connected.
    combo->setEditable(style == 0);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The text is what the user typed: no entry of the list completes it behind their back.
    if (style == 0) combo->setCompleter(nullptr);
    Attach(combo, container);
    // Emitted for a row chosen by the user and for one set by code alike: SetListIndex raises
    // Click when the row changes. The members that must stay silent block the signal themselves.
    QObject::connect(combo, &QComboBox::currentIndexChanged, [this](int) {
        if (Click) Click();
    });
    auto* keys = new KeyDownFilter([this](int& keyCode, int shift) {
        if (!Destroying() && KeyDown) KeyDown(keyCode, shift);
    });
    keys->setParent(combo);
    combo->installEventFilter(keys);
    auto* typed = new ComboEventFilter(*this);
    typed->setParent(combo);
    combo->installEventFilter(typed);  // runs before the key-down filter
    // Change follows the text the user types (and SetText), not a row chosen from the list.
    if (QLineEdit* edit = combo->lineEdit()) {
        QObject::connect(edit, &QLineEdit::textEdited, [this](const QString&) {
            if (Change) Change();
        });
    }
}
void ComboBox::AddItem(const std::string& item, int index) {
    QComboBox* c = Combo(*this);
    if (index < 0 || index > c->count()) index = c->count();
    int before = c->currentIndex();
    // The row the choice will have after the insertion. With row 1 chosen, inserting at 0 makes it
    // 2, and inserting at 2 leaves it 1. With nothing chosen, -1 stays -1.
    int expected = before >= index ? before + 1 : before;
    // Adding never selects and raises no Click: a new list keeps ListIndex -1 until something is
    // chosen, and the chosen item stays chosen.
    QSignalBlocker block(c);
    c->insertItem(index, ToQ(item));
    // Needed because Qt itself chooses the first entry when one is added to an empty list that
    // can't be typed in; this puts the choice back to none.
    c->setCurrentIndex(expected);
}
void ComboBox::RemoveItem(int index) { Combo(*this)->removeItem(index); }
void ComboBox::Clear() {
    // Emptying the list raises no Click, as adding does not.
    QComboBox* c = Combo(*this);
    QSignalBlocker block(c);
    c->clear();
}
int ComboBox::ListCount() const { return Combo(*this)->count(); }
std::string ComboBox::List(int index) const {
    QComboBox* c = Combo(*this);
    return index >= 0 && index < c->count() ? FromQ(c->itemText(index)) : std::string();
}
void ComboBox::SetList(int index, const std::string& item) {
    QComboBox* c = Combo(*this);
    if (index >= 0 && index < c->count()) c->setItemText(index, ToQ(item));
}
int ComboBox::ListIndex() const { return Combo(*this)->currentIndex(); }
void ComboBox::SetListIndex(int index) {
    QComboBox* c = Combo(*this);
    // -1 clears the choice; an index outside the list is refused and changes nothing.
    if (index >= -1 && index < c->count()) c->setCurrentIndex(index);
}
void ComboBox::SetListIndexQuiet(int index) {
    // Blocks the widget's signals for the call, so the choice changes without a Click.
    QSignalBlocker block(Widget());
    SetListIndex(index);
}
// A row without data, or an index outside the list, gives an invalid QVariant, which reads as 0.
long ComboBox::ItemData(int index) const { return Combo(*this)->itemData(index).toLongLong(); }
void ComboBox::SetItemData(int index, long data) {
    Combo(*this)->setItemData(index, QVariant::fromValue(static_cast<qlonglong>(data)));
}
void ComboBox::SetSelStart(int start) {
    if (QLineEdit* edit = Combo(*this)->lineEdit()) edit->setSelection(start, 0);
}
void ComboBox::SetSelLength(int length) {
    QLineEdit* edit = Combo(*this)->lineEdit();
    if (!edit) return;
    // Starts from the present selection or, without one, from the cursor, as the text box does.
    // Reading this before changing anything keeps the start in place.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (length <= 0)
        edit->setCursorPosition(start);
    else
        edit->setSelection(start, length);
}
int ComboBox::SelLength() const {
    QLineEdit* edit = Combo(*this)->lineEdit();
    return edit ? static_cast<int>(edit->selectedText().size()) : 0;
}
std::string ComboBox::Text() const { return FromQ(Combo(*this)->currentText()); }
void ComboBox::SetText(const std::string& text) {
    QComboBox* c = Combo(*this);
    if (c->isEditable()) {
        // An equal text changes nothing and raises no Change.
        if (c->currentText() == ToQ(text)) return;
        c->setEditText(ToQ(text));
        // textEdited, the signal Change is connected to, comes for the user's typing but not for
        // setEditText. Change is therefore raised by hand here, and comes once.
        if (Change) Change();
    } else {
        // A list box style takes only texts of its list.
        int found = c->findText(ToQ(text));
        // A text that is not in the list leaves the choice alone. One that is found selects its
        // row, which raises Click if the row changes.
        if (found >= 0) c->setCurrentIndex(found);
    }
}

// --- ListBox

namespace {
QListWidget* ListW(const Control& c) { return static_cast<QListWidget*>(c.Widget()); }
}  // namespace

ListBox::ListBox(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "ListBox") {
    auto* list = new QListWidget;
    Attach(list, container);
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int) {
        if (Click) Click();
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, [this](QListWidgetItem*) {
        if (DblClick) DblClick();
    });
}
void ListBox::AddItem(const std::string& item, int index) {
    QListWidget* l = ListW(*this);
    // An index outside the list, including a negative one, appends the item.
    if (index < 0 || index > l->count()) index = l->count();
    l->insertItem(index, ToQ(item));
}
// takeItem hands the item over to the caller, who must delete it. For an index outside the list it
// gives null, and the delete does nothing.
void ListBox::RemoveItem(int index) { delete ListW(*this)->takeItem(index); }
void ListBox::Clear() { ListW(*this)->clear(); }
int ListBox::ListCount() const { return ListW(*this)->count(); }
std::string ListBox::List(int index) const {
    // Qt gives null for a row that doesn't exist, so an index outside the list reads as an empty
    // text.
    QListWidgetItem* item = ListW(*this)->item(index);
    return item ? FromQ(item->text()) : std::string();
}
int ListBox::ListIndex() const { return ListW(*this)->currentRow(); }
void ListBox::SetListIndex(int index) {
    QListWidget* l = ListW(*this);
    // -1 leaves no current row; an index beyond the list is ignored.
    if (index >= -1 && index < l->count()) l->setCurrentRow(index);
}
void ListBox::SetMultiSelect(int mode) {
    ListW(*this)->setSelectionMode(mode == 1   ? QAbstractItemView::MultiSelection
                                   : mode == 2 ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
}
bool ListBox::Selected(int index) const {
    QListWidgetItem* item = ListW(*this)->item(index);
    return item && item->isSelected();
}
void ListBox::SetSelected(int index, bool selected) {
    if (QListWidgetItem* item = ListW(*this)->item(index)) item->setSelected(selected);
}
int ListBox::SelCount() const { return static_cast<int>(ListW(*this)->selectedItems().size()); }

// --- Frame

Frame::Frame(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Frame") {
    auto* box = new QGroupBox;
    Attach(box, container);
    box->installEventFilter(new DblClickFilter(DblClick, box));
}
std::string Frame::Caption() const { return FromQ(static_cast<QGroupBox*>(Widget())->title()); }
void Frame::SetCaption(const std::string& caption) { static_cast<QGroupBox*>(Widget())->setTitle(ToQ(caption)); }

// --- Timer

namespace {
// One switch for the timers of the whole program. Qt's timers run on while it is set; their ticks
// are thrown away rather than saved up.
bool timersHeld = false;
}  // namespace

void HoldTimers(bool held) { timersHeld = held; }
bool TimersHeld() { return timersHeld; }

// Holds the QTimer by value, so destroying the Timer stops it and drops its connection.
struct Timer::State {
    QTimer timer;
    int interval = 0;
    bool enabled = true;
    bool inTick = false;  // the Timer event runs (a message box inside it keeps events going)
};

// A timer attaches no widget, so Widget() is null and Control's position and colour members fall
// back to their defaults.
Timer::Timer(Form& form, std::string name, int index)
    : Control(form, std::move(name), index, "Timer"), s_(std::make_unique<State>()) {
    QObject::connect(&s_->timer, &QTimer::timeout, [this] {
        // The hold is checked for elapsed intervals here and not inside Fire, so a direct call of
        // Fire still runs the event while timers are held.
        if (!timersHeld) Fire();
    });
}
Timer::~Timer() = default;
int Timer::Interval() const { return s_->interval; }
void Timer::SetInterval(int milliseconds) {
    // A negative interval becomes 0, and at 0 Update leaves the timer stopped.
    s_->interval = std::max(milliseconds, 0);
    Update();
}
bool Timer::Enabled() const { return s_->enabled; }
void Timer::SetEnabled(bool enabled) {
    s_->enabled = enabled;
    Update();
}
void Timer::Update() {
    // Setting either property restarts the count, as the timer control does.
    s_->timer.stop();
    // Three conditions must hold together: switched on, an interval above 0, and a loaded form.
    // Properties set before the form is loaded are kept, but counting has to wait for an Update
    // after that.
    if (s_->enabled && s_->interval > 0 && Parent().IsLoaded()) s_->timer.start(s_->interval);
}
void Timer::Fire() {
    // A tick never runs inside the one still running: an interval that elapses meanwhile, or a
    // Fire, is skipped, not queued.
    if (s_->inTick || !s_->enabled || !Parent().IsLoaded() || !TimerEvent) return;
    State& state = *s_;
    state.inTick = true;
    // A guard object rather than a plain assignment after the call: it clears inTick even when the
    // handler throws, without which no later tick would run.
    struct Done {
        State& s;
        ~Done() { s.inTick = false; }
    } done{state};
    TimerEvent();
}
bool Timer::Running() const { return s_->timer.isActive(); }

// --- TabControl

namespace {
QTabWidget* TabW(const Control& c) { return static_cast<QTabWidget*>(c.Widget()); }
}  // namespace

TabControl::TabControl(Form& form, std::string name, int index, QWidget* container, int tabs)
    : Control(form, std::move(name), index, "SSTab") {
    auto* widget = new QTabWidget;
    Attach(widget, container);
    // Comes after Attach, which SetTabs needs for Widget(), and before currentChanged is
    // connected, so the first pages raise no events.
    SetTabs(tabs);
    auto* keys = new KeyDownFilter([this](int& keyCode, int shift) {
        if (!Destroying() && KeyDown) KeyDown(keyCode, shift);
    });
    keys->setParent(widget);
    widget->installEventFilter(keys);
    widget->tabBar()->installEventFilter(keys);
    // Qt has already switched the page when this arrives, while current_ still holds the last
    // accepted tab. From tab 0 to 2, BeforeClick gets 2 and Tab() still gives 0. If it cancels,
    // the page goes back to 0 and no Click comes; otherwise current_ becomes 2 and Click gets 0.
    QObject::connect(widget, &QTabWidget::currentChanged, [this](int now) {
        // switching_ marks changes this class makes itself. An index of -1 means no page is left,
        // and an index equal to current_ is no change.
        if (switching_ || now < 0 || now == current_) return;
        if (BeforeClick) {
            bool cancel = false;
            BeforeClick(now, cancel);
            if (cancel) {
                switching_ = true;
                TabW(*this)->setCurrentIndex(current_);
                switching_ = false;
                return;
            }
        }
        int previous = current_;
        current_ = now;
        if (Click) Click(previous);
    });
}
int TabControl::Tabs() const { return TabW(*this)->count(); }
void TabControl::SetTabs(int count) {
    QTabWidget* t = TabW(*this);
    // Adding and removing pages can move Qt's current page; with the flag up this raises neither
    // BeforeClick nor Click.
    switching_ = true;
    while (t->count() < count) t->addTab(new QWidget, QString("Tab %1").arg(t->count()));
    // Pages go from the last one down, so the indexes of the rest don't shift. At least one page
    // is kept, even for a count of 0 or less.
    while (t->count() > std::max(count, 1)) {
        QWidget* page = t->widget(t->count() - 1);
        t->removeTab(t->count() - 1);
        // removeTab takes the page off the control but doesn't delete it. Deleting it also deletes
        // the widgets placed on it, and their controls' QPointers turn null.
        delete page;
    }
    switching_ = false;
    // The handler was muted, so current_ is brought in line here; with no page it becomes 0, not
    // -1.
    current_ = std::max(t->currentIndex(), 0);
}
int TabControl::Tab() const { return current_; }
void TabControl::SetTab(int tab) {
    if (tab < 0 || tab >= Tabs()) return;
    // Takes the same path as a click by the user: BeforeClick may refuse the change, so Tab() can
    // still give the old tab afterwards.
    TabW(*this)->setCurrentIndex(tab);
}
std::string TabControl::TabCaption(int tab) const { return FromQ(TabW(*this)->tabText(tab)); }
void TabControl::SetTabCaption(int tab, const std::string& caption) { TabW(*this)->setTabText(tab, ToQ(caption)); }
bool TabControl::TabVisible(int tab) const { return TabW(*this)->isTabVisible(tab); }
void TabControl::SetTabVisible(int tab, bool visible) { TabW(*this)->setTabVisible(tab, visible); }
bool TabControl::TabEnabled(int tab) const { return TabW(*this)->isTabEnabled(tab); }
void TabControl::SetTabEnabled(int tab, bool enabled) { TabW(*this)->setTabEnabled(tab, enabled); }
// Null for a tab outside the range.
QWidget* TabControl::Page(int tab) const { return TabW(*this)->widget(tab); }

namespace {
// The page's area in the coordinates of the tab control's container, so it compares directly with
// the control's Left and Top. A page at (2, 25) inside a control at (100, 50) starts at (102, 75).
// Without a page the control's contents area stands in.
QRect PageArea(const QTabWidget* tabs) {
    const QWidget* page = tabs->currentWidget();
    QRect area = page ? QRect(page->mapTo(tabs, QPoint(0, 0)), page->size()) : tabs->contentsRect();
    return area.translated(tabs->pos());
}
}  // namespace

int TabControl::ClientLeft() const { return PixelsToTwips(PageArea(TabW(*this)).left()); }
int TabControl::ClientTop() const { return PixelsToTwips(PageArea(TabW(*this)).top()); }
int TabControl::ClientWidth() const { return PixelsToTwips(PageArea(TabW(*this)).width()); }
int TabControl::ClientHeight() const { return PixelsToTwips(PageArea(TabW(*this)).height()); }

// --- LineShape

class LineWidget : public QWidget {
public:
    // Mouse events pass through, so a line lying over another control doesn't take its clicks. The
    // line is held by reference and read at each paint, which is why the setters just store a
    // value and call update().
    explicit LineWidget(LineShape& line) : line_(line) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(ToQColor(line_.color_));
        // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
        pen.setWidth(line_.width_ <= 1 ? 0 : line_.width_);
        if (line_.style_ == LineShape::kDotted) pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        // The line's points are in the container's coordinates, but painting starts at the
        // widget's own corner. A line from pixel (10, 10) to (50, 10) with a pad of 1 has its
        // widget at (9, 9) and is drawn from (1, 1) to (41, 1).
        QPoint origin = pos();
        painter.drawLine(QPoint(TwipsToPixels(line_.x1_), TwipsToPixels(line_.y1_)) - origin,
                         QPoint(TwipsToPixels(line_.x2_), TwipsToPixels(line_.y2_)) - origin);
    }

private:
    LineShape& line_;
};

LineShape::LineShape(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Line") {
    Attach(new LineWidget(*this), container);
    SetPoints(0, 0, 0, 0);
}
void LineShape::SetPoints(int x1, int y1, int x2, int y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // The widget covers the line's bounding box, with room for the pen.
    int pad = std::max(width_, 1);
    QRect box = QRect(QPoint(TwipsToPixels(x1), TwipsToPixels(y1)), QPoint(TwipsToPixels(x2), TwipsToPixels(y2)))
                    .normalized()
                    .adjusted(-pad, -pad, pad, pad);
    Widget()->setGeometry(box);
    Widget()->update();
}
void LineShape::SetBorderColor(VbColor color) {
    color_ = color;
    Widget()->update();
}
void LineShape::SetBorderWidth(int pixels) {
    width_ = std::max(pixels, 1);
    // The pad depends on the width, so the widget's box must be worked out again, not just
    // repainted.
    SetPoints(x1_, y1_, x2_, y2_);
}
void LineShape::SetBorderStyle(int style) {
    style_ = style == kDotted ? kDotted : kSolid;
    Widget()->update();
}

// --- ShapeControl

class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(ShapeControl& shape) : shape_(shape) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ShapeControl& s = shape_;
        QPainter painter(this);
        // Border style 0 gives no outline and no inset; any other style draws a solid line at
        // least one pixel wide.
        int pen = s.borderStyle_ == 0 ? 0 : std::max(s.borderWidth_, 1);
        // A pen is centred on the outline it follows, so half of it would fall outside the widget.
        // With a pen of 4 the box shrinks by 2 on each side and the whole line stays visible.
        QRectF box = QRectF(rect()).adjusted(pen / 2.0, pen / 2.0, -pen / 2.0, -pen / 2.0);
        if (s.shape_ == 1 || s.shape_ == 3 || s.shape_ == 5) {
            // Square kinds: the largest square centred in the control.
            double side = std::min(box.width(), box.height());
            // In a box of 100 by 60 at the origin the side is 60 and the left edge comes to 50 -
            // 30 = 20.
            box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        }
        auto draw = [&](const QBrush& brush, const QPen& outline) {
            painter.setBrush(brush);
            painter.setPen(outline);
            // 2 and 3 are the ellipse and the circle, 4 and 5 the rounded rectangle and square.
            // Other values, 0 and 1 among them, draw plain corners.
            if (s.shape_ == 2 || s.shape_ == 3) {
                painter.drawEllipse(box);
            } else if (s.shape_ == 4 || s.shape_ == 5) {
                // The corner radius is a sixth of the shorter side: 10 for a box of 100 by 60.
                double r = std::min(box.width(), box.height()) / 6;
                painter.drawRoundedRect(box, r, r);
            } else {
                painter.drawRect(box);
            }
        };
        // The order matters: a solid fill covers the background, and the outline goes on top of
        // both. Drawing the outline last keeps the fill from painting over its inner half.
        if (s.backStyle_ == 1) draw(ToQColor(s.backColor_), Qt::NoPen);
        if (s.fillStyle_ == 0) draw(ToQColor(s.fillColor_), Qt::NoPen);
        if (pen > 0) {
            QPen outline(ToQColor(s.borderColor_));
            outline.setWidth(pen);
            draw(Qt::NoBrush, outline);
        }
    }

private:
    ShapeControl& shape_;
};

ShapeControl::ShapeControl(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Shape") {
    Attach(new ShapeWidget(*this), container);
}
void ShapeControl::SetShape(int shape) {
    shape_ = shape;
    Widget()->update();
}
void ShapeControl::SetBackStyle(int style) {
    backStyle_ = style;
    Widget()->update();
}
void ShapeControl::SetBackColor(VbColor color) {
    backColor_ = color;
    Widget()->update();
}
void ShapeControl::SetFillStyle(int style) {
    fillStyle_ = style;
    Widget()->update();
}
void ShapeControl::SetFillColor(VbColor color) {
    fillColor_ = color;
    Widget()->update();
}
void ShapeControl::SetBorderColor(VbColor color) {
    borderColor_ = color;
    Widget()->update();
}
void ShapeControl::SetBorderWidth(int pixels) {
    // A border can't be made to vanish through its width; border style 0 does that.
    borderWidth_ = std::max(pixels, 1);
    Widget()->update();
}
void ShapeControl::SetBorderStyle(int style) {
    borderStyle_ = style;
    Widget()->update();
}

// --- ScrollBar

namespace {
QScrollBar* Bar(const Control& c) { return static_cast<QScrollBar*>(c.Widget()); }
}  // namespace

ScrollBar::ScrollBar(Form& form, std::string name, int index, QWidget* container, bool vertical)
    : RangeControl(form, std::move(name), index, vertical ? "VScrollBar" : "HScrollBar") {
    auto* bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal);
    // Set before the signals are connected, so the starting range raises no Change.
    bar->setRange(0, 32767);
    bar->setTracking(false);  // Value changes when the thumb is let go; Scroll follows the drag
    Attach(bar, container);
    QObject::connect(bar, &QScrollBar::valueChanged, [this](int) {
        if (!Destroying() && Change) Change();
    });
    // sliderMoved comes while the user drags the thumb; a value set by code raises Change but no
    // Scroll.
    QObject::connect(bar, &QScrollBar::sliderMoved, [this](int) {
        if (!Destroying() && Scroll) Scroll();
    });
}
int ScrollBar::Min() const { return Bar(*this)->minimum(); }
int ScrollBar::Max() const { return Bar(*this)->maximum(); }
int ScrollBar::Value() const { return Bar(*this)->value(); }
// Qt keeps the range in order: a minimum above the maximum takes the maximum with it. A value left
// outside the new range is moved inside, which raises Change. UpDown differs, as its Min may lie
// above its Max.
void ScrollBar::SetMin(int value) { Bar(*this)->setMinimum(value); }
void ScrollBar::SetMax(int value) { Bar(*this)->setMaximum(value); }
void ScrollBar::SetValue(int value) { Bar(*this)->setValue(value); }
void ScrollBar::SetBarColor(VbColor color) {
    barColor_ = color;
    QScrollBar* bar = Bar(*this);
    if (color == kNoBarColor) {
        // An empty palette removes the bar's own colours, so it takes the inherited ones again.
        bar->setPalette(QPalette());
        bar->setAutoFillBackground(false);
        return;
    }
    QPalette palette = bar->palette();
    const QColor c(RedOf(color), GreenOf(color), BlueOf(color));
    palette.setColor(QPalette::Window, c);
    palette.setColor(QPalette::Base, c);
    palette.setColor(QPalette::Button, c);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
}
int ScrollBar::SmallChange() const { return Bar(*this)->singleStep(); }
void ScrollBar::SetSmallChange(int value) { Bar(*this)->setSingleStep(value); }
int ScrollBar::LargeChange() const { return Bar(*this)->pageStep(); }
void ScrollBar::SetLargeChange(int value) { Bar(*this)->setPageStep(value); }

// --- Slider

namespace {
QSlider* SliderOf(const Control& c) { return static_cast<QSlider*>(c.Widget()); }
}  // namespace

Slider::Slider(Form& form, std::string name, int index, QWidget* container)
    : RangeControl(form, std::move(name), index, "Slider") {
    auto* slider = new QSlider(Qt::Horizontal);
    // As with the scroll bar, the range is set before the connections, so no Change comes from it.
    slider->setRange(0, 10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTracking(false);  // Value changes when the thumb is let go; Scroll follows the drag
    Attach(slider, container);
    QObject::connect(slider, &QSlider::valueChanged, [this](int) {
        if (!Destroying() && Change) Change();
    });
    QObject::connect(slider, &QSlider::sliderMoved, [this](int) {
        if (!Destroying() && Scroll) Scroll();
    });
}
int Slider::Min() const { return SliderOf(*this)->minimum(); }
int Slider::Max() const { return SliderOf(*this)->maximum(); }
int Slider::Value() const { return SliderOf(*this)->value(); }
void Slider::SetMin(int value) { SliderOf(*this)->setMinimum(value); }
void Slider::SetMax(int value) { SliderOf(*this)->setMaximum(value); }
void Slider::SetValue(int value) { SliderOf(*this)->setValue(value); }
int Slider::TickFrequency() const { return SliderOf(*this)->tickInterval(); }
void Slider::SetTickFrequency(int value) { SliderOf(*this)->setTickInterval(value); }
int Slider::SmallChange() const { return SliderOf(*this)->singleStep(); }
void Slider::SetSmallChange(int value) { SliderOf(*this)->setSingleStep(value); }
int Slider::LargeChange() const { return SliderOf(*this)->pageStep(); }
void Slider::SetLargeChange(int value) { SliderOf(*this)->setPageStep(value); }

// --- UpDown

UpDown::UpDown(Form& form, std::string name, int index, QWidget* container)
    : RangeControl(form, std::move(name), index, "UpDown") {
    auto* box = new QWidget;
    auto* up = new QToolButton(box);
    auto* down = new QToolButton(box);
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    // Holding a button down makes it emit clicked again and again, and each one runs a full step
    // with its events.
    up->setAutoRepeat(true);
    down->setAutoRepeat(true);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up);
    layout->addWidget(down);
    Attach(box, container);
    QObject::connect(up, &QToolButton::clicked, [this] { StepUp(); });
    QObject::connect(down, &QToolButton::clicked, [this] { StepDown(); });
}
void UpDown::SetMin(int value) {
    min_ = value;
    // Setting the present value again pulls it into the new range, and raises Change if it had to
    // move.
    SetValue(value_);
}
void UpDown::SetMax(int value) {
    max_ = value;
    SetValue(value_);
}
void UpDown::SetValue(int value) {
    // Min may be larger than Max, and clamp needs its bounds in order. With Min 10 and Max 0, a
    // value of 12 becomes 10.
    int low = std::min(min_, max_), high = std::max(min_, max_);
    value = std::clamp(value, low, high);
    if (value == value_) return;
    value_ = value;
    // value_ and the buddy's text are both new by the time Change runs, so the handler can read
    // either.
    if (buddy_) buddy_->SetText(std::to_string(value));
    if (Change) Change();
}
// Keeps the value in range like SetValue, but neither writes the buddy's text nor raises Change.
void UpDown::SetValueQuiet(int value) { value_ = std::clamp(value, std::min(min_, max_), std::max(min_, max_)); }
void UpDown::Step(int direction) {
    // Up moves towards Max, whichever way round Min and Max are.
    int step = (max_ >= min_ ? 1 : -1) * direction * increment_;
    int next = value_ + step;
    int low = std::min(min_, max_), high = std::max(min_, max_);
    // Passing an end lands on the opposite end when wrapping: with 0 to 10, a step up from 10
    // gives 11 and so 0. Without wrapping it stays at 10, and SetValue then sees no change. The
    // overshoot itself is not carried over.
    if (next > high) next = wrap_ ? low : high;
    if (next < low) next = wrap_ ? high : low;
    SetValue(next);
}
void UpDown::StepUp() {
    // The value moves first, so Change comes before UpClick and the handler reads the new value.
    // UpClick comes even when the value was already at its end.
    Step(1);
    if (UpClick) UpClick();
}
void UpDown::StepDown() {
    Step(-1);
    if (DownClick) DownClick();
}

// --- ProgressBar

namespace {
QProgressBar* Progress(const Control& c) { return static_cast<QProgressBar*>(c.Widget()); }
}  // namespace

ProgressBar::ProgressBar(Form& form, std::string name, int index, QWidget* container)
    : RangeControl(form, std::move(name), index, "ProgressBar") {
    auto* bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    Attach(bar, container);
}
int ProgressBar::Min() const { return Progress(*this)->minimum(); }
int ProgressBar::Max() const { return Progress(*this)->maximum(); }
int ProgressBar::Value() const { return Progress(*this)->value(); }
void ProgressBar::SetMin(int value) { Progress(*this)->setMinimum(value); }
void ProgressBar::SetMax(int value) { Progress(*this)->setMaximum(value); }
void ProgressBar::SetValue(int value) {
    QProgressBar* bar = Progress(*this);
    // Qt ignores a value outside the range and would leave the bar where it was; clamping moves it
    // to the nearer end instead.
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

// --- MenuItem

MenuItem::MenuItem(Form& form, std::string name, int index, MenuItem* parentMenu)
    : Control(form, std::move(name), index, "Menu"), action_(new QAction) {
    action_->setObjectName(ToQ(QualifiedName()));
    if (parentMenu) {
        QAction* parent = parentMenu->Action();
        // An item becomes a submenu when its first child is created. That needs the parent item to
        // be built before its children.
        if (!parent->menu()) {
            // The menu has no Qt parent, so ~MenuItem of the item it hangs on has to delete it.
            auto* menu = new QMenu;
            parent->setMenu(menu);
        }
        // addAction with an existing action doesn't take ownership: the action stays with its own
        // MenuItem.
        parent->menu()->addAction(action_);
    } else {
        form.MenuBar()->addAction(action_);
    }
    QObject::connect(action_, &QAction::triggered, [this] {
        if (Click) Click();
    });
}
MenuItem::~MenuItem() {
    // The menu is taken off the action before it is deleted. The children's actions are not
    // deleted with it, since they belong to their own MenuItems, and a deleted action leaves its
    // menu by itself. Parent and child items can therefore be destroyed in either order.
    if (QMenu* menu = action_->menu()) {
        action_->setMenu(nullptr);
        delete menu;
    }
    delete action_;
}
std::string MenuItem::Caption() const { return FromQ(action_->text()); }
void MenuItem::SetCaption(const std::string& caption) { action_->setText(ToQ(caption)); }
bool MenuItem::Enabled() const { return action_->isEnabled(); }
void MenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }
bool MenuItem::Visible() const { return action_->isVisible(); }
void MenuItem::SetVisible(bool visible) { action_->setVisible(visible); }
bool MenuItem::Checked() const { return action_->isChecked(); }
void MenuItem::SetChecked(bool checked) {
    // Qt ignores setChecked on an action that is not checkable. Setting the mark emits no
    // triggered signal, so no Click follows.
    action_->setCheckable(true);
    action_->setChecked(checked);
}
void MenuItem::PerformClick() { action_->trigger(); }

}  // namespace twr::forms
