// The per-user private folder of a cross-process layer (window messages, named objects): a
// folder owned by the user with mode 0700. A folder owned by another user, open to others or
// reached through a symbolic link is refused, so that no other user can read, plant or remove
// the files another process of this user trusts.
#pragma once
#include <string>

namespace twr::userdir {

// Whether `folder` is a folder (not a link to one) owned by this user and closed to others.
// `error` says why not.
bool CheckPrivateFolder(const std::string& folder, std::string* error = nullptr);

// Creates `folder` with mode 0700 unless it exists, then checks it; empty when refused.
std::string PreparePrivateFolder(const std::string& folder, std::string* error = nullptr);

// The folder of a layer: $<variable> when set and not empty, else `runtimeName` in
// $XDG_RUNTIME_DIR (which must pass the check itself), else `fallback`; each prepared as above.
// Empty when refused.
std::string UserFolder(const char* variable, const std::string& runtimeName, const std::string& fallback,
                       std::string* error = nullptr);

}  // namespace twr::userdir
