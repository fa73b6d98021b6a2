// The project database: a project is the folder <folder>/<project> (the folder made absolute and
// canonical, the project name one path component) with its store "project.tpdb". The project header
// item is also kept as the marker file "Project.inf"; "Project!Count" and "Project!List" are derived
// from the stored file items. The ladder software's files of an application project are items of
// the same store.
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/plcprojdb/plcprojdb.h"
#include "outside/plc/plcprojdb/store.h"

#define PLC_PROJDB_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_projdb_entries.def"
#undef PLC_PROJDB_ENTRY

namespace twr::plc::projdb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHeaderItem = "Project!Header!Project.inf";
constexpr const char* kMarkerFile = "Project.inf";
constexpr const char* kCountItem = "Project!Count";
constexpr const char* kListItem = "Project!List";
constexpr const char* kAllScope = "Project!All";
constexpr const char* kLadderPrefix = "Ladder!All!";
constexpr std::size_t kMaxNameLength = 255;

// The data kinds of the file items and their kind names.
struct Kind {
    std::uint16_t number;
    const char* name;
};
constexpr Kind kKinds[] = {
    {1, "Program"},       {2, "Parameter"},   {3, "DeviceComment"}, {4, "DeviceMemory"}, {5, "DeviceInitialValue"},
    {6, "SamplingTrace"}, {7, "StatusLatch"}, {8, "ProgramTrace"},  {10, "Other"},       {11, "SFCTrace"},
    {12, "Trace"}};

bool HasStore(const fs::path& folder);
std::int32_t OpenStore(Store& store, const fs::path& folder, bool create);

struct Instance {
    std::mutex lock;
    Store project;  // the project of DBProjectCreate / DBProjectOpen
    // The application project of DBApplicationProjectOpen: its folder (empty when none is open) and
    // its store, opened when the folder has one and created by the first write.
    fs::path applicationFolder;
    Store application;
    int applicationType = 0;
    // The application store, opened (or, with `create`, made) on first use; null with the code.
    Store* Application(bool create, std::int32_t& code) {
        code = 0;
        if (applicationFolder.empty()) {
            code = PLC_PROJDB_NOT_OPEN;
            return nullptr;
        }
        if (!application.IsOpen() && (create || HasStore(applicationFolder)))
            code = OpenStore(application, applicationFolder, create);
        return code == 0 && application.IsOpen() ? &application : nullptr;
    }
};

std::mutex instancesLock;
std::map<std::uint32_t, std::shared_ptr<Instance>> instances;
std::uint32_t lastHandle = 0;

std::shared_ptr<Instance> Find(PLC_H handle) {
    std::lock_guard<std::mutex> g(instancesLock);
    const auto it = instances.find(handle);
    return it == instances.end() ? nullptr : it->second;
}

// The project folder of a folder and a project name: the folder absolute and canonical (the parts
// that exist resolved), the name one path component.
std::int32_t ProjectFolder(PLC_S folder, PLC_S project, fs::path& out) {
    if (!folder || !project) return PLC_PROJDB_ARGUMENT;
    const std::string name = project;
    if (!*folder || name.empty() || name.size() > kMaxNameLength || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return PLC_PROJDB_NAME;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec || base.empty()) return PLC_PROJDB_NAME;
    out = base / name;
    return 0;
}

bool IsDerived(const std::string& item) { return item == kCountItem || item == kListItem || item == kAllScope; }

