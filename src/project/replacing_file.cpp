#include "project/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/text/vb_error.h"

namespace twr::project {

namespace {

int ErrorNumberFor(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return vb::VbErrPathNotFound;
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return vb::VbErrDiskFull;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case EBUSY: return vb::VbErrPathFileAccess;
        default: return vb::VbErrDeviceIo;
    }
}

[[noreturn]] void Fail(int error, int fd, const std::string& temporary) {
    if (fd >= 0) ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    throw vb::VbError(ErrorNumberFor(error));
}

}  // namespace

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
    // A folder of that name is never replaced.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) throw vb::VbError(vb::VbErrPathFileAccess);

    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Fail(errno, -1, {});
    const std::string temporary(name.data());

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, fd, temporary);
        }
        written += static_cast<std::size_t>(n);
    }
    // The new file keeps the usual permissions of a document (mkstemp creates it private).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0) Fail(errno, fd, temporary);
    if (::fsync(fd) != 0) Fail(errno, fd, temporary);
    if (::close(fd) != 0) Fail(errno, -1, temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0) Fail(errno, -1, temporary);
}

}  // namespace twr::project
