/*
 * Reads and writes one recording as a line-oriented text file, exports it as CSV, and decides
 * whether a file read fits the current amplifier. ReadGraphFile checks the file's size, opens it
 * through InputFile, lets ReadHead settle the kind and amplifier fields, then lets ReadBody fill
 * the rest of the GraphFileRecord in file order. WriteGraphFile emits the same items in the same
 * order, so a layout change in one needs its counterpart in the other. Broken rules travel as a
 * BrokenFile exception and format errors as VbError; ReadGraphFile turns both into result codes.
 * The window mode given to a read has to be the one the file was written with, because the file
 * does not record it.
 */
#include "graph/graph_file.h"

#include <string_view>

#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

// ReadGraphFile does not touch these three variables; setting them after a read is left to its
// callers.
bool FileDataLoaded = false;
std::string PrevGraphFileName;
std::int16_t GraphFileMismatch = 0;

namespace {

// WriteGraphFile starts the last line with this text, ReadHead looks for it there, and AtGroupEnd
// takes it as the end of the optional groups.
constexpr std::string_view kSubKindLine = "GRAPH_KINDSSUB";

// The search resumes after the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty, since an empty text is found at every position.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
    return text;
}

// A caption as one plain line: its line breaks become `mark`.
std::string OneLine(const std::string& text, std::string_view mark) {
    // The CR LF pair has to go first; replacing the bare LF first would leave a stray CR in front
    // of each mark.
    return ReplaceAll(ReplaceAll(text::Trim(text), "\r\n", mark), "\n", mark);
}

// The file's amplifier type or multi-axis field asks for the axis-label lines.
bool HeadHasAxisLabels(std::int16_t ampType, const std::string& extra) {
    // Reader and writer both ask this function, which keeps them agreed on whether an axis-label
    // line follows a caption. If they differed, every later line would be read into the wrong
    // field.
    return ampType == 12 || ampType == 13 || extra == "1";
}

// The three code tests nest: each accepts what the one before it does plus a further block of 256
// codes. For example, 1100 passes as a digital and a trigger code but not as an analog one, and -1
// passes all three.
bool IsAnalogCode(std::int16_t code) { return code == -1 || (code >= 0 && code <= 255); }
bool IsDigitalCode(std::int16_t code) { return IsAnalogCode(code) || (code >= 1000 && code <= 1255); }
bool IsTriggerCode(std::int16_t code) { return IsDigitalCode(code) || (code >= 2000 && code <= 2255); }
bool IsPercent(std::int16_t value) { return value >= -1 && value <= 100; }

// A file read that breaks a rule of the format.
struct BrokenFile {};

// The exception unwinds through InputFile, which closes the file, and ReadGraphFile reports it as
// Broken.
void Require(bool ok) {
    if (!ok) throw BrokenFile{};
}

// Nothing but blank lines and the sub-kind line is left: the groups a file may end before.
bool AtGroupEnd(int file) {
    // This is only a look ahead: the position is saved here and restored before returning, so the
    // caller can go on reading the group that was found.
    const std::int64_t position = vb::Seek(file);
    // Stays true when the loop runs out of lines, so a file that simply stops counts as ended too.
    bool end = true;
    while (!vb::Eof(file)) {
        const std::string line = text::Trim(vb::LineInput(file));
        if (line.empty()) continue;
        end = line.rfind(kSubKindLine, 0) == 0;
        break;
    }
    vb::Seek(file, position);
    return end;
}

// The pieces of a Y-scale choice line: each TAB ends a piece (an empty one too); a non-empty
// piece after the last TAB is one more.
std::vector<std::string> SplitChoices(const std::string& line) {
    // "a\t\tb" gives "a", "", "b"; "a\t" gives just "a"; an empty line gives no pieces.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        pieces.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    if (start < line.size()) pieces.push_back(line.substr(start));
    return pieces;
}

std::string JoinChoices(const std::vector<std::string>& choices) {
    std::string line;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) line += '\t';
        // A line break inside a choice would split the list over two lines, while ReadBody takes
        // exactly one line per channel.
        line += OneLine(choices[i], " ");
    }
    return line;
}

