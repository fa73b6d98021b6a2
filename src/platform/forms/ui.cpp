// Process-wide Ui and the style helpers every implementation shares.
#include "platform/forms/ui.h"

#include <stdexcept>

namespace twr::forms {

namespace {

// Stands in while no Ui is installed. Fail is [[noreturn]], which is why the overrides need no
// return statement of their own.
class NoUi final : public Ui {
public:
    [[noreturn]] static void Fail(const char* what) {
        throw std::logic_error(std::string("no Ui installed for ") + what);
    }
    int MsgBox(const std::string&, int, const std::string&) override { Fail("MsgBox"); }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { Fail("OpenFileDialog"); }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { Fail("SaveFileDialog"); }
    std::optional<std::string> FolderDialog(const std::string&, const std::string&) override {
        Fail("FolderDialog");
    }
    std::optional<PrinterSettings> PrintDialog(const PrinterSettings&, int) override { Fail("PrintDialog"); }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override {
        Fail("InputBox");
    }
};

NoUi noUi;
Ui* currentUi = nullptr;

}  // namespace

Ui& CurrentUi() { return currentUi ? *currentUi : noUi; }

Ui* SetCurrentUi(Ui* ui) {
    Ui* previous = currentUi;
    currentUi = ui;
    return previous;
}

// Only the low four bits choose the set, so icon and default-button bits do not matter: 0x124 &
// 0xF is 4, which gives Yes and No. Unused slots hold 0, so readers must stop at count.
MsgBoxButtons ButtonsOfStyle(int style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO: return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, 2};
    default: return {{IDOK, 0, 0}, 1};
    }
}

// With 0x104 the position is 1 and the result IDNO. With 0x204 position 2 is past the two buttons,
// so the result is IDYES rather than the 0 in the unused slot.
int DefaultButtonOfStyle(int style) {
    MsgBoxButtons buttons = ButtonsOfStyle(style);
    int position = 0;
    if ((style & MB_DEFMASK) == MB_DEFBUTTON2) position = 1;
    if ((style & MB_DEFMASK) == MB_DEFBUTTON3) position = 2;
    // A default beyond the last button falls back to the first, as the system box does.
    if (position >= buttons.count) position = 0;
    return buttons.codes[position];
}

int EscapeButtonOfStyle(int style) {
    MsgBoxButtons buttons = ButtonsOfStyle(style);
    for (int i = 0; i < buttons.count; ++i) {
        if (buttons.codes[i] == IDCANCEL) return IDCANCEL;
    }
    return buttons.count == 1 ? IDOK : 0;
}

std::vector<FilterEntry> ParseDialogFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    // The <= keeps an empty last part: "A|" yields "A" and "", so the pair survives. After the
    // last part start is size + 1, which ends the loop. An empty filter yields a single empty part
    // and hence no entries.
    while (start <= filter.size()) {
        auto bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FilterEntry> entries;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        // Only a pair with both halves empty is skipped; one with a single empty half is kept.
        if (parts[i].empty() && parts[i + 1].empty()) continue;
        entries.push_back({parts[i], parts[i + 1]});
    }
    return entries;
}

std::string ApplyDefaultExtension(const std::string& path, const std::string& defaultExt) {
    if (defaultExt.empty() || path.empty()) return path;
    auto slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last component is searched, so "/tmp.d/out" with "txt" becomes "/tmp.d/out.txt".
    // Any dot there counts as an extension, which leaves "name." and ".name" unchanged, and so is
    // a path ending in a slash.
    if (last.empty() || last.find('.') != std::string::npos) return path;
    std::string ext = defaultExt.front() == '.' ? defaultExt.substr(1) : defaultExt;
    return path + "." + ext;
}

}  // namespace twr::forms
