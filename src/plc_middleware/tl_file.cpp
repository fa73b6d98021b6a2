// The file interfaces of CTlCommunication (ICTlFile to ICTlFile6): a PLC's drives and folders, its
// files with their headers, attributes, parts and binary contents, drive formats and erases,
// capacities, program information, redundant-drive copies and backups. Every method forwards to one
// entry of the communication library; the drive listing also converts the PLC's file entries
// through the code converter. The list of FileListRead is held by the object until the next
// FileListRead, FileListRelease or the object's release: the client gets the object's own list.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/sized_client_read.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace {

constexpr std::size_t kPlcFileEntryBytes = 54;
constexpr std::size_t kProgramInformationBytes = 24;
constexpr std::size_t kHeaderBytes = 64;

// `count` entries of `bytes` each as a size; false when the count is negative or the size does not
// fit 32 bits.
bool CountBytes(std::int64_t count, std::size_t bytes, std::size_t& total) {
    if (count < 0) return false;
    const std::uint64_t t = static_cast<std::uint64_t>(count) * bytes;
    if (t > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    total = static_cast<std::size_t>(t);
    return true;
}

// A task-memory wide copy of a fixed-width ANSI field (read to its first zero byte at most).
char16_t* WideField(const char* field, std::size_t width) {
    const std::string text(field, FieldLength(field, width));
    auto* wide = static_cast<char16_t*>(CoTaskMemAlloc(WideSize(text.c_str()) * sizeof(char16_t)));
    if (wide != nullptr) ToWideInto(wide, text.c_str());
    return wide;
}

void FreeFileList(tagSTIFILELIST* list, std::size_t count) {
    if (list == nullptr) return;
    for (std::size_t i = 0; i < count; ++i) {
        CoTaskMemFree(list[i].wFileName);
        CoTaskMemFree(list[i].wTitleData);
    }
    CoTaskMemFree(list);
}

}  // namespace

void CTlCommunication::ReleaseHeldFileList() {
    if (heldFileList_ != nullptr) {
        for (std::size_t i = 0; i < heldFileCount_; ++i) {
            CoTaskMemFree(heldFileList_[i].wFileName);
            CoTaskMemFree(heldFileList_[i].lpwszExtra);
            CoTaskMemFree(heldFileList_[i].wTitleData);
        }
        CoTaskMemFree(heldFileList_);
    }
    heldFileList_ = nullptr;
    heldFileCount_ = 0;
}

// ---- ICTlFile