// Line 1 and the sub-kind line. False when line 1 names neither kind.
bool ReadHead(int file, GraphFileRecord& r) {
    const std::string first = vb::LineInput(file);
    const std::size_t comma = first.find(',');
    r.headComma = comma != std::string::npos;
    r.kind = r.headComma ? first.substr(0, comma) : first;
    if (r.kind != kGraph2Kind && r.kind != kGraph3Kind) return false;
    // The record may have been used before, so the fields that a short first line does not supply
    // are set here.
    r.ampType = 10;
    r.extra.clear();
    r.subKind = 0;
    if (!r.headComma) return true;
    const std::string rest = first.substr(comma + 1);
    const std::size_t second = rest.find(',');
    // For "GRAPH3_FILE,12,1" the rest is "12,1", giving type 12 and extra "1". With no second
    // comma, substr runs to the end of the line and extra stays empty.
    r.ampType = vb::StrictInteger(text::Trim(rest.substr(0, second)));
    if (second != std::string::npos) r.extra = rest.substr(second + 1);
    // The sub-kind line is the last of the file, so the lines are read through and only the final
    // one is kept.
    std::string last;
    while (!vb::Eof(file)) last = vb::LineInput(file);
    if (last.rfind(kSubKindLine, 0) == 0) {
        const std::size_t c = last.find(',');
        // Only the single character after the comma counts: "GRAPH_KINDSSUB,2,0" gives 2. Anything
        // outside 1 to 3 leaves subKind at 0.
        const char digit = c != std::string::npos && c + 1 < last.size() ? last[c + 1] : '\0';
        if (digit >= '1' && digit <= '3') r.subKind = static_cast<std::int16_t>(digit - '0');
    }
    vb::Seek(file, 1);
    vb::LineInput(file);
    return true;
}

