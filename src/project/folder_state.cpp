#include "project/folder_state.h"

#include "project/device_file.h"
#include "project/file_dialogs.h"
#include "project/project_folder.h"
#include "project/project_state.h"

namespace twr::project {

void ResetFolderState() {
    ResetProjectState();
    ResetProjectFolderState();
    ResetDeviceFileState();
    ResetFileDialogs();
}

}  // namespace twr::project
