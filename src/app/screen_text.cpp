#include "app/screen_text.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::app {

ScreenTextState screenTextState;

std::int16_t LoadTextFileIndex() {
    TextOverrideFile.clear();
    TextOverrideLines.clear();
    try {
        for (const TextIndexRecord& r : ReadTextIndex(DataFolder + "dispchr.idx")) {
            if (r.typeField == "**") ScreenTextFile = r.fileName;
            if (MatchesCurrentModel(r)) TextOverrideFile = r.fileName;
        }
        if (TextOverrideFile.empty()) return -1;
        std::vector<std::string> lines = text::ReadAllLines(DataFolder + TextOverrideFile);
        if (lines.empty()) throw vb::VbError(vb::VbErrInputPastEnd);
        TextOverrideLines = std::move(lines);
        return -1;
    } catch (const vb::VbError&) {
        return 0;
    }
}

namespace {

// The text of one screen-text line, with its first "<&CR>" marker turned into a line break
// when no other "<" comes before it.
std::string LineText(const std::string& line) {
    std::string t = text::Mid(line, 6);
    const int lt = text::InStr(t, "<");
    if (lt > 0 && text::Mid(t, lt, 5) == "<&CR>") {
        t = text::Left(t, lt - 1) + "\n\r" + text::Mid(t, lt + 5);
    }
    return t;
}

}  // namespace

std::int16_t LoadFormTexts(std::vector<std::string>& texts, const std::string& key) {
    try {
        const std::vector<std::string> lines = text::ReadAllLines(DataFolder + ScreenTextFile);
        std::size_t at = 0;
        while (at < lines.size() && text::Left(lines[at], 4) != key) ++at;
        const std::string block = text::Left(key, 2);
        for (std::size_t i = 1; at < lines.size(); ++at, ++i) {
            std::string current = lines[at];
            if (!TextOverrideFile.empty()) {
                const std::string id = text::Left(current, 4);
                for (const std::string& o : TextOverrideLines) {
                    if (text::Left(o, 4) == id) {
                        current = o;
                        break;
                    }
                }
            }
            if (text::Left(current, 2) != block) break;
            if (i >= texts.size()) throw vb::VbError(vb::VbErrSubscript);
            texts[i] = LineText(current);
        }
        return -1;
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e, 1);
        return 0;
    }
}

void ResetScreenTextService() { screenTextState = {}; }

}  // namespace twr::app