// Writes a file whole (a temporary file renamed over it), so a reader never sees half of it.
bool WriteFile(const fs::path& path, const std::uint8_t* bytes, std::size_t size) {
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

// The marker file of the project header: written with the item, removed with it.
bool SyncMarker(const Store& store, const std::vector<std::uint8_t>* header) {
    const fs::path marker = store.Folder() / kMarkerFile;
    if (header) return WriteFile(marker, header->data(), header->size());
    std::error_code ec;
    fs::remove(marker, ec);
    return !ec;
}

// Stores an item, with the marker file when it is the project header (both or neither).
std::int32_t PutItem(Store& store, const std::string& name, const std::uint8_t* data, std::size_t size) {
    if (name != kHeaderItem) return store.Put(name, data, size) ? 0 : PLC_PROJDB_STORE;
    if (!store.Begin()) return PLC_PROJDB_STORE;
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (!store.Put(name, data, size) || !SyncMarker(store, &bytes)) {
        store.Rollback();
        return PLC_PROJDB_STORE;
    }
    return store.Commit() ? 0 : PLC_PROJDB_STORE;
}

// The time and day of a write as the file list keeps them (the packed local time and date).
void PackedTime(std::int64_t seconds, std::uint16_t& time, std::uint16_t& day) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    const int year = local.tm_year + 1900 < 1980 ? 0 : local.tm_year + 1900 - 1980;
    time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    day = static_cast<std::uint16_t>((year & 0x7F) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
}

PlcFileListEntry ListEntry(std::uint16_t fileType, const std::string& file, std::uint8_t attribute,
                           std::int64_t written, std::size_t size) {
    PlcFileListEntry e{};
    e.fileType = fileType;
    // The entry's name holds what its field holds with the terminator; the item keeps the whole name.
    const std::size_t width = sizeof e.name - 1;
    std::memcpy(e.name, file.data(), file.size() < width ? file.size() : width);
    e.attribute = attribute;
    std::uint16_t time = 0, day = 0;
    PackedTime(written, time, day);
    e.lastTime = time;
    e.lastDay = day;
    e.size = static_cast<std::uint32_t>(size);
    std::memset(e.title, ' ', sizeof e.title - 1);
    return e;
}

// The title of a common header item {u16 64, items {u8 length, u8 kind, data}}: the data of its
// title item (kind 1), or nothing.
std::string HeaderTitle(const std::vector<std::uint8_t>& header) {
    if (header.size() < 4) return {};
    for (std::size_t at = 2; at + 1 < header.size() && header[at] >= 2 && header[at] != 0xFF; at += header[at]) {
        if (at + header[at] > header.size()) break;
        if (header[at + 1] == 1) return std::string(reinterpret_cast<const char*>(&header[at + 2]), header[at] - 2u);
    }
    return {};
}

// The file list: per stored "<kind name>!All!<file>" its entry, titled from "<kind name>!Header!<file>".
bool FileList(Store& store, std::vector<PlcFileListEntry>& list) {
    std::vector<Item> items;
    if (!store.All(items)) return false;
    std::map<std::string, const Item*> byName;
    for (const auto& item : items) byName[item.name] = &item;
    list.clear();
    for (const Kind& kind : kKinds) {
        const std::string prefix = std::string(kind.name) + "!All!";
        for (const auto& item : items) {
            if (item.name.rfind(prefix, 0) != 0) continue;
            const std::string file = item.name.substr(prefix.size());
            auto entry = ListEntry(kind.number, file, 0, item.written, item.bytes.size());
            const auto header = byName.find(std::string(kind.name) + "!Header!" + file);
            if (header != byName.end()) {
                const std::string title = HeaderTitle(header->second->bytes);
                const std::size_t width = sizeof entry.title - 1;
                std::memcpy(entry.title, title.data(), title.size() < width ? title.size() : width);
            }
            list.push_back(entry);
        }
    }
    return true;
}

// Reads a derived item or a stored one into its bytes.
std::int32_t ItemBytes(Store& store, const std::string& name, std::vector<std::uint8_t>& bytes) {
    if (name == kCountItem || name == kListItem) {
        std::vector<PlcFileListEntry> list;
        if (!FileList(store, list)) return PLC_PROJDB_STORE;
        if (name == kCountItem) {
            const auto count = static_cast<std::int32_t>(list.size());
            const auto* p = reinterpret_cast<const std::uint8_t*>(&count);
            bytes.assign(p, p + 4);
        } else {
            const auto* p = reinterpret_cast<const std::uint8_t*>(list.data());
            bytes.assign(p, p + list.size() * sizeof(PlcFileListEntry));
        }
        return 0;
    }
    if (name == kAllScope) return PLC_PROJDB_ARGUMENT;
    bool ok = true;
    auto item = store.Get(name, ok);
    if (!ok) return PLC_PROJDB_STORE;
    if (!item) return PLC_PROJDB_NO_ITEM;
    bytes = std::move(item->bytes);
    return 0;
}

bool HasStore(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / kStoreFile, ec);
}

