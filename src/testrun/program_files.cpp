#include "testrun/program_files.h"

#include <array>
#include <string>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "project/hooks.h"
#include "testrun/program_compiler.h"

namespace twr::testrun {

bool PositioningFileIsOld = false;

namespace {

using Texts = std::array<std::string, kProgramCount>;

// The current form: the counts of line 2 (eight whole numbers, else a run-time error), then as
// many lines for each program; the end of the file ends the reading.
void ReadCurrentForm(int file, Texts& texts) {
    const std::vector<std::string> items = text::Split(vb::LineInput(file), " ");
    if (items.size() < static_cast<std::size_t>(kProgramCount)) vb::RaiseVbError(vb::VbErrSubscript);
    std::array<int, kProgramCount> counts{};
    for (std::size_t p = 0; p < counts.size(); ++p) counts[p] = vb::StrictInteger(items[p]);
    for (int p = 0; p < kProgramCount; ++p) {
        for (int k = 0; k < counts[static_cast<std::size_t>(p)]; ++k) {
            if (vb::Eof(file)) return;
            texts[static_cast<std::size_t>(p)] += vb::LineInput(file) + "\r\n";
        }
    }
}

// The old form: every program ends with its line "STOP"; nothing after the eighth is read.
void ReadOldForm(int file, const std::string& first, Texts& texts) {
    std::size_t p = 0;
    std::string line = first;
    for (;;) {
        texts[p] += line + "\r\n";
        if (line == "STOP" && ++p == texts.size()) return;
        if (vb::Eof(file)) return;
        line = vb::LineInput(file);
    }
}

// The part of a path after its last separator (a path a Windows host wrote may use "\\").
std::string FileNamePart(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

void PgfFileLoad(std::int16_t mode) {
    WordOverflowMask = 0;
    ClearProgramTable(ProgramTable);
    LoadInstructionTable();
    Texts texts;
    int file = 0;
    try {
        vb::CheckChosenFile(app::SelectedFilePath, kProgramFileLargestBytes);
        file = vb::FreeFile();
        vb::Open(app::SelectedFilePath, vb::OpenMode::Input, file);
        const std::string first = vb::LineInput(file);
        PositioningFileIsOld = text::Left(first, 3) != "PRG";
        if (PositioningFileIsOld)
            ReadOldForm(file, first, texts);
        else
            ReadCurrentForm(file, texts);
        vb::Close(file);
        file = 0;

        ProgramCheckSink& sink = ProgramSink();
        for (int p = 0; p < kProgramCount; ++p) {
            std::string& text = texts[static_cast<std::size_t>(p)];
            if (text == "\r\n") continue;
            if (CompileProgram(p, text)) {
                ProgramTable[static_cast<std::size_t>(p)].Text = text::UCase(text);
                if (sink.EditorOpen(p)) {
                    sink.HideErrorList(p);
                    sink.SetEditorText(p, text::UCase(text));
                }
            } else {
                sink.SetEditorText(p, text::UCase(text));
                sink.ShowErrorList(p);
                sink.UpdateLineNumbers(p);
            }
        }
        if (mode == 0) sink.StepDsp();
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ReportRunTimeError(e);
    }
}

bool PgfFileSave() {
    PositioningFileIsOld = false;
    Texts texts;
    std::string counts;
    ProgramCheckSink& sink = ProgramSink();
    for (int p = 0; p < kProgramCount; ++p) {
        std::string& text = texts[static_cast<std::size_t>(p)];
        text = sink.EditorOpen(p) ? sink.EditorText(p) : ProgramTable[static_cast<std::size_t>(p)].Text;
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        // Every line of the file ends with CR LF, so the count is the number of lines.
        if (!text.empty() && (text.size() < 2 || text[text.size() - 2] != '\r')) text.insert(text.size() - 1, "\r");
        int lines = 0;
        for (char c : text) lines += c == '\n';
        counts += (p == 0 ? "" : " ") + std::to_string(lines);
    }
    try {
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Output, 0, [&](int file) {
            vb::PrintLine(file,
                          "PRG," + std::to_string(app::AmplifierType) + "," + std::to_string(app::AmplifierSubKind));
            vb::PrintLine(file, counts);
            for (const std::string& text : texts) vb::PrintText(file, text);
        });
        ProgramsModified = false;
        return true;
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
        return false;
    }
}

void WireProgramFiles() {
    app::WindowFileOperations operations;
    operations.open = []() -> std::int16_t {
        PgfFileLoad(0);
        ProgramSink().SetFileLabel(FileNamePart(app::SelectedFilePath));
        return 3;
    };
    operations.save = [] {
        PgfFileSave();
        ProgramSink().SetFileLabel(FileNamePart(app::SelectedFilePath));
    };
    app::RegisterWindowFileOperations(kProgramWindowKind, std::move(operations));
    project::Hooks().saveProjectPrograms = [](const std::string& path) {
        app::SelectedFilePath = path;
        const bool written = PgfFileSave();
        app::SelectedFilePath.clear();
        return written;
    };
    project::Hooks().loadProjectPrograms = [](const std::string& path) {
        app::SelectedFilePath = path;
        PgfFileLoad(1);
        app::SelectedFilePath.clear();
    };
}

void ResetProgramFiles() { PositioningFileIsOld = false; }

}  // namespace twr::testrun
