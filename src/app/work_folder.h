// The work folder (WorkFolder): the program's logs and the data it shares with the host tool.
#pragma once

namespace twr::app {

// Makes sure WorkFolder exists: every missing level of its path is created in turn, with access
// for the program's own user only (0700; the host tool runs under the same account); folders that
// exist are left as they are. A path without a final "/" leaves its last name out. False after a
// reported error: "0289" with the error number and its description when the folder cannot be
// made (a level that is a file, no access, a path that cannot be reached), "0039" otherwise.
bool EnsureWorkFolder();

}  // namespace twr::app
