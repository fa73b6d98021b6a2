// Window base, loaded-window list, active window and window factory.
#include "platform/forms/form.h"

#include "platform/forms/drag.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <map>

#include "platform/forms/controls.h"
#include "platform/forms/key_codes.h"
#include "platform/forms/qt_convert.h"
#include "platform/state/state_resets.h"
#include "platform/winmsg/winmsg.h"

namespace twr::forms {

namespace {

std::vector<Form*> loadedForms;
Form* activeForm = nullptr;
QPointer<QMdiArea> mdiArea;
QMetaObject::Connection mdiConnection;
std::map<std::string, FormFactory> factories;
std::map<std::string, int> registrations;
std::vector<std::pair<std::string, std::unique_ptr<Form>>> instances;

// The MDI child that is the current window of the frame `frame` holds (the area's current
// sub-window, kept while the program is in the background), or nullptr when `frame` holds no MDI
// area or no loaded child is current.
Form* ActiveChildOfFrame(const Form& frame) {
    if (!mdiArea || !frame.Window() || !frame.Window()->isAncestorOf(mdiArea)) return nullptr;
    QMdiSubWindow* sub = mdiArea->currentSubWindow();
    if (!sub) return nullptr;
    for (Form* form : loadedForms) {
        if (form != &frame && form->Window() == sub) return form;
    }
    return nullptr;
}

}  // namespace

// Sees the window's close, resize and activation events and turns them into the form's events.
class FormEventFilter : public QObject {
public:
    explicit FormEventFilter(Form& form) : form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form& form_;
};

// A dialog whose Escape key closes it like the close box, through the window's unload events,
// instead of hiding it behind the window's back.
class FormDialog : public QDialog {
public:
    void reject() override { close(); }

protected:
    // The window's unload events have decided already (the event filter); QDialog's own close
    // handling would call reject() again.
    void closeEvent(QCloseEvent* event) override { event->accept(); }
};

struct Form::Impl {
    std::string name;
    FormKind kind;
    QPointer<QWidget> client;     // parent of the controls
    QPointer<QWidget> outer;      // dialog, sub-window, or the client itself
    QPointer<QMdiSubWindow> sub;  // MDI child's sub-window once placed in an area
    QPointer<QMenuBar> menuBar;
    std::unique_ptr<FormEventFilter> filter;
    std::vector<Control*> controls;
    bool loaded = false;
    bool unloading = false;     // between the start of an unload and its end or cancel
    bool hidingByCode = false;  // our own hide/close: not a user close
    QEventLoop* modalLoop = nullptr;
    bool keyPreview = false;
    // False once the window is destroyed: an unload handler may let its own window go.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// Sees every key press of the program first and gives it to the window that holds the receiving
// widget when that window previews keys. A key event that a widget leaves unused travels up to
// its parents, each delivery passing here again: only the first delivery counts.
class KeyPreviewFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* receiver = static_cast<QWidget*>(watched);
        const bool propagated =
            event == lastEvent_ && lastReceiver_ && receiver != lastReceiver_ && receiver->isAncestorOf(lastReceiver_);
        lastEvent_ = event;
        lastReceiver_ = receiver;
        if (propagated) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        for (Form* form : LoadedForms()) {
            if (!form->d_->keyPreview || !form->Window() || !form->Window()->isAncestorOf(receiver)) continue;
            int keyCode = VbKeyCode(key->key());
            if (keyCode == 0) return false;
            form->Form_KeyDown(keyCode, VbShiftState(key->modifiers()));
            return keyCode == 0;
        }
        return false;
    }

private:
    const QEvent* lastEvent_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

Form::Form(std::string name, FormKind kind) : d_(std::make_unique<Impl>()) {
    d_->name = std::move(name);
    d_->kind = kind;
    d_->filter = std::make_unique<FormEventFilter>(*this);
    d_->client = new QWidget;
    d_->client->setObjectName(ToQ(d_->name));
    if (kind == FormKind::Dialog) {
        auto* dialog = new FormDialog;
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(d_->client);
        d_->outer = dialog;
    } else {
        d_->outer = d_->client;
    }
    d_->outer->installEventFilter(d_->filter.get());
    if (d_->outer != d_->client) d_->client->installEventFilter(d_->filter.get());
    AcceptFormDrags(*this, d_->client);
}

Form::~Form() {
    *d_->alive = false;
    std::erase(loadedForms, this);
    if (activeForm == this) activeForm = nullptr;
    d_->loaded = false;
    if (d_->modalLoop) d_->modalLoop->quit();
    // Controls are members of the derived window and are gone by now; delete the window.
    if (d_->sub) {
        d_->sub->removeEventFilter(d_->filter.get());
        delete d_->sub.data();
    } else if (d_->outer) {
        delete d_->outer.data();
    }
}

const std::string& Form::Name() const { return d_->name; }
FormKind Form::Kind() const { return d_->kind; }
QWidget* Form::Widget() const { return d_->client; }
QWidget* Form::Window() const {
    if (d_->sub) return d_->sub;
    return d_->outer;
}

bool Form::IsLoaded() const { return d_->loaded; }
bool Form::IsUnloading() const { return d_->unloading; }

bool Form::KeyPreview() const { return d_->keyPreview; }

void Form::SetKeyPreview(bool preview) {
    d_->keyPreview = preview;
    static KeyPreviewFilter* filter = nullptr;
    if (preview && !filter && QCoreApplication::instance()) {
        filter = new KeyPreviewFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { filter = nullptr; });
    }
}

