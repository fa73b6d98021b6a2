#include "plc_middleware/tl_sub_function.h"

#include <cstring>
#include <new>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/file_list_output.h"
#include "plc_middleware/ladder_project_files.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/text_containers.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace tl_sub_function {

// The instruction reply block: {u32 name (a twin reference to 32 bytes), u8 device count, u8
// P-code, u8 P-code detail, u8 condition, u16 device position}.
constexpr std::size_t kInstructionReplyBytes = 10;
constexpr std::size_t kInstructionNameBytes = 32;

HRESULT Result(LONG* lplRetCode, std::int32_t code) {
    return code == kOutOfMemory || code == kArgumentOutOfRange ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

// The two passes with two targets: `convert(first, second, firstSize, secondSize)` with null
// targets gives both sizes, then fills task memory of those sizes. Both targets are null unless
// the whole conversion succeeded.
template <typename Convert>
std::int32_t TwoTargets(Convert convert, BYTE*& first, std::int32_t& firstSize, BYTE*& second,
                        std::int32_t& secondSize) {
    first = second = nullptr;
    firstSize = secondSize = 0;
    if (const std::int32_t code = convert(nullptr, nullptr, &firstSize, &secondSize); code != 0) return code;
    if (firstSize < 0 || secondSize < 0) return kArgumentOutOfRange;
    auto* a = static_cast<BYTE*>(AllocateTaskMemory(static_cast<std::size_t>(firstSize)));
    auto* b = static_cast<BYTE*>(AllocateTaskMemory(static_cast<std::size_t>(secondSize)));
    std::int32_t code = a != nullptr && b != nullptr ? convert(a, b, &firstSize, &secondSize) : kOutOfMemory;
    if (code != 0) {
        CoTaskMemFree(a);
        CoTaskMemFree(b);
        return code;
    }
    first = a;
    second = b;
    return 0;
}

// The project types and their marker files, found in the project folder in any letter case.
constexpr std::int32_t kProjectTypeRefused = 0x04090001;
const char* MarkerOf(LONG type) { return type == 1 ? "Project.inf" : type == 2 ? "Ldra.cnf" : "Ldr.dat"; }
constexpr const char* kHeaderItem = "Project!Header!Project.inf";
constexpr HRESULT kNoDefaultsStatus = static_cast<HRESULT>(ladder::kNoDefaultParameters);

// The entry list {size, buffer} of a ladder-software data file: the sized buffers and their twin
// array with a twin reference to each buffer.
class LadderEntries {
public:
    // `count` entries with sizes 0 and no buffers: false when memory cannot be had.
    bool Create(std::int32_t count) {
        if (count < 0 || !buffers_.Create(static_cast<std::size_t>(count))) return false;
        count_ = count;
        return count == 0 || twins_.Allocate(static_cast<std::size_t>(count) * sizeof(PlcSizedBuffer));
    }
    // The buffers of the sizes the twins were given, each registered in its twin.
    bool Allocate() {
        for (std::int32_t k = 0; k < count_; ++k) buffers_[static_cast<std::size_t>(k)].size = Twin(k).size;
        if (count_ > 0 && !buffers_.AllocateBuffers()) return false;
        for (std::int32_t k = 0; k < count_; ++k) {
            const auto& item = buffers_[static_cast<std::size_t>(k)];
            PlcSizedBuffer twin{item.size, references_.Put(item.buffer)};
            if (item.buffer != nullptr && twin.buffer == 0) return false;
            std::memcpy(twins_.Get() + k * sizeof(PlcSizedBuffer), &twin, sizeof twin);
        }
        return true;
    }
    std::int32_t Count() const { return count_; }
    void* Twins() { return count_ > 0 ? static_cast<void*>(twins_.Get()) : nullptr; }

private:
    PlcSizedBuffer Twin(std::int32_t k) const {
        PlcSizedBuffer t;
        std::memcpy(&t, twins_.Get() + k * sizeof(PlcSizedBuffer), sizeof t);
        return t;
    }
    std::int32_t count_ = 0;
    SizedBufferArray buffers_;
    ByteBufferHolder twins_;
    TwinReferences references_;
};

// The three passes of the common layout into the ladder software's entries on an instance opened
// with OpenTransLDR: 0, the converter's code or kOutOfMemory.
std::int32_t ToLadderEntries(ConverterBinding& converter, WORD fileType, BYTE attribute, std::int32_t size,
                             const void* data, LadderEntries& entries) {
    std::int32_t count = 0;
    if (const std::int32_t code =
            converter.ChangeTesselToLDRData(fileType, attribute, size, const_cast<void*>(data), &count, nullptr);
        code != 0)
        return code;
    if (!entries.Create(count)) return kOutOfMemory;
    if (const std::int32_t code = converter.ChangeTesselToLDRData(fileType, attribute, size, const_cast<void*>(data),
                                                                  &count, entries.Twins());
        code != 0)
        return code;
    if (!entries.Allocate()) return kOutOfMemory;
    return converter.ChangeTesselToLDRData(fileType, attribute, size, const_cast<void*>(data), &count, entries.Twins());
}

// A new ANSI copy of each wide text; false when one cannot be had.
bool AnsiOf(AnsiTextHolder& holder, LPCWSTR wide) { return holder.SetFromWide(wide) && holder.Get() != nullptr; }

}  // namespace tl_sub_function

