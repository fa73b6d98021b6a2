#include "plc_middleware/comm_library.h"

#include "plc_middleware/module_state.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

std::int32_t CommLibraryBinder::ObjectNew(PLC_H* handle) {
    if (handle != nullptr) *handle = 0;
    if (!CommEntries::ObjectNew.Available()) return library.NotLoadedCode();
    const std::int32_t h = CommEntries::ObjectNew();
    if (handle != nullptr) *handle = static_cast<PLC_H>(h);
    return 0;
}

std::int32_t CommLibraryBinder::ObjectDelete(PLC_H handle) {
    if (!CommEntries::ObjectDelete.Available()) return library.NotLoadedCode();
    (void)CommEntries::ObjectDelete(handle);
    return 0;
}

CommLibraryBinder* CommLibraryInstance() { return CommLibrary.get(); }

void CreateCommLibrary() {
    if (!CommLibrary) CommLibrary = std::make_unique<CommLibraryBinder>();
}

void DeleteCommLibrary() { CommLibrary.reset(); }

std::int32_t EnsureCommLibraryLoaded() {
    if (!CommLibrary) return kLibraryNotAvailable;
    return CommLibrary->Load();
}

}  // namespace twr::plcmw
