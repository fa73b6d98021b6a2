// What the inverter stack's log writers share: the local time stamp of a line and the way a log
// file is opened (for appending, never through a link placed at its name, created readable by the
// user only, since the logs carry what the inverters are sent).
#pragma once
#include <string>

namespace twr::inverter {

struct LocalStamp {
    unsigned hour, minute, second, millisecond;
};

// The local time of day with its milliseconds.
LocalStamp LocalNow();

// Opens `path` with `flags` (O_WRONLY | O_APPEND, O_RDWR ...) plus O_CREAT, O_NOFOLLOW and O_CLOEXEC,
// mode 0600; -1 when it cannot.
int OpenLogFile(const std::string& path, int flags);

// Writes all of `text` to `fd`; false when a write fails.
bool WriteAll(int fd, const std::string& text);

// Appends the text with every "\n" written as CR LF; a file that cannot be opened loses it.
void AppendLogText(const std::string& path, const std::string& text);

}  // namespace twr::inverter
