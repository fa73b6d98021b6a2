#include "app/app_state.h"

#include "platform/text/path_util.h"

namespace twr::app {

AppState appState;

void ResetAppState() { appState = {}; }

std::int16_t GetOsKind() {
    OsKind = 4;
    return OsKind;
}

std::string JoinDataPath(const std::string& path) {
    if (path.find(':') != std::string::npos || (!path.empty() && (path.front() == '/' || path.front() == '\\'))) {
        return text::NormalizePath(path);
    }
    return text::JoinPath(DataFolder, path);
}

}  // namespace twr::app
