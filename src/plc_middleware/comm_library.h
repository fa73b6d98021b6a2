// The process-wide binder of the communication library: created at module start
// (CreateCommLibrary), deleted at module exit (DeleteCommLibrary) without unloading the library,
// and reached through the process-wide pointer CommLibrary.
//
// It has one operation per entry of the library's entry table (outside/plc/abi/
// plc_comm_entries.def, the list the library exports from), with the entry's arguments: binder->
// Open(handle, &record) calls the entry and returns its result unchanged. Each entry is resolved by
// name on first use and cached; while the library is not loaded, and for an entry the loaded
// library lacks, the operation calls nothing and answers 0x01800004. Two entries differ:
// ObjectNew stores the instance handle the entry returns and answers 0, ObjectDelete answers 0
// whatever the entry returns.
#pragma once
#include <cstdint>

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/outside_library.h"

namespace twr::plcmw {

// The library and one entry operation per entry of its table.
class CommEntries {
protected:
    OutsideLibrary library{OutsideLibraryKind::Communication};

public:
    CommEntries() = default;
    CommEntries(const CommEntries&) = delete;
    CommEntries& operator=(const CommEntries&) = delete;

    // The library's own entries, each under its name.
#define PLC_COMM_ENTRY(name, words, args) Entry<PlcComm_##name##_Fn> name{library, #name};
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
};

class CommLibraryBinder : public CommEntries {
public:
    // Loads the library when it is not loaded yet: 0 when loaded; kRegistryValueMissing
    // (0x1000001e) when the install folder or the library name cannot be read or is not usable;
    // kLibraryNotAvailable (0x10000002) when the file cannot be loaded.
    std::int32_t Load() { return library.Load(); }
    bool IsLoaded() const { return library.IsLoaded(); }
    const OutsideLibrary& Library() const { return library; }

    // A new library instance through `handle` (0 when the library answers none): 0, or
    // 0x01800004 while the library is not loaded.
    std::int32_t ObjectNew(PLC_H* handle);
    // Frees an instance: 0, or 0x01800004 while the library is not loaded.
    std::int32_t ObjectDelete(PLC_H handle);
};

// The module state's binder.
CommLibraryBinder* CommLibraryInstance();

// Creates the binder, with nothing loaded (module start); a binder already there stays.
void CreateCommLibrary();
// Deletes the binder; the library stays loaded until the process ends (module exit).
void DeleteCommLibrary();
// Loads the library through the binder (every communication and monitoring object at its
// construction, so a failed load is tried again by the next object): 0x10000002 without a binder,
// else the binder's Load.
std::int32_t EnsureCommLibraryLoaded();

}  // namespace twr::plcmw
