#include "plc_middleware/tl_database.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/file_list_output.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace tl_database {

constexpr std::int32_t kCreateFlagRefused = 0x1000001B;
constexpr std::int32_t kUnknownDataKind = 0x1000001F;
// What the project database answers for a project that is not there.
constexpr std::int32_t kProjectMissing = 0x03010002;

constexpr const char* kProjectHeaderItem = "Project!Header!Project.inf";
constexpr const char* kCountItem = "Project!Count";
constexpr const char* kListItem = "Project!List";
constexpr const char* kWholeProject = "Project!All";

// The project header record: its length, the title block {34, 1, 32 bytes} at 2, the CPU block
// {4, 2, u16} at 36, every other byte 0xFF.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kTitleBytes = 32;
constexpr std::size_t kTitleAt = 4;
constexpr std::size_t kCpuBlockAt = 36;

constexpr std::size_t kListEntryBytes = sizeof(PlcFileListEntry);

const char* KindName(LONG kind) {
    switch (static_cast<std::uint16_t>(kind)) {
    case 1: return "Program";
    case 2: return "Parameter";
    case 3: return "DeviceComment";
    case 4: return "DeviceMemory";
    case 5: return "DeviceInitialValue";
    case 6: return "SamplingTrace";
    case 7: return "StatusLatch";
    case 8: return "ProgramTrace";
    case 10: return "Other";
    case 11: return "SFCTrace";
    case 12: return "Trace";
    default: return nullptr;
    }
}

std::uint16_t Word(const BYTE* data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
}

// The length a condition gives itself (the u16 e at 0, the u16 L at e: e + L) when the description
// lies inside its `size` bytes; else `size`, the data taken as not describing itself.
std::size_t DescribedLength(const BYTE* data, std::size_t size) {
    if (size < 2) return size;
    const std::size_t e = Word(data, 0);
    if (e + 2 > size) return size;
    const std::size_t length = e + Word(data, e);
    return length <= size ? length : size;
}

void BuildProjectHeader(LONG cpuType, LPCWSTR title, BYTE (&record)[kHeaderBytes]) {
    std::memset(record, 0xFF, sizeof record);
    record[0] = static_cast<BYTE>(kHeaderBytes);
    record[1] = 0;
    record[2] = 34;
    record[3] = 1;
    std::memset(record + kTitleAt, ' ', kTitleBytes);
    if (title != nullptr) {
        // At most the field's bytes, never half a double-byte character; the rest stays spaces.
        char ansi[kTitleBytes + 1];
        const std::size_t n = ToAnsiInto(ansi, title, kTitleBytes);
        std::memcpy(record + kTitleAt, ansi, n);
    }
    record[kCpuBlockAt] = 4;
    record[kCpuBlockAt + 1] = 2;
    record[kCpuBlockAt + 2] = static_cast<BYTE>(cpuType & 0xFF);
    record[kCpuBlockAt + 3] = static_cast<BYTE>((cpuType >> 8) & 0xFF);
}

}  // namespace tl_database

CTlDataBase::CTlDataBase(IUnknown* outer)
    : ObjectBase(TesselPcModule(), outer), binder_(new (std::nothrow) ProjectDataBaseBinder) {}

// The binder goes with the object (and with it the library instance); an open project is not
// closed first.
CTlDataBase::~CTlDataBase() = default;

IUnknown* CTlDataBase::FindInterface(REFIID riid) {
    // only the first version of the chains shared with the communication object
    return com::FindInterfaceIn(riid, {{&ICTlDataBase::kIid, static_cast<ICTlDataBase*>(this)},
                                       {&ICTlProgram::kIid, static_cast<ICTlProgram*>(this)},
                                       {&ICTlParameter::kIid, static_cast<ICTlParameter*>(this)},
                                       {&ICTlComment::kIid, static_cast<ICTlComment*>(this)},
                                       {&ICTlDeviceMemory::kIid, static_cast<ICTlDeviceMemory*>(this)},
                                       {&ICTlSamplingTrace::kIid, static_cast<ICTlSamplingTrace*>(this)},
                                       {&ICTlStatusLatch::kIid, static_cast<ICTlStatusLatch*>(this)},
                                       {&ICTlProgramTrace::kIid, static_cast<ICTlProgramTrace*>(this)},
                                       {&ICTlSfcTrace::kIid, static_cast<ICTlSfcTrace*>(this)},
                                       {&ICTlTrace::kIid, static_cast<ICTlTrace*>(this)},
                                       {&ICTlFile::kIid, static_cast<ICTlFile*>(this)}});
}