CTlSubFunction::CTlSubFunction(IUnknown* outer)
    : ObjectBase(TesselPcModule(), outer), projects_(std::make_unique<ProjectDataBaseBinder>()) {}

CTlSubFunction::~CTlSubFunction() {
    DropVersions();
    DropConverter();
}

IUnknown* CTlSubFunction::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlSubFunction2>(this)});
}

void CTlSubFunction::DropConverter() {
    if (!converter_) return;
    if (converter_->OpenedType() != 0) converter_->Close();
    converter_.reset();
}

void CTlSubFunction::DropVersions() {
    FreeArray(versions_);
    versions_ = nullptr;
    versionCount_ = 0;
}

HRESULT CTlSubFunction::ChangeInit(LONG lCpuType, WORD wDeviceSize, tagSTIDEVICESET* value3, LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    DropConverter();
    converter_.reset(new (std::nothrow) ConverterBinding());
    if (!converter_) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = converter_->Open(lCpuType, 0); code != 0) {
        converter_.reset();
        return Answer(lplRetCode, code);
    }
    if (const std::int32_t code = converter_->SetVersion(versionCount_, versions_); code != 0) {
        DropConverter();
        return Answer(lplRetCode, code);
    }
    LONG code = 0;
    if (const HRESULT hr = ranges_.Store(wDeviceSize, value3, code); FAILED(hr)) {
        DropConverter();
        return Refuse(lplRetCode, kOutOfMemory);
    }
    cpuType_ = lCpuType;
    return Answer(lplRetCode, 0);
}

