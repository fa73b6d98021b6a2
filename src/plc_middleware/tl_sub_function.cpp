#include "plc_middleware/tl_sub_function.h"

#include <cstring>
#include <new>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"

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

}  // namespace tl_sub_function

using namespace tl_sub_function;

CTlSubFunction::CTlSubFunction(IUnknown* outer) : ObjectBase(TesselPcModule(), outer) {}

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
    BYTE name[kInstructionNameBytes] = {};
    BYTE block[kInstructionReplyBytes] = {};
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
        std::memcpy(value3->lpcName, from, kInstructionNameBytes);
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
    const std::int32_t code = TwoTargets(
        [&](BYTE* p, BYTE* c, std::int32_t* ps, std::int32_t* cs) {
            return converter_->ChangeCADToTesselData(lCADType, lDataType, lCADSize, static_cast<void*>(lpcCADData), ps,
                                                     static_cast<void*>(p), cs, static_cast<void*>(c), RangeTable());
        },
        program, programSize, comment, commentSize);
    if (code != 0) return Result(lplRetCode, code);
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

}  // namespace twr::plcmw
