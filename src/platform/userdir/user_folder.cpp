#include "platform/userdir/user_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace twr::userdir {

bool CheckPrivateFolder(const std::string& folder, std::string* error) {
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) {
        if (error) *error = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (error) *error = folder + ": not a folder";
        return false;
    }
    if (st.st_uid != geteuid()) {
        if (error) *error = folder + ": owned by another user";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        if (error) *error = folder + ": open to other users";
        return false;
    }
    return true;
}

std::string PreparePrivateFolder(const std::string& folder, std::string* error) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = folder + ": " + std::strerror(errno);
        return {};
    }
    return CheckPrivateFolder(folder, error) ? folder : std::string();
}

std::string UserFolder(const char* variable, const std::string& runtimeName, const std::string& fallback,
                       std::string* error) {
    if (const char* own = std::getenv(variable); own && *own) return PreparePrivateFolder(own, error);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        if (!CheckPrivateFolder(runtime, error)) return {};
        return PreparePrivateFolder(std::string(runtime) + "/" + runtimeName, error);
    }
    return PreparePrivateFolder(fallback, error);
}

}  // namespace twr::userdir