void Form::Load() {
    if (d_->loaded) return;
    d_->loaded = true;
    loadedForms.push_back(this);
    if (d_->kind == FormKind::MdiChild && mdiArea && !d_->sub) {
        // A size or place the window gave itself before it was loaded is its outer geometry;
        // the sub-window takes it over (else it would open at the client's least size).
        const bool placed = d_->client->testAttribute(Qt::WA_Resized);
        const QRect given = d_->client->geometry();
        d_->sub = mdiArea->addSubWindow(d_->client);
        if (placed) d_->sub->setGeometry(given);
        d_->sub->setAttribute(Qt::WA_DeleteOnClose, false);
        d_->sub->installEventFilter(d_->filter.get());
        d_->sub->hide();
    }
    for (Control* control : d_->controls) control->LoadedChanged();
    Form_Load();
}

void Form::Show(int modal) {
    Load();
    if (!d_->loaded) return;  // the load handler unloaded the window
    QWidget* window = Window();
    if (modal == vbModal) window->setWindowModality(Qt::ApplicationModal);
    if (d_->sub) d_->client->show();
    window->show();
    window->raise();
    if (d_->sub && mdiArea) mdiArea->setActiveSubWindow(d_->sub);
    Activate();
    if (modal == vbModal && d_->loaded && window->isVisible()) {
        QEventLoop loop;
        d_->modalLoop = &loop;
        loop.exec();
        d_->modalLoop = nullptr;
        if (Window()) Window()->setWindowModality(Qt::NonModal);
    }
}

void Form::Hide() {
    QWidget* window = Window();
    if (!window) return;
    d_->hidingByCode = true;
    window->hide();
    d_->hidingByCode = false;
    if (d_->modalLoop) d_->modalLoop->quit();
}

void Form::Activate() {
    if (!d_->loaded || activeForm == this) return;
    Form* previous = activeForm;
    activeForm = this;
    if (previous && previous->IsLoaded()) previous->Form_Deactivate();
    if (activeForm == this) Form_Activate();
}

bool Form::RunUnload(int mode) {
    if (!d_->loaded) return true;
    // A handler that destroys the window has taken it out of the list: nothing of it is touched.
    const std::shared_ptr<bool> alive = d_->alive;
    int cancel = 0;
    d_->unloading = true;
    Form_QueryUnload(cancel, mode);
    if (!*alive) return true;
    if (cancel == 0) Form_Unload(cancel);
    if (!*alive) return true;
    d_->unloading = false;
    if (cancel != 0) return false;
    d_->loaded = false;
    std::erase(loadedForms, this);
    if (activeForm == this) activeForm = nullptr;
    if (d_->modalLoop) d_->modalLoop->quit();
    for (Control* control : d_->controls) control->LoadedChanged();
    return true;
}

bool Form::Unload(int mode) {
    const std::shared_ptr<bool> alive = d_->alive;
    if (!RunUnload(mode)) return false;
    if (*alive) Hide();
    return true;
}