// Opens (or, with `create`, makes) the store of a project folder.
std::int32_t OpenStore(Store& store, const fs::path& folder, bool create) {
    std::error_code ec;
    if (!create) {
        if (!HasStore(folder)) return PLC_PROJDB_NOT_THERE;
    } else {
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder, ec)) return PLC_PROJDB_STORE;
    }
    return store.Open(folder, create) ? 0 : PLC_PROJDB_STORE;
}

// The ladder software's file as one item: {u16 file type, u8 attribute, u32 count, count x u32
// sizes}, then the entries' data one after the other.
std::vector<std::uint8_t> PackLadderFile(std::uint16_t fileType, std::uint8_t attribute,
                                         const std::vector<std::vector<std::uint8_t>>& entries) {
    std::vector<std::uint8_t> bytes(7 + 4 * entries.size());
    std::memcpy(bytes.data(), &fileType, 2);
    bytes[2] = attribute;
    const auto count = static_cast<std::uint32_t>(entries.size());
    std::memcpy(bytes.data() + 3, &count, 4);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const auto size = static_cast<std::uint32_t>(entries[k].size());
        std::memcpy(bytes.data() + 7 + 4 * k, &size, 4);
    }
    for (const auto& e : entries) bytes.insert(bytes.end(), e.begin(), e.end());
    return bytes;
}

struct LadderFile {
    std::uint16_t fileType = 0;
    std::uint8_t attribute = 0;
    std::vector<std::uint32_t> sizes;
    std::size_t dataAt = 0;  // the first entry's data in the item
    std::size_t DataSize() const {
        std::size_t n = 0;
        for (auto s : sizes) n += s;
        return n;
    }
};

bool UnpackLadderFile(const std::vector<std::uint8_t>& bytes, LadderFile& file) {
    if (bytes.size() < 7) return false;
    std::memcpy(&file.fileType, bytes.data(), 2);
    file.attribute = bytes[2];
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 3, 4);
    if (count > (bytes.size() - 7) / 4) return false;
    file.sizes.resize(count);
    if (count) std::memcpy(file.sizes.data(), bytes.data() + 7, 4 * count);
    file.dataAt = 7 + 4 * std::size_t{count};
    return bytes.size() - file.dataAt == file.DataSize();
}

// The marker file of an application project of type 2 or 3 is one of its ladder files.
const char* LadderMarker(int type) { return type == 2 ? "Ldra.cnf" : type == 3 ? "Ldr.dat" : nullptr; }

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace
}  // namespace twr::plc::projdb

using namespace twr::plc::projdb;

extern "C" __attribute__((visibility("default"))) int32_t ObjectNew(void) {
    std::lock_guard<std::mutex> g(instancesLock);
    do ++lastHandle;
    while (lastHandle == 0 || instances.count(lastHandle));
    instances[lastHandle] = std::make_shared<Instance>();
    return static_cast<int32_t>(lastHandle);
}

extern "C" __attribute__((visibility("default"))) int32_t ObjectDelete(PLC_H handle) {
    std::shared_ptr<Instance> in;
    {
        std::lock_guard<std::mutex> g(instancesLock);
        const auto it = instances.find(handle);
        if (it == instances.end()) return PLC_PROJDB_ARGUMENT;
        in = it->second;
        instances.erase(it);
    }
    return 0;
}

#define PROJDB_INSTANCE()                \
    const auto in = Find(handle);        \
    if (!in) return PLC_PROJDB_ARGUMENT; \
    std::lock_guard<std::mutex> instanceGuard(in->lock)

