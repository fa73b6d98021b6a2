// What the two helper programs of the PLC middleware share: standard input and output let go once
// they serve (they may outlive the process that started them, which must not wait on their
// output), and the end of a helper whose window left the user's window directory.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"

namespace twr::plc {

// Points descriptors 0 to 2 at /dev/null.
inline void LeaveStandardStreams() {
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0) return;
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) close(null);
}

// True while every window of `helper` is still listed in the user's window directory; once one is
// gone (the directory was removed), nobody can reach the helper any more and it ends.
inline bool WindowsListed(const process::HelperWindows& helper) {
    const std::vector<winmsg::HWND> listed = winmsg::ListWindows();
    return std::all_of(helper.Windows().begin(), helper.Windows().end(),
                       [&](winmsg::HWND w) { return std::find(listed.begin(), listed.end(), w) != listed.end(); });
}

// How often a helper looks whether its windows are still listed.
inline constexpr DWORD kListedCheckMs = 500;

}  // namespace twr::plc
