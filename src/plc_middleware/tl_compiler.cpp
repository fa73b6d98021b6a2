#include "plc_middleware/tl_compiler.h"

#include <cstring>
#include <new>

#include "plc_middleware/method_frame.h"

namespace twr::plcmw {

namespace tl_compiler {

// A call made before the call that enables it.
constexpr std::int32_t kOutOfOrder = 0x1000FF01;

template <typename T>
PLC_X Word(T* pointer) {
    return reinterpret_cast<PLC_X>(pointer);
}
inline PLC_X Word(LONG value) { return static_cast<PLC_X>(value); }

// The 96-byte record the library takes by value: the settings record first, then (for a compile
// session) the count, the array and the last value; every other byte 0.
PlcCompileRecord SettingsRecord(const tagSTICOMPILESETTINGS& settings) {
    static_assert(sizeof(tagSTICOMPILESETTINGS) + sizeof(LONG) + sizeof(LONG*) + sizeof(LONG) <=
                  sizeof(PlcCompileRecord));
    PlcCompileRecord record{};
    std::memcpy(&record, &settings, sizeof settings);
    return record;
}
PlcCompileRecord SessionRecord(const tagSTICOMPILESETTINGS& settings, LONG count, LONG* values, LONG last) {
    PlcCompileRecord record = SettingsRecord(settings);
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    std::size_t at = sizeof settings;
    std::memcpy(bytes + at, &count, sizeof count);
    at += sizeof count;
    std::memcpy(bytes + at, &values, sizeof values);
    at += sizeof values;
    std::memcpy(bytes + at, &last, sizeof last);
    return record;
}

}  // namespace tl_compiler

CTlCompiler::CTlCompiler(IUnknown* outer)
    : ObjectBase(TesselPcModule(), outer), binder_(new (std::nothrow) CompilerBinder) {}

// The binder goes with the object: the library instance is deleted and the library unloaded.
CTlCompiler::~CTlCompiler() = default;

IUnknown* CTlCompiler::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlCompiler>(this)});
}

// The frame of the methods with a result code: no binder, then the flag the call needs, then the
// entry's result as the code.
#define TL_COMPILER_FRAME(needed, call)                                 \
    if (lplRetCode == nullptr) return E_POINTER;                        \
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);      \
    if (!(needed)) return Refuse(lplRetCode, tl_compiler::kOutOfOrder); \
    return Answer(lplRetCode, call)

HRESULT CTlCompiler::ChangeInit(tagSTICOMPILERINIT stInit, LONG* lplRetCode) {
    if (lplRetCode == nullptr) return E_POINTER;
    initialised_ = false;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    const std::int32_t code =
        binder_->ChangeInit(binder_->Handle(), stInit.lpszProjectFolder, stInit.lCpuType, stInit.lReserved);
    initialised_ = code == 0;
    return Answer(lplRetCode, code);
}

HRESULT CTlCompiler::CompileStart(LONG lMode, tagSTICOMPILESETTINGS stSettings, LONG lCount, LONG* lplValues,
                                  LONG lLast, LONG* lplRetCode) {
    if (lplRetCode == nullptr) return E_POINTER;
    compiling_ = false;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (!initialised_) return Refuse(lplRetCode, tl_compiler::kOutOfOrder);
    const std::int32_t code = binder_->CompileStart(
        binder_->Handle(), lMode, tl_compiler::SessionRecord(stSettings, lCount, lplValues, lLast), lplValues, lLast);
    compiling_ = code == 0;
    return Answer(lplRetCode, code);
}

HRESULT CTlCompiler::Compile(LONG lUnitNumber, PlcCompileUnit* lpstUnit, LONG lValue, BYTE* lpcFlag, LONG* lplSize,
                             BYTE** lppcCode, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(compiling_, binder_->Compile(binder_->Handle(), Word(lUnitNumber), Word(lpstUnit), Word(lValue),
                                                   Word(lpcFlag), Word(lplSize), Word(lppcCode)));
}