void ReadBody(int file, std::int16_t windowMode, GraphFileRecord& r) {
    const int nch = r.AnalogChannelCount();
    // The count is checked before anything is sized from it.
    const double count = vb::StrictNumber(text::Trim(vb::LineInput(file)));
    Require(count >= 1 && count <= kMaxRecordSamples);
    r.count = vb::CLng(count);
    Require(r.count >= 1);
    GraphFileTexts& t = r.texts;
    r.axisLabels = windowMode == 0 && HeadHasAxisLabels(r.ampType, r.extra);
    // Reads one caption and, when the file has axis labels, the label line after it. A null `axis`
    // marks a caption that has no such line in either case. `lineBreaks` must be set for the same
    // captions that WriteGraphFile writes with the "@" mark.
    auto caption = [&](std::string& target, std::string* axis, bool lineBreaks) {
        std::string line = vb::LineInput(file);
        if (lineBreaks) line = ReplaceAll(line, "@", "\r\n");
        target = text::Trim(line);
        if (r.axisLabels && axis) *axis = text::Trim(vb::LineInput(file));
    };
    if (windowMode == 0) {
        t.machineName = text::Trim(vb::LineInput(file));
        t.ampName = text::Trim(vb::LineInput(file));
        for (int c = 0; c < nch; ++c) caption(t.chCaption[c], &t.chAxis[c], true);
        for (int c = 0; c < 4; ++c) caption(t.digCaption[c], &t.digAxis[c], false);
        caption(t.trigCaption[0], &t.trigAxis, true);
        caption(t.trigCaption[1], nullptr, false);
        r.trigUp = vb::InputTruth(file);
        r.trigSrc = vb::InputInteger(file);
        r.trigLev = vb::InputTruth(file);
        r.trigLevVal = vb::InputStrictNumber(file);
        r.trigPos = vb::InputInteger(file);
        r.graphTrigPos = vb::InputInteger(file);
        Require(IsTriggerCode(r.trigSrc) && IsPercent(r.trigPos) && IsPercent(r.graphTrigPos));
        for (int c = 0; c < nch; ++c) r.aChSel[c] = vb::InputInteger(file);
        for (int c = 0; c < 4; ++c) {
            r.dChSel[c] = vb::InputInteger(file);
            Require(IsDigitalCode(r.dChSel[c]));
        }
    } else {
        t.machineName = text::Trim(vb::LineInput(file));
        t.ampName = text::Trim(vb::LineInput(file));
        // Mode 1 stores two selections whatever the kind, so the third slot keeps the value it
        // had, -1 in a fresh record.
        for (int c = 0; c < 2; ++c) r.aChSel[c] = vb::InputInteger(file);
    }
    for (std::int16_t code : r.aChSel) Require(IsAnalogCode(code));
    for (int c = 0; c < nch; ++c) t.scaleCaption[c] = vb::InputItem(file);
    for (int c = 0; c < nch; ++c) t.scaleChoices[c] = SplitChoices(vb::LineInput(file));

    const auto n = static_cast<std::size_t>(r.count);
    // In mode 1 a sample line holds the time and two analog values, even when nch is 3; the scale
    // captions and choices above still follow nch.
    const int sampleChannels = windowMode == 0 ? nch : 2;
    r.timeSum.assign(n, 0.0);
    // Channels absent from the sample lines are emptied, which also drops samples left from an
    // earlier use of the record.
    for (int c = 0; c < 3; ++c) r.ach[c].assign(c < sampleChannels ? n : 0, 0.0);
    for (int c = 0; c < 4; ++c) r.dch[c].assign(windowMode == 0 ? n : 0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        r.timeSum[i] = vb::InputStrictNumber(file);
        for (int c = 0; c < sampleChannels; ++c) r.ach[c][i] = vb::InputStrictNumber(file);
        if (windowMode == 0)
            for (int c = 0; c < 4; ++c) r.dch[c][i] = vb::InputInteger(file);
    }

    // The kind and mode tests match those under which WriteGraphFile emits this group; the look
    // ahead lets a file stop right after its samples.
    if (windowMode == 0 && r.ThreeChannels() && !AtGroupEnd(file)) {
        r.hasCursorGroup = true;
        for (int c = 0; c < 3; ++c) r.aOffset[c] = vb::InputInteger(file);
        t.motorTypeName = text::Trim(vb::LineInput(file));
        r.cursorBtn = vb::InputTruth(file);
        r.cursorSelCh = vb::InputInteger(file);
        r.cursorSelHV = vb::InputInteger(file);
        Require(r.cursorSelCh >= 0 && r.cursorSelCh <= 2 && (r.cursorSelHV == 0 || r.cursorSelHV == 1));
        for (int k = 0; k < 2; ++k) r.cursorPosH[k] = vb::InputLong(file);
        for (int k = 0; k < 2; ++k) r.cursorPosV[k] = vb::InputLong(file);
        r.chainHOn = vb::InputTruth(file);
        r.chainVOn = vb::InputTruth(file);
    }
    // The remaining groups have a fixed order and no markers. A file may stop before any of them
    // but cannot leave one out and hold a later one, as the later values would be read into the
    // earlier group.
    if (AtGroupEnd(file)) return;
    r.hasTuning = true;
    for (std::string& item : r.tuning) item = vb::InputItem(file);
    if (AtGroupEnd(file)) return;
    r.hasEvaluation = true;
    r.seiteiNo = vb::InputInteger(file);
    r.seiteiP = vb::InputLong(file);
    r.seiteiV = vb::InputLong(file);
    r.overSNo = vb::InputInteger(file);
    r.overST = vb::InputLong(file);
    if (AtGroupEnd(file)) return;
    r.hasSize = true;
    r.sizeH = vb::InputLong(file);
    r.sizeW = vb::InputLong(file);
    Require(r.sizeH >= 0 && r.sizeW >= 0);
}

// Labels are looked up directly by number; a number outside the list gives an empty cell, so a
// short label list does not stop the export.
std::string Cell(const std::vector<std::string>& labels, int n) {
    return n >= 0 && n < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(n)] : std::string();
}

}  // namespace

