#include "app/station_caption.h"

#include "app/saved_settings.h"
#include "app/shell.h"
#include "platform/installation/installation.h"

namespace twr::app {

void RefreshStationCaption() {
    SystemSettingsValues values;
    if (!ReadSystemSettings(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection), values)) return;
    if (MainShell* shell = Shell()) shell->RefreshCaption();
}

}  // namespace twr::app