int32_t DBProjectCreate(PLC_H handle, PLC_S folder, PLC_S project) {
    PROJDB_INSTANCE();
    fs::path path;
    if (const auto code = ProjectFolder(folder, project, path)) return code;
    return OpenStore(in->project, path, true);
}

int32_t DBProjectOpen(PLC_H handle, PLC_S folder, PLC_S project) {
    PROJDB_INSTANCE();
    fs::path path;
    if (const auto code = ProjectFolder(folder, project, path)) return code;
    return OpenStore(in->project, path, false);
}

int32_t DBProjectClose(PLC_H handle) {
    PROJDB_INSTANCE();
    if (!in->project.IsOpen()) return PLC_PROJDB_NOT_OPEN;
    in->project.Close();
    return 0;
}

int32_t DBProjectDelete(PLC_H handle, PLC_S folder, PLC_S project) {
    PROJDB_INSTANCE();
    fs::path path;
    if (const auto code = ProjectFolder(folder, project, path)) return code;
    std::error_code ec;
    if (!HasStore(path) && !fs::exists(path / kMarkerFile, ec)) return PLC_PROJDB_NOT_THERE;
    if (in->project.Folder() == path) in->project.Close();
    if (in->applicationFolder == path) in->application.Close();
    for (const std::string& file :
         {std::string(kStoreFile), std::string(kStoreFile) + "-journal", std::string(kStoreFile) + "-wal",
          std::string(kStoreFile) + "-shm", std::string(kMarkerFile)}) {
        fs::remove(path / file, ec);
        if (ec) return PLC_PROJDB_STORE;
    }
    if (fs::is_empty(path, ec) && !ec) fs::remove(path, ec);
    return 0;
}

int32_t DBProjectRead(PLC_H handle, PLC_S item, PLC_IP size, PLC_P buffer) {
    PROJDB_INSTANCE();
    if (!item || !size || (buffer && *size < 0)) return PLC_PROJDB_ARGUMENT;
    if (!in->project.IsOpen()) return PLC_PROJDB_NOT_OPEN;
    std::vector<std::uint8_t> bytes;
    if (const auto code = ItemBytes(in->project, item, bytes)) return code;
    if (!buffer) {
        *size = static_cast<std::int32_t>(bytes.size());
        return 0;
    }
    const std::size_t n =
        bytes.size() < static_cast<std::size_t>(*size) ? bytes.size() : static_cast<std::size_t>(*size);
    if (n) std::memcpy(buffer, bytes.data(), n);
    *size = static_cast<std::int32_t>(n);
    return 0;
}

int32_t DBProjectWrite(PLC_H handle, PLC_S item, PLC_I size, PLC_P data) {
    PROJDB_INSTANCE();
    if (!item || size < 0 || (size > 0 && !data) || !*item) return PLC_PROJDB_ARGUMENT;
    if (!in->project.IsOpen()) return PLC_PROJDB_NOT_OPEN;
    if (IsDerived(item)) return PLC_PROJDB_READ_ONLY;
    return PutItem(in->project, item, static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size));
}

int32_t DBDataDelete(PLC_H handle, PLC_S item) {
    PROJDB_INSTANCE();
    if (!item) return PLC_PROJDB_ARGUMENT;
    if (!in->project.IsOpen()) return PLC_PROJDB_NOT_OPEN;
    if (IsDerived(item)) return PLC_PROJDB_READ_ONLY;
    Store& store = in->project;
    const bool header = std::strcmp(item, kHeaderItem) == 0;
    if (header && !store.Begin()) return PLC_PROJDB_STORE;
    bool found = false;
    bool ok = store.Remove(item, found);
    if (header) {
        ok = ok && (!found || SyncMarker(store, nullptr));
        if (ok && store.Commit()) return found ? 0 : PLC_PROJDB_NO_ITEM;
        store.Rollback();
        return PLC_PROJDB_STORE;
    }
    return !ok ? PLC_PROJDB_STORE : found ? 0 : PLC_PROJDB_NO_ITEM;
}