// If the open fails, the exception leaves the constructor and the destructor does not run, so
// there is nothing to close.
InputFile::InputFile(const std::string& path) : number_(vb::FreeFile()) {
    vb::Open(path, vb::OpenMode::Input, number_);
}
InputFile::~InputFile() {
    // An exception leaving a destructor would end the program, possibly while another error is
    // already unwinding, so a failed close is swallowed.
    try {
        if (vb::IsFileOpen(number_)) vb::Close(number_);
    } catch (...) {
    }
}

// Every kind but the three-channel one counts as two channels, an empty one included, so `kind`
// must be set before the channel count is used.
bool GraphFileRecord::ThreeChannels() const { return kind == kGraph3Kind; }

std::string FileNameOfPath(const std::string& path) {
    // A path ending in a separator gives an empty name.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsCsvPath(const std::string& path) {
    // Keeps the unsigned `size() - 4` below from wrapping round on a short path.
    if (path.size() < 4) return false;
    return text::UCase(path.substr(path.size() - 4)) == ".CSV";
}

void WriteGraphFile(int file, const GraphFileRecord& r, std::int16_t windowMode) {
    const int nch = r.AnalogChannelCount();
    const GraphFileTexts& t = r.texts;
    const bool axisLabels = windowMode == 0 && HeadHasAxisLabels(r.ampType, r.extra);
    std::string head = r.kind + "," + std::to_string(r.ampType);
    if (!r.extra.empty()) head += "," + r.extra;
    vb::PrintLine(file, head);
    vb::PrintLine(file, std::to_string(r.count));
    vb::PrintLine(file, OneLine(t.machineName, " "));
    vb::PrintLine(file, OneLine(t.ampName, " "));
    if (windowMode == 0) {
        auto caption = [&](const std::string& text, const std::string* axis, std::string_view mark) {
            vb::PrintLine(file, OneLine(text, mark));
            if (axisLabels && axis) vb::PrintLine(file, OneLine(*axis, " "));
        };
        // "@" stands for a line break in the channel captions and the first trigger caption, and
        // ReadBody turns it back; in the other texts a break becomes a space for good.
        for (int c = 0; c < nch; ++c) caption(t.chCaption[c], &t.chAxis[c], "@");
        for (int c = 0; c < 4; ++c) caption(t.digCaption[c], &t.digAxis[c], " ");
        caption(t.trigCaption[0], &t.trigAxis, "@");
        caption(t.trigCaption[1], nullptr, " ");
        vb::WriteLine(file, {r.trigUp});
        vb::WriteLine(file, {static_cast<int>(r.trigSrc)});
        vb::WriteLine(file, {r.trigLev});
        vb::WriteLine(file, {r.trigLevVal});
        vb::WriteLine(file, {static_cast<int>(r.trigPos)});
        vb::WriteLine(file, {static_cast<int>(r.graphTrigPos)});
        std::string selections;
        // Each analog code can carry a trailing comma because the four digital codes follow; a
        // two-channel record gives six items on the line.
        for (int c = 0; c < nch; ++c) selections += std::to_string(r.aChSel[c]) + ",";
        for (int c = 0; c < 4; ++c) selections += std::to_string(r.dChSel[c]) + (c < 3 ? "," : "");
        vb::PrintLine(file, selections);
    } else {
        vb::WriteLine(file, {static_cast<int>(r.aChSel[0]), static_cast<int>(r.aChSel[1])});
    }
    std::string captions;
    // The captions share one line as separate items, so each goes through WriteItem, and the
    // reader takes them back with InputItem.
    for (int c = 0; c < nch; ++c) captions += (c ? "," : "") + vb::WriteItem(OneLine(t.scaleCaption[c], " ")).Written();
    vb::PrintLine(file, captions);
    for (int c = 0; c < nch; ++c) vb::PrintLine(file, JoinChoices(t.scaleChoices[c]));

    const int sampleChannels = windowMode == 0 ? nch : 2;
    std::string line;
    for (std::int32_t n = 0; n < r.count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        line = vb::WriteItem(r.timeSum[i]).Written();
        for (int c = 0; c < sampleChannels; ++c) line += "," + vb::WriteItem(r.ach[c][i]).Written();
        if (windowMode == 0)
            for (int c = 0; c < 4; ++c) line += "," + std::to_string(r.dch[c][i]);
        vb::PrintLine(file, line);
    }
    if (windowMode == 0 && r.ThreeChannels()) {
        vb::WriteLine(file,
                      {static_cast<int>(r.aOffset[0]), static_cast<int>(r.aOffset[1]), static_cast<int>(r.aOffset[2])});
        vb::PrintLine(file, OneLine(t.motorTypeName, " "));
        vb::WriteLine(file, {r.cursorBtn});
        vb::WriteLine(file, {static_cast<int>(r.cursorSelCh)});
        vb::WriteLine(file, {static_cast<int>(r.cursorSelHV)});
        vb::WriteLine(file, {r.cursorPosH[0], r.cursorPosH[1]});
        vb::WriteLine(file, {r.cursorPosV[0], r.cursorPosV[1]});
        vb::WriteLine(file, {r.chainHOn});
        vb::WriteLine(file, {r.chainVOn});
    }
    std::string tuning;
    // Only the positions in kDecimalTuningItems are changed: "0,85" at index 1 becomes "0.85",
    // while a comma at index 0 stays.
    for (std::size_t i = 0; i < r.tuning.size(); ++i) {
        std::string item = r.tuning[i];
        for (int k : kDecimalTuningItems)
            if (static_cast<std::size_t>(k) == i) item = ReplaceAll(item, ",", ".");
        tuning += (i ? "," : "") + vb::WriteItem(item).Written();
    }
    vb::PrintLine(file, tuning);
    // The tuning, evaluation and size groups are written whatever the record's has... flags say,
    // so a record read from a shorter file is saved with the values it holds, such as a seiteiNo
    // of -1.
    vb::WriteLine(file, {static_cast<int>(r.seiteiNo), r.seiteiP, r.seiteiV, static_cast<int>(r.overSNo), r.overST});
    vb::WriteLine(file, {r.sizeH, r.sizeW});
    // Must remain the last line, since ReadHead looks for the sub-kind nowhere else.
    vb::PrintLine(file,
                  std::string(kSubKindLine) + "," + std::to_string(r.subKind) + "," + std::to_string(r.specialFlag));
}

