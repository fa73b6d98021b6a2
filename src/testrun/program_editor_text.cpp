/*
 * Works out lines from an editor's text and its display-line starts. The starts are first reduced
 * to a strictly rising list that begins with 0; normalizing, cutting out a display line and the
 * line limit all count by that list, so they agree on what a line is. Finding a program line goes
 * by CR LF pairs alone, and the label captions need no text.
 */
#include "testrun/program_editor_text.h"

#include <algorithm>

#include "app/message_service.h"

namespace twr::testrun {

namespace {

bool CrLfBefore(const std::string& text, std::size_t at) {
    return at >= 2 && at <= text.size() && text[at - 2] == '\r' && text[at - 1] == '\n';
}

// The display-line starts that are positions in the text, in order (the box's report is trusted
// no further than that).
std::vector<std::size_t> UsableStarts(const std::string& text, const std::vector<int>& lineStarts) {
    std::vector<std::size_t> starts;
    for (int s : lineStarts) {
        if (s < 0 || static_cast<std::size_t>(s) > text.size()) continue;
        // A repeated or backward start is dropped: 0, 5, 5, 3, 9 gives 0, 5, 9. The callers
        // subtract neighbouring starts as unsigned values, which needs this strict order.
        if (!starts.empty() && static_cast<std::size_t>(s) <= starts.back()) continue;
        starts.push_back(static_cast<std::size_t>(s));
    }
    if (starts.empty() || starts.front() != 0) starts.insert(starts.begin(), 0);
    return starts;
}

}  // namespace

std::string NormalizeEditorText(const std::string& text, const std::vector<int>& lineStarts) {
    const std::vector<std::size_t> starts = UsableStarts(text, lineStarts);
    std::string result;
    result.reserve(text.size() + 2 * starts.size());
    std::size_t from = 0;
    for (std::size_t k = 1; k < starts.size(); ++k) {
        const std::size_t at = starts[k];
        // A hard break leaves `from` where it is, so its CR LF is copied with the next piece. For
        // "abcdef" with starts 0 and 3, the soft break gives "abc", CR LF, "def".
        if (CrLfBefore(text, at)) continue;
        result.append(text, from, at - from);
        result += "\r\n";
        from = at;
    }
    result.append(text, from, std::string::npos);
    return result;
}

std::string DisplayLineText(const std::string& text, const std::vector<int>& lineStarts, int line) {
    const std::vector<std::size_t> starts = UsableStarts(text, lineStarts);
    if (line < 0 || static_cast<std::size_t>(line) >= starts.size()) return {};
    const std::size_t begin = starts[static_cast<std::size_t>(line)];
    const std::size_t end =
        static_cast<std::size_t>(line) + 1 < starts.size() ? starts[static_cast<std::size_t>(line) + 1] : text.size();
    std::string piece = text.substr(begin, end - begin);
    if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0) piece.resize(piece.size() - 2);
    return piece;
}

std::optional<EditorTextChange> LimitProgramLines(const std::string& text, const std::vector<int>& lineStarts,
                                                  const std::string& beforePaste, int caretBeforePaste) {
    if (UsableStarts(text, lineStarts).size() <= static_cast<std::size_t>(kEditorLineLimit)) return std::nullopt;
    if (app::ShowMessage("9415", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel)
        return EditorTextChange{beforePaste, caretBeforePaste};
    EditorTextChange kept;
    for (int k = 0; k < kEditorLineLimit; ++k) {
        if (k > 0) kept.text += "\r\n";
        // Taken after the separator and before the last kept line is added, so the caret stands at
        // that line's start.
        if (k == kEditorLineLimit - 1) kept.caret = static_cast<int>(kept.text.size());
        kept.text += DisplayLineText(text, lineStarts, k);
    }
    return kept;
}

std::optional<TextSpan> ProgramLineSpan(const std::string& text, int line) {
    if (line < 1) return std::nullopt;
    std::size_t start = 0;
    for (int k = 1; k < line; ++k) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) return std::nullopt;
        start = end + 2;
    }
    if (start >= text.size() && line > 1) return std::nullopt;
    // npos is the largest size_t, so a last line without CR LF ends at the text's end.
    const std::size_t end = std::min(text.find("\r\n", start), text.size());
    return TextSpan{static_cast<int>(start), static_cast<int>(end - start)};
}

std::vector<std::string> LineNumberCaptions(int count, int first, const std::string& languageCode) {
    std::vector<std::string> captions(languageCode == "US" ? 13 : 17);
    for (std::size_t j = 0; j < captions.size(); ++j) {
        const int number = first + 1 + static_cast<int>(j);
        if (number <= count) captions[j] = std::to_string(number);
    }
    return captions;
}

}  // namespace twr::testrun
