// The positioning-program file: all eight programs in the current form (a "PRG" line, a line of
// the eight line counts, then the programs' lines) or the old form (each program ended by a line
// "STOP"). Reading checks every program and fills ProgramTable and the editors; writing takes
// the open editors' texts. Both work on SelectedFilePath. GUI thread only.
#pragma once
#include <cstdint>

#include "testrun/program_compiler.h"
#include "testrun/program_editor_text.h"

namespace twr::testrun {

// Set after an old-form file was read; cleared after a "PRG" file was read and by every write.
// It selects the printout's title.
extern bool PositioningFileIsOld;
// The longest line of a program file, in characters. A program holds at most kEditorLineLimit
// lines, what its editor holds.
constexpr int kProgramLineLength = 255;
// The largest program file: its two heading lines and eight programs of as many lines as an
// editor holds, each line at its longest in two bytes a character, with CR LF. A larger file is
// no program file and is refused before it is read.
constexpr std::int64_t kProgramFileLargestBytes =
    (2 + static_cast<std::int64_t>(kProgramCount) * kEditorLineLimit) * (2 * kProgramLineLength + 2);

// Reads the file: WordOverflowMask 0, ProgramTable cleared, the instruction table loaded, every
// program through CompileProgram (a program of one empty line left empty). A program that passes
// is kept (upper case) and an open editor of it shows it without errors; one that fails goes to
// its editor with its error list. Mode 0 shows the step display again at the end. "0039" on a
// run-time error (a zero byte among the lines is one), "9416" for a program of more lines than
// its editor holds, a line longer than kProgramLineLength or a file larger than
// kProgramFileLargestBytes; the reading stops there. Refused, mode 0 leaves the programs and
// editors as they were, mode 1 (a project's file) leaves no programs.
void PgfFileLoad(std::int16_t mode);
// Writes the current form: each program's open editor text, else its stored text, every text
// ending with CR LF. ProgramsModified 0 after. A failed write leaves the old file ("0012" or
// "0039") and gives false.
bool PgfFileSave();
// Prints ProgramTable's programs side by side, up to six columns a sheet, 60 lines a page with
// their line numbers; a sheet with a program of more than 60 lines gets a second page with lines
// 61 to 120, and programs beyond the sixth column go to a second sheet. The title tells the old
// form from the current one, the head names the file of the Program Data window's label. A
// program of more than 121 lines, or a failing printer, shows "Print Error!" and ends the
// document.
void PgfPrint();

// The File menu's window kind of the Program Data window and the program editors.
constexpr std::int16_t kProgramWindowKind = 18;
// Fills the project routines' program hooks (project::Hooks().saveProjectPrograms and
// .loadProjectPrograms) with the writer and the reader (mode 1) on the path they are given, and
// registers the File menu's open, save and print of window kind 18 (open and save then show the
// file's name in the Program Data window's file label).
void WireProgramFiles();

void ResetProgramFiles();

}  // namespace twr::testrun
