#include "plc_middleware/file_list_output.h"

#include <cstring>

#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

namespace file_list_output {
// The name and title fields with their terminators.
constexpr std::size_t kNameChars = sizeof(PlcFileListEntry::name) + 1;
constexpr std::size_t kTitleChars = sizeof(PlcFileListEntry::title) + 1;
}  // namespace file_list_output

void FreeClientFileList(tagSTIFILELIST* list, std::size_t count) {
    if (list == nullptr) return;
    for (std::size_t i = 0; i < count; ++i) {
        CoTaskMemFree(list[i].wFileName);
        CoTaskMemFree(list[i].wTitleData);
    }
    CoTaskMemFree(list);
}

std::int32_t FileListToClient(const unsigned char* entries, std::size_t count, tagSTIFILELIST*& out) {
    out = nullptr;
    if (count == 0) return 0;
    auto* list = static_cast<tagSTIFILELIST*>(AllocateTaskMemory(count * sizeof(tagSTIFILELIST)));
    if (list == nullptr) return kOutOfMemory;
    std::memset(list, 0, count * sizeof(tagSTIFILELIST));
    for (std::size_t i = 0; i < count; ++i) {
        list[i].wFileName = static_cast<LPWSTR>(AllocateTaskMemory(file_list_output::kNameChars * sizeof(char16_t)));
        list[i].wTitleData = static_cast<LPWSTR>(AllocateTaskMemory(file_list_output::kTitleChars * sizeof(char16_t)));
        if (list[i].wFileName == nullptr || list[i].wTitleData == nullptr) {
            FreeClientFileList(list, i + 1);
            return kOutOfMemory;
        }
        PlcFileListEntry entry;
        std::memcpy(&entry, entries + i * sizeof entry, sizeof entry);
        FileListFromLibrary(entry, list[i]);
    }
    out = list;
    return 0;
}

}  // namespace twr::plcmw
