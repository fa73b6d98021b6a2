#include "outside/plc/abi/plc_twin_ref.h"

#include <deque>
#include <mutex>
#include <vector>

namespace {

// A reference is (generation << 16) | (slot + 1). A slot whose generation would wrap is retired,
// so no number ever names two pointers.
constexpr uint32_t kSlots = 0xFFFF;
constexpr uint32_t kLastGeneration = 0xFFFF;

struct Slot {
    const void* pointer = nullptr;
    uint32_t generation = 1;
    bool used = false;
};

struct Table {
    std::mutex lock;
    std::vector<Slot> slots;
    std::deque<uint32_t> freeSlots;  // oldest first, so a slot is reused as late as possible
};

Table& TheTable() {
    static Table* table = new Table;  // lives to the process's end: libraries resolve during exit
    return *table;
}

bool Split(uint32_t reference, uint32_t& slot, uint32_t& generation) {
    if (reference == 0) return false;
    slot = (reference & 0xFFFF) - 1;
    generation = reference >> 16;
    return (reference & 0xFFFF) != 0;
}

}  // namespace

extern "C" uint32_t PlcTwinRefPut(const void* pointer) {
    if (pointer == nullptr) return 0;
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.front();
        t.freeSlots.pop_front();
    } else if (t.slots.size() < kSlots) {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    } else {
        return 0;
    }
    Slot& s = t.slots[index];
    s.pointer = pointer;
    s.used = true;
    return (s.generation << 16) | (index + 1);
}

extern "C" void* PlcTwinRefGet(uint32_t reference) {
    uint32_t index, generation;
    if (!Split(reference, index, generation)) return nullptr;
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    if (!s.used || s.generation != generation) return nullptr;
    return const_cast<void*>(s.pointer);
}

extern "C" void PlcTwinRefDrop(uint32_t reference) {
    uint32_t index, generation;
    if (!Split(reference, index, generation)) return;
    Table& t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    if (index >= t.slots.size()) return;
    Slot& s = t.slots[index];
    if (!s.used || s.generation != generation) return;
    s.used = false;
    s.pointer = nullptr;
    if (s.generation == kLastGeneration) return;  // retired
    ++s.generation;
    t.freeSlots.push_back(index);
}