void WriteGraphCsv(int file, const GraphFileRecord& r, std::int16_t windowMode, const std::vector<std::string>& labels,
                   bool multiAxis) {
    if (windowMode != 0) return;
    const std::string symbol = text::LocaleDecimalSymbol();
    // Where the locale's decimal symbol is not ".", a semicolon separates the cells, so that a
    // value such as 1,5 is not split in two.
    const std::string sep = symbol == "." ? "," : ";";
    const GraphFileTexts& t = r.texts;
    const bool three = r.ThreeChannels();
    const int nch = r.AnalogChannelCount();
    auto heading = [&](int x, int y) { return text::Trim(Cell(labels, x) + " " + Cell(labels, y)); };
    auto row = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? sep : "") + cells[i];
        vb::PrintLine(file, line);
    };
    row({Cell(labels, 97), std::to_string(r.count)});
    row({Cell(labels, 98), t.samplingCaption});
    // The first cell stays empty because the first column belongs to the sample times.
    std::vector<std::string> cells{""};
    // Label 49 is paired with 53 onwards for the analog columns and label 52 with 53 to 56 for the
    // digital ones, giving 1 + nch + 4 cells, as in the sample rows.
    for (int y = 53; y < 53 + nch; ++y) cells.push_back(heading(49, y));
    for (int y = 53; y <= 56; ++y) cells.push_back(heading(52, y));
    row(cells);
    if (three && multiAxis) {
        cells = {""};
        for (int c = 0; c < 3; ++c) cells.push_back(text::Trim(t.chAxis[c]));
        for (int c = 0; c < 4; ++c) cells.push_back(text::Trim(t.digAxis[c]));
        row(cells);
    }
    cells = {Cell(labels, 99)};
    // Channel captions may hold line breaks restored from "@", which would break the row.
    for (int c = 0; c < nch; ++c) cells.push_back(text::Trim(OneLine(t.chCaption[c], " ")));
    for (int c = 0; c < 4; ++c) cells.push_back(text::Trim(t.digCaption[c]));
    row(cells);
    cells = {""};
    // The scale captions exist for analog channels only, so this row ends before the digital
    // columns.
    for (int c = 0; c < nch; ++c) cells.push_back(t.scaleCaption[c]);
    row(cells);
    for (std::int32_t n = 0; n < r.count; ++n) {
        const auto i = static_cast<std::size_t>(n);
        cells.clear();
        if (three) {
            cells.push_back(text::Trim(vb::CStr(r.timeSum[i])));
            for (int c = 0; c < 3; ++c) cells.push_back(text::Trim(vb::CStr(r.ach[c][i])));
            for (int c = 0; c < 4; ++c) cells.push_back(std::to_string(r.dch[c][i]));
        } else {
            cells.push_back(PrintForm(r.timeSum[i], symbol));
            for (int c = 0; c < 2; ++c) cells.push_back(PrintForm(r.ach[c][i], symbol));
            for (int c = 0; c < 4; ++c) cells.push_back(PrintForm(r.dch[c][i], symbol));
        }
        row(cells);
    }
}

