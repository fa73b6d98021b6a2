// The project side of the host link: the host project's name and caption and the station the
// host asks for. They give what the host link needs until the project tree takes them over.
// GUI thread only.
#pragma once

namespace twr::project {

// The name of the host project from app::HostProjectPath, then the caption.
void SetHostProjectName();
// The main window's caption of the host project (the host caption) with the menu set.
void BuildProjectCaption();
// Makes the station at app::HostStationIndex current: its key and model, the amplifier type
// of its kind, the model tables (on failure "0315" and the previous station stays) and the menu
// set. Consumes app::SkipStationConfirm.
void SelectTreeStation();

}  // namespace twr::project
