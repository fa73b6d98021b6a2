// Shared between the runtime's own source files: the table of loaded libraries.
#pragma once
#include <string>

#include "platform/com/com.h"

namespace twr::com {
// Loads a library once per process and keeps it in the table (unloaded only by
// CoFreeUnusedLibraries). CO_E_DLLNOTFOUND when it does not load.
HRESULT LoadServerLibrary(const std::string& path, void** handle);
void SetActivationError(std::string text);
}  // namespace twr::com