int32_t DBProjectCopy(PLC_H handle, PLC_S sourceFolder, PLC_S sourceProject, PLC_S scope, PLC_S destinationFolder,
                      PLC_S destinationProject, PLC_I create) {
    PROJDB_INSTANCE();
    if (!scope || std::strcmp(scope, kAllScope) != 0) return PLC_PROJDB_ARGUMENT;
    fs::path from, to;
    if (const auto code = ProjectFolder(sourceFolder, sourceProject, from)) return code;
    if (const auto code = ProjectFolder(destinationFolder, destinationProject, to)) return code;
    Store source;
    if (const auto code = OpenStore(source, from, false)) return code;
    std::vector<Item> items;
    if (!source.All(items)) return PLC_PROJDB_STORE;
    source.Close();
    if (from == to) return 0;  // a project copied onto itself is already there
    Store destination;
    if (const auto code = OpenStore(destination, to, create != 0 && !HasStore(to))) return code;
    const Item* header = nullptr;
    for (const auto& item : items)
        if (item.name == kHeaderItem) header = &item;
    if (!destination.ReplaceAll(items) || !SyncMarker(destination, header ? &header->bytes : nullptr))
        return PLC_PROJDB_STORE;
    return 0;
}

int32_t DBApplicationProjectOpen(PLC_H handle, PLC_S folder, PLC_S project, PLC_I type) {
    PROJDB_INSTANCE();
    if (type < 1 || type > 3) return PLC_PROJDB_ARGUMENT;
    fs::path path;
    if (const auto code = ProjectFolder(folder, project, path)) return code;
    // A folder that could never hold the project (below a regular file) is refused now.
    std::error_code ec;
    fs::path probe = path;
    while (probe.has_relative_path() && !fs::exists(probe, ec)) probe = probe.parent_path();
    if (fs::exists(probe, ec) && !fs::is_directory(probe, ec)) return PLC_PROJDB_STORE;
    in->application.Close();
    in->applicationFolder = path;
    in->applicationType = type;
    return 0;
}

int32_t DBApplicationProjectClose(PLC_H handle) {
    PROJDB_INSTANCE();
    if (in->applicationFolder.empty()) return PLC_PROJDB_NOT_OPEN;
    in->application.Close();
    in->applicationFolder.clear();
    in->applicationType = 0;
    return 0;
}

int32_t DBApplicationProjectRead(PLC_H handle, PLC_S file, PLC_I fileType, PLC_I attribute, PLC_IP count, PLC_P list) {
    PROJDB_INSTANCE();
    (void)attribute;  // the file is found by its name and type
    if (!file || !*file || !count || (list && *count < 0)) return PLC_PROJDB_ARGUMENT;
    std::int32_t code = 0;
    Store* store = in->Application(false, code);
    if (code) return code;
    if (!store) return PLC_PROJDB_NO_ITEM;  // nothing written to the project yet
    bool ok = true;
    const auto item = store->Get(kLadderPrefix + std::string(file), ok);
    if (!ok) return PLC_PROJDB_STORE;
    LadderFile stored;
    if (!item) return PLC_PROJDB_NO_ITEM;
    if (!UnpackLadderFile(item->bytes, stored)) return PLC_PROJDB_STORE;
    if (stored.fileType != static_cast<std::uint16_t>(fileType)) return PLC_PROJDB_NO_ITEM;
    if (!list) {
        *count = static_cast<std::int32_t>(stored.sizes.size());
        return 0;
    }
    if (static_cast<std::size_t>(*count) < stored.sizes.size()) return PLC_PROJDB_CAPACITY;
    // Entries without a buffer get their size; entries with one their data.
    auto* entries = static_cast<PlcSizedBuffer*>(list);
    std::size_t at = stored.dataAt;
    for (std::size_t k = 0; k < stored.sizes.size(); ++k) {
        const std::uint32_t size = stored.sizes[k];
        if (entries[k].buffer == 0) {
            entries[k].size = size;
        } else {
            void* target = PlcTwinRefGet(entries[k].buffer);
            if (!target) return PLC_PROJDB_ARGUMENT;
            if (entries[k].size < size) return PLC_PROJDB_CAPACITY;
            if (size) std::memcpy(target, item->bytes.data() + at, size);
            entries[k].size = size;
        }
        at += size;
    }
    *count = static_cast<std::int32_t>(stored.sizes.size());
    return 0;
}

