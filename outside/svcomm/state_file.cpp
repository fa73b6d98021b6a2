/*
 * Gives processes that share a state file a lock, a whole-file read, a way to move a file aside
 * and a write that replaces the file in one step. The read and write functions do not take the
 * lock themselves: a caller keeps a StateFileLock alive across both, or another process's change
 * between them is lost. File errors come back as return values.
 */
#include "outside/svcomm/state_file.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twr::svcomm {

namespace {

std::atomic<void (*)()> renameHook{nullptr};

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped; a
// signal's interruption is no failure.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The lock sits on a file of its own because WriteStateFileText renames a new file over the state
// file: a lock on the state file would stay with the replaced one.
StateFileLock::StateFileLock(const std::filesystem::path& file) {
    std::filesystem::path lock = file;
    lock += ".lock";
    fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

StateFileLock::~StateFileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
}

StateFileRead ReadStateFileText(const std::filesystem::path& file, std::string& text) {
    text.clear();
    std::error_code ec;
    // Only a clean "not there" is MISSING; when existence cannot be determined the answer is
    // FAILED, so a caller can tell the two apart.
    if (!std::filesystem::exists(file, ec)) return ec ? StateFileRead::FAILED : StateFileRead::MISSING;
    std::ifstream in(file, std::ios::binary);
    if (!in) return StateFileRead::FAILED;
    std::ostringstream all;
    all << in.rdbuf();
    text = std::move(all).str();
    return StateFileRead::READ;
}

std::filesystem::path SetStateFileAside(const std::filesystem::path& file) {
    for (int n = 1; n < 10000; ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? std::string(".bad") : ".bad." + std::to_string(n);
        std::error_code ec;
        // A name whose existence cannot be checked counts as taken.
        if (std::filesystem::exists(aside, ec) || ec) continue;
        std::filesystem::rename(file, aside, ec);
        return ec ? std::filesystem::path() : aside;
    }
    return {};
}

bool WriteStateFileText(const std::filesystem::path& file, const std::string& text) {
    std::string name = file.string() + ".tmp.XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // mkostemp writes the chosen name over the X's, hence the writable, null-terminated copy. The
    // name lies in the file's own folder because a rename cannot cross file systems.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const std::filesystem::path tmp(pattern.data());
    // mkostemp creates the file for its owner alone; 0644 lets others read it. The sync comes
    // before the rename so that the final name does not reach the disk ahead of the data.
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    if (auto hook = renameHook.load()) hook();
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // The rename itself is on disk only when the folder is.
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here on false no longer means the old file is in place: the new one is, but its
    // survival of a power loss is unconfirmed.
    if (dir < 0) return false;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

void SetStateFileRenameHook(void (*hook)()) { renameHook.store(hook); }

}  // namespace twr::svcomm