HRESULT CTlCompiler::GetCompilePCodeSize(LONG* lplSize, LONG* lplRetCode) {
    TL_COMPILER_FRAME(compiling_, binder_->GetCompilePCodeSize(binder_->Handle(), tl_compiler::Word(lplSize)));
}

HRESULT CTlCompiler::CompileEnd(LONG* lplRetCode) {
    if (lplRetCode == nullptr) return E_POINTER;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (!compiling_) return Refuse(lplRetCode, tl_compiler::kOutOfOrder);
    // The session ends whatever the library answers.
    const std::int32_t code = binder_->CompileEnd(binder_->Handle());
    compiling_ = false;
    return Answer(lplRetCode, code);
}

HRESULT CTlCompiler::Link(LONG lCount, const char* const* lppszUnits, LONG lValue, LONG* lplResultCount,
                          PlcLinkResult** lppstResults, LONG* lplProgressCount, PlcProgressEntry** lppstProgress,
                          LONG* lplRetCode) {
    using tl_compiler::Word;
    if (lplRetCode == nullptr) return E_POINTER;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (!initialised_) return Refuse(lplRetCode, tl_compiler::kOutOfOrder);
    const std::int32_t code = binder_->Link(binder_->Handle(), Word(lCount), Word(lppszUnits), Word(lValue),
                                            Word(lplResultCount), Word(lppstResults));
    // What the link reported, whatever its result.
    binder_->GetProgress(binder_->Handle(), 0, lplProgressCount, lppstProgress);
    return Answer(lplRetCode, code);
}

HRESULT CTlCompiler::GetPCode(LONG lCount, const char* const* lppszPrograms, LONG* lplEntryCount,
                              PlcPCodeEntry** lppstEntries, LONG* lplProgressCount, PlcProgressEntry** lppstProgress,
                              LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(initialised_,
                      binder_->GetPCode(binder_->Handle(), Word(lCount), Word(lppszPrograms), Word(lplEntryCount),
                                        Word(lppstEntries), Word(lplProgressCount), Word(lppstProgress)));
}

HRESULT CTlCompiler::GetPCodeInfo(LONG lCount, const char* const* lppszPrograms, LONG* lplEntryCount,
                                  PlcPCodeInfoEntry** lppstEntries, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(initialised_, binder_->GetPCodeInfo(binder_->Handle(), Word(lCount), Word(lppszPrograms),
                                                          Word(lplEntryCount), Word(lppstEntries)));
}

HRESULT CTlCompiler::Load(const char* lpszPath, LONG* lplRetCode) {
    TL_COMPILER_FRAME(initialised_, binder_->Load(binder_->Handle(), tl_compiler::Word(lpszPath)));
}

HRESULT CTlCompiler::Save(const char* lpszPath, LONG* lplRetCode) {
    TL_COMPILER_FRAME(initialised_, binder_->Save(binder_->Handle(), tl_compiler::Word(lpszPath)));
}

HRESULT CTlCompiler::Commit(LONG lValue, LONG* lplRetCode) {
    TL_COMPILER_FRAME(initialised_, binder_->Commit(binder_->Handle(), tl_compiler::Word(lValue)));
}

HRESULT CTlCompiler::GetDeviceAssignment(LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(initialised_, binder_->GetDeviceAssignment(binder_->Handle(), Word(lplSize), Word(lppcData)));
}

HRESULT CTlCompiler::GetSystemAddress(LONG lValue, const char* lpszLabel, LONG* lplStep, char** lppszUnit,
                                      LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(compiling_, binder_->GetSystemAddress(binder_->Handle(), Word(lValue), Word(lpszLabel),
                                                            Word(lplStep), Word(lppszUnit)));
}

HRESULT CTlCompiler::InitializeAddressConverter(tagSTICOMPILESETTINGS stSettings, LONG* lplRetCode) {
    if (lplRetCode == nullptr) return E_POINTER;
    converter_ = false;
    if (!binder_) return Refuse(lplRetCode, kLibraryNotAvailable);
    const std::int32_t code =
        binder_->InitializeAddressConverter(binder_->Handle(), tl_compiler::SettingsRecord(stSettings));
    converter_ = code == 0;
    return Answer(lplRetCode, code);
}

