#include "tuning/folder_state.h"

#include "tuning/tuning_state.h"

namespace twr::tuning {

void ResetFolderState() { ResetTuningState(); }

}  // namespace twr::tuning
