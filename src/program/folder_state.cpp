#include "program/folder_state.h"

#include "program/program.h"

namespace twr::program {

void ResetFolderState() { ResetProgram(); }

}  // namespace twr::program
