// The release of the device-name entries that the code converter fills: it lives in the shared
// library both sides link, so the texts the converter allocated are freed by the same allocator.
#include <cstdlib>
#include <cstring>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"

extern "C" __attribute__((visibility("default"))) void PlcDeviceNameEntriesRelease(void* entries) {
    if (!entries) return;
    auto* bytes = static_cast<unsigned char*>(entries);
    uint32_t count;
    std::memcpy(&count, bytes, 4);
    for (uint32_t e = 0; e < count; ++e) {
        PlcDeviceNameEntry entry;
        std::memcpy(&entry, bytes + 4 + 8 * static_cast<size_t>(e), sizeof entry);
        if (entry.text) {
            std::free(PlcTwinRefGet(entry.text));
            PlcTwinRefDrop(entry.text);
        }
        entry.text = 0;
        entry.value = 0;
        std::memcpy(bytes + 4 + 8 * static_cast<size_t>(e), &entry, sizeof entry);
    }
}
