// The binders of the project database and the product database: each loads its library when it is
// made (the library stays loaded when the binder goes, as LocationOf says for both), makes a
// library instance of its own with ObjectNew and frees it with ObjectDelete when it goes. One entry
// operation per entry of the library's table (outside/plc/abi/plc_projdb_entries.def,
// plc_prodb_entries.def), with the entry's arguments, the instance first: while the library is not
// loaded, or lacks the entry, it calls nothing and answers 0x03000004.
#pragma once
#include <cstdint>

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/outside_library.h"

namespace twr::plcmw {

// The library of one kind and the instance the binder made (0: none, the library being missing).
class DataBaseLibrary {
public:
    DataBaseLibrary(const DataBaseLibrary&) = delete;
    DataBaseLibrary& operator=(const DataBaseLibrary&) = delete;
    PLC_H Handle() const { return handle_; }
    bool IsLoaded() const { return library_.IsLoaded(); }

protected:
    explicit DataBaseLibrary(OutsideLibraryKind kind) : library_(kind) { library_.Load(); }
    // Makes the instance through the library's ObjectNew (nothing while the library is missing).
    void MakeInstance(Entry<PlcProDb_ObjectNew_Fn>& objectNew) {
        if (objectNew.Available()) handle_ = static_cast<PLC_H>(objectNew());
    }
    void FreeInstance(Entry<PlcProDb_ObjectDelete_Fn>& objectDelete) {
        if (handle_ != 0) objectDelete(handle_);
        handle_ = 0;
    }

    OutsideLibrary library_;
    PLC_H handle_ = 0;
};

class ProjectDataBaseBinder : public DataBaseLibrary {
public:
    ProjectDataBaseBinder() : DataBaseLibrary(OutsideLibraryKind::ProjectDataBase) { MakeInstance(ObjectNew); }
    ~ProjectDataBaseBinder() { FreeInstance(ObjectDelete); }

#define PLC_PROJDB_ENTRY(name, words, args) Entry<PlcProjDb_##name##_Fn> name{library_, #name};
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY
};

class ProductDataBaseBinder : public DataBaseLibrary {
public:
    ProductDataBaseBinder() : DataBaseLibrary(OutsideLibraryKind::ProductDataBase) { MakeInstance(ObjectNew); }
    ~ProductDataBaseBinder() { FreeInstance(ObjectDelete); }

#define PLC_PRODB_ENTRY(name, words, args) Entry<PlcProDb_##name##_Fn> name{library_, #name};
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
};

}  // namespace twr::plcmw