// ---- the project

HRESULT CTlDataBase::Open(tagSTIEDBOPEN* lpstIEdbOpen, LONG* lplRetCode) {
    if (!PointersPresent(lpstIEdbOpen, lplRetCode)) return E_POINTER;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (open_) return Refuse(lplRetCode, kAlreadyOpen);
    AnsiTextHolder folder, project, title;
    if (!folder.SetFromWide(lpstIEdbOpen->lpcwszFolder) || !project.SetFromWide(lpstIEdbOpen->lpcwszProjectName) ||
        !title.SetFromWide(lpstIEdbOpen->lpcwszTitle))
        return Refuse(lplRetCode, kOutOfMemory);
    const LONG flag = lpstIEdbOpen->lCreateFlag;
    if (flag < 0 || flag > 2) return Refuse(lplRetCode, tl_database::kCreateFlagRefused);
    const auto keep = [&] {
        folder_ = folder.Get() ? folder.Get() : "";
        project_ = project.Get() ? project.Get() : "";
    };
    if (flag != 2) {
        const std::int32_t code = binder_->DBProjectOpen(binder_->Handle(), folder.Get(), project.Get());
        if (!(flag == 1 && code == tl_database::kProjectMissing)) {
            if (code == 0) {
                keep();
                open_ = true;
            }
            return Answer(lplRetCode, code);
        }
    }
    if (const std::int32_t code = binder_->DBProjectCreate(binder_->Handle(), folder.Get(), project.Get()); code != 0)
        return Answer(lplRetCode, code);
    open_ = true;
    tagSTIINFORMATION information{lpstIEdbOpen->lCpuType, lpstIEdbOpen->lpcwszTitle};
    if (const HRESULT hr = ChangeProject(&information, lplRetCode); FAILED(hr)) {
        binder_->DBProjectClose(binder_->Handle());
        open_ = false;
        return hr;
    }
    keep();
    return Answer(lplRetCode, 0);
}

HRESULT CTlDataBase::Close(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const std::int32_t code = binder_->DBProjectClose(binder_->Handle());
    if (code == 0) open_ = false;
    return Answer(lplRetCode, code);
}

