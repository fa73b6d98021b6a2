#include "plc_middleware/outside_library.h"

#include <dlfcn.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/registry_values.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

namespace {

// A stored file name the middleware may load: a plain name inside its component folder.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

}  // namespace

const OutsideLibraryLocation& LocationOf(OutsideLibraryKind kind) {
    static const OutsideLibraryLocation communication{"Communication", "CommunicationName",     "Communication/",   "2",
                                                      false,           LibraryUnloading::Never, PLC_COMM_NOT_LOADED};
    static const OutsideLibraryLocation codeGenerator{
        "CodeGenerator",    "CodeGeneratorName", "CodeGenerator/", "2", false, LibraryUnloading::AfterObjectDelete,
        PLC_CONV_NOT_LOADED};
    static const OutsideLibraryLocation codeGeneratorKD{
        "CodeGenerator",    "CodeGeneratorName", "CodeGenerator/", "KD2", false, LibraryUnloading::AfterObjectDelete,
        PLC_CONV_NOT_LOADED};
    static const OutsideLibraryLocation compiler{"Compiler",
                                                 "CompilerName",
                                                 "Compiler/",
                                                 "",
                                                 true,
                                                 LibraryUnloading::AfterObjectDelete,
                                                 PLC_COMPILER_NOT_LOADED};
    static const OutsideLibraryLocation productDataBase{
        "ProductDataBase", "ProductDataBaseName", "ProductDataBase/", "", false, LibraryUnloading::ObjectDeleteOnly,
        PLC_DB_NOT_LOADED};
    static const OutsideLibraryLocation projectDataBase{
        "ProjectDataBase", "ProjectDataBaseName", "ProjectDataBase/", "", false, LibraryUnloading::ObjectDeleteOnly,
        PLC_DB_NOT_LOADED};
    switch (kind) {
    case OutsideLibraryKind::Communication: return communication;
    case OutsideLibraryKind::CodeGenerator: return codeGenerator;
    case OutsideLibraryKind::CodeGeneratorKD: return codeGeneratorKD;
    case OutsideLibraryKind::Compiler: return compiler;
    case OutsideLibraryKind::ProductDataBase: return productDataBase;
    case OutsideLibraryKind::ProjectDataBase: break;
    }
    return projectDataBase;
}

std::string InsertIntoLibraryName(const std::string& name, const std::string& insertion) {
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos) return insertion + name;
    return name.substr(0, dot) + insertion + name.substr(dot);
}

std::int32_t InstallFolderPlus(const char* componentFolder, std::string& folder) {
    std::string install;
    if (const std::int32_t r = ReadInstallPath(install); r != 0) return r;
    // Only an absolute folder: a relative one would name a file that depends on the working folder.
    if (install.empty() || install.front() != '/') return kRegistryValueMissing;
    if (install.back() != '/') install += '/';
    folder = install + componentFolder;
    return 0;
}

std::int32_t InstallFilePath(const char* componentFolder, const std::string& fileName, std::string& path) {
    std::string folder;
    if (const std::int32_t r = InstallFolderPlus(componentFolder, folder); r != 0) return r;
    if (!PlainFileName(fileName)) return kRegistryValueMissing;
    std::string joined = folder + fileName;
    if (joined.size() > kMaxLibraryPath) return kLibraryNotAvailable;
    path = std::move(joined);
    return 0;
}

std::int32_t ComponentFolderOf(OutsideLibraryKind kind, std::string& folder) {
    return InstallFolderPlus(LocationOf(kind).componentFolder, folder);
}

std::int32_t LibraryPathOf(OutsideLibraryKind kind, std::string& path) {
    return LibraryPathIn(kind, LocationOf(kind).componentFolder, path);
}

std::int32_t LibraryPathIn(OutsideLibraryKind kind, const char* componentFolder, std::string& path) {
    const OutsideLibraryLocation& where = LocationOf(kind);
    std::string name;
    // The install folder is checked before the name, as a missing folder is the first fault.
    std::string folder;
    if (const std::int32_t r = InstallFolderPlus(componentFolder, folder); r != 0) return r;
    if (const std::int32_t r = ReadComponentName(where.componentKey, name); r != 0) return r;
    if (!PlainFileName(name)) return kRegistryValueMissing;
    return InstallFilePath(componentFolder, InsertIntoLibraryName(name, where.insertion), path);
}

OutsideLibrary::~OutsideLibrary() { Unload(); }

std::int32_t OutsideLibrary::Load() {
    if (IsLoaded()) return 0;
    std::string path;
    if (const std::int32_t r = LibraryPathIn(kind_, folder_ ? folder_ : LocationOf(kind_).componentFolder, path);
        r != 0)
        return r;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return kLibraryNotAvailable;
    path_ = path;
    module_.store(module, std::memory_order_release);
    return 0;
}

void OutsideLibrary::Unload() {
    void* module = module_.exchange(nullptr, std::memory_order_acq_rel);
    path_.clear();
    if (module != nullptr && LocationOf(kind_).unloading == LibraryUnloading::AfterObjectDelete) dlclose(module);
}

void* OutsideLibrary::Resolve(const char* name) const {
    void* module = module_.load(std::memory_order_acquire);
    return module != nullptr ? dlsym(module, name) : nullptr;
}

}  // namespace twr::plcmw