std::string Form::Caption() const { return FromQ(Window()->windowTitle()); }
void Form::SetCaption(const std::string& caption) {
    d_->client->setWindowTitle(ToQ(caption));
    if (d_->outer) d_->outer->setWindowTitle(ToQ(caption));
    if (d_->sub) d_->sub->setWindowTitle(ToQ(caption));
}
bool Form::Enabled() const { return d_->client->isEnabled(); }
void Form::SetEnabled(bool enabled) { d_->client->setEnabled(enabled); }
bool Form::Visible() const { return Window() && Window()->isVisible(); }
void Form::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}

int Form::Left() const { return PixelsToTwips(Window()->x()); }
int Form::Top() const { return PixelsToTwips(Window()->y()); }
int Form::Width() const { return PixelsToTwips(Window()->width()); }
int Form::Height() const { return PixelsToTwips(Window()->height()); }
void Form::SetLeft(int twips) { Move(twips, Top()); }
void Form::SetTop(int twips) { Move(Left(), twips); }
void Form::SetWidth(int twips) { Move(Left(), Top(), twips, Height()); }
void Form::SetHeight(int twips) { Move(Left(), Top(), Width(), twips); }
void Form::Move(int left, int top, int width, int height) {
    QWidget* window = Window();
    window->move(TwipsToPixels(left), TwipsToPixels(top));
    if (width >= 0 || height >= 0) {
        int w = width >= 0 ? TwipsToPixels(width) : window->width();
        int h = height >= 0 ? TwipsToPixels(height) : window->height();
        window->resize(std::max(w, 0), std::max(h, 0));
    }
}
int Form::ScaleWidth() const { return PixelsToTwips(d_->client->width()); }
int Form::ScaleHeight() const { return PixelsToTwips(d_->client->height()); }

int Form::WindowState() const {
    Qt::WindowStates state = Window()->windowState();
    if (state & Qt::WindowMinimized) return vbMinimized;
    if (state & Qt::WindowMaximized) return vbMaximized;
    return vbNormal;
}
void Form::SetWindowState(int state) {
    QWidget* window = Window();
    if (state == vbMinimized) {
        window->setWindowState(Qt::WindowMinimized);
    } else if (state == vbMaximized) {
        window->setWindowState(Qt::WindowMaximized);
    } else {
        window->setWindowState(Qt::WindowNoState);
    }
}

VbColor Form::BackColor() const { return FromQColor(d_->client->palette().color(QPalette::Window)); }
void Form::SetBackColor(VbColor color) {
    QPalette palette = d_->client->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    d_->client->setPalette(palette);
    d_->client->setAutoFillBackground(true);
}

QMenuBar* Form::MenuBar() {
    if (!d_->menuBar) {
        d_->menuBar = new QMenuBar(d_->client);
        d_->menuBar->setNativeMenuBar(false);
    }
    return d_->menuBar;
}

const std::vector<Control*>& Form::Controls() const { return d_->controls; }

Control* Form::FindControl(const std::string& name, int index) const {
    std::string bare = name;
    if (index < 0 && name.find('(') != std::string::npos) {
        auto parsed = ParseControlName(name);
        bare = parsed.first;
        index = parsed.second;
    }
    for (Control* control : d_->controls) {
        if (control->Name() == bare && control->Index() == index) return control;
    }
    return nullptr;
}

void Form::Register(Control* control) { d_->controls.push_back(control); }
void Form::Unregister(Control* control) { std::erase(d_->controls, control); }

bool FormEventFilter::eventFilter(QObject* watched, QEvent* event) {
    Form::Impl& d = *form_.d_;
    switch (event->type()) {
    case QEvent::Close:
        if (watched == form_.Window() && !d.hidingByCode && d.loaded) {
            // The user closed the window: it may refuse, else it unloads.
            if (!form_.RunUnload(vbFormControlMenu)) {
                event->ignore();
                return true;
            }
        }
        break;
    case QEvent::Hide:
        // However the window went away, a modal Show returns.
        if (watched == form_.Window() && d.modalLoop) d.modalLoop->quit();
        break;
    case QEvent::Resize:
        if (watched == d.client && d.loaded) form_.Form_Resize();
        break;
    case QEvent::WindowActivate:
        // Every widget of a window that comes to the front sees this: only a top-level window's
        // own counts (an MDI child is activated through its area). The frame coming back (after a
        // message box, from another program) leaves its active child the active window: no
        // Deactivate and Activate of the child.
        if (watched == form_.Window() && form_.Window()->isWindow() && d.loaded) {
            if (Form* child = ActiveChildOfFrame(form_)) {
                child->Activate();
            } else {
                form_.Activate();
            }
        }
        break;
    default: break;
    }
    return false;
}