HRESULT CTlDataBase::ChangeProject(tagSTIINFORMATION* lpstIInformation, LONG* lplRetCode) {
    if (!PointersPresent(lpstIInformation, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    BYTE record[tl_database::kHeaderBytes];
    tl_database::BuildProjectHeader(lpstIInformation->lCpuType, lpstIInformation->lpwszTitle, record);
    return Answer(lplRetCode, binder_->DBProjectWrite(binder_->Handle(), tl_database::kProjectHeaderItem,
                                                      static_cast<PLC_I>(sizeof record), record));
}

HRESULT CTlDataBase::GetProject(tagSTIINFORMATION* lpstIInformation, LONG* lplRetCode) {
    if (lpstIInformation != nullptr) lpstIInformation->lpwszTitle = nullptr;
    if (!PointersPresent(lpstIInformation, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    BYTE record[tl_database::kHeaderBytes];
    std::memset(record, 0xFF, sizeof record);
    std::int32_t size = static_cast<std::int32_t>(sizeof record);
    if (const std::int32_t code =
            binder_->DBProjectRead(binder_->Handle(), tl_database::kProjectHeaderItem, &size, record);
        code != 0)
        return Answer(lplRetCode, code);
    // The CPU type lies where the title block's length says; a header pointing outside the record
    // is not one this object can read.
    const std::size_t cpuAt = tl_database::kTitleAt + record[2];
    if (cpuAt + 2 > sizeof record) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* title = static_cast<char16_t*>(CoTaskMemAlloc((tl_database::kTitleBytes + 1) * sizeof(char16_t)));
    if (title == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    char ansi[tl_database::kTitleBytes + 1];
    std::memcpy(ansi, record + tl_database::kTitleAt, tl_database::kTitleBytes);
    ansi[tl_database::kTitleBytes] = '\0';
    ToWideInto(title, ansi);
    lpstIInformation->lpwszTitle = title;
    lpstIInformation->lCpuType = tl_database::Word(record, cpuAt);
    return Answer(lplRetCode, 0);
}

HRESULT CTlDataBase::DeleteProject(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    // The object stays open: the next data call answers what the database says of a deleted project.
    return Answer(lplRetCode, binder_->DBProjectDelete(binder_->Handle(), folder_.c_str(), project_.c_str()));
}

HRESULT CTlDataBase::CopyProject(LPCWSTR lpcwszSrcFolderName, LPCWSTR lpcwszSrcProjectName,
                                 LPCWSTR lpcwszDestFolderName, LPCWSTR lpcwszDestProjectName, LONG lCreateFlag,
                                 LONG* lplRetCode) {
    if (!PointersPresent(lpcwszSrcFolderName, lpcwszSrcProjectName, lpcwszDestFolderName, lpcwszDestProjectName,
                         lplRetCode))
        return E_POINTER;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    AnsiTextHolder sourceFolder, sourceProject, destFolder, destProject;
    if (!sourceFolder.SetFromWide(lpcwszSrcFolderName) || !sourceProject.SetFromWide(lpcwszSrcProjectName) ||
        !destFolder.SetFromWide(lpcwszDestFolderName) || !destProject.SetFromWide(lpcwszDestProjectName))
        return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  binder_->DBProjectCopy(binder_->Handle(), sourceFolder.Get(), sourceProject.Get(),
                                         tl_database::kWholeProject, destFolder.Get(), destProject.Get(), lCreateFlag));
}

// ---- the item operations

bool CTlDataBase::ItemName(LONG kind, const char* part, LPCWSTR file, std::string& name, LONG* lplRetCode,
                           HRESULT& hr) {
    if (!CheckOpen(open_, lplRetCode, hr)) return false;
    const char* kindName = tl_database::KindName(kind);
    if (kindName == nullptr) {
        hr = Refuse(lplRetCode, tl_database::kUnknownDataKind);
        return false;
    }
    AnsiTextHolder ansi;
    if (!ansi.SetFromWide(file)) {
        hr = Refuse(lplRetCode, kOutOfMemory);
        return false;
    }
    name = std::string(kindName) + "!" + part + "!" + (ansi.Get() ? ansi.Get() : "");
    return true;
}

HRESULT CTlDataBase::ReadItem(LONG kind, const char* part, LPCWSTR file, LONG* size, BYTE** data, LONG* lplRetCode) {
    NullOutPointers(data);
    if (!PointersPresent(file, size, data, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    std::string name;
    if (!ItemName(kind, part, file, name, lplRetCode, hr)) return hr;
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), name.c_str(), size, nullptr); code != 0)
        return Answer(lplRetCode, code);
    if (*size < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(*size == 0 ? 1 : static_cast<std::size_t>(*size)));
    if (block == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), name.c_str(), size, block); code != 0) {
        CoTaskMemFree(block);
        return Answer(lplRetCode, code);
    }
    *data = block;
    return Answer(lplRetCode, 0);
}

HRESULT CTlDataBase::WriteItem(LONG kind, LPCWSTR file, LONG size, const BYTE* data, LONG* lplRetCode) {
    if (!PointersPresent(file, data, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    std::string name;
    if (!ItemName(kind, "All", file, name, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, binder_->DBProjectWrite(binder_->Handle(), name.c_str(), size, const_cast<BYTE*>(data)));
}

HRESULT CTlDataBase::ReadCondition(LONG kind, LPCWSTR file, LONG* size, BYTE** data, LONG* lplRetCode) {
    NullOutPointers(data);
    if (!PointersPresent(file, size, data, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    std::string name;
    if (!ItemName(kind, "All", file, name, lplRetCode, hr)) return hr;
    std::int32_t stored = *size;
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), name.c_str(), &stored, nullptr); code != 0)
        return Answer(lplRetCode, code);
    ByteBufferHolder buffer;
    if (stored <= 0 || !buffer.Allocate(static_cast<std::size_t>(stored))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), name.c_str(), &stored, buffer.Get());
        code != 0)
        return Answer(lplRetCode, code);
    const std::size_t read = std::min(buffer.Size(), static_cast<std::size_t>(std::max(stored, 0)));
    const std::size_t length = tl_database::DescribedLength(buffer.Get(), read);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length == 0 ? 1 : length));
    if (block == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(block, buffer.Get(), length);
    *size = static_cast<LONG>(length);
    *data = block;
    return Answer(lplRetCode, 0);
}

