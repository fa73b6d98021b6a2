// The state the folder's windows library keeps itself, outside its windows: put back to a fresh
// process's by the tests' resets (after the folder's own reset). GUI thread only.
#pragma once

namespace twr::project {

void ResetGuiFolderState();

}  // namespace twr::project
