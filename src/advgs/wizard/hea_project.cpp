/*
 * Saves the wizard's state as one project file and reads it back. The file is a plain sequence of
 * items, so ReadHeaProjectFile must take them in the order SaveHEAFile writes them: header,
 * amplifier, page flags, conditions, the sections of finished pages, then the registered files
 * themselves. Reading fills a separate HeaProject and puts the embedded files into a staging
 * folder. The paths in a read project already point into the work folders, so CommitStagedHeaFiles
 * has to copy the staged files there before those paths are used.
 */
#include "advgs/wizard/hea_project.h"

#include <filesystem>

#include "advgs/engine/best_result.h"
#include "advgs/engine/engine_errors.h"
#include "advgs/engine/result_table.h"
#include "advgs/records/hea_file_sections.h"
#include "advgs/records/work_folders.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"

namespace twr::advgs {

namespace fs = std::filesystem;

namespace {

// A writer that already reported its failure ends the save without a second message.
struct HeaSaveStopped {};

// A double quote or a line end disqualifies a text; a comma passes here and is tested separately
// for the embedded paths.
bool HeaTextBreaksItem(const std::string& text) { return text.find_first_of("\"\r\n") != std::string::npos; }

// The list holds pointers into the row, not copies, so the record must outlive the list and stay
// unchanged while it is used.
void CollectHeaRowTexts(const HeaParamRow& row, std::vector<const std::string*>& out) {
    for (const std::string* t : {&row.GroupNo, &row.ParamNo, &row.Abbrev, &row.Value}) out.push_back(t);
}

// Every text item a record's settings sections write.
std::vector<const std::string*> HeaRecordTexts(const HeaData& r) {
    // A text field added to the settings sections must be added here as well, or SaveHEAFile
    // writes it without the check for quotes and line ends.
    std::vector<const std::string*> texts;
    for (const auto* table : {&r.GainRows, &r.FilterRows, &r.VibSupRows, &r.SystemRows})
        for (const HeaParamRow& row : *table) CollectHeaRowTexts(row, texts);
    for (const HeaCommandEntry& c : r.Commands)
        for (const std::string* t : {&c.EntryText1, &c.EntryText2, &c.EntryText3, &c.FilePath}) texts.push_back(t);
    for (const HeaPositionEntry& p : r.Positions)
        for (const std::string* t : {&p.EntryText, &p.FilePath}) texts.push_back(t);
    texts.push_back(&r.Margins.GainMargin.Value);
    texts.push_back(&r.Margins.PhaseMargin.Value);
    for (const HeaEvalRecord* e : {&r.Target, &r.Outcome}) {
        CollectHeaRowTexts(e->InPosition, texts);
        texts.push_back(&e->Overshoot);
        texts.push_back(&e->SettlingTime);
    }
    for (const SearchParam& p : r.SearchParams) {
        CollectHeaRowTexts(p.Row, texts);
        for (const std::string& c : p.Candidates) texts.push_back(&c);
    }
    for (const auto* signals : {&r.OffGsAnalogChannels, &r.OnGsSignals})
        for (const HeaSignal& s : *signals)
            for (const std::string* t : {&s.SignalName, &s.SignalText2}) texts.push_back(t);
    return texts;
}

// The work-folder copy of a registered file, as the project stores it.
std::string HeaCopyPath(const std::string& folder, std::size_t index, const std::string& registered) {
    // The index becomes a folder of its own, so two registered files with the same name do not
    // collide: the second position's file lands in folder/1/name.
    std::string name;
    FileNamePart(registered, name, false);
    return folder + "/" + std::to_string(index) + "/" + name;
}

// The source is the file whose bytes are read; stored is the path written into the project. They
// differ only when the work copy is missing, and stored is the work-copy path even then.
struct HeaEmbed {
    std::string source;
    std::string stored;
};

// The copies to embed: the work copy, or the registered file where the copy is missing.
bool HeaEmbeds(const HeaData& conditions, std::vector<HeaEmbed>& embeds, std::string& failure) {
    std::error_code ec;
    auto add = [&](const std::string& folder, std::size_t i, const std::string& registered) {
        // An entry without a path is skipped but keeps its index, so the folder numbers of the
        // later entries still match their places in the record.
        if (registered.empty()) return true;
        const std::string copy = HeaCopyPath(folder, i, registered);
        if (fs::is_regular_file(copy, ec)) {
            embeds.push_back({copy, copy});
        } else if (fs::is_regular_file(registered, ec)) {
            embeds.push_back({registered, copy});
        } else {
            // The save is given up before anything is written, with the registered path as the
            // reason.
            failure = registered;
            return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < conditions.Positions.size(); ++i)
        if (!add(HgfFileFolder, i, conditions.Positions[i].FilePath)) return false;
    for (std::size_t i = 0; i < conditions.Commands.size(); ++i)
        if (!add(CommandFileFolder, i, conditions.Commands[i].FilePath)) return false;
    return true;
}

// The sections follow each other without a count of their own, position by position: 2 positions
// and 3 commands give (0,0), (0,1), (0,2), (1,0) and so on. ReadHeaResults repeats these loops, so
// the record it gets must hold the same two counts.
void WriteHeaResults(const HeaData& record, const GsResultTable& table, int file) {
    for (int p = 0; p < record.PositionCount; ++p)
        for (int c = 0; c < record.CommandCount; ++c)
            if (!WriteResultSection(record, table.Cell(p, c), file)) throw HeaSaveStopped{};
}

void ReadHeaResults(const HeaData& record, GsResultTable& table, int file) {
    // The table is set up for the record's counts before any cell is read into it, and
    // SpreadResults runs only after the last cell is in.
    if (!InitResultArray(table, record)) throw HeaSaveStopped{};
    for (int p = 0; p < record.PositionCount; ++p)
        for (int c = 0; c < record.CommandCount; ++c)
            if (!ReadResultSection(record, table, static_cast<std::int16_t>(p), static_cast<std::int16_t>(c), file))
                throw HeaSaveStopped{};
    if (!SpreadResults(record, table)) throw HeaSaveStopped{};
}

// A stored registered path re-rooted at its work-folder copy; the stored name must be a plain
// name.
std::string HeaRerooted(const std::string& folder, std::size_t index, const std::string& stored) {
    std::string name;
    FileNamePart(ProgramHeaPath(stored), name, false);
    // These names would not denote a file inside the numbered folder; ".." for example would lead
    // out of it. The error ends the whole read.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        vb::RaiseVbError(vb::VbErrBadFileNameOrNumber);
    return folder + "/" + std::to_string(index) + "/" + name;
}

void ReadHeaProjectFile(const std::string& path, HeaProject& pr, const std::string& staging, bool ampOnly) {
    const int f = vb::OpenFreeFile(path, vb::OpenMode::Input);
    // Closes the file on every way out, the early return and the exceptions included.
    struct Closer {
        int f;
        ~Closer() {
            if (vb::IsFileOpen(f)) vb::Close(f);
        }
    } closer{f};
    // Skips the three zeros that SaveHEAFile puts ahead of the format version.
    for (int i = 0; i < 3; ++i) vb::InputInteger(f);
    pr.Version = vb::InputInteger(f);
    HeaAmpIdent& a = pr.AmpIdent;
    a.AmplifierType = vb::InputInteger(f);
    a.AmplifierSubKind = vb::InputInteger(f);
    a.ExtUnitNumber = vb::InputInteger(f);
    a.BufferFlag = vb::InputTruth(f);
    a.MotorName = vb::InputItem(f);
    a.InertiaRatio = vb::InputStrictNumber(f);
    a.EncoderResolution = vb::InputStrictNumber(f);
    // The amplifier items come early in the file, so this short read ends before the staging
    // folder is touched.
    if (ampOnly) return;
    pr.ResultSaveGpfFile = vb::InputLong(f);
    pr.GpfFolderName = vb::InputItem(f);
    pr.GpfFileID = vb::InputItem(f);
    for (bool& done : pr.PageDone) done = vb::InputTruth(f);
    // Set before the other records are copied from the conditions, so that they inherit the file's
    // amplifier too.
    pr.ConditionsHea.AmpIdent = a;
    if (!ReadHeaTables(pr.ConditionsHea, f, kHeaConditionsKind, pr.Version)) throw HeaSaveStopped{};
    HeaData& cond = pr.ConditionsHea;
    // The result has the same folder/index/name form as HeaCopyPath gives on saving. It is done
    // ahead of the copies below, so the later stages start with these paths as well.
    for (std::size_t i = 0; i < cond.Positions.size(); ++i)
        if (!cond.Positions[i].FilePath.empty())
            cond.Positions[i].FilePath = HeaRerooted(HgfFileFolder, i, cond.Positions[i].FilePath);
    for (std::size_t i = 0; i < cond.Commands.size(); ++i)
        if (!cond.Commands[i].FilePath.empty())
            cond.Commands[i].FilePath = HeaRerooted(CommandFileFolder, i, cond.Commands[i].FilePath);
    // A stage that the file does not hold starts from the stage before it. With only the
    // conditions saved, all four records are equal; each finished page below then replaces its
    // part.
    pr.FbTuneHea = pr.OffGsHea = pr.OnGsHea = cond;
    if (pr.PageDone[3]) {
        if (!ReadHeaTables(pr.FbTuneHea, f, kHeaFbTuneKind, pr.Version)) throw HeaSaveStopped{};
        // The later records are copied before the off-line section is read, so without page 4 the
        // on-line record equals the F/B one, not the off-line one.
        pr.OffGsHea = pr.OnGsHea = pr.FbTuneHea;
        if (!ReadHeaTables(pr.OffGsHea, f, kHeaOffGsKind, pr.Version)) throw HeaSaveStopped{};
    }
    if (pr.PageDone[4]) {
        pr.OnGsHea = pr.OffGsHea;
        // The results precede the on-line section in the file, and the off-line record just read
        // supplies their counts.
        ReadHeaResults(pr.OffGsHea, pr.OffGsResultTable, f);
        if (!ReadHeaTables(pr.OnGsHea, f, kHeaOnGsKind, pr.Version)) throw HeaSaveStopped{};
    }
    if (pr.PageDone[5]) ReadHeaResults(pr.OnGsHea, pr.OnGsResultTable, f);
    // The embedded copies, into the staging folder.
    std::error_code ec;
    // Files left from an earlier read would otherwise be committed together with this project's.
    fs::remove_all(staging, ec);
    fs::create_directories(fs::path(staging) / "HEAFolder" / "HgfFile", ec);
    fs::create_directories(fs::path(staging) / "HEAFolder" / "CommandFile", ec);
    if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
    // The embedded files are the last part and carry no count, so they are read up to the end of
    // the file.
    while (!vb::Eof(f)) {
        bool extracted = false;
        if (!ExtractFileFromHea(f, cond, extracted, staging)) throw HeaSaveStopped{};
    }
}

}  // namespace

// The first offending text is returned so that the person can be shown it. It holds at least the
// offending character, so an empty result can stand for none found.
std::string UnstorableHeaText(const WizardState& w) {
    for (const std::string* t : {&w.ConditionsHea.AmpIdent.MotorName, &w.GpfFolderName, &w.GpfFileID})
        if (HeaTextBreaksItem(*t)) return *t;
    for (const HeaData* r : {&w.ConditionsHea, &w.FbTuneHea, &w.OffGsHea, &w.OnGsHea})
        for (const std::string* t : HeaRecordTexts(*r))
            if (HeaTextBreaksItem(*t)) return *t;
    // The path line of an embedded file is read as one item: no comma, no quote.
    const HeaData& c = w.ConditionsHea;
    for (const auto& p : c.Positions)
        if (p.FilePath.find_first_of(",\"") != std::string::npos) return p.FilePath;
    for (const auto& k : c.Commands)
        if (k.FilePath.find_first_of(",\"") != std::string::npos) return k.FilePath;
    return {};
}

bool SaveHEAFile(const WizardState& w, const std::string& path, std::string& failure) {
    failure.clear();
    // Texts and registered files are checked before the target is opened, so these two failures
    // leave an existing project as it was. The reason is the bad text or the missing path here,
    // and the project's own path when the writing fails.
    if (std::string bad = UnstorableHeaText(w); !bad.empty()) {
        failure = bad;
        return false;
    }
    std::vector<HeaEmbed> embeds;
    if (!HeaEmbeds(w.ConditionsHea, embeds, failure)) return false;
    bool stopped = false;
    const bool ran = RunEngineStep([&] {
        // The stop is caught inside the step and carried out in a flag, so RunEngineStep does not
        // see it as an error of its own.
        try {
            vb::WriteFileReplacing(path, vb::OpenMode::Output, 0, [&](int f) {
                const HeaAmpIdent& a = w.ConditionsHea.AmpIdent;
                vb::WriteLine(f, {0, 0, 0, static_cast<int>(kHeaFormatVersion)});
                vb::WriteLine(f, {static_cast<int>(a.AmplifierType), static_cast<int>(a.AmplifierSubKind),
                                  static_cast<int>(a.ExtUnitNumber), a.BufferFlag ? -1 : 0, a.MotorName, a.InertiaRatio,
                                  a.EncoderResolution});
                vb::WriteLine(f, {static_cast<long>(w.ResultSaveGpfFile), w.GpfFolderName, w.GpfFileID});
                const auto& d = HeaPageDone;
                vb::WriteLine(f, {d[0], d[1], d[2], d[3], d[4], d[5], d[6]});
                auto section = [&](const HeaData& r, std::int32_t kind) {
                    if (!WriteHeaTables(r, f, kind)) throw HeaSaveStopped{};
                };
                section(w.ConditionsHea, kHeaConditionsKind);
                // The reader decides by the page flags written above which sections follow, so the
                // conditions here must stay the same as in ReadHeaProjectFile.
                if (HeaPageDone[3]) {
                    section(w.FbTuneHea, kHeaFbTuneKind);
                    section(w.OffGsHea, kHeaOffGsKind);
                }
                if (HeaPageDone[4]) {
                    WriteHeaResults(w.OffGsHea, w.OffGsResultTable, f);
                    section(w.OnGsHea, kHeaOnGsKind);
                }
                if (HeaPageDone[5]) WriteHeaResults(w.OnGsHea, w.OnGsResultTable, f);
                for (const HeaEmbed& e : embeds)
                    if (!EmbedFileInHea(f, e.source, e.stored)) throw HeaSaveStopped{};
            });
        } catch (const HeaSaveStopped&) {
            stopped = true;
        }
    });
    if (!ran || stopped) failure = path;
    return ran && !stopped;
}

bool ReadHEAProject(const std::string& path, HeaProject& project, const std::string& staging, bool ampOnly) {
    // All reading goes into a local project, so the caller's is unchanged on failure. It starts
    // with the caller's conditions because the tables are read into that record. HeaPageDone is
    // not touched; the flags arrive in PageDone.
    HeaProject read;
    read.ConditionsHea = project.ConditionsHea;
    bool stopped = false;
    const bool ran = RunEngineStep([&] {
        try {
            ReadHeaProjectFile(path, read, staging, ampOnly);
        } catch (const HeaSaveStopped&) {
            stopped = true;
        }
    });
    if (!ran || stopped) {
        std::error_code ec;
        // An amplifier-only read has put nothing into the staging folder, so whatever is there is
        // left alone.
        if (!ampOnly) fs::remove_all(staging, ec);
        return false;
    }
    project = std::move(read);
    return true;
}

std::string HeaAmpDescription(const HeaAmpIdent& ident, const WizardState& w) {
    auto text = [&](int k) {
        return static_cast<std::size_t>(k) < w.WizardText.size() ? w.WizardText[k] : std::string();
    };
    std::string d;
    // Types 20 to 24 map to texts 125 to 129. Type 22 with sub-kind 1 and unit 3 gives texts 127,
    // 130 and 132 followed by "3"; a text missing from the table adds nothing.
    if (ident.AmplifierType >= 20 && ident.AmplifierType <= 24) d = text(125 + ident.AmplifierType - 20);
    if (ident.AmplifierSubKind == 1) d += text(130);
    if (ident.AmplifierSubKind == 2) d += text(131);
    if (ident.ExtUnitNumber != 0) d += text(132) + std::to_string(ident.ExtUnitNumber);
    return d;
}

// Only these four values must match; motor, inertia ratio and encoder resolution may differ. The
// message describes the file's amplifier, not the connected one.
bool CheckAmpTypeOfHEAFile(const HeaAmpIdent& ident, const WizardState& w) {
    if (ident.AmplifierType == app::AmplifierType && ident.AmplifierSubKind == app::AmplifierSubKind &&
        ident.BufferFlag == app::BufferFlag && ident.ExtUnitNumber == app::ExtUnitNumber)
        return true;
    app::ShowMessage("0429", HeaAmpDescription(ident, w), app::kStyleExclamation, 0);
    return false;
}

bool CommitStagedHeaFiles(const std::string& staging) {
    return RunEngineStep([&] {
        std::error_code ec;
        for (const auto& [from, into] : {std::pair{std::string("HgfFile"), HgfFileFolder},
                                         std::pair{std::string("CommandFile"), CommandFileFolder}}) {
            const fs::path source = fs::path(staging) / "HEAFolder" / from;
            if (!fs::is_directory(source, ec)) continue;
            for (const auto& sub : fs::directory_iterator(source, ec)) {
                // The numbered folder name is carried over, so a staged HgfFile/2/name ends at the
                // path HeaRerooted gave the third position.
                const fs::path target = fs::path(into) / sub.path().filename();
                fs::create_directories(target, ec);
                for (const auto& file : fs::directory_iterator(sub.path(), ec)) {
                    fs::copy_file(file.path(), target / file.path().filename(), fs::copy_options::overwrite_existing,
                                  ec);
                    // A failed copy ends the commit with false. Files copied so far stay in the
                    // work folders, and the staging folder is kept because its removal comes last.
                    if (ec) vb::RaiseVbError(vb::VbErrPathFileAccess);
                }
            }
        }
        fs::remove_all(staging, ec);
    });
}

}  // namespace twr::advgs