int32_t DBApplicationProjectWrite(PLC_H handle, PLC_S file, PLC_I fileType, PLC_I attribute, PLC_I count, PLC_P list) {
    PROJDB_INSTANCE();
    if (!file || !*file || std::strlen(file) > kMaxNameLength || count < 0 || (count > 0 && !list) || fileType < 0 ||
        fileType > 0xFFFF || attribute < 0 || attribute > 0xFF)
        return PLC_PROJDB_ARGUMENT;
    if (in->applicationFolder.empty()) return PLC_PROJDB_NOT_OPEN;
    const auto* entries = static_cast<const PlcSizedBuffer*>(list);
    std::vector<std::vector<std::uint8_t>> data(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < data.size(); ++k) {
        const auto* bytes = static_cast<const std::uint8_t*>(PlcTwinRefGet(entries[k].buffer));
        if (entries[k].size > 0 && !bytes) return PLC_PROJDB_ARGUMENT;
        if (entries[k].size > 0) data[k].assign(bytes, bytes + entries[k].size);
    }
    const auto packed =
        PackLadderFile(static_cast<std::uint16_t>(fileType), static_cast<std::uint8_t>(attribute), data);
    std::int32_t code = 0;
    Store* opened = in->Application(true, code);
    if (!opened) return code ? code : PLC_PROJDB_STORE;
    Store& store = *opened;
    const char* marker = LadderMarker(in->applicationType);
    const bool isMarker = marker && SameName(file, marker);
    if (isMarker && !store.Begin()) return PLC_PROJDB_STORE;
    bool ok = store.Put(kLadderPrefix + std::string(file), packed.data(), packed.size());
    if (isMarker) {
        // The marker file holds the file's data, so the ladder software finds the project.
        std::vector<std::uint8_t> content(packed.begin() + static_cast<std::ptrdiff_t>(7 + 4 * data.size()),
                                          packed.end());
        ok = ok && WriteFile(store.Folder() / marker, content.data(), content.size());
        if (ok && store.Commit()) return 0;
        store.Rollback();
        return PLC_PROJDB_STORE;
    }
    return ok ? 0 : PLC_PROJDB_STORE;
}

int32_t DBApplicationProjectFileListRead(PLC_H handle, PLC_IP count, PLC_P list) {
    PROJDB_INSTANCE();
    if (!count || (list && *count < 0)) return PLC_PROJDB_ARGUMENT;
    std::int32_t code = 0;
    Store* store = in->Application(false, code);
    if (code) return code;
    std::vector<Item> items;
    if (store && !store->All(items)) return PLC_PROJDB_STORE;
    std::vector<PlcFileListEntry> files;
    for (const auto& item : items) {
        if (item.name.rfind(kLadderPrefix, 0) != 0) continue;
        LadderFile f;
        if (!UnpackLadderFile(item.bytes, f)) return PLC_PROJDB_STORE;
        files.push_back(ListEntry(f.fileType, item.name.substr(std::strlen(kLadderPrefix)), f.attribute, item.written,
                                  f.DataSize()));
    }
    if (!list) {
        *count = static_cast<std::int32_t>(files.size());
        return 0;
    }
    const std::size_t n =
        files.size() < static_cast<std::size_t>(*count) ? files.size() : static_cast<std::size_t>(*count);
    if (n) std::memcpy(list, files.data(), n * sizeof(PlcFileListEntry));
    *count = static_cast<std::int32_t>(n);
    return 0;
}
