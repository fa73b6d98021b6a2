#include "plc_middleware/tl_program_code.h"

#include <cstring>
#include <limits>
#include <new>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_device_code.h"

namespace twr::plcmw {

namespace tl_program_code {

// The offsets of the packed SFC chart.
constexpr std::size_t kSfcChambersAt = 8;
constexpr std::size_t kSfcStepPtrAt = 9224;
constexpr std::size_t kSfcTranPtrAt = 10248;
constexpr std::size_t kSfcStepLblAt = 11272;
constexpr std::size_t kSfcStepComtAt = 12296;
constexpr std::size_t kSfcTranComtAt = 13320;
constexpr std::size_t kSfcUndefLblAt = 14344;
constexpr std::size_t kSfcStepsAt = 15368;
constexpr std::size_t kSfcTransAt = 18952;
// The ladder block of a grid: {u8 width, u8 rows, i32 text size, u32 text, u8 display size}, then
// the chambers; the reply block of the way back: {u8 width, u8 rows, u32 text target, u8 display
// size, u32 chamber working area}.
constexpr std::size_t kLadderHeadBytes = 11;
constexpr std::size_t kLadderReplyBytes = 11;
// The ladder entry's capacity word beyond the P-code.
constexpr std::int32_t kLadderCapacitySlack = 32;
// The kind the SFC and ladder entries take.
constexpr std::int32_t kChartKind = 1;

// Task memory of `count` entries of `bytes` each; null when the size does not fit or the memory
// cannot be had.
void* TaskArray(std::size_t count, std::size_t bytes) {
    if (bytes != 0 && count > std::numeric_limits<std::int32_t>::max() / bytes) return nullptr;
    return AllocateTaskMemory(count * bytes);
}

// The two passes of a conversion for the client: `convert(target, size)` with a null target gives
// the size, then fills task memory of that size. 0, the converter's code or kOutOfMemory; `out` is
// null unless the whole conversion succeeded.
template <typename Convert>
std::int32_t TwoPasses(Convert convert, BYTE*& out, std::int32_t& size) {
    out = nullptr;
    size = 0;
    if (const std::int32_t code = convert(nullptr, &size); code != 0) return code;
    if (size < 0) return kArgumentOutOfRange;
    auto* block = static_cast<BYTE*>(AllocateTaskMemory(static_cast<std::size_t>(size)));
    if (block == nullptr) return kOutOfMemory;
    if (const std::int32_t code = convert(block, &size); code != 0) {
        CoTaskMemFree(block);
        return code;
    }
    out = block;
    return 0;
}

// A server code or a converter code as the method's answer.
HRESULT Result(LONG* lplRetCode, std::int32_t code) {
    return code == kOutOfMemory || code == kArgumentOutOfRange ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

// A device name twin as the two argument words the converter takes by value.
void NameWords(const tagSTIDEVNAME& device, std::int32_t& low, std::int32_t& high) {
    PlcDeviceName twin{};
    CopyDeviceName(device, twin);
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, &twin, sizeof twin);
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + 4, 4);
}

// The timer/counter values as their 6-byte twins, in an array of the array allocator (null for
// none). False when the count is negative or the array cannot be had.
bool TcTwins(LONG count, const tagSTITCVALUE* values, PlcThreeWords*& twins) {
    twins = nullptr;
    if (count < 0) return false;
    if (count == 0) return true;
    twins = static_cast<PlcThreeWords*>(AllocateArray(static_cast<std::size_t>(count) * sizeof(PlcThreeWords)));
    if (twins == nullptr) return false;
    for (LONG i = 0; i < count; ++i) CopyThreeWords(values[i], twins[i]);
    return true;
}

void SetWord(std::uint32_t* block, std::size_t index, std::uint32_t value) { block[index] = value; }
void PutShort(BYTE* at, SHORT value) { std::memcpy(at, &value, 2); }
SHORT GetShort(const BYTE* at) {
    SHORT v;
    std::memcpy(&v, at, 2);
    return v;
}

// The task memory a method hands out, freed together unless the method keeps it.
class HandedOut {
public:
    HandedOut() = default;
    ~HandedOut() {
        if (!kept_)
            for (std::size_t i = 0; i < count_; ++i) {
                CoTaskMemFree(*slots_[i]);
                *slots_[i] = nullptr;
            }
    }
    HandedOut(const HandedOut&) = delete;
    HandedOut& operator=(const HandedOut&) = delete;
    // Task memory of `count` entries of `bytes` into `*out`; false when it cannot be had.
    template <typename T>
    bool Take(T** out, std::size_t count, std::size_t bytes) {
        *out = static_cast<T*>(TaskArray(count, bytes));
        if (*out == nullptr) return false;
        slots_[count_++] = reinterpret_cast<void**>(out);
        return true;
    }
    void Keep() { kept_ = true; }

private:
    void** slots_[12] = {};
    std::size_t count_ = 0;
    bool kept_ = false;
};

}  // namespace tl_program_code