HRESULT CTlSubFunction::SetVersion(LONG value1, LONG* value2, LONG* lplRetCode) {
    if (!value2 || !lplRetCode) return E_POINTER;
    if (value1 <= 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* copy = static_cast<std::int32_t*>(AllocateArray(static_cast<std::size_t>(value1) * sizeof(std::int32_t)));
    if (copy == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(copy, value2, static_cast<std::size_t>(value1) * sizeof(std::int32_t));
    DropVersions();
    versions_ = copy;
    versionCount_ = value1;
    if (converter_) return Answer(lplRetCode, converter_->SetVersion(versionCount_, versions_));
    return Answer(lplRetCode, 0);
}

HRESULT CTlSubFunction::CheckDeviceKind(tagSTIDEVNAME* value1, SHORT* lpsKind, LONG* lplRetCode) {
    if (!value1 || !lpsKind || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcDeviceName twin{};
    CopyDeviceName(*value1, twin);
    return Answer(lplRetCode, converter_->CheckDeviceKind(static_cast<void*>(&twin), static_cast<void*>(lpsKind)));
}

HRESULT CTlSubFunction::CheckEDeviceKind(tagSTIEDEVNAME* value1, SHORT* lpsKind, LONG* lplRetCode) {
    if (!value1 || !lpsKind || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcExtDeviceName twin{};
    CopyExtDeviceName(*value1, twin);
    return Answer(lplRetCode, converter_->CheckEDeviceKind(static_cast<void*>(&twin), static_cast<void*>(lpsKind)));
}

HRESULT CTlSubFunction::CheckDeviceRange(tagSTIDEVNAME* value1, SHORT* lpsRange, LONG* lplRetCode) {
    if (!value1 || !lpsRange || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcDeviceName twin{};
    CopyDeviceName(*value1, twin);
    return Answer(lplRetCode,
                  converter_->CheckDeviceRange(static_cast<void*>(&twin), RangeTable(), static_cast<void*>(lpsRange)));
}

HRESULT CTlSubFunction::CheckEDeviceRange(tagSTIEDEVNAME* value1, SHORT* lpsRange, LONG* lplRetCode) {
    if (!value1 || !lpsRange || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcExtDeviceName twin{};
    CopyExtDeviceName(*value1, twin);
    return Answer(lplRetCode,
                  converter_->CheckEDeviceRange(static_cast<void*>(&twin), RangeTable(), static_cast<void*>(lpsRange)));
}

HRESULT CTlSubFunction::ReadDeviceRange(BYTE cDevCode, BYTE cExtCode, DWORD* lpdwRange, LONG* lplRetCode) {
    if (!lpdwRange || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    return Answer(lplRetCode,
                  converter_->ReadDeviceRange(static_cast<std::int32_t>(cDevCode), static_cast<std::int32_t>(cExtCode),
                                              RangeTable(), static_cast<void*>(lpdwRange)));
}

HRESULT CTlSubFunction::FindInstructionList(BYTE cPcode, BYTE cInstructionCode, tagSTIINSTRUCTIONLIST* value3,
                                            LONG* lplRetCode) {
    if (!value3 || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    BYTE name[tl_sub_function::kInstructionNameBytes] = {};
    BYTE block[tl_sub_function::kInstructionReplyBytes] = {};
    const std::uint32_t preset = PlcTwinRefPut(name);
    if (preset == 0) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(block, &preset, 4);
    const std::int32_t code = converter_->FindInstructionList(
        static_cast<std::int32_t>(cPcode), static_cast<std::int32_t>(cInstructionCode), static_cast<void*>(block));
    // The converter may point the name elsewhere.
    std::uint32_t reference;
    std::memcpy(&reference, block, 4);
    const void* from = reference == preset ? name : PlcTwinRefGet(reference);
    if (code == 0) {
        if (from == nullptr) {
            PlcTwinRefDrop(preset);
            return Refuse(lplRetCode, kArgumentOutOfRange);
        }
        std::memcpy(value3->lpcName, from, tl_sub_function::kInstructionNameBytes);
        value3->ucDeviceCount = block[4];
        value3->ucPcode = block[5];
        value3->ucPcodeDetail = block[6];
        value3->ucCondition = block[7];
        std::memcpy(&value3->usDevicePosition, block + 8, 2);
    }
    PlcTwinRefDrop(preset);
    return Answer(lplRetCode, code);
}

HRESULT CTlSubFunction::CheckInstructionCode(LONG lPcodeSize, BYTE* lpcPcode, BYTE cPmFlag, SHORT* lpsResult,
                                             LONG* lplRetCode) {
    if (!lpcPcode || !lpsResult || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    TwinReferences references;
    std::uint32_t block[6] = {0, static_cast<std::uint32_t>(lPcodeSize), references.Put(lpcPcode), 0, 0, 0};
    return Answer(lplRetCode,
                  converter_->CheckInstructionCode2(static_cast<void*>(block), static_cast<std::int32_t>(cPmFlag),
                                                    RangeTable(), static_cast<void*>(lpsResult)));
}

HRESULT CTlSubFunction::ChangeCADToCommonData(LONG lCADType, LONG lDataType, LONG lCADSize, BYTE* lpcCADData,
                                              LONG* lplProgSize, BYTE** lppcProgData, LONG* lplCommentSize,
                                              BYTE** lppcCommentData, LONG* lplRetCode) {
    NullOutPointers(lppcProgData, lppcCommentData);
    if (!lpcCADData || !lplProgSize || !lppcProgData || !lplCommentSize || !lppcCommentData || !lplRetCode)
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    BYTE *program = nullptr, *comment = nullptr;
    std::int32_t programSize = 0, commentSize = 0;
    const std::int32_t code = tl_sub_function::TwoTargets(
        [&](BYTE* p, BYTE* c, std::int32_t* ps, std::int32_t* cs) {
            return converter_->ChangeCADToTesselData(lCADType, lDataType, lCADSize, static_cast<void*>(lpcCADData), ps,
                                                     static_cast<void*>(p), cs, static_cast<void*>(c), RangeTable());
        },
        program, programSize, comment, commentSize);
    if (code != 0) return tl_sub_function::Result(lplRetCode, code);
    *lplProgSize = programSize;
    *lppcProgData = program;
    *lplCommentSize = commentSize;
    *lppcCommentData = comment;
    return Answer(lplRetCode, 0);
}

HRESULT CTlSubFunction::ChangeCommonToCADData(LONG lDataType, LONG lCADType, LONG lProgSize, BYTE* lpcProgData,
                                              LONG lCommentSize, BYTE* lpcCommentData, LONG* lplCADSize,
                                              BYTE** lppcCADData, LONG* lplRetCode) {
    NullOutPointers(lppcCADData);
    if (!lplCADSize || !lppcCADData || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    std::int32_t size = 0;
    if (const std::int32_t code = converter_->ChangeTesselToCADData(
            lDataType, lCADType, lProgSize, static_cast<void*>(lpcProgData), lCommentSize,
            static_cast<void*>(lpcCommentData), &size, nullptr, RangeTable());
        code != 0)
        return Answer(lplRetCode, code);
    if (size < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* cad = static_cast<BYTE*>(AllocateTaskMemory(static_cast<std::size_t>(size)));
    if (cad == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = converter_->ChangeTesselToCADData(
            lDataType, lCADType, lProgSize, static_cast<void*>(lpcProgData), lCommentSize,
            static_cast<void*>(lpcCommentData), &size, static_cast<void*>(cad), RangeTable());
        code != 0) {
        CoTaskMemFree(cad);
        return Answer(lplRetCode, code);
    }
    *lplCADSize = size;
    *lppcCADData = cad;
    return Answer(lplRetCode, 0);
}

// ---- ladder project data

HRESULT CTlSubFunction::ReadBackyardProject(LONG lProjectType, LPCWSTR lpcwszFolder, LPCWSTR lpcwszProjectName,
                                            LONG* lplFileCount, tagSTIFILELIST** value5, LONG* lplRetCode) {
    NullOutPointers(value5);
    if (!lpcwszFolder || !lpcwszProjectName || !lplFileCount || !value5 || !lplRetCode) return E_POINTER;
    AnsiTextHolder folder, project;
    if (!tl_sub_function::AnsiOf(folder, lpcwszFolder) || !tl_sub_function::AnsiOf(project, lpcwszProjectName))
        return Refuse(lplRetCode, kOutOfMemory);
    ProjectDataBaseBinder& db = *projects_;
    if (const std::int32_t code = db.DBApplicationProjectOpen(db.Handle(), folder.Get(), project.Get(), lProjectType);
        code != 0)
        return Answer(lplRetCode, code);
    const auto closed = [&](std::int32_t code) {
        db.DBApplicationProjectClose(db.Handle());
        return tl_sub_function::Result(lplRetCode, code);
    };
    std::int32_t count = 0;
    if (const std::int32_t code = db.DBApplicationProjectFileListRead(db.Handle(), &count, nullptr); code != 0)
        return closed(code);
    if (count < 0) return closed(kArgumentOutOfRange);
    ByteBufferHolder entries;
    std::int32_t listed = count;
    if (count > 0) {
        if (!entries.Allocate(static_cast<std::size_t>(count) * sizeof(PlcFileListEntry))) return closed(kOutOfMemory);
        if (const std::int32_t code = db.DBApplicationProjectFileListRead(db.Handle(), &listed, entries.Get());
            code != 0)
            return closed(code);
        if (listed < 0 || listed > count) listed = count;  // never more than the buffer holds
    }
    if (const std::int32_t code = FileListToClient(entries.Get(), static_cast<std::size_t>(listed), *value5); code != 0)
        return closed(code);
    db.DBApplicationProjectClose(db.Handle());
    *lplFileCount = listed;
    return Answer(lplRetCode, 0);
}

HRESULT CTlSubFunction::ReadBackyardData(LONG lProjectType, LPCWSTR value2, LPCWSTR value3, LPCWSTR value4,
                                         WORD wFileType, BYTE cAttribute, LONG* lplSize, BYTE** lppcFileData,
                                         LONG* lplRetCode) {
    NullOutPointers(lppcFileData);
    if (!value2 || !value3 || !value4 || !lplSize || !lppcFileData || !lplRetCode) return E_POINTER;
    AnsiTextHolder folder, project, file;
    if (!tl_sub_function::AnsiOf(folder, value2) || !tl_sub_function::AnsiOf(project, value3) ||
        !tl_sub_function::AnsiOf(file, value4))
        return Refuse(lplRetCode, kOutOfMemory);
    std::unique_ptr<ConverterBinding> converter(new (std::nothrow) ConverterBinding());
    if (!converter) return Refuse(lplRetCode, kOutOfMemory);
    ProjectDataBaseBinder& db = *projects_;
    if (const std::int32_t code = db.DBApplicationProjectOpen(db.Handle(), folder.Get(), project.Get(), lProjectType);
        code != 0)
        return Answer(lplRetCode, code);
    bool opened = false;
    const auto closed = [&](std::int32_t code) {
        db.DBApplicationProjectClose(db.Handle());
        if (opened) converter->Close();
        return tl_sub_function::Result(lplRetCode, code);
    };
    if (const std::int32_t code = converter->OpenTransLDR(cpuType_, 0, lProjectType); code != 0) return closed(code);
    opened = true;
    std::int32_t count = 0;
    const auto read = [&](void* list) {
        return db.DBApplicationProjectRead(db.Handle(), file.Get(), wFileType, cAttribute, &count, list);
    };
    if (const std::int32_t code = read(nullptr); code != 0) return closed(code);
    tl_sub_function::LadderEntries entries;
    if (!entries.Create(count)) return closed(kOutOfMemory);
    if (const std::int32_t code = read(entries.Twins()); code != 0) return closed(code);
    if (!entries.Allocate()) return closed(kOutOfMemory);
    if (const std::int32_t code = read(entries.Twins()); code != 0) return closed(code);
    BYTE* data = nullptr;
    std::int32_t size = 0;
    if (const std::int32_t code =
            converter->ChangeLDRToTesselData(wFileType, cAttribute, entries.Count(), entries.Twins(), &size, nullptr);
        code != 0)
        return closed(code);
    if (size < 0) return closed(kArgumentOutOfRange);
    data = static_cast<BYTE*>(AllocateTaskMemory(static_cast<std::size_t>(size)));
    if (data == nullptr) return closed(kOutOfMemory);
    if (const std::int32_t code = converter->ChangeLDRToTesselData(wFileType, cAttribute, entries.Count(),
                                                                   entries.Twins(), &size, static_cast<void*>(data));
        code != 0) {
        CoTaskMemFree(data);
        return closed(code);
    }
    db.DBApplicationProjectClose(db.Handle());
    converter->Close();
    *lplSize = size;
    *lppcFileData = data;
    return Answer(lplRetCode, 0);
}

HRESULT CTlSubFunction::WriteBackyardData(LONG lProjectType, LPCWSTR value2, LPCWSTR value3, LPCWSTR value4,
                                          WORD wFileType, BYTE cAttribute, LONG lSize, BYTE* lpcFileData,
                                          LONG* lplRetCode) {
    if (!value2 || !value3 || !value4 || !lplRetCode || (lSize > 0 && !lpcFileData)) return E_POINTER;
    if (lProjectType < 1 || lProjectType > 3) return Answer(lplRetCode, tl_sub_function::kProjectTypeRefused);
    if (lSize < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    AnsiTextHolder folderText, project, file;
    if (!tl_sub_function::AnsiOf(folderText, value2) || !tl_sub_function::AnsiOf(project, value3) ||
        !tl_sub_function::AnsiOf(file, value4))
        return Refuse(lplRetCode, kOutOfMemory);
    // The client's folder and project become paths: only that folder, its project folder and its
    // parent are written.
    std::filesystem::path folderPath;
    if (const std::int32_t code = ladder::ProjectPaths(folderText.Get(), project.Get(), folderPath); code != 0)
        return Refuse(lplRetCode, code);
    const std::string folder = folderPath.string();
    const std::filesystem::path projectFolder = folderPath / project.Get();
    std::error_code ec;
    const bool isNew = !std::filesystem::is_regular_file(
        ladder::LadderFile(projectFolder, tl_sub_function::MarkerOf(lProjectType)), ec);
    // A new project takes its header from the data.
    if (isNew && static_cast<std::size_t>(lSize) < ladder::kHeaderBytes) return Refuse(lplRetCode, kArgumentOutOfRange);
    std::unique_ptr<ConverterBinding> converter(new (std::nothrow) ConverterBinding());
    if (!converter) return Refuse(lplRetCode, kOutOfMemory);
    ProjectDataBaseBinder& db = *projects_;
    // One data file into the project: the common layout to the ladder software's entries, written.
    const auto store = [&](const char* name, WORD type, BYTE attribute, std::int32_t size, const void* data) {
        if (const std::int32_t code =
                db.DBApplicationProjectOpen(db.Handle(), folder.c_str(), project.Get(), lProjectType);
            code != 0)
            return code;
        std::int32_t code = converter->OpenTransLDR(cpuType_, 0, lProjectType);
        tl_sub_function::LadderEntries entries;
        if (code == 0) code = tl_sub_function::ToLadderEntries(*converter, type, attribute, size, data, entries);
        if (code == 0)
            code = db.DBApplicationProjectWrite(db.Handle(), name, type, attribute, entries.Count(), entries.Twins());
        db.DBApplicationProjectClose(db.Handle());
        if (converter->OpenedType() != 0) converter->Close();
        return code;
    };
    if (const std::int32_t code = store(file.Get(), wFileType, cAttribute, lSize, lpcFileData); code != 0)
        return tl_sub_function::Result(lplRetCode, code);
    if (!isNew) return Answer(lplRetCode, 0);
    unsigned char header[ladder::kHeaderBytes];
    std::memcpy(header, lpcFileData, sizeof header);
    bool noDefaults = false;
    if (wFileType != 2) {
        std::vector<unsigned char> parameters;
        const std::int32_t code = ladder::ReadDefaultParameters(cpuType_, header, parameters);
        if (code == ladder::kNoDefaultParameters) {
            noDefaults = true;
        } else if (code != 0) {
            return Answer(lplRetCode, code);
        } else if (const std::int32_t stored = store(ladder::ParameterFileName(lProjectType), 2, 0,
                                                     static_cast<std::int32_t>(parameters.size()), parameters.data());
                   stored != 0) {
            return tl_sub_function::Result(lplRetCode, stored);
        }
    }
    if (const std::int32_t code = WriteProjectFiles(lProjectType, folder, project.Get(), header); code != 0)
        return Answer(lplRetCode, code);
    *lplRetCode = 0;
    return noDefaults ? tl_sub_function::kNoDefaultsStatus : S_OK;
}

std::int32_t CTlSubFunction::WriteProjectFiles(LONG type, const std::string& folder, const std::string& project,
                                               const unsigned char* header) {
    const std::filesystem::path folderPath(folder);
    if (type == 1) {
        std::string cpuName;
        if (const std::int32_t code = ladder::CpuNameOf(cpuType_, cpuName); code != 0) return code;
        if (const std::int32_t code = ladder::AppendProjectFile(folderPath / project, cpuName, cpuType_); code != 0)
            return code;
        ProjectDataBaseBinder& db = *projects_;
        if (const std::int32_t code = db.DBProjectCreate(db.Handle(), folder.c_str(), project.c_str()); code != 0)
            return code;
        std::vector<unsigned char> item = ladder::ProjectHeaderItem(cpuType_);
        const std::int32_t code =
            db.DBProjectWrite(db.Handle(), tl_sub_function::kHeaderItem, static_cast<std::int32_t>(item.size()),
                              static_cast<void*>(item.data()));
        db.DBProjectClose(db.Handle());
        return code;
    }
    ladder::LadderModel model;
    if (const std::int32_t code = ladder::LadderModelOf(cpuType_, model); code != 0) return code;
    return type == 3 ? ladder::WriteType3Files(folderPath, project, header, model)
                     : ladder::WriteType2Files(folderPath, project, header, model);
}

}  // namespace twr::plcmw
