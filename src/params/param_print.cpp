#include <algorithm>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "params/param_file.h"
#include "params/param_tables.h"
#include "platform/forms/line_printer.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

// Column positions in twips and the widths the parameter fields are padded to.
struct PrintColumn {
    int x;
    int width;
};
constexpr PrintColumn kColumns[6] = {{350, 6}, {1050, 10}, {1900, 60}, {6800, 10}, {7800, 15}, {9100, 21}};

// The title tail: what follows the last run of three blanks of the caption (the file's path).
std::string TitleTail(const std::string& caption) {
    const std::size_t at = caption.rfind("   ");
    if (at == std::string::npos) return {};
    std::size_t start = at + 3;
    while (start < caption.size() && caption[start] == ' ') ++start;
    return caption.substr(start);
}

std::string Padded(const std::string& field, int width) {
    std::string text = text::Trim(field);
    if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

// True when the busy flag was free and is now taken.
bool printing = false;

}  // namespace

void PrmPrint(ParamFileView& window) {
    // The window stays painted while a long list prints; a second print never starts meanwhile.
    if (printing) return;
    printing = true;
    struct Release {
        ~Release() { printing = false; }
    } release;

    auto printer = forms::MakeLinePrinter();
    printer->SetFontName(app::UiFontName);
    printer->SetFontSize(8);
    const std::string rule(app::LanguageCode == "JP" ? 135 : 205, '-');
    auto printRule = [&] { printer->Print(rule, true); };
    auto printRow = [&](const std::array<std::string, 6>& texts) {
        for (int c = 0; c < 6; ++c) {
            printer->SetCurrentX(kColumns[c].x);
            printer->Print(texts[static_cast<std::size_t>(c)], c == 5);
        }
    };

    printer->SetCurrentX(250);
    printer->Print(window.PrintTitle() + " " + TitleTail(window.Caption()), true);
    printer->Print("", true);

    std::array<std::string, 6> headings;
    for (int c = 0; c < 6; ++c) headings[static_cast<std::size_t>(c)] = window.PrintHeading(c);
    const int groupCount = std::min<int>(app::ParamGroupCount, app::kParamTableGroups - 1);
    for (int g = 1; g <= groupCount; ++g) {
        if (GroupEnabled[static_cast<std::size_t>(g)] != 1) continue;
        const app::ParamRecord& first = app::ParamTable[1][static_cast<std::size_t>(g)];
        if (app::HostStartMode == 1 && IsHostOnlyTableGroup(g) && text::Trim(first.Value).empty()) continue;
        printRow(headings);
        printRule();
        int lines = 0;
        for (int p = 1; p < app::kParamTableEntries; ++p) {
            const app::ParamRecord& r = app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)];
            if (text::Trim(r.Symbol).empty()) break;
            window.KeepPainted();
            printRow({Padded(r.Symbol, 6), Padded(r.Abbrev, 10), Padded(r.Name, 60), Padded(r.Value, 10),
                      Padded(r.Unit, 15), Padded(r.Range, 21)});
            ++lines;
            if (lines % 10 == 0) printRule();
        }
        if (lines % 10 != 0) printRule();
        for (int i = 0; i < 3; ++i) printer->Print("", true);
    }
    printer->EndDoc();
}

}  // namespace twr::params
