// The binders of the project database, the product database and the compiler: each loads its
// library when it is made, makes a library instance of its own with ObjectNew and frees it with
// ObjectDelete when it goes. The two databases stay loaded when their binder goes; the compiler is
// unloaded with its binder (as LocationOf says). One entry operation per entry of the library's
// table (outside/plc/abi/plc_projdb_entries.def, plc_prodb_entries.def, plc_compiler_entries.def),
// with the entry's arguments, the instance first: while the library is not loaded, or lacks the
// entry, it calls nothing and answers the library's not-loaded code (0x03000004 for the databases,
// 0x05000004 for the compiler).
#pragma once
#include <cstdint>
#include <string>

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

// The compiler's instance is made with the compiler folder's path (ANSI text, its separator at the
// end); a folder that cannot be had (no install folder) leaves the instance 0.
class CompilerBinder {
public:
    CompilerBinder() : library_(OutsideLibraryKind::Compiler) {
        if (library_.Load() != 0) return;
        std::string folder;
        if (ComponentFolderOf(OutsideLibraryKind::Compiler, folder) == 0 && ObjectNew.Available())
            handle_ = static_cast<PLC_H>(ObjectNew(folder.c_str()));
    }
    ~CompilerBinder() {
        if (handle_ != 0) ObjectDelete(handle_);
        handle_ = 0;
#define PLC_COMPILER_ENTRY(name, words, args) name.Forget();
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
        library_.Unload();
    }
    CompilerBinder(const CompilerBinder&) = delete;
    CompilerBinder& operator=(const CompilerBinder&) = delete;
    PLC_H Handle() const { return handle_; }
    bool IsLoaded() const { return library_.IsLoaded(); }

private:
    OutsideLibrary library_;
    PLC_H handle_ = 0;

public:
#define PLC_COMPILER_ENTRY(name, words, args) Entry<PlcCompiler_##name##_Fn> name{library_, #name};
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY
};

}  // namespace twr::plcmw
