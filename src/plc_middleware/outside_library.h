// The one loading mechanism of the middleware's five outside libraries (the communication library,
// the code converter in two instances, the compiler, the product and the project database): where
// each is found (install folder + component folder + the file name stored in the registry), and a
// loaded library whose entries are resolved by name on first use and then kept.
//
// Library and folder names from the registry become load paths, so they are checked first: the
// install folder must be an absolute path, the stored name a plain file name (no "/", not "." or
// ".."), and the joined path must fit 255 characters. A library is loaded only by its full path.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace twr::plcmw {

enum class OutsideLibraryKind {
    Communication,
    CodeGenerator,    // the code converter's first instance
    CodeGeneratorKD,  // the code converter's second instance
    Compiler,
    ProductDataBase,
    ProjectDataBase,
};

// When a library goes again.
enum class LibraryUnloading {
    Never,              // stays loaded until the process ends
    AfterObjectDelete,  // unloaded after ObjectDelete when its owner is released
    ObjectDeleteOnly,   // ObjectDelete when its owner is released; the library stays loaded
};

struct OutsideLibraryLocation {
    const char* componentKey;     // key under the base key ("Communication")
    const char* nameValue;        // the value naming the file ("CommunicationName")
    const char* componentFolder;  // folder in the install folder, with its separator ("Communication/")
    const char* insertion;        // inserted into the stored name ("2", "KD2"; "" for none)
    bool objectNewTakesFolder;    // ObjectNew takes the component folder path as text
    LibraryUnloading unloading;
    std::int32_t notLoadedCode;  // what every entry answers while the library is not loaded
};

const OutsideLibraryLocation& LocationOf(OutsideLibraryKind kind);

// `insertion` placed before the first "." of `name`, or in front of a name without one
// ("comm.dll" + "2" = "comm2.dll", "comm" + "2" = "2comm").
std::string InsertIntoLibraryName(const std::string& name, const std::string& insertion);

// The longest load path, in characters.
inline constexpr std::size_t kMaxLibraryPath = 255;

// The install folder + `componentFolder` (which ends with "/"): 0, or kRegistryValueMissing for a
// missing or unusable "InstallPath" (not absolute). The folder ends with "/".
std::int32_t InstallFolderPlus(const char* componentFolder, std::string& folder);
// The install folder + `componentFolder` + `fileName` (a file name stored in the registry): 0;
// kRegistryValueMissing for an unusable install folder or a name that is not a plain file name (no
// "/" or "\", not "." or ".."); kLibraryNotAvailable when the path is longer than kMaxLibraryPath.
std::int32_t InstallFilePath(const char* componentFolder, const std::string& fileName, std::string& path);
// The install folder + the component folder of `kind`.
std::int32_t ComponentFolderOf(OutsideLibraryKind kind, std::string& folder);
// The full path of the library file: 0; kRegistryValueMissing for a missing or unusable registry
// value; kLibraryNotAvailable when the joined path is longer than kMaxLibraryPath.
std::int32_t LibraryPathOf(OutsideLibraryKind kind, std::string& path);
// The same with another component folder in place of the kind's own (ends with "/").
std::int32_t LibraryPathIn(OutsideLibraryKind kind, const char* componentFolder, std::string& path);

// A loaded outside library: the module handle (null while not loaded).
class OutsideLibrary {
public:
    explicit OutsideLibrary(OutsideLibraryKind kind) : kind_(kind) {}
    // A library looked for in another component folder of the install folder (ends with "/").
    OutsideLibrary(OutsideLibraryKind kind, const char* componentFolder) : kind_(kind), folder_(componentFolder) {}
    ~OutsideLibrary();  // unloads only a library whose rule says so
    OutsideLibrary(const OutsideLibrary&) = delete;
    OutsideLibrary& operator=(const OutsideLibrary&) = delete;

    // Loads the library from its path unless it is loaded already: 0 when the module handle is
    // held; the path's code; kLibraryNotAvailable when the file cannot be loaded.
    std::int32_t Load();
    bool IsLoaded() const { return module_.load(std::memory_order_acquire) != nullptr; }
    // Lets go of the module handle; the library is unloaded when its rule says it goes
    // (AfterObjectDelete) and left loaded otherwise. The cached entries of the binders over it
    // must be forgotten with it (EntryCache::Forget).
    void Unload();
    // The address of an entry of the loaded library; null when not loaded or the library lacks it.
    void* Resolve(const char* name) const;
    OutsideLibraryKind Kind() const { return kind_; }
    std::int32_t NotLoadedCode() const { return LocationOf(kind_).notLoadedCode; }
    // The path it was loaded from (empty while not loaded).
    const std::string& Path() const { return path_; }

private:
    OutsideLibraryKind kind_;
    const char* folder_ = nullptr;  // null: the kind's own component folder
    std::atomic<void*> module_{nullptr};
    std::string path_;
};

// One entry's cached address: resolved by name on first use and kept for the life of its binder.
// Two racing resolutions store the same address.
class EntryCache {
public:
    void* Get(const OutsideLibrary& library, const char* name) {
        void* address = address_.load(std::memory_order_acquire);
        if (address == nullptr && library.IsLoaded()) {
            address = library.Resolve(name);
            if (address != nullptr) address_.store(address, std::memory_order_release);
        }
        return address;
    }
    void Forget() { address_.store(nullptr, std::memory_order_release); }

private:
    std::atomic<void*> address_{nullptr};
};

// An entry operation of a binder: called with the entry's arguments, it calls the entry and returns
// its 32-bit result unchanged; while the library is not loaded, or when the loaded library lacks
// the entry, it calls nothing and returns the library's not-loaded code.
template <typename Fn>
class Entry;
template <typename... A>
class Entry<std::int32_t (*)(A...)> {
public:
    using Function = std::int32_t (*)(A...);
    Entry(const OutsideLibrary& library, const char* name) : library_(library), name_(name) {}
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    std::int32_t operator()(A... args) {
        void* address = cache_.Get(library_, name_);
        if (address == nullptr) return library_.NotLoadedCode();
        return reinterpret_cast<Function>(address)(args...);
    }
    // Whether the entry can be called now (the library loaded and holding it).
    bool Available() { return cache_.Get(library_, name_) != nullptr; }
    const char* Name() const { return name_; }
    void Forget() { cache_.Forget(); }

private:
    const OutsideLibrary& library_;
    const char* name_;
    EntryCache cache_;
};

}  // namespace twr::plcmw
