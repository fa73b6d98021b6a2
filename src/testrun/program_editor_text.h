// The text of a positioning program's editor box, as its window shows it: the box wraps long
// lines, so a program line may stand on several display lines. These routines take the text and
// where each display line starts (character positions from 0, the first 0; a line ending the text
// with CR LF is followed by an empty display line at the end), so they work without a font; the
// editor windows pass what their box shows. GUI thread only (they may show a message).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace twr::testrun {

// A program's editor holds at most this many display lines.
constexpr int kEditorLineLimit = 125;

// Every soft break (a display line that starts without CR LF before it) becomes a line end of
// its own, so each display line is a program line.
std::string NormalizeEditorText(const std::string& text, const std::vector<int>& lineStarts);

// The text of display line `line` (from 0), without its line end.
std::string DisplayLineText(const std::string& text, const std::vector<int>& lineStarts, int line);

struct EditorTextChange {
    std::string text;
    int caret = 0;  // the caret's new position
};
// After a paste that left more than 125 display lines: "9415" (OK and Cancel). OK keeps the first
// 125 display lines joined by CR LF, without a line end after the last, the caret at the start of
// line 125; Cancel gives back the text from before the paste and its caret. Nothing when the text
// has 125 display lines or fewer.
std::optional<EditorTextChange> LimitProgramLines(const std::string& text, const std::vector<int>& lineStarts,
                                                  const std::string& beforePaste, int caretBeforePaste);

// Program line `line` (from 1, counted by CR LF pairs) as its start and length without the line
// end; nothing when the text has fewer lines.
struct TextSpan {
    int start = 0;
    int length = 0;
};
std::optional<TextSpan> ProgramLineSpan(const std::string& text, int line);

// The captions of the line-number labels beside the box: 13 with the "US" pitch, else 17; label j
// shows first + 1 + j while that is at most `count`, the others are empty.
std::vector<std::string> LineNumberCaptions(int count, int first, const std::string& languageCode);

}  // namespace twr::testrun
