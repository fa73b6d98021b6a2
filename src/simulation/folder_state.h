// One entry point that puts every state of this folder back to its start: the test fixtures call
// it (through ResetProcessState) so that every test starts clean.
#pragma once

namespace twr::simulation {

void ResetFolderState();

}  // namespace twr::simulation
