// The fonts of a test program: a fontconfig set-up of the program's own that holds only the font
// files of tests/support/fonts.list (the faces scripts/setup installs), with fixed hinting,
// antialiasing and resolution, so a window is laid out and measured with the same faces on every
// machine, whatever fonts the machine has.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace twr::test {

// The font files of the set-up, as tests/support/fonts.list names them.
std::vector<std::filesystem::path> PinnedFontFiles();

// A fontconfig set-up: the files it holds, further copies of files to plant as other faces (in a
// folder of their own, where a rule can name them by path) and further fontconfig elements (a
// test's scan rules that file a planted copy under another family or style, say).
struct FontSetup {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> planted;
    std::string rules;
};

// Where WriteFontSetup links a planted file.
std::filesystem::path PlantedFontPath(const std::filesystem::path& folder, const std::filesystem::path& file);

// Writes the set-up into folder (created): a folder of links to the files, one of links to the
// planted files, a cache folder of its own and the fonts.conf that names them and nothing of the
// machine's own configuration. Returns the path of that fonts.conf; empty, with why in error, when
// a file is missing or the folder cannot be written.
std::filesystem::path WriteFontSetup(const std::filesystem::path& folder, const FontSetup& setup, std::string& error);

// Called by main before anything else: the pinned files' set-up written into a temporary folder
// of the process (removed at its end), FONTCONFIG_FILE pointed at it (programs a test starts
// inherit it), the screen's font resolution fixed and no desktop theme's font. A missing font file
// ends the program with a message that names it. A program a test starts with TWR_TEST_FONTCONFIG
// naming a set-up (WriteFontSetup) uses that one instead.
void UsePinnedFonts();

}  // namespace twr::test