HRESULT CTlDataBase::WriteCondition(LONG kind, LPCWSTR file, LONG size, const BYTE* data, LONG* lplRetCode) {
    if (!PointersPresent(file, data, lplRetCode)) return E_POINTER;
    LONG written = size;
    if (size >= 2) written = static_cast<LONG>(tl_database::DescribedLength(data, static_cast<std::size_t>(size)));
    return WriteItem(kind, file, written, data, lplRetCode);
}

HRESULT CTlDataBase::TestItem(LONG kind, LPCWSTR file, LONG* lplRetCode) {
    if (!PointersPresent(file, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    std::string name;
    if (!ItemName(kind, "All", file, name, lplRetCode, hr)) return hr;
    std::int32_t size = 0;
    return Answer(lplRetCode, binder_->DBProjectRead(binder_->Handle(), name.c_str(), &size, nullptr));
}

HRESULT CTlDataBase::DeleteItem(LONG kind, LPCWSTR file, LONG* lplRetCode) {
    if (!PointersPresent(file, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    std::string name;
    if (!ItemName(kind, "All", file, name, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, binder_->DBDataDelete(binder_->Handle(), name.c_str()));
}

// ---- program, parameters, comments, device memory

HRESULT CTlDataBase::ProgramRead(LONG, LPCWSTR lpcwszFileName, LONG, LONG, LONG* lplProgramSize, BYTE** lppcProgram,
                                 LONG* lplRetCode) {
    return ReadItem(1, "All", lpcwszFileName, lplProgramSize, lppcProgram, lplRetCode);
}
HRESULT CTlDataBase::ProgramWrite(LONG, LPCWSTR lpcwszFileName, LONG, LONG, LONG lProgramSize, BYTE* lpcProgram, LONG,
                                  LONG, LONG* lplRetCode) {
    return WriteItem(1, lpcwszFileName, lProgramSize, lpcProgram, lplRetCode);
}
HRESULT CTlDataBase::ProgramSearch(LONG, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    return TestItem(1, lpcwszFileName, lplRetCode);
}

HRESULT CTlDataBase::ParameterRead(LONG, LONG, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData,
                                   LONG* lplRetCode) {
    return ReadItem(2, "All", lpcwszFileName, lplSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::ParameterWrite(LONG, LONG, LPCWSTR lpcwszFileName, LONG lSize, BYTE* lpcData, LONG* lplRetCode) {
    return WriteItem(2, lpcwszFileName, lSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::BoardParameterRead(LONG, LONG, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData,
                                        LONG* lplRetCode) {
    return ReadItem(2, "All", lpcwszFileName, lplSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::BoardParameterWrite(LONG, LONG, LPCWSTR lpcwszFileName, LONG lSize, BYTE* lpcData,
                                         LONG* lplRetCode) {
    return WriteItem(2, lpcwszFileName, lSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::ParameterSearch(LONG, LONG, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    return TestItem(2, lpcwszFileName, lplRetCode);
}
HRESULT CTlDataBase::BoardParameterSearch(LONG, LONG, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    return TestItem(2, lpcwszFileName, lplRetCode);
}

HRESULT CTlDataBase::CommentRead(LONG, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    return ReadItem(3, "All", lpcwszFileName, lplSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::CommentWrite(LONG, LPCWSTR lpcwszFileName, LONG lSize, BYTE* lpcData, LONG* lplRetCode) {
    return WriteItem(3, lpcwszFileName, lSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::CommentSearch(LONG, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    return TestItem(3, lpcwszFileName, lplRetCode);
}

// The whole item is returned; what the client hands in to select a part is not needed here.
HRESULT CTlDataBase::DeviceMemoryRead(LONG, LPCWSTR lpcwszFileName, LONG, BYTE*, LONG* lplDataSize, BYTE** lppcData,
                                      LONG* lplRetCode) {
    return ReadItem(4, "All", lpcwszFileName, lplDataSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::DeviceMemoryWrite(LONG, LPCWSTR lpcwszFileName, LONG lDataSize, BYTE* lpcData, LONG* lplRetCode) {
    return WriteItem(4, lpcwszFileName, lDataSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::DeviceInitialRead(LONG, LPCWSTR lpcwszFileName, LONG* lplDataSize, BYTE** lppcData,
                                       LONG* lplRetCode) {
    return ReadItem(5, "All", lpcwszFileName, lplDataSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::DeviceInitialWrite(LONG, LPCWSTR lpcwszFileName, LONG lDataSize, BYTE* lpcData, LONG* lplRetCode) {
    return WriteItem(5, lpcwszFileName, lDataSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::DeviceMemorySearch(LONG lKindFlag, LONG, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    switch (lKindFlag) {
    case 1: return TestItem(4, lpcwszFileName, lplRetCode);
    case 2: return TestItem(5, lpcwszFileName, lplRetCode);
    case 3: return NotBuiltYet(lplRetCode);
    default:
        if (!PointersPresent(lplRetCode)) return E_POINTER;
        return Refuse(lplRetCode, kUnknownKind);
    }
}

// ---- trace conditions

#define TL_DATA_BASE_CONDITIONS(Prefix, kind)                                                                \
    HRESULT CTlDataBase::Prefix##ConditionRead(LONG, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData, \
                                               LONG* lplRetCode) {                                           \
        return ReadCondition(kind, lpcwszFileName, lplSize, lppcData, lplRetCode);                           \
    }                                                                                                        \
    HRESULT CTlDataBase::Prefix##ConditionWrite(LONG, LPCWSTR lpcwszFileName, LONG lSize, BYTE* lpcData,     \
                                                LONG* lplRetCode) {                                          \
        return WriteCondition(kind, lpcwszFileName, lSize, lpcData, lplRetCode);                             \
    }                                                                                                        \
    HRESULT CTlDataBase::Prefix##Search(LONG, LPCWSTR lpcwszFileName, LONG* lplRetCode) {                    \
        return TestItem(kind, lpcwszFileName, lplRetCode);                                                   \
    }
TL_DATA_BASE_CONDITIONS(SamplingTrace, 6)
TL_DATA_BASE_CONDITIONS(StatusLatch, 7)
TL_DATA_BASE_CONDITIONS(ProgramTrace, 8)
TL_DATA_BASE_CONDITIONS(SfcTrace, 11)
#undef TL_DATA_BASE_CONDITIONS

HRESULT CTlDataBase::TraceConditionRead(LONG, LPCWSTR lpcwszFileName, LONG, LONG* lplSize, BYTE** lppcData,
                                        LONG* lplRetCode) {
    return ReadCondition(12, lpcwszFileName, lplSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::TraceConditionWrite(LONG, LPCWSTR lpcwszFileName, LONG, LONG lSize, BYTE* lpcData,
                                         LONG* lplRetCode) {
    return WriteCondition(12, lpcwszFileName, lSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::TraceSearch(LONG, LPCWSTR lpcwszFileName, LONG, LONG* lplRetCode) {
    return TestItem(12, lpcwszFileName, lplRetCode);
}

// ---- files

HRESULT CTlDataBase::Dir(LONG, LONG* lplCount, tagSTIFILELIST** lppstIFileList, LONG* lplRetCode) {
    NullOutPointers(lppstIFileList);
    if (!PointersPresent(lplCount, lppstIFileList, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t size = 4;
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), tl_database::kCountItem, &size, lplCount);
        code != 0)
        return Answer(lplRetCode, code);
    if (*lplCount <= 0) return Answer(lplRetCode, 0);
    // The list holds what it holds: a count beyond its entries is cut to them.
    std::int32_t held = 0;
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), tl_database::kListItem, &held, nullptr);
        code != 0)
        return Answer(lplRetCode, code);
    const std::size_t present = held > 0 ? static_cast<std::size_t>(held) / tl_database::kListEntryBytes : 0;
    const std::size_t count = std::min(static_cast<std::size_t>(*lplCount), present);
    if (count == 0) {
        *lplCount = 0;
        return Answer(lplRetCode, 0);
    }
    ByteBufferHolder list;
    if (!list.Allocate(count * tl_database::kListEntryBytes)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t bytes = static_cast<std::int32_t>(list.Size());
    if (const std::int32_t code = binder_->DBProjectRead(binder_->Handle(), tl_database::kListItem, &bytes, list.Get());
        code != 0)
        return Answer(lplRetCode, code);
    tagSTIFILELIST* out = nullptr;
    if (const std::int32_t code = FileListToClient(list.Get(), count, out); code != 0) return Refuse(lplRetCode, code);
    *lplCount = static_cast<LONG>(count);
    *lppstIFileList = out;
    return Answer(lplRetCode, 0);
}

HRESULT CTlDataBase::FileRead(LONG, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplSize, BYTE** lppcData,
                              LONG* lplRetCode) {
    return ReadItem(wFileType, "All", lpcwszFileName, lplSize, lppcData, lplRetCode);
}
HRESULT CTlDataBase::FileWrite(LONG, LPCWSTR lpcwszFileName, WORD wFileType, LONG lSize, BYTE* lpcData,
                               LONG* lplRetCode) {
    return WriteItem(wFileType, lpcwszFileName, lSize, lpcData, lplRetCode);
}
HRESULT CTlDataBase::FileSearch(LONG, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplRetCode) {
    return TestItem(wFileType, lpcwszFileName, lplRetCode);
}
HRESULT CTlDataBase::Delete(LONG, LPCWSTR lpcwszFileName, WORD wFileType, LONG* lplRetCode) {
    return DeleteItem(wFileType, lpcwszFileName, lplRetCode);
}

HRESULT CTlDataBase::HeaderRead(LONG, LPCWSTR lpcwszFileName, WORD wFileType, tagSTICOMMONHEADER* lpstIHeader,
                                LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpstIHeader, lplRetCode)) return E_POINTER;
    LONG size = 0;
    BYTE* data = nullptr;
    if (const HRESULT hr = ReadItem(wFileType, "Header", lpcwszFileName, &size, &data, lplRetCode); FAILED(hr))
        return hr;
    PlcCommonHeader header{};
    std::memset(header.bytes, 0xFF, sizeof header.bytes);
    std::memcpy(header.bytes, data, std::min(static_cast<std::size_t>(size), sizeof header.bytes));
    CoTaskMemFree(data);
    auto* title = static_cast<char16_t*>(CoTaskMemAlloc((tl_database::kTitleBytes + 1) * sizeof(char16_t)));
    if (title == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    tagSTICOMMONHEADER read{title, 0, 0};
    if (!HeaderFromLibrary(header, read)) {
        CoTaskMemFree(title);
        return Refuse(lplRetCode, kArgumentOutOfRange);
    }
    *lpstIHeader = read;
    return Answer(lplRetCode, 0);
}

HRESULT CTlDataBase::HeaderWrite(LONG, LPCWSTR lpcwszFileName, WORD wFileType, tagSTICOMMONHEADER* lpstIHeader,
                                 LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpstIHeader, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    std::string name;
    if (!ItemName(wFileType, "Header", lpcwszFileName, name, lplRetCode, hr)) return hr;
    PlcCommonHeader block{};
    HeaderToLibrary(*lpstIHeader, block);
    return Answer(lplRetCode, binder_->DBProjectWrite(binder_->Handle(), name.c_str(),
                                                      static_cast<PLC_I>(sizeof block.bytes), block.bytes));
}

}  // namespace twr::plcmw
