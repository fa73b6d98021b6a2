/*
 * Turns a command line into the host-start globals by searching it for slash switches, and finds a
 * host tool's folder through the registry. ParseCommandLine sets defaults, reads /V and /T, checks
 * the controller against comdisp.dat and then hands the line to one of two parsers: a board start
 * for one controller code, a host start for the others. Each value is stored as soon as it is
 * read, so after a non-zero result the globals can hold part of the line. The registry half runs
 * apart from this: HostToolKeyPath builds the key that ReadHostToolFolder takes.
 */
#include "app/host_start.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/saved_settings.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "platform/text/line_file.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

#include <cctype>

namespace twr::app {

namespace {

// A value ends only where a blank is followed by a slash, so a lone blank or a lone slash stays
// part of the value.
constexpr std::string_view kNextSwitch = " /";

// The line searched for the switches: the first occurrence of each counts.
struct SwitchLine {
    const std::string& line;

    // Position just after the switch, npos when the line has none.
    std::size_t After(std::string_view name) const {
        const std::size_t at = line.find(name);
        return at == std::string::npos ? at : at + name.size();
    }
    // The next switch from `from` on.
    std::size_t NextSwitch(std::size_t from) const { return line.find(kNextSwitch, from); }
    // The text from `from` up to the next switch; false when no switch follows.
    bool UpToNextSwitch(std::size_t from, std::string& value) const {
        const std::size_t next = NextSwitch(from);
        if (next == std::string::npos) return false;
        value = line.substr(from, next - from);
        return true;
    }
};

// Whether comdisp.dat lists the controller: a line's code is its text up to the first blank,
// trimmed; a line without a blank has an empty code.
bool IsListedController(const std::string& controller) {
    for (const std::string& row : text::ReadAllLines(DataFolder + "comdisp.dat")) {
        const std::size_t blank = row.find(' ');
        const std::string code = blank == std::string::npos ? std::string() : text::Trim(row.substr(0, blank));
        if (code == controller) return true;
    }
    return false;
}

// Expects unit, dash and head after /M: "/M12-5" gives unit 12 and head 5. The head runs to the
// end of the line, blanks included.
int ParseBoardStart(const SwitchLine& s) {
    const std::size_t from = s.After("/M");
    if (from == std::string::npos) return 2;
    const std::size_t dash = s.line.find('-', from);
    if (dash == std::string::npos || dash == from) return 2;
    // A unit or head that is already set wins over the one on the line, but the line must still be
    // well formed to be accepted.
    if (BoardUnit.empty()) BoardUnit = s.line.substr(from, dash - from);
    const std::string head = s.line.substr(dash + 1);
    if (head.empty()) return 2;
    if (BoardHead.empty()) BoardHead = head;
    // The mode changes from 1 to 2 only here, once both parts are present.
    HostStartMode = 2;
    ConnectDevice.device = 1;
    return 0;
}

// Reads code, window, station and path: "/MKT1P /D12-3 /Pwork" gives KT1P, 12, 3 and "work". /M is
// preferred and /Z is looked for only without it. The code and the station each need another
// switch behind them, because UpToNextSwitch fails at the end of the line.
int ParseHostStart(const SwitchLine& s) {
    std::size_t from = s.After("/M");
    if (from == std::string::npos) from = s.After("/Z");
    std::string code;
    if (from == std::string::npos || !s.UpToNextSwitch(from, code) || code.empty()) return 1;
    // The code names a folder under the work folder: nothing else than letters and digits.
    if (!IsValidHostToolCode(code)) return 1;
    HostToolCode = code;

    from = s.After("/D");
    if (from == std::string::npos) return 1;
    const std::size_t dash = s.line.find('-', from);
    if (dash == std::string::npos) return 1;
    const std::string window = s.line.substr(from, dash - from);
    std::string station;
    if (window.empty() || !s.UpToNextSwitch(dash + 1, station) || station.empty()) return 1;
    HostStartWindow = window;
    HostStartStation = station;

    from = s.After("/P");
    if (from == std::string::npos || from >= s.line.size()) return 1;
    // The path takes everything up to the end of the line, so it may contain blanks and slashes,
    // and whatever follows /P belongs to it.
    HostProjectPath = s.line.substr(from);
    return 0;
}

}  // namespace

bool IsValidHostToolCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (const char c : code) {
        // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can
        // be.
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

int ParseCommandLine(const std::string& commandLine) {
    HostStartMode = 1;
    AmplifierType = 21;
    HostToolKind = 0;
    HostToolKindText.clear();
    const SwitchLine s{commandLine};

    std::size_t from = s.After("/V");
    std::string value;
    // Without a usable /V value the kind stays 0, which is accepted here; a value other than 2 or
    // 3 is a syntax error.
    if (from != std::string::npos && s.UpToNextSwitch(from, value) && !value.empty()) {
        const double kind = vb::Val(value);
        if (kind == 3) {
            HostToolKindText = "RVX";
            HostToolKind = 1;
        } else if (kind == 2) {
            HostToolKindText = "RVX2";
            HostToolKind = 2;
        } else {
            return 1;
        }
    }

    from = s.After("/T");
    if (from == std::string::npos || !s.UpToNextSwitch(from, value) || value.empty()) return 1;
    HostControllerType = value;
    if (!IsListedController(HostControllerType)) return 4;
    // This controller is accepted only together with a tool kind from /V, even though comdisp.dat
    // lists it.
    if (HostControllerType == "VX-RQ740" && HostToolKind == 0) return 4;
    ViaMotionBoard = HostControllerType == "ZB37BD-LPN" || HostControllerType == "ZB36BD-LPN";
    DControllerFlag = HostControllerType == "ZM49D" || HostControllerType == "ZM48D";

    if (HostControllerType == "ZC6XX") return ParseBoardStart(s);
    return ParseHostStart(s);
}

// The language only adds a letter: KT1P with "US" ends in KT1PE before the last key part, with
// another language in KT1P.
std::string HostToolKeyPath(const std::string& toolCode, const std::string& languageCode) {
    if (toolCode != "KT1P" && toolCode != "KT2P" && toolCode != "KT3P" && toolCode != "KT4P") return {};
    return "Software\\KORVANE\\QMX-" + toolCode + (languageCode == "US" ? "E" : "") + "\\CurrentVersion";
}

bool ReadHostToolFolder(HKEY root, const std::string& keyPath, std::string& folder) {
    // The value is read into a buffer of 1023 NULs and cut at the first NUL left in it; with none,
    // the whole buffer is the path.
    std::string value(1023, '\0');
    if (ReadRegistryValue(root, keyPath, "InstallPath", value) != 0) {
        ShowMessage("0005", "", kStyleExclamation, 0);
        return false;
    }
    folder = text::NormalizePath(value.substr(0, value.find('\0')));
    return true;
}

}  // namespace twr::app