HRESULT CTlCommunication::Dir(LONG lDriveName, LONG* lplCount, tagSTIFILELIST** lppstIFileList, LONG* lplRetCode) {
    NullOutPointers(lppstIFileList);
    if (!PointersPresent(lplCount, lppstIFileList, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t count = 0;
    if (const std::int32_t code = library.FileList(instance_, lDriveName, &count, nullptr); code != 0)
        return Answer(lplRetCode, code);
    *lplCount = count;
    if (count == 0) return Answer(lplRetCode, 0);
    std::size_t plcBytes = 0, commonBytes = 0;
    ByteBufferHolder plc, common;
    if (!CountBytes(count, kPlcFileEntryBytes, plcBytes) || !CountBytes(count, sizeof(PlcFileListEntry), commonBytes) ||
        !plc.Allocate(plcBytes) || !common.Allocate(commonBytes))
        return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t listed = count;
    if (const std::int32_t code = library.FileList(instance_, lDriveName, &listed, plc.Get()); code != 0)
        return Answer(lplRetCode, code);
    // The entries filled are at most the ones the buffer holds.
    if (listed < 0 || listed > count) listed = count;
    std::int32_t converted = listed;
    if (const std::int32_t code = converter_->ChangeCPUFileToCommon(
            plc.Get(), static_cast<std::int32_t>(listed * kPlcFileEntryBytes), common.Get(), &converted);
        code != 0)
        return Answer(lplRetCode, code);
    // A conversion may leave entries out, never add any.
    if (converted < 0 || converted > listed) converted = listed;
    const auto n = static_cast<std::size_t>(converted);
    *lplCount = converted;
    if (n == 0) return Answer(lplRetCode, 0);
    auto* list = static_cast<tagSTIFILELIST*>(CoTaskMemAlloc(n * sizeof(tagSTIFILELIST)));
    if (list == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(list, 0, n * sizeof(tagSTIFILELIST));
    for (std::size_t i = 0; i < n; ++i) {
        PlcFileListEntry entry;
        std::memcpy(&entry, common.Get() + i * sizeof entry, sizeof entry);
        list[i].wFileName = WideField(entry.name, sizeof entry.name);
        list[i].wTitleData = WideField(entry.title, sizeof entry.title);
        if (list[i].wFileName == nullptr || list[i].wTitleData == nullptr) {
            FreeFileList(list, i + 1);
            *lplCount = 0;
            return Refuse(lplRetCode, kOutOfMemory);
        }
        FileListFromLibrary(entry, list[i]);
    }
    *lppstIFileList = list;
    return Answer(lplRetCode, 0);
}

// The frame of a method on one named file: the pointers, the open session, the name in ANSI.
#define TWR_FILE_FRAME(name, ...)                              \
    if (!PointersPresent(name, __VA_ARGS__)) return E_POINTER; \
    HRESULT hr = S_OK;                                         \
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;          \
    AnsiTextHolder ansiName;                                   \
    if (!ansiName.SetFromWide(name)) return Refuse(lplRetCode, kOutOfMemory);

HRESULT CTlCommunication::FileRead(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplSize,
                                   BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    TWR_FILE_FRAME(lpcwszFileName, lplSize, lppcData, lplRetCode)
    CommLibraryBinder& library = *CommLibraryInstance();
    return SizedReadToClient(
        [&](std::int32_t* size, void* buffer) {
            return library.FileRead(instance_, lDriveName, ansiName.Get(), wFileType, size, buffer);
        },
        lplSize, lppcData, lplRetCode);
}

HRESULT CTlCommunication::FileWrite(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG lSize, BYTE* lpcData,
                                    LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lpcData, lplRetCode)
    return Answer(lplRetCode,
                  CommLibraryInstance()->FileWrite(instance_, lDriveName, ansiName.Get(), wFileType, lSize, lpcData));
}

HRESULT CTlCommunication::Format(LONG lDriveName, LONG lSystemSize, LONG lRunWriteSize, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->FileFormat2(instance_, lDriveName, lSystemSize, lRunWriteSize));
}

HRESULT CTlCommunication::Copy(LONG lSourceDrive, LPCWSTR lpcwszSourceName, LONG lDestinationDrive,
                               LPCWSTR lpcwszDestinationName, WORD wFileType, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszSourceName, lpcwszDestinationName, lplRetCode)
    AnsiTextHolder destination;
    if (!destination.SetFromWide(lpcwszDestinationName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->FileCopy(instance_, lSourceDrive, ansiName.Get(),
                                                              lDestinationDrive, destination.Get(), wFileType));
}

HRESULT CTlCommunication::Delete(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lplRetCode)
    return Answer(lplRetCode, CommLibraryInstance()->FileDelete(instance_, lDriveName, ansiName.Get(), wFileType));
}

HRESULT CTlCommunication::FileSearch(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lplRetCode)
    std::int32_t size = 0;
    return Answer(lplRetCode,
                  CommLibraryInstance()->FileRead(instance_, lDriveName, ansiName.Get(), wFileType, &size, nullptr));
}

HRESULT CTlCommunication::HeaderRead(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType,
                                     tagSTICOMMONHEADER* lpstIHeader, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lpstIHeader, lplRetCode)
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t size = 0;
    if (const std::int32_t code =
            library.CommonHeaderRead(instance_, lDriveName, ansiName.Get(), wFileType, &size, nullptr);
        code != 0)
        return Answer(lplRetCode, code);
    ByteBufferHolder block;
    if (size <= 0 || !block.Allocate(static_cast<std::size_t>(size))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code =
            library.CommonHeaderRead(instance_, lDriveName, ansiName.Get(), wFileType, &size, block.Get());
        code != 0)
        return Answer(lplRetCode, code);
    PlcCommonHeader header{};
    std::memcpy(header.bytes, block.Get(), std::min(block.Size(), sizeof header.bytes));
    auto* title = static_cast<char16_t*>(CoTaskMemAlloc(33 * sizeof(char16_t)));
    if (title == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    tagSTICOMMONHEADER read{title, 0, 0};
    if (!HeaderFromLibrary(header, read)) {
        CoTaskMemFree(title);
        return Refuse(lplRetCode, kArgumentOutOfRange);
    }
    *lpstIHeader = read;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::HeaderWrite(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType,
                                      tagSTICOMMONHEADER* lpstIHeader, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lpstIHeader, lplRetCode)
    PlcCommonHeader block{};
    HeaderToLibrary(*lpstIHeader, block);
    return Answer(lplRetCode, CommLibraryInstance()->CommonHeaderWrite(instance_, lDriveName, ansiName.Get(), wFileType,
                                                                       kHeaderBytes, block.bytes));
}

