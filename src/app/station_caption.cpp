#include "app/station_caption.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/saved_settings.h"
#include "app/selection_state.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "platform/installation/installation.h"
#include "platform/text/vb_error.h"

namespace twr::app {

namespace {

// A number in at least two digits ("05", "12", "-01", "123").
std::string StationCaptionTwoDigits(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, n < 0 ? "-%02d" : "%02d", std::abs(n));
    return buffer;
}

}  // namespace

std::string StationCodeOf(std::int16_t station) {
    return std::string(1, static_cast<char>(station <= 9 ? '0' + station : 'A' + (station - 10)));
}

void ShowStationInCaption(std::string& codeText, std::int16_t station) {
    const std::string code = StationCodeOf(station);
    if (codeText == "-1") {
        codeText = code;
    } else {
        StationChar = code;
        SelectedStationNumber = station;
    }
    AxisIndex = (AmplifierType == 12 || AmplifierType == 13) ? station : 0;

    MainShell* shell = Shell();
    if (!shell) return;
    const std::string caption = shell->Caption();
    const std::size_t open = caption.find('[');
    const std::size_t close = caption.find(']');
    // Only a group that holds a two-digit label and its closing bracket is a station group.
    if (open == std::string::npos || close == std::string::npos || close < open + 3) return;
    const std::string rest = caption.substr(open + 3, close - open - 2);  // up to and with "]"
    shell->SetCaption(caption.substr(0, open + 1) + StationCaptionTwoDigits(SelectedStationNumber) + rest + "    " +
                      CaptionTexts[3] + "[" + StationCaptionTwoDigits(station) + rest);
}

void RefreshStationCaption() {
    try {
        SystemSettingsValues values;
        // Only the station is used; after a missing key "0005" has been shown and the values read
        // before it stand.
        ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), values);
        std::string codeText;
        ShowStationInCaption(codeText, values.station);
    } catch (const vb::VbError& e) {
        ReportRunTimeError(e);
        ShellSetBusyPointer(false);
    }
}

void IncrementTally(std::int16_t kind, std::vector<std::int16_t>& counters) {
    if (kind < 0 || kind > 3 || static_cast<std::size_t>(kind) >= counters.size()) return;
    ++counters[static_cast<std::size_t>(kind)];
}

}  // namespace twr::app