CTlProgramCode::CTlProgramCode(IUnknown* outer)
    : ObjectBase(TesselPcModule(), outer),
      converter_(std::make_unique<ConverterBinding>()),
      areas_(std::make_unique<WorkAreas>()) {}

CTlProgramCode::~CTlProgramCode() {
    DropVersions();
    if (converter_ && opened_) converter_->Close();
}

IUnknown* CTlProgramCode::FindInterface(REFIID riid) {
    return com::FindInterfaceIn(riid, {com::ChainEntry<ICTlProgramCode3>(this)});
}

void CTlProgramCode::DropVersions() {
    FreeArray(versions_);
    versions_ = nullptr;
    versionCount_ = 0;
}

HRESULT CTlProgramCode::ChangeInit(LONG lCpuType, WORD wDeviceSize, tagSTIDEVICESET* lpstIDeviceSet, LONG* lplRetCode) {
    if (!lplRetCode) return E_POINTER;
    // An object whose converter went with a refused version list makes a new one, so it recovers.
    if (!converter_) {
        converter_.reset(new (std::nothrow) ConverterBinding());
        if (!converter_) return Refuse(lplRetCode, kOutOfMemory);
    }
    if (opened_) {
        converter_->Close();
        opened_ = false;
    }
    if (const std::int32_t code = converter_->Open(lCpuType, 0); code != 0) return Answer(lplRetCode, code);
    if (const std::int32_t code = converter_->SetVersion(versionCount_, versions_); code != 0) {
        converter_.reset();
        return Answer(lplRetCode, code);
    }
    LONG code = 0;
    if (const HRESULT hr = ranges_.Store(wDeviceSize, lpstIDeviceSet, code); FAILED(hr)) {
        converter_->Close();
        return Refuse(lplRetCode, kOutOfMemory);
    }
    opened_ = true;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::SetVersion(LONG lCount, LONG* lplVersion, LONG* lplRetCode) {
    if (!lplVersion || !lplRetCode) return E_POINTER;
    if (lCount <= 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* copy = static_cast<std::int32_t*>(AllocateArray(static_cast<std::size_t>(lCount) * sizeof(std::int32_t)));
    if (copy == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(copy, lplVersion, static_cast<std::size_t>(lCount) * sizeof(std::int32_t));
    DropVersions();
    versions_ = copy;
    versionCount_ = lCount;
    if (opened_ && converter_) return Answer(lplRetCode, converter_->SetVersion(versionCount_, versions_));
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::GetErrorOffset(LONG* lplErrorOffset, LONG* lplRetCode) {
    if (!lplErrorOffset || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    return Answer(lplRetCode, converter_->GetErrorOffset(lplErrorOffset));
}

HRESULT CTlProgramCode::GetPCodeStepSize(LONG lPcodeSize, BYTE* lpcPcode, LONG* lplStepSize, LONG* lplRetCode) {
    if (!lpcPcode || !lplStepSize || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    return Answer(lplRetCode, converter_->GetStepSize(lPcodeSize, static_cast<void*>(lpcPcode), lplStepSize));
}

HRESULT CTlProgramCode::ChangeMToPCode(LONG lMcodeSize, LONG* lplMcode, LONG lComtLength, BYTE* cComment,
                                       LONG lTCNumber, tagSTITCVALUE* lpstITCValue,
                                       tagSTIDEVNAME* lpstIExTSetValueDevice, tagSTIDEVNAME* lpstIExCSetValueDevice,
                                       LONG* lplMcodeSize, LONG** lpplRestMcode, LONG* lplPcodeSize, BYTE** lppcPcode,
                                       LONG* lplRetCode) {
    NullOutPointers(lpplRestMcode, lppcPcode);
    if (!lpstIExTSetValueDevice || !lpstIExCSetValueDevice || !lplMcodeSize || !lpplRestMcode || !lplPcodeSize ||
        !lppcPcode || !lplRetCode || (lMcodeSize > 0 && !lplMcode) || (lComtLength > 0 && !cComment) ||
        (lTCNumber > 0 && !lpstITCValue))
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    if (lMcodeSize < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    PlcThreeWords* tc = nullptr;
    if (!tl_program_code::TcTwins(lTCNumber, lpstITCValue, tc)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t timerLow, timerHigh, counterLow, counterHigh;
    tl_program_code::NameWords(*lpstIExTSetValueDevice, timerLow, timerHigh);
    tl_program_code::NameWords(*lpstIExCSetValueDevice, counterLow, counterHigh);
    TwinReferences references;
    std::uint32_t block[6] = {references.Put(lplMcode), static_cast<std::uint32_t>(lMcodeSize), 0, 0,
                              references.Put(cComment), static_cast<std::uint32_t>(lComtLength)};
    BYTE* pcode = nullptr;
    std::int32_t size = 0;
    const std::int32_t code = tl_program_code::TwoPasses(
        [&](BYTE* target, std::int32_t* reported) {
            tl_program_code::SetWord(block, 2, references.Put(target));
            return converter_->ChangeMToPcode(static_cast<void*>(block), RangeTable(), reported, lTCNumber,
                                              static_cast<void*>(tc), timerLow, timerHigh, counterLow, counterHigh);
        },
        pcode, size);
    FreeArray(tc);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    // What the converter left of the M-code lies inside the client's own words.
    const std::uint32_t restCount = block[1];
    const auto* rest = static_cast<const LONG*>(PlcTwinRefGet(block[0]));
    if (restCount > 0 && (rest == nullptr || rest < lplMcode || rest + restCount > lplMcode + lMcodeSize)) {
        CoTaskMemFree(pcode);
        return Refuse(lplRetCode, kArgumentOutOfRange);
    }
    auto* restCopy = static_cast<LONG*>(tl_program_code::TaskArray(restCount, sizeof(LONG)));
    if (restCopy == nullptr) {
        CoTaskMemFree(pcode);
        return Refuse(lplRetCode, kOutOfMemory);
    }
    if (restCount > 0) std::memcpy(restCopy, rest, restCount * sizeof(LONG));
    *lplMcodeSize = static_cast<LONG>(restCount);
    *lpplRestMcode = restCopy;
    *lplPcodeSize = size;
    *lppcPcode = pcode;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangeILToPCode(LONG lILcodeSize, BYTE* lpcList, BYTE cLdrMode, BYTE cSfcMode,
                                        LONG* lplPcodeSize, BYTE** lppcPcode, BYTE* cKind, LONG* lplRetCode) {
    NullOutPointers(lppcPcode);
    if (!lpcList || !lplPcodeSize || !lppcPcode || !cKind || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    BYTE* pcode = nullptr;
    std::int32_t size = 0;
    const std::int32_t code = tl_program_code::TwoPasses(
        [&](BYTE* target, std::int32_t* reported) {
            return converter_->ChangeILToPcode(reinterpret_cast<const char*>(lpcList), lILcodeSize,
                                               static_cast<std::int32_t>(cLdrMode), static_cast<std::int32_t>(cSfcMode),
                                               static_cast<void*>(target), reported, static_cast<void*>(cKind),
                                               RangeTable());
        },
        pcode, size);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    *lplPcodeSize = size;
    *lppcPcode = pcode;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangeLDToPCode(BYTE cSizex, BYTE cSizey, LONG lStrSize, BYTE* lpcStr, BYTE cDispSize,
                                        tagSTICHAMDAT* lpstIChamDat, BYTE cSwitch, LONG* lplPcodeSize, BYTE** lppcPcode,
                                        WORD* lpwErrorPtr, LONG* lplRetCode) {
    NullOutPointers(lppcPcode);
    if (!lpstIChamDat || !lplPcodeSize || !lppcPcode || !lpwErrorPtr || !lplRetCode || (lStrSize > 0 && !lpcStr))
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    // The grid's chambers, one more than the grid, must fit the chamber working area.
    const std::size_t chambers = static_cast<std::size_t>(cSizex) * cSizey + 1;
    if (chambers > kChamberAreaEntries) return Refuse(lplRetCode, kArgumentOutOfRange);
    TwinReferences references;
    BYTE* block = areas_->ladder;
    std::memset(block, 0, tl_program_code::kLadderHeadBytes + 8 * chambers);
    block[0] = cSizex;
    block[1] = cSizey;
    std::memcpy(block + 2, &lStrSize, 4);
    const std::uint32_t text = references.Put(lpcStr);
    std::memcpy(block + 6, &text, 4);
    block[10] = cDispSize;
    for (std::size_t i = 0; i < chambers; ++i) {
        PlcChamberData twin{};
        CopyChamberData(lpstIChamDat[i], twin);
        std::memcpy(block + tl_program_code::kLadderHeadBytes + 8 * i, &twin, 8);
    }
    BYTE* pcode = nullptr;
    std::int32_t size = 0;
    const std::int32_t code = tl_program_code::TwoPasses(
        [&](BYTE* target, std::int32_t* reported) {
            return converter_->ChangeLDToPcode2(tl_program_code::kChartKind, static_cast<void*>(block), reported,
                                                static_cast<void*>(target), lpwErrorPtr,
                                                static_cast<std::int32_t>(cSwitch), RangeTable());
        },
        pcode, size);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    *lplPcodeSize = size;
    *lppcPcode = pcode;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangeSFCToPCode(WORD wMaxChamX, WORD wMaxChamY, WORD wEditChamX, WORD wEditChamY,
                                         tagSTISFCCHAMDAT* lpstISfcChamDat, LONG lStepSize, LONG lTranSize,
                                         SHORT* lpsStepPtr, SHORT* lpsTranPtr, SHORT* lpsStepLblPtr,
                                         SHORT* lpsStepComtPtr, SHORT* lpsTranComtPtr, SHORT* lpsUndefLblPtr,
                                         tagSTISFCSTEPDAT* lpstISfcStepDat, tagSTISFCTRANDAT* lpstISfcTranDat,
                                         tagSTISFCLDDAT* lpstISfcLdDat, LONG* lplPcodeSize, BYTE** lppcPcode,
                                         LONG* lplRetCode) {
    NullOutPointers(lppcPcode);
    const bool steps = lStepSize > 0, trans = lTranSize > 0;
    if (!lpstISfcChamDat || !lpstISfcLdDat || !lplPcodeSize || !lppcPcode || !lplRetCode ||
        (steps && (!lpsStepPtr || !lpsStepLblPtr || !lpsStepComtPtr || !lpsUndefLblPtr || !lpstISfcStepDat)) ||
        (trans && (!lpsTranPtr || !lpsTranComtPtr || !lpstISfcTranDat)) ||
        (lpstISfcLdDat->sLadSize > 0 && !lpstISfcLdDat->lpcLadData))
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    // The chart's tables hold 512 steps and 512 transitions; the ladder data's length is 16 bits.
    if (lStepSize < 0 || lStepSize > static_cast<LONG>(kSfcEntryCount) || lTranSize < 0 ||
        lTranSize > static_cast<LONG>(kSfcEntryCount) || lpstISfcLdDat->sLadSize < 0)
        return Refuse(lplRetCode, kArgumentOutOfRange);
    BYTE* sfc = areas_->sfc;
    std::memset(sfc, 0, kSfcBlockBytes);
    const WORD sizes[4] = {wMaxChamX, wMaxChamY, wEditChamX, wEditChamY};
    std::memcpy(sfc, sizes, sizeof sizes);
    for (std::size_t i = 0; i < kSfcChamberCount; ++i) {
        PlcSfcChamber twin{};
        SfcChamberToLibrary(lpstISfcChamDat[i], twin);
        std::memcpy(sfc + tl_program_code::kSfcChambersAt + 3 * i, &twin, 3);
    }
    for (LONG s = 0; s < lStepSize; ++s) {
        const std::size_t at = 2 * static_cast<std::size_t>(s);
        tl_program_code::PutShort(sfc + tl_program_code::kSfcStepPtrAt + at, lpsStepPtr[s]);
        tl_program_code::PutShort(sfc + tl_program_code::kSfcStepLblAt + at, lpsStepLblPtr[s]);
        tl_program_code::PutShort(sfc + tl_program_code::kSfcStepComtAt + at, lpsStepComtPtr[s]);
        tl_program_code::PutShort(sfc + tl_program_code::kSfcUndefLblAt + at, lpsUndefLblPtr[s]);
        PlcSfcStep twin{};
        SfcStepToLibrary(lpstISfcStepDat[s], twin);
        std::memcpy(sfc + tl_program_code::kSfcStepsAt + 7 * static_cast<std::size_t>(s), &twin, 7);
    }
    for (LONG t = 0; t < lTranSize; ++t) {
        const std::size_t at = 2 * static_cast<std::size_t>(t);
        tl_program_code::PutShort(sfc + tl_program_code::kSfcTranPtrAt + at, lpsTranPtr[t]);
        tl_program_code::PutShort(sfc + tl_program_code::kSfcTranComtAt + at, lpsTranComtPtr[t]);
        PlcSfcTran twin{};
        SfcTranToLibrary(lpstISfcTranDat[t], twin);
        std::memcpy(sfc + tl_program_code::kSfcTransAt + 5 * static_cast<std::size_t>(t), &twin, 5);
    }
    BYTE* ladder = areas_->ladder;
    const auto length = static_cast<std::uint16_t>(lpstISfcLdDat->sLadSize);
    std::memcpy(ladder, &length, 2);
    if (length > 0) std::memcpy(ladder + 2, lpstISfcLdDat->lpcLadData, length);
    BYTE* pcode = nullptr;
    std::int32_t size = 0;
    const std::int32_t code = tl_program_code::TwoPasses(
        [&](BYTE* target, std::int32_t* reported) {
            return converter_->ChangeSFCToPcode(tl_program_code::kChartKind, static_cast<void*>(sfc),
                                                static_cast<void*>(ladder), reported, static_cast<void*>(target));
        },
        pcode, size);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    *lplPcodeSize = size;
    *lppcPcode = pcode;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangeMiconToPCode(LONG lMiconSize, BYTE* lpcMiconCode, LONG lTCNumber,
                                           tagSTITCVALUE* lpstITCValue, tagSTIDEVNAME* lpstIExTSetValueDevice,
                                           tagSTIDEVNAME* lpstIExCSetValueDevice, LONG* lplPcodeSize, BYTE** lppcPcode,
                                           LONG* lplSfcInfSize, BYTE** lppcSfcInf, LONG* lplRetCode) {
    NullOutPointers(lppcPcode, lppcSfcInf);
    if (!lpcMiconCode || !lpstIExTSetValueDevice || !lpstIExCSetValueDevice || !lplPcodeSize || !lppcPcode ||
        !lplSfcInfSize || !lppcSfcInf || !lplRetCode || (lTCNumber > 0 && !lpstITCValue))
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    PlcThreeWords* tc = nullptr;
    if (!tl_program_code::TcTwins(lTCNumber, lpstITCValue, tc)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t timerLow, timerHigh, counterLow, counterHigh;
    tl_program_code::NameWords(*lpstIExTSetValueDevice, timerLow, timerHigh);
    tl_program_code::NameWords(*lpstIExCSetValueDevice, counterLow, counterHigh);
    const auto convert = [&](BYTE* pcodeTarget, BYTE* sfcTarget, std::int32_t* pcodeSize, std::int32_t* sfcSize) {
        return converter_->ChangeMiconToPcode(lMiconSize, static_cast<void*>(lpcMiconCode), pcodeSize, sfcSize,
                                              static_cast<void*>(pcodeTarget), static_cast<void*>(sfcTarget), lTCNumber,
                                              static_cast<void*>(tc), timerLow, timerHigh, counterLow, counterHigh);
    };
    std::int32_t pcodeSize = 0, sfcSize = 0;
    std::int32_t code = convert(nullptr, nullptr, &pcodeSize, &sfcSize);
    tl_program_code::HandedOut out;
    if (code == 0 && (pcodeSize < 0 || sfcSize < 0)) code = kArgumentOutOfRange;
    if (code == 0 && (!out.Take(lppcPcode, static_cast<std::size_t>(pcodeSize), 1) ||
                      !out.Take(lppcSfcInf, static_cast<std::size_t>(sfcSize), 1)))
        code = kOutOfMemory;
    if (code == 0) code = convert(*lppcPcode, *lppcSfcInf, &pcodeSize, &sfcSize);
    FreeArray(tc);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    out.Keep();
    *lplPcodeSize = pcodeSize;
    *lplSfcInfSize = sfcSize;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangePToMCode(LONG lPcodeSize, BYTE* lpcPcode, LONG* lplMcodeSize, LONG** lpplMcode,
                                       LONG* lplComtLength, BYTE** lppcComment, LONG* lplStep, LONG* lplTCNumber,
                                       tagSTITCVALUE** lppstITCValue, LONG* lplRetCode) {
    NullOutPointers(lpplMcode, lppcComment, lppstITCValue);
    if (!lpcPcode || !lplMcodeSize || !lpplMcode || !lplComtLength || !lppcComment || !lplStep || !lplTCNumber ||
        !lppstITCValue || !lplRetCode)
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    TwinReferences references;
    std::uint32_t block[6] = {
        0, static_cast<std::uint32_t>(lPcodeSize), references.Put(lpcPcode), references.Put(areas_->mcodeWork), 0, 0};
    std::int32_t count = 0, tcCount = 0;
    std::int32_t code = converter_->ChangePToMcode(static_cast<void*>(block), RangeTable(), &count, &tcCount,
                                                   static_cast<void*>(areas_->tc));
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    const std::uint32_t commentLength = block[5];
    if (count < 0 || tcCount < 0 || tcCount > static_cast<std::int32_t>(kTcEntryCount) ||
        commentLength > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return Refuse(lplRetCode, kArgumentOutOfRange);
    tl_program_code::HandedOut out;
    if (!out.Take(lpplMcode, static_cast<std::size_t>(count), sizeof(LONG)) ||
        !out.Take(lppcComment, commentLength, 1) ||
        !out.Take(lppstITCValue, static_cast<std::size_t>(tcCount), sizeof(tagSTITCVALUE)))
        return Refuse(lplRetCode, kOutOfMemory);
    tl_program_code::SetWord(block, 0, references.Put(*lpplMcode));
    tl_program_code::SetWord(block, 4, references.Put(*lppcComment));
    std::int32_t steps = count;  // the room of the M-code target; the converter writes the step count
    std::int32_t tcAgain = 0;
    code = converter_->ChangePToMcode(static_cast<void*>(block), RangeTable(), &steps, &tcAgain,
                                      static_cast<void*>(areas_->tc));
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    if (tcAgain != tcCount) return Refuse(lplRetCode, kArgumentOutOfRange);
    for (std::int32_t i = 0; i < tcCount; ++i) CopyThreeWords(areas_->tc[i], (*lppstITCValue)[i]);
    out.Keep();
    *lplMcodeSize = count;
    *lplComtLength = static_cast<LONG>(commentLength);
    *lplStep = steps;
    *lplTCNumber = tcCount;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangePToILCode(LONG lPcodeSize, BYTE* lpcPcode, LONG* lplILcodeSize, BYTE** lppcList,
                                        LONG* lplPcodeSizeAfter, LONG* lplRetCode) {
    NullOutPointers(lppcList);
    if (!lpcPcode || !lplILcodeSize || !lppcList || !lplPcodeSizeAfter || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    std::int32_t pcodeSize = lPcodeSize;
    BYTE* list = nullptr;
    std::int32_t size = 0;
    const std::int32_t code = tl_program_code::TwoPasses(
        [&](BYTE* target, std::int32_t* reported) {
            pcodeSize = lPcodeSize;
            return converter_->ChangePToILcode(static_cast<void*>(lpcPcode), &pcodeSize, static_cast<void*>(target),
                                               reported);
        },
        list, size);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    *lplILcodeSize = size;
    *lppcList = list;
    *lplPcodeSizeAfter = pcodeSize;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangePToLDCode(LONG lPcodeSize, BYTE* lpcPcode, BYTE cSizex, BYTE cDispSize, BYTE cSwitch,
                                        BYTE* lpcSizey, LONG* lplStrSize, BYTE** lppcStr, tagSTICHAMDAT** lppstIChamDat,
                                        LONG* lplPcodeSizeAfter, LONG* lplRetCode) {
    NullOutPointers(lppcStr, lppstIChamDat);
    if (!lpcPcode || !lpcSizey || !lplStrSize || !lppcStr || !lppstIChamDat || !lplPcodeSizeAfter || !lplRetCode)
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    TwinReferences references;
    BYTE reply[tl_program_code::kLadderReplyBytes] = {};
    reply[0] = cSizex;
    reply[6] = cDispSize;
    const std::uint32_t area = references.Put(areas_->chambers);
    std::memcpy(reply + 7, &area, 4);
    std::int32_t pcodeSize = lPcodeSize, kind = tl_program_code::kChartKind;
    const auto convert = [&] {
        return converter_->ChangePToLDcode(&pcodeSize, static_cast<void*>(lpcPcode), &kind, static_cast<void*>(reply),
                                           lPcodeSize + tl_program_code::kLadderCapacitySlack,
                                           static_cast<std::int32_t>(cSwitch));
    };
    if (const std::int32_t code = convert(); code != 0) return tl_program_code::Result(lplRetCode, code);
    const std::size_t textSize = static_cast<std::size_t>(reply[0]) * 256 + reply[1];
    tl_program_code::HandedOut out;
    if (!out.Take(lppcStr, textSize, 1)) return Refuse(lplRetCode, kOutOfMemory);
    const std::uint32_t text = references.Put(*lppcStr);
    std::memcpy(reply + 2, &text, 4);
    pcodeSize = lPcodeSize;
    if (const std::int32_t code = convert(); code != 0) return tl_program_code::Result(lplRetCode, code);
    // The rows the converter drew must fit the chamber working area they were drawn into.
    const BYTE rows = reply[1];
    const std::size_t chambers = static_cast<std::size_t>(cSizex) * rows + 1;
    if (chambers > kChamberAreaEntries) return Refuse(lplRetCode, kArgumentOutOfRange);
    if (!out.Take(lppstIChamDat, chambers, sizeof(tagSTICHAMDAT))) return Refuse(lplRetCode, kOutOfMemory);
    for (std::size_t i = 0; i < chambers; ++i) {
        PlcChamberData twin;
        std::memcpy(&twin, areas_->chambers + 8 * i, 8);
        CopyChamberData(twin, (*lppstIChamDat)[i]);
    }
    out.Keep();
    *lpcSizey = rows;
    *lplStrSize = static_cast<LONG>(textSize);
    *lplPcodeSizeAfter = pcodeSize;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangePToSFCCode(LONG lPcodeSize, BYTE* lpcPcode, WORD* lpwMaxChamX, WORD* lpwMaxChamY,
                                         WORD* lpwEditChamX, WORD* lpwEditChamY, tagSTISFCCHAMDAT** lppstISfcChamDat,
                                         LONG* lplStepSize, LONG* lplTranSize, SHORT** lppsStepPtr, SHORT** lppsTranPtr,
                                         SHORT** lppsStepLblPtr, SHORT** lppsStepComtPtr, SHORT** lppsTranComtPtr,
                                         SHORT** lppsUndefLblPtr, tagSTISFCSTEPDAT** lppstISfcStepDat,
                                         tagSTISFCTRANDAT** lppstISfcTranDat, tagSTISFCLDDAT* lpstISfcLdDat,
                                         LONG* lplPcodeSizeAfter, LONG* lplRetCode) {
    NullOutPointers(lppstISfcChamDat, lppsStepPtr, lppsTranPtr, lppsStepLblPtr, lppsStepComtPtr, lppsTranComtPtr,
                    lppsUndefLblPtr, lppstISfcStepDat, lppstISfcTranDat);
    if (lpstISfcLdDat) lpstISfcLdDat->lpcLadData = nullptr;
    if (!lpcPcode || !lpwMaxChamX || !lpwMaxChamY || !lpwEditChamX || !lpwEditChamY || !lppstISfcChamDat ||
        !lplStepSize || !lplTranSize || !lppsStepPtr || !lppsTranPtr || !lppsStepLblPtr || !lppsStepComtPtr ||
        !lppsTranComtPtr || !lppsUndefLblPtr || !lppstISfcStepDat || !lppstISfcTranDat || !lpstISfcLdDat ||
        !lplPcodeSizeAfter || !lplRetCode)
        return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    BYTE* sfc = areas_->sfc;
    BYTE* ladder = areas_->ladder;
    std::int32_t pcodeSize = lPcodeSize, kind = tl_program_code::kChartKind;
    if (const std::int32_t code = converter_->ChangePToSFCcode(&pcodeSize, static_cast<void*>(lpcPcode), &kind,
                                                               static_cast<void*>(sfc), static_cast<void*>(ladder));
        code != 0)
        return tl_program_code::Result(lplRetCode, code);
    std::uint16_t length;
    std::memcpy(&length, ladder, 2);
    if (length > kSfcLadderDataBytes) return Refuse(lplRetCode, kArgumentOutOfRange);
    WORD sizes[4];
    std::memcpy(sizes, sfc, sizeof sizes);
    std::size_t chambers = static_cast<std::size_t>(sizes[0]) * sizes[1];
    if (chambers > kSfcChamberCount) chambers = kSfcChamberCount;
    // Each table whole, in the order of the client's arguments.
    struct Table {
        SHORT** out;
        std::size_t at;
    };
    const Table tables[6] = {
        {lppsStepPtr, tl_program_code::kSfcStepPtrAt},      {lppsTranPtr, tl_program_code::kSfcTranPtrAt},
        {lppsStepLblPtr, tl_program_code::kSfcStepLblAt},   {lppsStepComtPtr, tl_program_code::kSfcStepComtAt},
        {lppsTranComtPtr, tl_program_code::kSfcTranComtAt}, {lppsUndefLblPtr, tl_program_code::kSfcUndefLblAt}};
    tl_program_code::HandedOut out;
    for (const Table& t : tables) {
        if (!out.Take(t.out, kSfcEntryCount, sizeof(SHORT))) return Refuse(lplRetCode, kOutOfMemory);
        for (std::size_t i = 0; i < kSfcEntryCount; ++i) (*t.out)[i] = tl_program_code::GetShort(sfc + t.at + 2 * i);
    }
    if (!out.Take(lppstISfcStepDat, kSfcEntryCount, sizeof(tagSTISFCSTEPDAT)) ||
        !out.Take(lppstISfcTranDat, kSfcEntryCount, sizeof(tagSTISFCTRANDAT)) ||
        !out.Take(lppstISfcChamDat, chambers, sizeof(tagSTISFCCHAMDAT)) ||
        !out.Take(&lpstISfcLdDat->lpcLadData, length, 1))
        return Refuse(lplRetCode, kOutOfMemory);
    for (std::size_t s = 0; s < kSfcEntryCount; ++s) {
        PlcSfcStep twin;
        std::memcpy(&twin, sfc + tl_program_code::kSfcStepsAt + 7 * s, 7);
        SfcStepFromLibrary(twin, (*lppstISfcStepDat)[s]);
    }
    for (std::size_t t = 0; t < kSfcEntryCount; ++t) {
        PlcSfcTran twin;
        std::memcpy(&twin, sfc + tl_program_code::kSfcTransAt + 5 * t, 5);
        SfcTranFromLibrary(twin, (*lppstISfcTranDat)[t]);
    }
    for (std::size_t c = 0; c < chambers; ++c) {
        PlcSfcChamber twin;
        std::memcpy(&twin, sfc + tl_program_code::kSfcChambersAt + 3 * c, 3);
        SfcChamberFromLibrary(twin, (*lppstISfcChamDat)[c]);
    }
    if (length > 0) std::memcpy(lpstISfcLdDat->lpcLadData, ladder + 2, length);
    out.Keep();
    *lpwMaxChamX = sizes[0];
    *lpwMaxChamY = sizes[1];
    *lpwEditChamX = sizes[2];
    *lpwEditChamY = sizes[3];
    *lplStepSize = static_cast<LONG>(kSfcEntryCount);
    *lplTranSize = static_cast<LONG>(kSfcEntryCount);
    lpstISfcLdDat->sLadSize = static_cast<SHORT>(length);
    *lplPcodeSizeAfter = pcodeSize;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangePToMiconCode(LONG lMiconCapa, LONG lPcodeSize, BYTE* lpcPcode, LONG lSfcInfSize,
                                           BYTE* lpcSfcInf, LONG* lplMiconSize, BYTE** lppcMiconCode,
                                           LONG* lplRetCode) {
    (void)lSfcInfSize;  // the SFC information carries its own length
    NullOutPointers(lppcMiconCode);
    if (!lpcPcode || !lplMiconSize || !lppcMiconCode || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    BYTE* micon = nullptr;
    std::int32_t size = 0;
    const std::int32_t code = tl_program_code::TwoPasses(
        [&](BYTE* target, std::int32_t* reported) {
            return converter_->ChangePcodeToMicon(lMiconCapa, lPcodeSize, static_cast<void*>(lpcPcode),
                                                  static_cast<void*>(lpcSfcInf), reported, static_cast<void*>(target));
        },
        micon, size);
    if (code != 0) return tl_program_code::Result(lplRetCode, code);
    *lplMiconSize = size;
    *lppcMiconCode = micon;
    return Answer(lplRetCode, 0);
}

HRESULT CTlProgramCode::ChangePToILCodeDev(LONG lPcodeSize, BYTE* lpcPcode, LONG* lplCount, SHORT** lppsList,
                                           LONG* lplRetCode) {
    NullOutPointers(lppsList);
    if (!lpcPcode || !lplCount || !lppsList || !lplRetCode) return E_POINTER;
    if (!converter_) return Refuse(lplRetCode, kLibraryNotAvailable);
    std::int32_t pcodeSize = lPcodeSize, size = 0;
    const auto convert = [&](void* target) {
        pcodeSize = lPcodeSize;
        return converter_->ChangePToILcodeDev(static_cast<void*>(lpcPcode), &pcodeSize, target, &size);
    };
    if (const std::int32_t code = convert(nullptr); code != 0) return tl_program_code::Result(lplRetCode, code);
    if (size < 3) return Refuse(lplRetCode, kArgumentOutOfRange);  // two values and a terminator at least
    ByteBufferHolder reply;
    if (!reply.Allocate(static_cast<std::size_t>(size))) return Refuse(lplRetCode, kOutOfMemory);
    const std::int32_t room = size;
    if (const std::int32_t code = convert(reply.Get()); code != 0) return tl_program_code::Result(lplRetCode, code);
    if (size < 0 || size > room) return Refuse(lplRetCode, kArgumentOutOfRange);
    const std::int32_t code =
        DeviceTextReplyToClient(reply.Get(), static_cast<std::size_t>(size), *lplCount, *lppsList);
    return tl_program_code::Result(lplRetCode, code);
}

}  // namespace twr::plcmw
