// The base of every window: an MDI child, a dialog or a plain top-level window, whose controls
// keep their names (`Command1`, `Text2(1)`), whose geometry is in twips, and whose VB-style event
// methods (Form_Load ... Form_Unload) the base calls at the right moments. Also the list of
// loaded windows and the factory that opens windows by name.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/twips.h"

class QWidget;
class QMdiArea;
class QMenuBar;

namespace twr::forms {

class Control;

enum class FormKind { MdiChild, Dialog, TopLevel };

// Why a window is being unloaded (the mode Form_QueryUnload receives).
constexpr int vbFormControlMenu = 0;  // the user closed it
constexpr int vbFormCode = 1;         // the program called Unload
constexpr int vbAppWindows = 2;
constexpr int vbAppTaskManager = 3;
constexpr int vbFormMDIForm = 4;  // the MDI frame is closing
constexpr int vbFormOwner = 5;

constexpr int vbModeless = 0;
constexpr int vbModal = 1;

constexpr int vbNormal = 0;
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

class Form {
public:
    Form(std::string name, FormKind kind);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const;
    FormKind Kind() const;
    // The client area, parent of the controls.
    QWidget* Widget() const;
    // The outer window: the MDI sub-window, the dialog, or the client area itself.
    QWidget* Window() const;

    // Loads the window (Form_Load) without showing it; nothing when already loaded.
    void Load();
    // Loads if needed, shows and activates. vbModal returns once the window is hidden or unloaded.
    void Show(int modal = vbModeless);
    void Hide();
    // Form_QueryUnload(cancel, mode) then Form_Unload(cancel); either can keep the window loaded.
    // Returns true when the window is unloaded (or was not loaded).
    bool Unload(int mode = vbFormCode);
    bool IsLoaded() const;
    // True while its unload runs (the query and unload handlers), until it ends or is cancelled.
    bool IsUnloading() const;
    // Makes this the active window: the previous one gets Form_Deactivate, this one Form_Activate.
    void Activate();

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);  // true shows (and loads), false hides
    // Outer geometry in twips; an MDI child's Left/Top are relative to the frame's client area,
    // other windows' to the screen.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetLeft(int twips);
    void SetTop(int twips);
    void SetWidth(int twips);
    void SetHeight(int twips);
    void Move(int left, int top, int width = -1, int height = -1);
    // Size of the client area in twips.
    int ScaleWidth() const;
    int ScaleHeight() const;
    int WindowState() const;  // vbNormal, vbMinimized, vbMaximized
    void SetWindowState(int state);
    VbColor BackColor() const;
    void SetBackColor(VbColor color);
    // The window's menu bar, created on first use.
    QMenuBar* MenuBar();
    // A small tool window that stays above the program's other windows (on), or an ordinary
    // window again (off). A visible window stays visible.
    void SetStayOnTop(bool on);
    bool StayOnTop() const;

    // Key preview: while on, a key pressed anywhere in the window reaches Form_KeyDown before the
    // focused control sees it; Form_KeyDown drops the key by setting keyCode to 0.
    bool KeyPreview() const;
    void SetKeyPreview(bool preview);

    // Controls in creation order, as the window's control collection.
    const std::vector<Control*>& Controls() const;
    // By name and index (-1: a control that is not in an array). The name may carry the index:
    // "Text2(1)".
    Control* FindControl(const std::string& name, int index = -1) const;

protected:
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Deactivate() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) {
        (void)cancel;
        (void)unloadMode;
    }
    virtual void Form_Unload(int& cancel) { (void)cancel; }
    virtual void Form_Resize() {}
    // A key going down in the window while KeyPreview is on (keyCode a Windows virtual-key code,
    // shift the VB shift bits with 8 for the Windows key).
    virtual void Form_KeyDown(int& keyCode, int shift) {
        (void)keyCode;
        (void)shift;
    }
    // A control of any window is dragged over the window itself, outside its labels: state 0
    // entering, 1 leaving, 2 moving; x and y in twips within the client area.
    virtual void Form_DragOver(Control& source, int x, int y, int state) {
        (void)source;
        (void)x;
        (void)y;
        (void)state;
    }

private:
    friend class Control;
    friend class FormEventFilter;
    friend class KeyPreviewFilter;
    friend class DragTargetFilter;
    friend bool ActivateForClick(QWidget* widget);
    bool RunUnload(int mode);
    void Register(Control* control);
    void Unregister(Control* control);
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Splits "Text2(1)" into ("Text2", 1); a name without an index gives index -1.
std::pair<std::string, int> ParseControlName(const std::string& qualifiedName);

// Loaded windows in load order.
std::vector<Form*> LoadedForms();
// The loaded window that holds `widget`: the innermost one (an MDI child rather than the frame
// around it), or nullptr.
Form* FormOfWidget(const QWidget* widget);
// A mouse button going down on `widget`, before the widget sees it or takes the focus: the window
// that holds it becomes the active window first (its Form_Activate runs now), so that the focus
// the click then gives wins over a focus the activation set. A click on the MDI frame while one of
// its children is the active window leaves that child active. Returns false when the window is
// gone or no longer loaded after its activation (the click is then dropped).
bool ActivateForClick(QWidget* widget);
Form* FindLoadedForm(const std::string& name);
// The active window, or nullptr.
Form* ActiveForm();
// Unloads every loaded window, last loaded first. False when one of them stayed loaded.
bool UnloadAllForms(int mode = vbFormCode);

// Whether some window of the program is the active window of the desktop (the program is in
// front). Tests replace the answer with SetProgramActiveSource; an empty function restores the
// desktop's answer.
bool ProgramActive();
void SetProgramActiveSource(std::function<bool()> source);

// Lets waiting events (paints, timers, input) run, as a polling loop must between its steps.
void DoEvents();

// The mouse pointer over the whole program: vbDefault, or vbHourglass while a long operation runs.
constexpr int vbDefault = 0;
constexpr int vbHourglass = 11;
void SetMousePointer(int pointer);
int MousePointer();

// The desktop's button-face colour (the colour scheme's button background), the background
// every ordinary window takes.
VbColor SystemButtonFace();

// Size of the primary screen in twips (0 when there is none).
int ScreenWidth();
int ScreenHeight();

// The MDI frame's client area that MDI children open in (not owned). Without one an MDI child
// opens as a top-level window.
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();

// Window factory: each folder registers its windows by name; the one instance of a window is
// created on first use and kept (the window's default instance).
using FormFactory = std::function<std::unique_ptr<Form>()>;
void RegisterFormType(const std::string& name, FormFactory factory);
// The window's instance (created on first use), or nullptr for a name nobody registered.
Form* FormInstance(const std::string& name);
// Loads and shows the window by name; nullptr for an unknown name.
Form* ShowForm(const std::string& name, int modal = vbModeless);
// Unloads and destroys every default instance (tests start clean); registrations stay.
void ResetForms();
// The program's End: destroys every default instance at once, loaded or not, without its
// unload handlers; registrations stay.
void EndAllForms();
// Forgets every registration.
void ClearFormTypes();
// The names registered since the last ClearFormTypes, and how often each was registered (the
// program's wiring registers every window once).
std::vector<std::string> RegisteredFormTypes();
int FormTypeRegistrations(const std::string& name);

}  // namespace twr::forms