std::pair<std::string, int> ParseControlName(const std::string& qualifiedName) {
    auto open = qualifiedName.find('(');
    if (open == std::string::npos || qualifiedName.back() != ')') return {qualifiedName, -1};
    std::string digits = qualifiedName.substr(open + 1, qualifiedName.size() - open - 2);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        digits.size() > 9) {
        return {qualifiedName, -1};
    }
    return {qualifiedName.substr(0, open), std::stoi(digits)};
}

std::vector<Form*> LoadedForms() { return loadedForms; }

Form* FormOfWidget(const QWidget* widget) {
    Form* found = nullptr;
    int depth = -1;
    for (Form* form : loadedForms) {
        const QWidget* window = form->Window();
        if (!window || !widget || (window != widget && !window->isAncestorOf(widget))) continue;
        int d = 0;
        for (const QWidget* w = window; w; w = w->parentWidget()) ++d;
        if (d > depth) {
            depth = d;
            found = form;
        }
    }
    return found;
}

bool ActivateForClick(QWidget* widget) {
    Form* form = FormOfWidget(widget);
    if (!form) return true;
    if (Form* child = ActiveChildOfFrame(*form)) form = child;
    if (form == activeForm || !form->Widget()->isEnabled()) return true;
    const std::shared_ptr<bool> alive = form->d_->alive;
    if (form->d_->sub && mdiArea) mdiArea->setActiveSubWindow(form->d_->sub);
    if (*alive && form->IsLoaded()) form->Activate();
    return *alive && form->IsLoaded() && form->Visible();
}

Form* FindLoadedForm(const std::string& name) {
    for (Form* form : loadedForms) {
        if (form->Name() == name) return form;
    }
    return nullptr;
}

Form* ActiveForm() { return activeForm; }

bool UnloadAllForms(int mode) {
    bool all = true;
    std::vector<Form*> forms = loadedForms;
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        // A window unloaded by another's unload handler is skipped.
        if (std::find(loadedForms.begin(), loadedForms.end(), *it) == loadedForms.end()) continue;
        if (!(*it)->Unload(mode)) all = false;
    }
    return all;
}

namespace {
std::function<bool()>& ProgramActiveSource() {
    static std::function<bool()> source;
    return source;
}
}  // namespace

bool ProgramActive() {
    if (ProgramActiveSource()) return ProgramActiveSource()();
    return QApplication::activeWindow() != nullptr;
}

void SetProgramActiveSource(std::function<bool()> source) { ProgramActiveSource() = std::move(source); }

void Form::SetStayOnTop(bool on) {
    QWidget* window = Window();
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::Tool, on);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing the flags hides a top-level window; show it again as it was.
    if (visible) window->show();
}

bool Form::StayOnTop() const { return Window() && Window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Messages another program sent to this program's windows.
    winmsg::ServePending();
}

namespace {
int mousePointer = vbDefault;
}

void SetMousePointer(int pointer) {
    if (pointer == mousePointer) return;
    if (mousePointer != vbDefault) QGuiApplication::restoreOverrideCursor();
    mousePointer = pointer;
    if (pointer == vbHourglass) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (pointer != vbDefault) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
}

int MousePointer() { return mousePointer; }

QFont WithFace(QFont font, const std::string& face) {
    if (face.empty())
        font.setFamilies(QFont().families());
    else
        font.setFamily(ToQ(face));
    font.setStyle(QFont::StyleNormal);
    font.setStretch(QFont::Unstretched);
    return font;
}

