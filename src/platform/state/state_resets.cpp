#include "platform/state/state_resets.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace twr::state {
namespace {

struct Entry {
    int rank;
    const char* name;
    ResetFunction reset;
};

// Filled while the program's libraries initialise, whatever their order.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

bool AddStateReset(int rank, const char* name, ResetFunction reset) {
    std::vector<Entry>& entries = Entries();
    for (const Entry& e : entries)
        if (std::strcmp(e.name, name) == 0) return true;
    // Kept sorted by rank; equal ranks keep the order they were added in.
    const auto at =
        std::upper_bound(entries.begin(), entries.end(), rank, [](int r, const Entry& e) { return r < e.rank; });
    entries.insert(at, Entry{rank, name, reset});
    return true;
}

namespace {
const void* LibraryBase(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}
}  // namespace

void RemoveStateResetsOf(const void* addressInLibrary) {
    const void* base = LibraryBase(addressInLibrary);
    if (!base) return;
    std::vector<Entry>& entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [base](const Entry& e) {
                                     return LibraryBase(reinterpret_cast<const void*>(e.reset)) == base ||
                                            LibraryBase(e.name) == base;
                                 }),
                  entries.end());
}

void RunStateResets(int from, int to) {
    // A reset may not add to the list; a copy keeps the walk safe all the same.
    const std::vector<Entry> entries = Entries();
    for (const Entry& e : entries)
        if (e.rank >= from && e.rank < to && e.reset) e.reset();
}

std::vector<std::string> StateResetNames() {
    std::vector<std::string> names;
    for (const Entry& e : Entries()) names.emplace_back(e.name);
    return names;
}

}  // namespace twr::state
