// The clipboard's text as the windows' Copy, Cut and Paste buttons use it: cleared, set and
// read. The program uses the system clipboard (Qt's); tests install a recorder.
#pragma once
#include <string>

namespace twr::forms {

class TextClipboard {
public:
    virtual ~TextClipboard() = default;
    virtual void Clear() = 0;
    virtual void SetText(const std::string& text) = 0;
    // The text on the clipboard ("" when it holds none).
    virtual std::string Text() const = 0;
};

// The installed clipboard: the system clipboard unless a test installed its own.
TextClipboard& CurrentTextClipboard();
// Installs `clipboard` (nullptr: the system clipboard again) and returns the previous one
// (nullptr when that was the system clipboard). The caller keeps ownership.
TextClipboard* SetTextClipboard(TextClipboard* clipboard);

}  // namespace twr::forms
