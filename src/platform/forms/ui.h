// The one seam for every modal interaction (message box, file, folder and print dialogs, input
// box). No Qt here: services that run without a GUI call it too. The program installs the Qt
// implementation (qt_ui.h); tests install a ScriptedUi (scripted_ui.h).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace twr::forms {

// Message-box styles (Windows MessageBox values; VB's vb* constants are the same numbers).
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_TYPEMASK = 0xF;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_ICONMASK = 0xF0;
constexpr int MB_DEFBUTTON1 = 0x0;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_DEFMASK = 0xF00;
constexpr int MB_APPLMODAL = 0x0;
constexpr int MB_SYSTEMMODAL = 0x1000;

// Button codes a message box returns.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// VB names of the same values.
constexpr int vbOKOnly = MB_OK;
constexpr int vbOKCancel = MB_OKCANCEL;
constexpr int vbAbortRetryIgnore = MB_ABORTRETRYIGNORE;
constexpr int vbYesNoCancel = MB_YESNOCANCEL;
constexpr int vbYesNo = MB_YESNO;
constexpr int vbRetryCancel = MB_RETRYCANCEL;
constexpr int vbCritical = MB_ICONHAND;
constexpr int vbQuestion = MB_ICONQUESTION;
constexpr int vbExclamation = MB_ICONEXCLAMATION;
constexpr int vbInformation = MB_ICONASTERISK;
constexpr int vbDefaultButton1 = MB_DEFBUTTON1;
constexpr int vbDefaultButton2 = MB_DEFBUTTON2;
constexpr int vbDefaultButton3 = MB_DEFBUTTON3;
constexpr int vbApplicationModal = MB_APPLMODAL;
constexpr int vbSystemModal = MB_SYSTEMMODAL;
constexpr int vbOK = IDOK;
constexpr int vbCancel = IDCANCEL;
constexpr int vbAbort = IDABORT;
constexpr int vbRetry = IDRETRY;
constexpr int vbIgnore = IDIGNORE;
constexpr int vbYes = IDYES;
constexpr int vbNo = IDNO;

// The buttons of a style, in the order they are shown (codes IDOK...), and the code of the
// default button. A style with an unknown button set counts as MB_OK.
struct MsgBoxButtons {
    int codes[3] = {IDOK, 0, 0};
    int count = 1;
};
MsgBoxButtons ButtonsOfStyle(int style);
int DefaultButtonOfStyle(int style);
// The code a box of this style returns when closed with Escape or the close box: Cancel when the
// box has a Cancel button, OK for a box with only OK, otherwise 0 (the box cannot be dismissed).
int EscapeButtonOfStyle(int style);

// A file open or save dialog. `filter` is in the Windows form "Text (*.txt)|*.txt|All (*.*)|*.*";
// `filterIndex` counts from 1. `fileName` is the initial name, `defaultExt` (without the dot) is
// added to a chosen name that has no extension.
struct FileDialogRequest {
    std::string title;
    std::string filter;
    int filterIndex = 1;
    std::string initDir;
    std::string fileName;
    std::string defaultExt;
    bool overwritePrompt = true;  // save: ask before replacing an existing file
    bool fileMustExist = true;    // open: only existing files
};

// Print settings of the current printer that a print dialog shows and returns. The numbers keep
// the Windows DEVMODE meanings: orientation 1 portrait, 2 landscape; duplex 1 simplex, 2 long
// edge, 3 short edge; paper size 9 A4, 1 letter, 5 legal, 8 A3; zoom in percent.
struct PrinterSettings {
    std::string deviceName;
    std::string driverName;
    std::string port;
    int copies = 1;
    int duplex = 1;
    int orientation = 1;
    int paperSize = 9;
    int printQuality = 0;
    int zoom = 100;
    std::string outputFile;  // non-empty: print to this PDF file instead of a device
    bool operator==(const PrinterSettings&) const = default;
};

constexpr int PD_PRINTSETUP = 0x40;

class Ui {
public:
    virtual ~Ui() = default;
    // Modal message box; returns the code of the button that closed it (IDOK...).
    virtual int MsgBox(const std::string& text, int style, const std::string& title) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> FolderDialog(const std::string& title,
                                                    const std::string& initialFolder) = 0;
    // The printer and settings the user confirmed, or nothing when cancelled.
    virtual std::optional<PrinterSettings> PrintDialog(const PrinterSettings& current, int flags) = 0;
    // The text entered, or nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
};

// The process-wide Ui. Without one installed every call throws std::logic_error, so a service
// never shows nothing silently.
Ui& CurrentUi();
// Installs `ui` (not owned; nullptr removes it) and returns the previous one.
Ui* SetCurrentUi(Ui* ui);

// Installs a Ui for a scope and puts the previous one back.
class ScopedUi {
public:
    explicit ScopedUi(Ui& ui) : previous_(SetCurrentUi(&ui)) {}
    ~ScopedUi() { SetCurrentUi(previous_); }
    ScopedUi(const ScopedUi&) = delete;
    ScopedUi& operator=(const ScopedUi&) = delete;

private:
    Ui* previous_;
};

// Windows dialog filter "A (*.a)|*.a;*.b|B|*.c" as (description, patterns) pairs. A trailing
// description without a pattern part is dropped.
struct FilterEntry {
    std::string description;
    std::string patterns;  // "*.a;*.b"
};
std::vector<FilterEntry> ParseDialogFilter(const std::string& filter);
// Adds "." + defaultExt to a chosen file name whose last component has no extension.
std::string ApplyDefaultExtension(const std::string& path, const std::string& defaultExt);

}  // namespace twr::forms
