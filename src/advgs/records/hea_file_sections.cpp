/*
 * Writes and reads the settings of a gain search as a plain sequence of items, and embeds the
 * files that belong to it line by line. No item carries a name, so WriteSettingsSection and
 * ReadSettingsSection must run through the same blocks in the same order for a given kind, and a
 * change to one needs its counterpart in the other. The table and file functions run their work in
 * RunEngineStep, which turns an exception into false. Reading fills a copy that replaces the
 * caller's record or table only on success. Extracting an embedded file checks its folder index
 * against the counts in the record, so the conditions section has to be read first.
 */
#include "advgs/records/hea_file_sections.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "advgs/engine/engine_errors.h"
#include "advgs/records/work_folders.h"
#include "params/param_list_file.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::advgs {

namespace fs = std::filesystem;

namespace {

// Visual Basic stores True as -1; InputTruth reads these values back.
int HeaFlag(bool flag) { return flag ? -1 : 0; }

void WriteHeaParamRows(int file, const std::vector<HeaParamRow>& rows) {
    // The first line holds the last index, not the count: 3 rows give 2, and an empty table gives
    // -1, for which ReadParamRows reads no row.
    vb::WriteLine(file, {static_cast<long>(rows.size()) - 1});
    for (const HeaParamRow& r : rows) vb::WriteLine(file, {r.GroupNo, r.ParamNo, r.Abbrev, r.Value});
}

void WriteHeaSignal(int file, const HeaSignal& s) {
    vb::WriteLine(file, {s.SignalName, static_cast<int>(s.SignalFlag), static_cast<int>(s.SignalCode), s.SignalText2});
}

template <typename T>
const T& HeaEntryAt(const std::vector<T>& list, std::size_t i) {
    // An index past the end yields a shared default entry. The section can then still write as
    // many lines as its count announces when the list is shorter, and the static object keeps the
    // returned reference valid.
    static const T empty{};
    return i < list.size() ? list[i] : empty;
}

bool SectionHasKind(std::int32_t kind, std::initializer_list<std::int32_t> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

void WriteSettingsSection(const HeaData& r, int file, std::int32_t kind) {
    vb::PrintLine(file, kHeaSectionStart);
    // The four tables have no heading in the file; only this order tells them apart, and the
    // reader uses the same one.
    for (const auto* table : {&r.GainRows, &r.FilterRows, &r.VibSupRows, &r.SystemRows})
        WriteHeaParamRows(file, *table);
    if (kind == kHeaConditionsKind) {
        vb::WriteLine(file, {static_cast<int>(r.CommandCount)});
        // The count written above governs the loop, not the list's size, because the reader takes
        // exactly that many entries.
        for (int i = 0; i < r.CommandCount; ++i) {
            const HeaCommandEntry& c = HeaEntryAt(r.Commands, static_cast<std::size_t>(i));
            vb::WriteLine(file, {c.EntryText2, c.EntryText1, c.EntryText3, StoredHeaPath(c.FilePath)});
        }
        vb::WriteLine(file, {static_cast<int>(r.PositionCount)});
        for (int i = 0; i < r.PositionCount; ++i) {
            const HeaPositionEntry& p = HeaEntryAt(r.Positions, static_cast<std::size_t>(i));
            vb::WriteLine(file, {p.EntryText, StoredHeaPath(p.FilePath)});
        }
    }
    // The literal kinds are the header's constants: 0 conditions, 3 F/B tuning, 4 off-line and 5
    // on-line search. Each list here must equal the one at the same block of the reader, or every
    // later item is read into the wrong field.
    if (SectionHasKind(kind, {0, 3})) vb::WriteLine(file, {r.Margins.GainMargin.Value, r.Margins.PhaseMargin.Value});
    if (SectionHasKind(kind, {0, 4, 5})) {
        const HeaEvalRecord& t = r.Target;
        vb::WriteLine(file, {t.InPosition.GroupNo, t.InPosition.ParamNo, t.InPosition.Abbrev, t.InPosition.Value,
                             t.Overshoot, t.PulseScale});
    }
    if (SectionHasKind(kind, {4, 5})) {
        const HeaEvalRecord& o = r.Outcome;
        vb::WriteLine(file, {o.InPosition.GroupNo, o.InPosition.ParamNo, o.InPosition.Abbrev, o.InPosition.Value,
                             o.Overshoot, o.SettlingTime});
    }
    if (SectionHasKind(kind, {0, 3, 4})) vb::WriteLine(file, {HeaFlag(r.UseFriction), r.Friction});
    if (SectionHasKind(kind, {0, 3})) {
        vb::WriteLine(
            file, {static_cast<long>(r.InertiaMode), static_cast<long>(r.Notch1Mode), static_cast<long>(r.Notch2Mode),
                   static_cast<long>(r.LowPassMode), static_cast<long>(r.VibSupMode)});
        vb::WriteLine(file, {HeaFlag(r.SearchOption71)});
    }
    if (SectionHasKind(kind, {0, 4, 5})) {
        vb::WriteLine(file, {static_cast<int>(r.SearchParamCount)});
        for (int i = 0; i < r.SearchParamCount; ++i) {
            // Unlike the commands and positions, a missing search parameter is not padded: at()
            // throws and the write fails.
            const SearchParam& p = r.SearchParams.at(static_cast<std::size_t>(i));
            vb::WriteLine(file, {p.Row.GroupNo, p.Row.ParamNo, p.Row.Abbrev, p.Row.Value,
                                 static_cast<long>(p.ClassMode1), p.UpperEnd, static_cast<long>(p.ClassMode2),
                                 p.LowerEnd, static_cast<long>(p.OrderKind), static_cast<int>(p.PointCount)});
            // All order numbers come first, then all candidates. A parameter with 3 points takes
            // one line for its fields, three for the order and three for the candidates.
            for (int k = 0; k < p.PointCount; ++k)
                vb::WriteLine(file, {static_cast<int>(p.SearchOrder.at(static_cast<std::size_t>(k)))});
            for (int k = 0; k < p.PointCount; ++k) vb::WriteLine(file, {p.Candidates.at(static_cast<std::size_t>(k))});
        }
    }
    if (SectionHasKind(kind, {0, 4})) {
        // The numbers of signals are fixed at 3 and 4 and are not stored, so the reader assumes
        // the same two sizes.
        for (std::size_t i = 0; i < 3; ++i) WriteHeaSignal(file, HeaEntryAt(r.OffGsAnalogChannels, i));
        for (std::size_t i = 0; i < 4; ++i) WriteHeaSignal(file, HeaEntryAt(r.OnGsSignals, i));
        vb::WriteLine(file, {r.TorqueVibration[0], r.TorqueVibration[1], r.TorqueVibration[2]});
    }
    if (SectionHasKind(kind, {4, 5}))
        vb::WriteLine(file, {static_cast<long>(r.RecommendedResult), static_cast<long>(r.SelectedResult)});
    if (SectionHasKind(kind, {0, 4})) vb::WriteLine(file, {HeaFlag(r.PG1Search)});
    if (SectionHasKind(kind, {0, 5})) {
        for (bool flag : {r.SaveGraphs, r.JudgeRun, r.BothDirections, r.AutoRun}) vb::WriteLine(file, {HeaFlag(flag)});
    }
    // ReadSettingsSection stops before this marker; the search for the next section's start marker
    // passes over it.
    vb::WriteLine(file, {kHeaSettingsEnd});
}

// The row's other fields from the model's parameter template, its value kept.
void FillHeaRowFromTemplate(HeaParamRow& row) {
    // Saved before the template lookup, which works on the same row and may replace the value
    // taken from the file.
    const std::string value = row.Value;
    // A failed lookup is raised as an error, so one row without a template entry fails the whole
    // section.
    if (!params::ReadParamListFile(row)) vb::RaiseVbError(vb::VbErrInvalidCall);
    row.Value = value;
}

void ReadParamRows(std::vector<HeaParamRow>& table, int file) {
    // The stored number is the last index, hence the <= in the loop.
    const std::int16_t upper = vb::InputInteger(file);
    std::vector<HeaParamRow> read;
    for (int i = 0; i <= upper; ++i) {
        HeaParamRow row;
        row.GroupNo = vb::InputItem(file);
        row.ParamNo = vb::InputItem(file);
        row.Abbrev = vb::InputItem(file);
        row.Value = vb::InputItem(file);
        FillHeaRowFromTemplate(row);
        read.push_back(std::move(row));
    }
    // Only rows already in the table are replaced, so its length and order stay as they are. A
    // match takes over the whole row, not just the value, and the inner loop runs on without a
    // break so that a later duplicate overrides an earlier one.
    for (HeaParamRow& known : table) {
        for (const HeaParamRow& row : read) {
            if (row.Abbrev == known.Abbrev) known = row;
        }
    }
}

HeaSignal ReadHeaSignal(int file) {
    HeaSignal s;
    // Separate statements fix the order of the reads, which must follow the item order of
    // WriteHeaSignal.
    s.SignalName = vb::InputItem(file);
    s.SignalFlag = vb::InputInteger(file);
    s.SignalCode = vb::InputInteger(file);
    s.SignalText2 = vb::InputItem(file);
    return s;
}

void ReadSettingsSection(HeaData& r, int file, std::int32_t kind, std::int16_t version) {
    // Skips whatever lies before the section, such as the end marker of the previous one. There is
    // no end-of-file test here: the loop ends at the start marker or by an exception from
    // InputItem.
    while (vb::InputItem(file) != kHeaSectionStart) {
    }
    for (auto* table : {&r.GainRows, &r.FilterRows, &r.VibSupRows, &r.SystemRows}) ReadParamRows(*table, file);
    if (kind == kHeaConditionsKind) {
        r.CommandCount = vb::InputInteger(file);
        // Checked before the cast below, where a negative count would turn into a huge unsigned
        // size.
        if (r.CommandCount < 0) vb::RaiseVbError(vb::VbErrSubscript);
        // Replaces the old list, so no entry from an earlier record survives next to the new ones.
        r.Commands.assign(static_cast<std::size_t>(r.CommandCount), HeaCommandEntry{});
        for (HeaCommandEntry& c : r.Commands) {
            c.EntryText2 = vb::InputItem(file);
            c.EntryText1 = vb::InputItem(file);
            c.EntryText3 = vb::InputItem(file);
            c.FilePath = ProgramHeaPath(vb::InputItem(file));
        }
        r.PositionCount = vb::InputInteger(file);
        if (r.PositionCount < 0) vb::RaiseVbError(vb::VbErrSubscript);
        r.Positions.assign(static_cast<std::size_t>(r.PositionCount), HeaPositionEntry{});
        for (HeaPositionEntry& p : r.Positions) {
            p.EntryText = vb::InputItem(file);
            p.FilePath = ProgramHeaPath(vb::InputItem(file));
        }
    }
    if (SectionHasKind(kind, {0, 3})) {
        r.Margins.GainMargin.Value = vb::InputItem(file);
        r.Margins.PhaseMargin.Value = vb::InputItem(file);
    }
    // Files before version 3 hold four margin items per position at this point, and they must be
    // consumed to keep the following reads aligned. PositionCount is not part of this kind of
    // section; it comes from the record passed in, so the conditions must have been read into it
    // before. With 2 positions, 8 items are read.
    if (version < 3 && kind == kHeaFbTuneKind) {
        r.MarginResults.assign(static_cast<std::size_t>(std::max<int>(r.PositionCount, 0)), HeaMarginSet{});
        for (HeaMarginSet& m : r.MarginResults) {
            m.GainMargin.Value = vb::InputItem(file);
            m.GainMargin.Frequency = vb::InputItem(file);
            m.PhaseMargin.Value = vb::InputItem(file);
            m.PhaseMargin.Frequency = vb::InputItem(file);
        }
    }
    if (SectionHasKind(kind, {0, 4, 5})) {
        HeaEvalRecord& t = r.Target;
        t.InPosition.GroupNo = vb::InputItem(file);
        t.InPosition.ParamNo = vb::InputItem(file);
        t.InPosition.Abbrev = vb::InputItem(file);
        t.InPosition.Value = vb::InputItem(file);
        t.Overshoot = vb::InputItem(file);
        // Version 0 has no such item. Reading one anyway would take the next field's item, so the
        // record keeps its former scale.
        if (version > 0) t.PulseScale = vb::InputStrictNumber(file);
    }
    if (SectionHasKind(kind, {4, 5})) {
        HeaEvalRecord& o = r.Outcome;
        o.InPosition.GroupNo = vb::InputItem(file);
        o.InPosition.ParamNo = vb::InputItem(file);
        o.InPosition.Abbrev = vb::InputItem(file);
        o.InPosition.Value = vb::InputItem(file);
        o.Overshoot = vb::InputItem(file);
        o.SettlingTime = vb::InputItem(file);
    }
    if (SectionHasKind(kind, {0, 3, 4})) {
        r.UseFriction = vb::InputTruth(file);
        r.Friction = vb::InputStrictNumber(file);
    }
    if (SectionHasKind(kind, {0, 3})) {
        r.InertiaMode = vb::InputLong(file);
        r.Notch1Mode = vb::InputLong(file);
        r.Notch2Mode = vb::InputLong(file);
        r.LowPassMode = vb::InputLong(file);
        r.VibSupMode = vb::InputLong(file);
        r.SearchOption71 = vb::InputTruth(file);
    }
    if (SectionHasKind(kind, {0, 4, 5})) {
        r.SearchParamCount = vb::InputInteger(file);
        if (r.SearchParamCount < 0) vb::RaiseVbError(vb::VbErrSubscript);
        r.SearchParams.assign(static_cast<std::size_t>(r.SearchParamCount), SearchParam{});
        for (SearchParam& p : r.SearchParams) {
            p.Row.GroupNo = vb::InputItem(file);
            p.Row.ParamNo = vb::InputItem(file);
            p.Row.Abbrev = vb::InputItem(file);
            p.Row.Value = vb::InputItem(file);
            p.ClassMode1 = vb::InputLong(file);
            p.UpperEnd = vb::InputStrictNumber(file);
            p.ClassMode2 = vb::InputLong(file);
            p.LowerEnd = vb::InputStrictNumber(file);
            p.OrderKind = vb::InputLong(file);
            p.PointCount = vb::InputInteger(file);
            if (p.PointCount < 0) vb::RaiseVbError(vb::VbErrSubscript);
            // Completes the row only after its own line has been read; the value read from the
            // file is kept.
            FillHeaRowFromTemplate(p.Row);
            // Both lists get their size from PointCount first, because the range loops below read
            // one item per existing element.
            p.SearchOrder.assign(static_cast<std::size_t>(p.PointCount), 0);
            p.Candidates.assign(static_cast<std::size_t>(p.PointCount), std::string());
            for (std::int16_t& order : p.SearchOrder) order = vb::InputInteger(file);
            for (std::string& candidate : p.Candidates) candidate = vb::InputItem(file);
        }
    }
    if (SectionHasKind(kind, {0, 4})) {
        r.OffGsAnalogChannels.assign(3, HeaSignal{});
        for (HeaSignal& s : r.OffGsAnalogChannels) s = ReadHeaSignal(file);
        r.OnGsSignals.assign(4, HeaSignal{});
        for (HeaSignal& s : r.OnGsSignals) s = ReadHeaSignal(file);
        for (double& v : r.TorqueVibration) v = vb::InputStrictNumber(file);
    }
    if (SectionHasKind(kind, {4, 5})) {
        r.RecommendedResult = vb::InputLong(file);
        r.SelectedResult = vb::InputLong(file);
    }
    if (SectionHasKind(kind, {0, 4})) r.PG1Search = vb::InputTruth(file);
    if (SectionHasKind(kind, {0, 5})) {
        // The addresses stand in the order in which the writer puts the four flags.
        for (bool* flag : {&r.SaveGraphs, &r.JudgeRun, &r.BothDirections, &r.AutoRun}) *flag = vb::InputTruth(file);
    }
}

// A stored file or folder name that names exactly one entry of its folder.
bool PlainHeaName(const std::string& name) {
    // The explicit length 3 brings the NUL character into the set; without it the string would end
    // before that character. Separators are refused so that the name cannot lead into another
    // folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The decimal index of a copy folder, below `count`; -1 for anything else.
int HeaCopyIndex(const std::string& text, int count) {
    // Five digits at most keep stoi within int, and the digit test rejects the signs and leading
    // spaces that stoi would accept. With a count of 3, "2" gives 2 while "3" and "-1" give -1.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int index = std::stoi(text);
    return index < count ? index : -1;
}

void CopyEmbeddedLines(int file, const fs::path& target) {
    std::error_code ec;
    // The old file is removed before the new one is opened, so a failure during the copy does not
    // bring it back.
    if (fs::exists(target, ec)) vb::Kill(target.string());
    const int out = vb::OpenFreeFile(target.string(), vb::OpenMode::Output);
    try {
        // The copy ends at the end marker or at the end of the project file, whichever comes
        // first; the marker itself is consumed but not written.
        while (!vb::Eof(file)) {
            const std::string line = vb::LineInput(file);
            if (line == kEmbeddedFileEnd) break;
            vb::PrintLine(out, line);
        }
    } catch (...) {
        // Closes the output before passing the error on, so the file number is not left in use.
        vb::Close(out);
        throw;
    }
    vb::Close(out);
}

}  // namespace

std::string StoredHeaPath(const std::string& path) {
    std::string stored = path;
    // ProgramHeaPath undoes this only for paths whose names contain no "\" themselves, since it
    // turns each one into "/".
    std::replace(stored.begin(), stored.end(), '/', '\\');
    return stored;
}

std::string ProgramHeaPath(const std::string& stored) {
    std::string path = stored;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool WriteHeaTables(const HeaData& record, int fileNumber, std::int32_t kind) {
    // Lines written before a failure stay in the file; only the return value tells that the
    // section is incomplete.
    return RunEngineStep([&] { WriteSettingsSection(record, fileNumber, kind); });
}

bool ReadHeaTables(HeaData& record, int fileNumber, std::int32_t kind, std::int16_t version) {
    // Starts from the present record instead of an empty one, because a section holds only the
    // fields of its kind and the tables are merged into existing rows. The file position is not
    // restored on failure.
    HeaData read = record;
    if (!RunEngineStep([&] { ReadSettingsSection(read, fileNumber, kind, version); })) return false;
    record = std::move(read);
    return true;
}

bool ReadParamTable(std::vector<HeaParamRow>& table, int fileNumber) {
    std::vector<HeaParamRow> merged = table;
    if (!RunEngineStep([&] { ReadParamRows(merged, fileNumber); })) return false;
    table = std::move(merged);
    return true;
}

bool EmbedFileInHea(int fileNumber, const std::string& path, const std::string& storedAs) {
    return RunEngineStep([&] {
        // The source is read completely and closed before the first marker is written, so a source
        // that cannot be read leaves no half block in the project file.
        const int in = vb::OpenFreeFile(path, vb::OpenMode::Input);
        std::vector<std::string> lines;
        try {
            while (!vb::Eof(in)) lines.push_back(vb::LineInput(in));
        } catch (...) {
            vb::Close(in);
            throw;
        }
        vb::Close(in);
        vb::PrintLine(fileNumber, kEmbeddedFileStart);
        vb::PrintLine(fileNumber, StoredHeaPath(storedAs.empty() ? path : storedAs));
        for (const std::string& line : lines) vb::PrintLine(fileNumber, line);
        // Printed as a bare line because CopyEmbeddedLines compares whole lines with the marker. A
        // source line equal to it would end the copy early.
        vb::PrintLine(fileNumber, kEmbeddedFileEnd);
    });
}

bool ExtractFileFromHea(int fileNumber, const HeaData& record, bool& extracted, const std::string& base) {
    extracted = false;
    // A refusal is no exception, so it travels out of the lambda in this flag and is combined with
    // the step's result at the end.
    bool refused = false;
    const bool ran = RunEngineStep([&] {
        // Any other item gives true with extracted still false. That item has been consumed, so
        // the caller cannot read it again.
        if (vb::InputItem(fileNumber) != kEmbeddedFileStart) return;
        const std::string stored = ProgramHeaPath(vb::InputItem(fileNumber));
        // Re-rooted at the work base: ".../HEAFolder/HgfFile/<i>/<name>" or ".../CommandFile/<i>/<name>".
        const std::string anchor = HeaFolderTag + "/";
        // Whatever precedes the first occurrence of the folder tag is dropped, so a project
        // written under another base can be unpacked here.
        const auto at = stored.find(anchor);
        if (at == std::string::npos) {
            refused = true;
            return;
        }
        const std::string kept = stored.substr(at + 1);  // "HEAFolder/..."
        std::vector<std::string> parts;
        // Splits at each "/" and keeps empty parts. "HEAFolder/HgfFile/2/a.dat" gives four parts,
        // while a doubled separator adds a fifth and is refused below.
        for (std::size_t from = 0;;) {
            const auto slash = kept.find('/', from);
            parts.push_back(kept.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        const bool machine = parts.size() == 4 && parts[1] == "HgfFile";
        const bool command = parts.size() == 4 && parts[1] == "CommandFile";
        // The size test also protects parts[2]. Machine files are bounded by the position count,
        // command files by the command count.
        const int index =
            parts.size() == 4 ? HeaCopyIndex(parts[2], machine ? record.PositionCount : record.CommandCount) : -1;
        // The first condition is also true when there are not exactly four parts, so parts[3] is
        // reached only when it exists. After a refusal the embedded lines are still unread in the
        // project file.
        if ((!machine && !command) || index < 0 || !PlainHeaName(parts[3])) {
            refused = true;
            return;
        }
        // Built from the checked parts only, not from the stored path as a whole.
        const fs::path folder = fs::path(base.empty() ? HeaWorkBase : base) / parts[0] / parts[1] / parts[2];
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) vb::MkDir(folder.string());
        CopyEmbeddedLines(fileNumber, folder / parts[3]);
        // Set last, so an error while creating the folder or copying leaves it false.
        extracted = true;
    });
    return ran && !refused;
}

}  // namespace twr::advgs