std::int64_t LargestGraphFileBytes(std::int16_t windowMode) {
    constexpr std::int64_t kItemBytes = 32;
    constexpr std::int64_t kOtherLinesBytes = 64 * 1024;
    // Mode 0 allows for three analog channels, as the kind is unknown until the file is opened. A
    // line then takes 8 * 32 + 2 = 258 bytes, the 2 being its line break, and the limit is 65536 +
    // 51200 * 258 = 13275136 bytes. In mode 1 it is 65536 + 51200 * 98 = 5083136.
    const std::int64_t items = windowMode == 0 ? 1 + 3 + 4 : 1 + 2;
    return kOtherLinesBytes + std::int64_t{kMaxRecordSamples} * (items * kItemBytes + 2);
}

GraphFileReadResult ReadGraphFile(const std::string& path, std::int16_t windowMode, GraphFileRecord& record) {
    try {
        vb::CheckChosenFile(path, LargestGraphFileBytes(windowMode));
    } catch (const vb::VbError& e) {
        // Only this error describes the file's content or form; others go on to the caller.
        if (e.number == vb::VbErrInvalidFileFormat) return GraphFileReadResult::Broken;
        throw;
    }
    InputFile file(path);
    try {
        // The head has to come first: ReadBody takes the channel count from the kind and the
        // axis-label layout from the type and extra field.
        if (!ReadHead(file.Number(), record)) return GraphFileReadResult::NotGraphFile;
        ReadBody(file.Number(), windowMode, record);
    } catch (const BrokenFile&) {
        return GraphFileReadResult::Broken;
    } catch (const vb::VbError& e) {
        // A missing item, text where a number belongs, or a number beyond its range.
        if (e.number == vb::VbErrInputPastEnd || e.number == vb::VbErrTypeMismatch || e.number == vb::VbErrOverflow)
            return GraphFileReadResult::Broken;
        throw;
    }
    return GraphFileReadResult::Read;
}

GraphFileCompatibility DecideGraphFileCompatibility(bool same, bool multi, bool type12or13, const std::string& extra) {
    using C = GraphFileCompatibility;
    // With the same amplifier only the multi-axis setting matters: extra must be empty in
    // single-axis mode and "1" in multi-axis mode, and the type flag is not looked at.
    if (same) {
        if (!multi) return extra.empty() ? C::Load : C::Refuse0322;
        return extra == "1" ? C::Load : C::Refuse0321;
    }
    if (!multi) {
        // Tested before extra, so a file of type 12 with extra "1" gives Refuse0317, not
        // Refuse0322.
        if (type12or13) return C::Refuse0317;
        return extra.empty() ? C::Ask : C::Refuse0322;
    }
    if (type12or13) return C::Ask;
    return extra == "1" ? C::Load : C::Refuse0321;
}

void ResetGraphFileState() {
    FileDataLoaded = false;
    PrevGraphFileName.clear();
    GraphFileMismatch = 0;
}

}  // namespace twr::graph
