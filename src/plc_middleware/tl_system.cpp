#include "plc_middleware/tl_system.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/entry_list_file.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/plc_records.h"
#include "plc_middleware/registry_values.h"
#include "plc_middleware/simulator_manager.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace tl_system {

using ReadEntryFn = std::int32_t (*)(int, std::string&, std::int32_t&);

// A wide copy of an ANSI text in task memory, 2 x (length + 1) bytes; null when none can be had.
LPWSTR WideTaskText(const char* ansi) {
    const std::size_t size = WideSize(ansi);
    auto* text = static_cast<LPWSTR>(AllocateTaskMemory(size * sizeof(WCHAR)));
    if (text != nullptr) ToWideInto(text, ansi);
    return text;
}

HRESULT ListSize(const char* listKey, LONG* size, LONG* lplRetCode) {
    if (!PointersPresent(size, lplRetCode)) return E_POINTER;
    *size = CountNumberedEntries(listKey);
    return Answer(lplRetCode, 0);
}

HRESULT ListEntry(ReadEntryFn read, LONG index, LONG* type, LPWSTR* name, LONG* lplRetCode) {
    NullOutPointers(name);
    if (!PointersPresent(type, name, lplRetCode)) return E_POINTER;
    std::string text;
    std::int32_t value = 0;
    if (const std::int32_t r = read(index, text, value); r != 0) return Refuse(lplRetCode, r);
    *name = WideTaskText(text.c_str());
    if (*name == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    *type = value;
    return Answer(lplRetCode, 0);
}

// The path of a client's entry-list file: 0, the registry's code, kOutOfMemory, or
// kArgumentOutOfRange for a name that is not one plain name of the install folder.
std::int32_t EntryListPath(LPCWSTR fileName, std::string& path) {
    std::string folder;
    if (const std::int32_t r = ReadInstallPath(folder); r != 0) return r;
    AnsiTextHolder name;
    if (!name.SetFromWide(fileName)) return kOutOfMemory;
    const std::string plain = name.Get() != nullptr ? name.Get() : "";
    if (!PlainEntryListName(plain)) return kArgumentOutOfRange;
    path = folder + plain;
    return 0;
}

void ToEntry(const tagSTIENTRYLIST& record, EntryListEntry& entry) {
    entry.first = record.wValue1;
    entry.second = record.wValue2;
    ToAnsiInto(entry.firstText, record.lpszText1, kEntryFirstTextSize - 1);
    ToAnsiInto(entry.secondText, record.lpszText2, kEntrySecondTextSize - 1);
}

}  // namespace tl_system

using namespace tl_system;

CTlSystem::CTlSystem(IUnknown* outer) : ObjectBase(TesselPcModule(), outer) {}

CTlSystem::~CTlSystem() {
    if (simulatorRunning_) Simulators().StopSequence(simulatedCpuType_, kQsmLeastWaitMs);
    if (serverStarted_) StopSharedMemoryServer();
}

IUnknown* CTlSystem::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlSystem>(this)});
}

HRESULT CTlSystem::GetSupportCpuTypeSize(LONG* lplTypeSize, LONG* lplRetCode) {
    return ListSize(kSupportCpuKey, lplTypeSize, lplRetCode);
}
HRESULT CTlSystem::GetSupportCpuType(LONG lIndex, LONG* lplCpu, LPWSTR* lppwszCpuType, LONG* lplRetCode) {
    return ListEntry(ReadSupportCpu, lIndex, lplCpu, lppwszCpuType, lplRetCode);
}
HRESULT CTlSystem::GetSupportUnitTypeSize(LONG* value1, LONG* lplRetCode) {
    return ListSize(kSupportUnitKey, value1, lplRetCode);
}
HRESULT CTlSystem::GetSupportUnitType(LONG value1, LONG* lplUnit, LPWSTR* value3, LONG* lplRetCode) {
    return ListEntry(ReadSupportUnit, value1, lplUnit, value3, lplRetCode);
}
HRESULT CTlSystem::GetSupportPacketTypeSize(LONG* value1, LONG* lplRetCode) {
    return ListSize(kSupportPacketKey, value1, lplRetCode);
}
HRESULT CTlSystem::GetSupportPacketType(LONG value1, LONG* lplPacket, LPWSTR* value3, LONG* lplRetCode) {
    return ListEntry(ReadSupportPacket, value1, lplPacket, value3, lplRetCode);
}
HRESULT CTlSystem::GetSupportProtocolTypeSize(LONG* value1, LONG* lplRetCode) {
    return ListSize(kSupportProtocolKey, value1, lplRetCode);
}
HRESULT CTlSystem::GetSupportProtocolType(LONG value1, LONG* lplProtocol, LPWSTR* value3, LONG* lplRetCode) {
    return ListEntry(ReadSupportProtocol, value1, lplProtocol, value3, lplRetCode);
}

HRESULT CTlSystem::GetInstallPath(LPWSTR* lppwszInstallPath, LONG* lplRetCode) {
    NullOutPointers(lppwszInstallPath);
    if (!PointersPresent(lppwszInstallPath, lplRetCode)) return E_POINTER;
    std::string folder;
    if (const std::int32_t r = ReadInstallPath(folder); r != 0) return Refuse(lplRetCode, r);
    *lppwszInstallPath = WideTaskText(folder.c_str());
    if (*lppwszInstallPath == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, 0);
}

