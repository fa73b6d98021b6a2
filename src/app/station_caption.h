// The refresh of the station number in the main window's caption. GUI thread only.
#pragma once

namespace twr::app {

// Reads the user's saved system settings again and has the main window compose its caption anew,
// which sets SelectedStationNumber. Nothing more after a missing setting ("0005" shown) or
// without a main window.
void RefreshStationCaption();

}  // namespace twr::app
