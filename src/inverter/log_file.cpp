#include "inverter/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace twr::inverter {

LocalStamp LocalNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    return {static_cast<unsigned>(tm.tm_hour), static_cast<unsigned>(tm.tm_min), static_cast<unsigned>(tm.tm_sec),
            static_cast<unsigned>(ts.tv_nsec / 1000000)};
}

int OpenLogFile(const std::string& path, int flags) {
    if (path.empty()) return -1;
    return open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void AppendLogText(const std::string& path, const std::string& text) {
    const int fd = OpenLogFile(path, O_WRONLY | O_APPEND);
    if (fd < 0) return;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    WriteAll(fd, out);
    close(fd);
}

}  // namespace twr::inverter