HRESULT CTlSystem::QSMRun(LONG lCpuType, DWORD dwTimeout, LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    // The server is started once per object, so that one stop balances it.
    if (!serverStarted_) {
        if (const std::int32_t r = StartSharedMemoryServer(); r != 0) return Refuse(lplRetCode, r);
        serverStarted_ = true;
    }
    if (const std::int32_t r = Simulators().RunSequence(lCpuType, dwTimeout); r != 0) return Refuse(lplRetCode, r);
    simulatedCpuType_ = lCpuType;
    simulatorRunning_ = true;
    return Answer(lplRetCode, 0);
}

HRESULT CTlSystem::QSMStop(LONG lCpuType, DWORD dwTimeout, LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    if (const std::int32_t r = Simulators().StopSequence(lCpuType, dwTimeout); r != 0) return Refuse(lplRetCode, r);
    simulatorRunning_ = false;
    if (serverStarted_) {
        if (const std::int32_t r = StopSharedMemoryServer(); r != 0) return Refuse(lplRetCode, r);
        serverStarted_ = false;
    }
    return Answer(lplRetCode, 0);
}

HRESULT CTlSystem::WriteEntryList(LPCWSTR value1, LONG value2, BYTE* value3, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode) || (value2 > 0 && value3 == nullptr)) return E_POINTER;
    const auto* records = reinterpret_cast<const tagSTIENTRYLIST*>(value3);
    for (LONG i = 0; i < value2; ++i)
        if (records[i].lpszText1 == nullptr || records[i].lpszText2 == nullptr) return E_POINTER;
    if (value2 < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    std::string path;
    if (const std::int32_t r = EntryListPath(value1, path); r != 0) return Refuse(lplRetCode, r);
    std::vector<EntryListEntry> entries(static_cast<std::size_t>(value2));
    for (LONG i = 0; i < value2; ++i) ToEntry(records[i], entries[static_cast<std::size_t>(i)]);
    return Answer(lplRetCode, WriteEntryListFile(path, entries));
}

HRESULT CTlSystem::ReadEntryList(LPCWSTR value1, LONG* value2, BYTE** value3, LONG* lplRetCode) {
    NullOutPointers(value3);
    if (!PointersPresent(value1, value2, value3, lplRetCode)) return E_POINTER;
    std::string path;
    if (const std::int32_t r = EntryListPath(value1, path); r != 0) return Refuse(lplRetCode, r);
    std::vector<EntryListEntry> entries;
    if (const std::int32_t r = ReadEntryListFile(path, entries); r != 0) return Refuse(lplRetCode, r);
    auto* records = static_cast<tagSTIENTRYLIST*>(AllocateTaskMemory(entries.size() * sizeof(tagSTIENTRYLIST) + 1));
    if (records == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::size_t made = 0;
    for (; made < entries.size(); ++made) {
        records[made].wValue1 = entries[made].first;
        records[made].wValue2 = entries[made].second;
        records[made].lpszText1 = WideTaskText(entries[made].firstText);
        records[made].lpszText2 = records[made].lpszText1 ? WideTaskText(entries[made].secondText) : nullptr;
        if (records[made].lpszText2 == nullptr) break;
    }
    if (made < entries.size()) {
        CoTaskMemFree(records[made].lpszText1);
        for (std::size_t i = 0; i < made; ++i) {
            CoTaskMemFree(records[i].lpszText1);
            CoTaskMemFree(records[i].lpszText2);
        }
        CoTaskMemFree(records);
        return Refuse(lplRetCode, kOutOfMemory);
    }
    *value2 = static_cast<LONG>(entries.size());
    *value3 = reinterpret_cast<BYTE*>(records);
    return Answer(lplRetCode, 0);
}

HRESULT CTlSystem::DeleteEntryList(LPCWSTR value1, LONG* lplRetCode) {
    if (!PointersPresent(value1, lplRetCode)) return E_POINTER;
    std::string path;
    if (const std::int32_t r = EntryListPath(value1, path); r != 0) return Refuse(lplRetCode, r);
    return Answer(lplRetCode, DeleteEntryListFile(path));
}

HRESULT CTlSystem::FindEntry(LPCWSTR value1, BYTE* value2, LONG* lplRetCode) {
    if (!PointersPresent(value1, value2, lplRetCode)) return E_POINTER;
    std::string path;
    if (const std::int32_t r = EntryListPath(value1, path); r != 0) return Refuse(lplRetCode, r);
    EntryListEntry wanted;
    ToEntry(*reinterpret_cast<const tagSTIENTRYLIST*>(value2), wanted);
    return Answer(lplRetCode, FindEntryInFile(path, wanted.firstText, wanted.secondText));
}

// The slot a client built against the longer table of the interface may call: not supported.
HRESULT CTlSystem::ReservedSlot18(LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    return Refuse(lplRetCode, kNotSupported);
}

}  // namespace twr::plcmw