QColor SystemQColor(VbColor c) {
    if (!qApp)
        return IsSystemColor(c) && (static_cast<std::uint32_t>(c) & 0xFFu) == 15 ? ToQColor(vbButtonFaceRgb)
                                                                                 : QColor(Qt::black);
    const QPalette palette = QGuiApplication::palette();
    auto at = [&](QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active) {
        return palette.color(group, role);
    };
    switch (static_cast<std::uint32_t>(c) & 0xFFu) {
    case 0: return at(QPalette::Button);     // scroll bars
    case 1: return at(QPalette::Window);     // desktop
    case 2: return at(QPalette::Highlight);  // active title bar
    case 3: return at(QPalette::Highlight, QPalette::Inactive);
    case 4: return at(QPalette::Window);           // menu bar
    case 5: return at(QPalette::Base);             // window background
    case 6: return at(QPalette::Shadow);           // window frame
    case 7: return at(QPalette::WindowText);       // menu text
    case 8: return at(QPalette::Text);             // window text
    case 9: return at(QPalette::HighlightedText);  // active title text
    case 10: return at(QPalette::Mid);             // active border
    case 11: return at(QPalette::Mid, QPalette::Inactive);
    case 12: return at(QPalette::Dark);                      // application workspace
    case 13: return at(QPalette::Highlight);                 // selected items
    case 14: return at(QPalette::HighlightedText);           // selected text
    case 15: return at(QPalette::Button);                    // button face
    case 16: return at(QPalette::Dark);                      // button shadow
    case 17: return at(QPalette::Text, QPalette::Disabled);  // grey text
    case 18: return at(QPalette::ButtonText);                // button text
    case 19: return at(QPalette::WindowText, QPalette::Inactive);
    case 20: return at(QPalette::Light);     // button highlight
    case 21: return at(QPalette::Shadow);    // 3D dark shadow
    case 22: return at(QPalette::Midlight);  // 3D light
    case 23: return at(QPalette::ToolTipText);
    case 24: return at(QPalette::ToolTipBase);
    default: return QColor(Qt::black);
    }
}

VbColor SystemButtonFace() {
    if (!qApp) return vbButtonFaceRgb;
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
}

int ScreenWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwips(screen->geometry().width()) : 0;
}

int ScreenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? PixelsToTwips(screen->geometry().height()) : 0;
}

void SetMdiArea(QMdiArea* area) {
    QObject::disconnect(mdiConnection);
    mdiArea = area;
    if (area) {
        mdiConnection = QObject::connect(area, &QMdiArea::subWindowActivated, [](QMdiSubWindow* sub) {
            if (!sub) return;
            for (Form* form : loadedForms) {
                if (form->Window() == sub) {
                    form->Activate();
                    break;
                }
            }
        });
    }
}

QMdiArea* MdiArea() { return mdiArea; }

void RegisterFormType(const std::string& name, FormFactory factory) {
    factories[name] = std::move(factory);
    ++registrations[name];
}

Form* FormInstance(const std::string& name) {
    for (auto& [instanceName, form] : instances) {
        if (instanceName == name) return form.get();
    }
    auto it = factories.find(name);
    if (it == factories.end()) return nullptr;
    std::unique_ptr<Form> form = it->second();
    if (!form) return nullptr;
    Form* raw = form.get();
    instances.emplace_back(name, std::move(form));
    return raw;
}

Form* ShowForm(const std::string& name, int modal) {
    Form* form = FormInstance(name);
    if (form) form->Show(modal);
    return form;
}

void ResetForms() {
    UnloadAllForms(vbFormCode);
    // Destroy last created first; a window still loaded (it refused) goes too.
    while (!instances.empty()) instances.pop_back();
    activeForm = nullptr;
    HoldTimers(false);
}

void EndAllForms() {
    while (!instances.empty()) instances.pop_back();
    activeForm = nullptr;
}

void ClearFormTypes() {
    factories.clear();
    registrations.clear();
}

std::vector<std::string> RegisteredFormTypes() {
    std::vector<std::string> names;
    for (const auto& entry : factories) names.push_back(entry.first);
    return names;
}

int FormTypeRegistrations(const std::string& name) {
    const auto it = registrations.find(name);
    return it == registrations.end() ? 0 : it->second;
}

}  // namespace twr::forms

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_forms, twr::state::kRankPlatformForms, "platform forms",
                twr::forms::ResetForms)
