// One entry point that puts every state of this folder back to its start: the test fixtures call
// it (through ResetProcessState) so that every test starts clean. A module of this folder that
// keeps state adds its reset here.
#pragma once

namespace twr::advgs {

void ResetFolderState();

}  // namespace twr::advgs
