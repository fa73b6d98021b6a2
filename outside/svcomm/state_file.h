// The file the simulated amplifier keeps its stores in, shared by every process that uses the
// same file: an advisory lock around each read-modify-write, a uniquely named temporary file
// synced and renamed over the file (its folder synced after), and unreadable files set aside
// under names of their own.
#pragma once
#include <filesystem>
#include <string>

namespace twr::svcomm {

// Holds the advisory lock of a state file (flock on "<file>.lock" beside it) while it lives.
// A lock that cannot be taken (no folder, no room) leaves Held() false; the caller goes on
// without it, as it goes on without the file.
class StateFileLock {
public:
    explicit StateFileLock(const std::filesystem::path& file);
    ~StateFileLock();
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

enum class StateFileRead { MISSING, READ, FAILED };
// The whole text of the file.
StateFileRead ReadStateFileText(const std::filesystem::path& file, std::string& text);

// Renames the file to a name of its own beside it: "<file>.bad", else "<file>.bad.2", ".bad.3" and
// so on, so that no earlier set-aside file is overwritten. The name taken, or empty on failure.
std::filesystem::path SetStateFileAside(const std::filesystem::path& file);

// Writes the text to a uniquely named temporary file beside the file, syncs it, renames it over
// the file and syncs the folder: a process killed at any point leaves the old or the new file.
bool WriteStateFileText(const std::filesystem::path& file, const std::string& text);

// For tests: called after the temporary file is written and synced, before the rename.
void SetStateFileRenameHook(void (*hook)());

}  // namespace twr::svcomm