HRESULT CTlCompiler::IECToPLEXAAddress(const char* lpszIec, LONG lValue1, LONG lValue2, LONG lValue3,
                                       LONG* lplDeviceCode, char** lppszDevice, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_,
                      binder_->IECToPLEXAAddress(binder_->Handle(), Word(lpszIec), Word(lValue1), Word(lValue2),
                                                 Word(lValue3), Word(lplDeviceCode), Word(lppszDevice)));
}

HRESULT CTlCompiler::CheckIECAddress(const char* lpszIec, LONG lValue1, LONG lValue2, LONG* lplDeviceCode,
                                     LONG* lplWidthClass, LONG* lplNumber, LONG* lplBit, char** lppszIec,
                                     LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_, binder_->CheckIECAddress(binder_->Handle(), Word(lpszIec), Word(lValue1),
                                                           Word(lValue2), Word(lplDeviceCode), Word(lplWidthClass),
                                                           Word(lplNumber), Word(lplBit), Word(lppszIec)));
}

HRESULT CTlCompiler::IECToStructure(const char* lpszIec, PlcAddressStructure* lpstAddress, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_, binder_->IECToStructure(binder_->Handle(), Word(lpszIec), Word(lpstAddress)));
}

HRESULT CTlCompiler::PLEXAToIECAddress(const char* lpszDevice, LONG lWidthClass, LONG lValue1, LONG lValue2,
                                       LONG* lplWidthClass, char** lppszIec, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_,
                      binder_->PLEXAToIECAddress(binder_->Handle(), Word(lpszDevice), Word(lWidthClass), Word(lValue1),
                                                 Word(lValue2), Word(lplWidthClass), Word(lppszIec)));
}

HRESULT CTlCompiler::CheckPLEXAAddress(const char* lpszDevice, LONG lWidthClass, LONG lValue, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_,
                      binder_->CheckPLEXAAddress(binder_->Handle(), Word(lpszDevice), Word(lWidthClass), Word(lValue)));
}

HRESULT CTlCompiler::PLEXAToStructure(const char* lpszDevice, PlcAddressStructure* lpstAddress, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_, binder_->PLEXAToStructure(binder_->Handle(), Word(lpszDevice), Word(lpstAddress)));
}

HRESULT CTlCompiler::CheckAddress(const char* lpszAddress, LONG lValue, LONG* lplNotation, char* lpcArea, char* lpcSize,
                                  LONG* lplNumber, LONG* lplRetCode) {
    using tl_compiler::Word;
    TL_COMPILER_FRAME(converter_,
                      binder_->CheckAddress(binder_->Handle(), Word(lpszAddress), Word(lValue), Word(lplNotation),
                                            Word(lpcArea), Word(lpcSize), Word(lplNumber)));
}

#undef TL_COMPILER_FRAME

// The last two answer with the entry's result itself: S_OK whatever it is, or E_FAIL with the
// answer untouched while the converter is not ready.
HRESULT CTlCompiler::IsBitDesignationAllowed(const char* lpszAddress, LONG* lplAnswer) {
    if (lplAnswer == nullptr) return E_POINTER;
    if (!binder_ || !converter_) return E_FAIL;
    *lplAnswer = binder_->IsBitDesignationAllowed(binder_->Handle(), tl_compiler::Word(lpszAddress));
    return S_OK;
}

HRESULT CTlCompiler::StringToAddressType(const char* lpszAddress, LONG* lplDeviceCode, LONG* lplNumber,
                                         char** lppszDevice, LONG* lplAnswer) {
    using tl_compiler::Word;
    if (lplAnswer == nullptr) return E_POINTER;
    if (!binder_ || !converter_) return E_FAIL;
    *lplAnswer = binder_->StringToAddressType(binder_->Handle(), Word(lpszAddress), Word(lplDeviceCode),
                                              Word(lplNumber), Word(lppszDevice));
    return S_OK;
}

}  // namespace twr::plcmw