HRESULT CTlCommunication::ChangeAttribute(LONG lDriveName, LPCWSTR lpcwszFileName, BYTE cAttribute, WORD wFileType,
                                          LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lplRetCode)
    // The library takes the type before the attribute.
    return Answer(lplRetCode, CommLibraryInstance()->FileInformationChange2(instance_, lDriveName, ansiName.Get(),
                                                                            wFileType, cAttribute));
}

HRESULT CTlCommunication::GetDriveInformation(LONG lDriveName, tagSTIDRIVEINFORMATION* lpstIInformation,
                                              LONG* lplRetCode) {
    if (!PointersPresent(lpstIInformation, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcTripleReply reply{};
    const std::int32_t code = CommLibraryInstance()->DriveInformationRead(instance_, lDriveName, &reply);
    if (code == 0) TripleFromLibrary(reply, *lpstIInformation);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::BinaryRead(LONG lDriveName, LONG lAddress, LONG lReadSize, LONG* lplSize, BYTE* lpcData,
                                     LONG* lplRetCode) {
    if (!PointersPresent(lplSize, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const std::int32_t code = CommLibraryInstance()->BinaryRead(instance_, lDriveName, lAddress, lReadSize, lpcData);
    if (code == 0) *lplSize = lReadSize;  // the size asked for
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::BinaryWrite(LONG lDriveName, LONG lAddress, LONG lSize, BYTE* lpcData, LONG* lplRetCode) {
    if (!PointersPresent(lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->BinaryWrite(instance_, lDriveName, lAddress, lSize, lpcData));
}

HRESULT CTlCommunication::PartsRead(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG lOffset,
                                    LONG lReadSize, LONG* lplSize, BYTE* lpcData, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lplSize, lpcData, lplRetCode)
    return Answer(lplRetCode, CommLibraryInstance()->FilePartsRead(instance_, lDriveName, ansiName.Get(), wFileType,
                                                                   lOffset, lReadSize, lplSize, lpcData));
}

HRESULT CTlCommunication::PartsWrite(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG lOffset, LONG lSize,
                                     BYTE* lpcData, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszFileName, lpcData, lplRetCode)
    return Answer(lplRetCode, CommLibraryInstance()->FilePartsWrite(instance_, lDriveName, ansiName.Get(), wFileType,
                                                                    lOffset, lSize, lpcData));
}

HRESULT CTlCommunication::Erase(LONG lDriveName, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->DriveErase(instance_, lDriveName));
}

// ---- ICTlFile2

HRESULT CTlCommunication::GetProgramInformation(LONG lDriveName, LONG* lplCount,
                                                tagSTIPROGRAMINFORMATION** lppstIInformation, LONG* lplRetCode) {
    NullOutPointers(lppstIInformation);
    if (!PointersPresent(lplCount, lppstIInformation, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t count = 0;
    if (const std::int32_t code = library.ProgramInformationRead(instance_, lDriveName, &count, nullptr); code != 0)
        return Answer(lplRetCode, code);
    std::size_t bytes = 0;
    ByteBufferHolder buffer;
    if (!CountBytes(count, kProgramInformationBytes, bytes)) return Refuse(lplRetCode, kOutOfMemory);
    if (count == 0) {
        *lplCount = 0;
        return Answer(lplRetCode, 0);
    }
    if (!buffer.Allocate(bytes)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t filled = count;
    if (const std::int32_t code = library.ProgramInformationRead(instance_, lDriveName, &filled, buffer.Get());
        code != 0)
        return Answer(lplRetCode, code);
    const auto n = static_cast<std::size_t>(count);
    auto* list = static_cast<tagSTIPROGRAMINFORMATION*>(CoTaskMemAlloc(n * sizeof(tagSTIPROGRAMINFORMATION)));
    if (list == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(list, 0, n * sizeof(tagSTIPROGRAMINFORMATION));
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE* entry = buffer.Get() + i * kProgramInformationBytes;
        list[i].wProgramName = WideField(reinterpret_cast<const char*>(entry), 13);
        if (list[i].wProgramName == nullptr) {
            for (std::size_t k = 0; k < i; ++k) CoTaskMemFree(list[k].wProgramName);
            CoTaskMemFree(list);
            return Refuse(lplRetCode, kOutOfMemory);
        }
        list[i].cAttribute = entry[13];
        list[i].wInformationBit = static_cast<USHORT>(entry[14] | entry[15] << 8);
        list[i].cProgramType = entry[16];
        std::memcpy(list[i].cData, entry + 17, sizeof list[i].cData);
    }
    *lppstIInformation = list;
    *lplCount = count;
    return Answer(lplRetCode, 0);
}

// ---- ICTlFile3, ICTlFile4

HRESULT CTlCommunication::RedundantDriveCopy(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RedundantDriveCopy(instance_));
}

HRESULT CTlCommunication::RedundantDriveCopyResultRead(LONG* lplValue1, LONG* lplValue2, LONG* lplValue3,
                                                       LONG* lplRetCode) {
    if (!PointersPresent(lplValue1, lplValue2, lplValue3, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->RedundantDriveCopyResultRead(instance_, lplValue1, lplValue2, lplValue3));
}

HRESULT CTlCommunication::BackupData(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->BackupData(instance_));
}

HRESULT CTlCommunication::BackupDataResultRead(LONG* lplValue1, LONG* lplValue2, LONG* lplRetCode) {
    if (!PointersPresent(lplValue1, lplValue2, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->BackupDataResultRead(instance_, lplValue1, lplValue2));
}

HRESULT CTlCommunication::DriveCapacityInformationGet(LONG lDriveName, tagSTIDRIVECAPACITYINFORMATION* lpstICapacity,
                                                      LONG* lplRetCode) {
    if (!PointersPresent(lpstICapacity, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcDriveCapacity reply{};
    const std::int32_t code = CommLibraryInstance()->DriveCapacityInformationGet(instance_, lDriveName, &reply);
    if (code == 0) DriveCapacityFromLibrary(reply, *lpstICapacity);
    return Answer(lplRetCode, code);
}

// ---- ICTlFile5

HRESULT CTlCommunication::FileListRead(LONG lDriveName, LPCWSTR lpcwszFolderName, LONG* lplCount,
                                       tagSTIFILELIST2** lppstIFileList, LONG* lplRetCode) {
    NullOutPointers(lppstIFileList);
    TWR_FILE_FRAME(lpcwszFolderName, lplCount, lppstIFileList, lplRetCode)
    ReleaseHeldFileList();
    std::int32_t count = 0;
    PlcFileList2Entry* entries = nullptr;
    const std::int32_t code =
        CommLibraryInstance()->FileListRead(instance_, lDriveName, ansiName.Get(), &count, &entries);
    // The library's array and the strings it still owns are freed on every path below.
    struct LibraryList {
        PlcFileList2Entry* entries;
        std::size_t count;
        std::size_t handedOver = 0;
        ~LibraryList() {
            for (std::size_t i = handedOver; entries != nullptr && i < count; ++i) {
                CoTaskMemFree(PlcTwinRefGet(entries[i].extra));
                PlcTwinRefDrop(entries[i].extra);
            }
            CoTaskMemFree(entries);
        }
    } owned{entries, code == 0 && count > 0 ? static_cast<std::size_t>(count) : 0};
    if (code != 0) return Answer(lplRetCode, code);
    *lplCount = 0;
    if (count <= 0) return Answer(lplRetCode, 0);
    std::size_t bytes = 0;
    if (entries == nullptr || !CountBytes(count, sizeof(tagSTIFILELIST2), bytes))
        return Refuse(lplRetCode, kOutOfMemory);
    const auto n = static_cast<std::size_t>(count);
    auto* list = static_cast<tagSTIFILELIST2*>(CoTaskMemAlloc(bytes));
    if (list == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(list, 0, bytes);
    heldFileList_ = list;
    for (std::size_t i = 0; i < n; ++i) {
        list[i].wFileName = WideField(entries[i].name, sizeof entries[i].name);
        list[i].wTitleData = WideField(entries[i].title, sizeof entries[i].title);
        heldFileCount_ = i + 1;
        if (list[i].wFileName == nullptr || list[i].wTitleData == nullptr) {
            ReleaseHeldFileList();
            return Refuse(lplRetCode, kOutOfMemory);
        }
        FileList2FromLibrary(entries[i], list[i]);  // the extra string handed over to the held entry
        owned.handedOver = i + 1;
    }
    *lplCount = count;
    *lppstIFileList = list;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::FileListRelease(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    ReleaseHeldFileList();
    return S_OK;
}

HRESULT CTlCommunication::DirectoryMake(LONG lDriveName, LPCWSTR lpcwszName, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszName, lplRetCode)
    return Answer(lplRetCode, CommLibraryInstance()->DirectoryMake(instance_, lDriveName, ansiName.Get()));
}

HRESULT CTlCommunication::DirectoryDelete(LONG lDriveName, LPCWSTR lpcwszName, LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszName, lplRetCode)
    return Answer(lplRetCode, CommLibraryInstance()->DirectoryDelete(instance_, lDriveName, ansiName.Get()));
}

HRESULT CTlCommunication::DirectoryRemove(LONG lDriveName, LPCWSTR lpcwszName, LONG lValue, LPCWSTR lpcwszNewName,
                                          LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszName, lpcwszNewName, lplRetCode)
    AnsiTextHolder newName;
    if (!newName.SetFromWide(lpcwszNewName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->DirectoryRemove(instance_, lDriveName, ansiName.Get(), lValue, newName.Get()));
}

HRESULT CTlCommunication::DirectoryCopy(LONG lDriveName, LPCWSTR lpcwszName, LONG lValue, LPCWSTR lpcwszNewName,
                                        LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszName, lpcwszNewName, lplRetCode)
    AnsiTextHolder newName;
    if (!newName.SetFromWide(lpcwszNewName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->DirectoryCopy(instance_, lDriveName, ansiName.Get(), lValue, newName.Get()));
}

HRESULT CTlCommunication::DirectoryInformationChange2(LONG lDriveName, LPCWSTR lpcwszName, BYTE cAttribute,
                                                      LONG* lplRetCode) {
    TWR_FILE_FRAME(lpcwszName, lplRetCode)
    return Answer(lplRetCode, CommLibraryInstance()->DirectoryInformationChange2(instance_, lDriveName, ansiName.Get(),
                                                                                 cAttribute));
}

HRESULT CTlCommunication::CommonFooterRead(LONG lDriveName, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplSize,
                                           BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    TWR_FILE_FRAME(lpcwszFileName, lplSize, lppcData, lplRetCode)
    CommLibraryBinder& library = *CommLibraryInstance();
    return SizedReadToClient(
        [&](std::int32_t* size, void* buffer) {
            return library.CommonFooterRead(instance_, lDriveName, ansiName.Get(), wFileType, size, buffer);
        },
        lplSize, lppcData, lplRetCode);
}

HRESULT CTlCommunication::DriveInformationLargeSizeRead(LONG lDriveName,
                                                        tagSTIDRIVEINFORMATIONLARGESIZE* lpstIInformation,
                                                        LONG* lplRetCode) {
    if (!PointersPresent(lpstIInformation, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcDriveLargeSize reply{};
    const std::int32_t code = CommLibraryInstance()->DriveInformationLargeSizeRead(instance_, lDriveName, &reply);
    if (code == 0) CopyFourLongs(reply, *lpstIInformation);
    return Answer(lplRetCode, code);
}

// ---- ICTlFile6

HRESULT CTlCommunication::BackupDataCancel(LONG* lplValue, LONG* lplRetCode) {
    if (!PointersPresent(lplValue, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->BackupDataCancel(instance_, lplValue));
}

#undef TWR_FILE_FRAME

}  // namespace twr::plcmw
