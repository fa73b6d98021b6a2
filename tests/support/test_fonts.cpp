/*
 * Builds a private fontconfig configuration from a fixed list of font files and points the
 * process's environment at it. UsePinnedFonts drives the work: it makes a temporary folder, has
 * WriteFontSetup link the listed files and write fonts.conf there, then sets FONTCONFIG_FILE and
 * the Qt variables. It has to run before Qt or fontconfig first reads the environment. Errors
 * travel up as text with an empty path, and UsePinnedFonts turns them into an exit with code 2. A
 * function-local static owns the folder and removes it when the process exits.
 */
#include "support/test_fonts.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace twr::test {

namespace {

// Escapes the characters that would break a path used as element text. It goes through the input
// one character at a time, so the ampersand of an entity just added is not escaped again. Quotes
// are left alone, so the result is not meant for attribute values.
std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Creates the folder even for an empty list, so the directory named in fonts.conf exists either
// way. It stops at the first failure and leaves the links made so far in place.
bool LinkAll(const std::filesystem::path& into, const std::vector<std::filesystem::path>& files, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(into, ec);
    if (ec) {
        error = "cannot make " + into.string() + ": " + ec.message();
        return false;
    }
    std::set<std::string> names;
    for (const std::filesystem::path& file : files) {
        // With an error code given, a missing file answers false instead of throwing, so the
        // message can name it.
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = "the font file " + file.string() + " is missing (scripts/setup installs it)";
            return false;
        }
        // Links keep only the file name, so /a/X.ttf and /b/X.ttf would need the same link. The
        // set belongs to one call: a pinned and a planted file may share a name because they go
        // into different folders.
        if (!names.insert(file.filename().string()).second) {
            error = "two font files named " + file.filename().string();
            return false;
        }
        // The link holds the path as given, and a relative one would be resolved from the link's
        // own folder, so the files need absolute paths. An existing link is an error, so each
        // set-up needs a fresh folder.
        std::filesystem::create_symlink(file, into / file.filename(), ec);
        if (ec) {
            error = "cannot link " + file.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// The temporary folder of the process's set-up, removed at its end by the process that made it
// (not by a child forked from it that exits).
struct PinnedFolder {
    std::filesystem::path path;
    pid_t owner = 0;
    ~PinnedFolder() {
        // The path is empty when the process uses a set-up named by its parent, which is not this
        // object's to remove.
        if (path.empty() || getpid() != owner) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// What else moves a caption's width: a desktop's theme gives the application its own font, a
// scaled screen or another resolution other sizes.
void FixQtFonts() {
    unsetenv("FONTCONFIG_PATH");
    unsetenv("FONTCONFIG_SYSROOT");
    unsetenv("QT_QPA_PLATFORMTHEME");
    unsetenv("QT_SCALE_FACTOR");
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_ENABLE_HIGHDPI_SCALING");
    unsetenv("QT_USE_PHYSICAL_DPI");
    // Matches the 96 dpi written to fonts.conf; a 10 point font then comes to 10 * 96 / 72, about
    // 13.3 pixels.
    setenv("QT_FONT_DPI", "96", 1);
}

}  // namespace

// Takes one path per line. A list that cannot be opened gives an empty result, which
// WriteFontSetup reports as an error.
std::vector<std::filesystem::path> PinnedFontFiles() {
    std::vector<std::filesystem::path> files;
    std::ifstream in(TWR_FONTS_LIST);
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return goes first, so a blank line of a file with Windows line ends is
        // still skipped as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        files.emplace_back(line);
    }
    return files;
}

// The "planted" folder name must stay the same as the one WriteFontSetup uses, or rules that name
// a face by path stop matching.
std::filesystem::path PlantedFontPath(const std::filesystem::path& folder, const std::filesystem::path& file) {
    return folder / "planted" / file.filename();
}

std::filesystem::path WriteFontSetup(const std::filesystem::path& folder, const FontSetup& setup, std::string& error) {
    if (setup.files.empty() && setup.planted.empty()) {
        error = "no font files (" TWR_FONTS_LIST " unread?)";
        return {};
    }
    if (!LinkAll(folder / "fonts", setup.files, error) || !LinkAll(folder / "planted", setup.planted, error)) return {};
    // Nothing of the machine's configuration (/etc/fonts) is read: the generic names and any
    // face the set-up does not hold come to DejaVu Sans, and the rendering settings, which move
    // the widths of the captions, are fixed (those of a Debian desktop).
    std::string conf = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
)";
    conf += "  <dir>" + XmlText((folder / "planted").string()) + "</dir>\n";
    conf += "  <dir>" + XmlText((folder / "fonts").string()) + "</dir>\n";
    conf += "  <cachedir>" + XmlText((folder / "cache").string()) + "</cachedir>\n";
    // The rules are inserted unescaped, so they must be complete, well-formed fontconfig elements.
    conf += setup.rules;
    conf += R"(
  <alias binding="same"><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias binding="same"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
  <match target="pattern"><edit name="dpi" mode="assign"><double>96</double></edit></match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";
    const std::filesystem::path file = folder / "fonts.conf";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << conf;
    // Closing before the test flushes the buffer, so a full disk that shows up only at the flush
    // is reported too.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return {};
    }
    return file;
}

void UsePinnedFonts() {
    static PinnedFolder folder;
    if (!folder.path.empty()) return;
    // A test that runs its own program under a set-up it wrote (planted faces) names it here.
    if (const char* own = std::getenv("TWR_TEST_FONTCONFIG"); own && *own) {
        // The value is copied into FONTCONFIG_FILE before its source variable is removed, since
        // own points into the environment.
        setenv("FONTCONFIG_FILE", own, 1);
        unsetenv("TWR_TEST_FONTCONFIG");
        FixQtFonts();
        return;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "twr-fonts-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::fprintf(stderr, "test fonts: cannot make a folder in %s\n", tmpl.c_str());
        std::exit(2);
    }
    // Path and owner are recorded before anything is written, so the exit below on a failed set-up
    // still removes the partly filled folder.
    folder.path = tmpl;
    folder.owner = getpid();
    std::string error;
    const std::filesystem::path conf = WriteFontSetup(folder.path, {PinnedFontFiles(), {}, {}}, error);
    if (conf.empty()) {
        std::fprintf(stderr, "test fonts: %s\n", error.c_str());
        std::exit(2);
    }
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    FixQtFonts();
}

}  // namespace twr::test
