// A recording stand-in of the project database: the items of one project in memory, every entry
// recording its name and item (and, for a read, the size it was given and whether it had a buffer),
// and answering from the items as the own project database does. A test puts raw items the own
// library would never hold (a count beyond its list, a damaged header) through PlcRecProjDbPut.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"

// C linkage keeps the entry names unmangled, so they can be looked up by their plain names, and
// default visibility exports them even from a build that hides its symbols.
#define RECPROJDB_EXPORT extern "C" __attribute__((visibility("default")))

namespace recording_projdb {
constexpr std::int32_t kNotSupported = 0x03010001;
constexpr std::int32_t kArgument = 0x03010003;
constexpr std::int32_t kNoProject = 0x03010005;
constexpr std::int32_t kNotFound = 0x03010006;
std::string calls;
std::map<std::string, std::vector<std::uint8_t>> items;
// One flag for whichever project was named: reads and writes need it set, while deleting an item
// or the project does not look at it.
bool open = false;
void Record(const std::string& what) { calls += what + ";"; }
}  // namespace recording_projdb

using namespace recording_projdb;

// The pointer leads into the live record, so copy the text before another entry is called or the
// record is cleared.
RECPROJDB_EXPORT const char* PlcRecProjDbCalls() { return calls.c_str(); }
RECPROJDB_EXPORT void PlcRecProjDbClear() {
    calls.clear();
    items.clear();
    open = false;
}
// Replaces the whole item, records nothing and needs no open project, so a test can lay out items
// before the code it tests opens one.
RECPROJDB_EXPORT void PlcRecProjDbPut(const char* name, const std::uint8_t* data, std::int32_t size) {
    items[name].assign(data, data + size);
}

RECPROJDB_EXPORT int32_t ObjectNew() { return 0x3000; }
RECPROJDB_EXPORT int32_t ObjectDelete(PLC_H) { return 0; }

RECPROJDB_EXPORT int32_t DBProjectCreate(PLC_H, PLC_S, PLC_S project) {
    Record(std::string("DBProjectCreate:") + (project ? project : ""));
    open = true;
    return 0;
}
RECPROJDB_EXPORT int32_t DBProjectOpen(PLC_H, PLC_S, PLC_S project) {
    Record(std::string("DBProjectOpen:") + (project ? project : ""));
    open = true;
    return 0;
}
RECPROJDB_EXPORT int32_t DBProjectClose(PLC_H) {
    Record("DBProjectClose");
    open = false;
    return 0;
}
RECPROJDB_EXPORT int32_t DBProjectDelete(PLC_H, PLC_S, PLC_S) {
    Record("DBProjectDelete");
    items.clear();
    return 0;
}
// Serves a size query and a read. Without a buffer only the stored size is given; with one, the
// smaller of the two sizes is copied and reported. With 10 bytes stored and *size at 4, 4 bytes
// are copied, *size stays 4 and the answer is 0.
RECPROJDB_EXPORT int32_t DBProjectRead(PLC_H, PLC_S item, PLC_IP size, PLC_P buffer) {
    // Checked before recording, because the record is built from both pointers; a call refused
    // here leaves no trace.
    if (!item || !size) return kArgument;
    Record(std::string("DBProjectRead:") + item + ":" + std::to_string(*size) + (buffer ? ":buffer" : ""));
    if (!open) return kNoProject;
    const auto found = items.find(item);
    if (found == items.end()) return kNotFound;
    const auto stored = static_cast<std::int32_t>(found->second.size());
    if (!buffer) {
        *size = stored;
        return 0;
    }
    // A size query may come with any value in *size, so a negative one is refused only here,
    // before the cast to size_t would make it huge.
    if (*size < 0) return kArgument;
    const std::int32_t n = *size < stored ? *size : stored;
    std::memcpy(buffer, found->second.data(), static_cast<std::size_t>(n));
    *size = n;
    return 0;
}
// Size 0 with null data is accepted and stores an empty item, which a later read finds, unlike a
// missing one.
RECPROJDB_EXPORT int32_t DBProjectWrite(PLC_H, PLC_S item, PLC_I size, PLC_P data) {
    if (!item || size < 0 || (size > 0 && !data)) return kArgument;
    Record(std::string("DBProjectWrite:") + item + ":" + std::to_string(size));
    if (!open) return kNoProject;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    items[item].assign(bytes, bytes + size);
    return 0;
}
RECPROJDB_EXPORT int32_t DBDataDelete(PLC_H, PLC_S item) {
    if (!item) return kArgument;
    Record(std::string("DBDataDelete:") + item);
    // erase gives the number of items removed, 0 or 1, which tells a deletion from an unknown
    // name.
    return items.erase(item) ? 0 : kNotFound;
}
RECPROJDB_EXPORT int32_t DBProjectCopy(PLC_H, PLC_S, PLC_S, PLC_S scope, PLC_S, PLC_S, PLC_I flag) {
    Record(std::string("DBProjectCopy:") + (scope ? scope : "") + ":" + std::to_string(flag));
    return 0;
}
// These five entries answer without recording, so a call to them does not show in the record.
RECPROJDB_EXPORT int32_t DBApplicationProjectOpen(PLC_H, PLC_S, PLC_S, PLC_I) { return kNotSupported; }
RECPROJDB_EXPORT int32_t DBApplicationProjectClose(PLC_H) { return kNotSupported; }
RECPROJDB_EXPORT int32_t DBApplicationProjectRead(PLC_H, PLC_S, PLC_I, PLC_I, PLC_IP, PLC_P) { return kNotSupported; }
RECPROJDB_EXPORT int32_t DBApplicationProjectWrite(PLC_H, PLC_S, PLC_I, PLC_I, PLC_I, PLC_P) { return kNotSupported; }
RECPROJDB_EXPORT int32_t DBApplicationProjectFileListRead(PLC_H, PLC_IP, PLC_P) { return kNotSupported; }
