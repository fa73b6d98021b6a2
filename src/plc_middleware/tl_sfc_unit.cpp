// CTlCommunication's SFC debugging and unit-change methods of ICTlOperation and ICTlOperation2:
// blocks and steps of the running SFC program run, ended and broken, the debug status and the
// active blocks and steps read back, and the on-line change of an I/O unit.
#include <cstring>

#include "plc_middleware/tl_communication.h"

#include "plc_middleware/array_allocator.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

// The server's buffer of an active-step read.
constexpr std::int32_t kActiveStepWords = 512;

}  // namespace

#define TWR_SFC_BLOCK_METHOD(name)                                                                              \
    HRESULT CTlCommunication::name(LONG lBlockNo, LONG lStatus, LONG* lplRetCode) {                             \
        if (!PointersPresent(lplRetCode)) return E_POINTER;                                                     \
        HRESULT hr = S_OK;                                                                                      \
        if (!CheckOpen(open_, lplRetCode, hr)) return hr;                                                       \
        return Answer(lplRetCode, CommLibraryInstance()->name(instance_, lBlockNo, RegistStatusFlag(lStatus))); \
    }
TWR_SFC_BLOCK_METHOD(SfcBlockRun)
TWR_SFC_BLOCK_METHOD(SfcBlockEnd)
#undef TWR_SFC_BLOCK_METHOD

#define TWR_SFC_STEP_METHOD(name)                                                                            \
    HRESULT CTlCommunication::name(LONG lBlockNo, LONG lStepNo, LONG lStatus, LONG* lplRetCode) {            \
        if (!PointersPresent(lplRetCode)) return E_POINTER;                                                  \
        HRESULT hr = S_OK;                                                                                   \
        if (!CheckOpen(open_, lplRetCode, hr)) return hr;                                                    \
        return Answer(lplRetCode,                                                                            \
                      CommLibraryInstance()->name(instance_, lBlockNo, lStepNo, RegistStatusFlag(lStatus))); \
    }
TWR_SFC_STEP_METHOD(SfcStepRun)
TWR_SFC_STEP_METHOD(SfcOneStepRun)
TWR_SFC_STEP_METHOD(SfcStepEnd)
TWR_SFC_STEP_METHOD(SfcStepReset)
#undef TWR_SFC_STEP_METHOD

HRESULT CTlCommunication::SfcBlockRunKD(LONG lStepCount, WORD* lpwStep, LONG, LONG* lplRetCode) {
    if (!PointersPresent(lpwStep, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->SfcBlockRunKD(instance_, lStepCount, lpwStep));
}

HRESULT CTlCommunication::SfcBlockEndKD(LONG lStepCount, WORD* lpwStep, LONG, LONG* lplRetCode) {
    if (!PointersPresent(lpwStep, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->SfcBlockEndKD(instance_, lStepCount, lpwStep));
}

// The block numbers as their low 16 bits in a new array (none, and null passed, for a count of 0 or
// less).
static HRESULT BlockBreaks(bool open, PLC_H instance, std::int32_t flag, LONG lCount, const LONG* blocks,
                           LONG* lplRetCode) {
    if (!PointersPresent(blocks, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open, lplRetCode, hr)) return hr;
    ByteBufferHolder narrowed;
    if (lCount > 0) {
        if (!narrowed.Allocate(2 * static_cast<std::size_t>(lCount))) return Refuse(lplRetCode, kOutOfMemory);
        auto* words = reinterpret_cast<WORD*>(narrowed.Get());
        for (LONG k = 0; k < lCount; ++k) words[k] = static_cast<WORD>(blocks[k]);
    }
    return Answer(lplRetCode, CommLibraryInstance()->SfcBlockBreakRegist(instance, flag, lCount,
                                                                         reinterpret_cast<WORD*>(narrowed.Get())));
}

HRESULT CTlCommunication::SfcBlockBreakRegist(LONG lCount, LONG* lBlockNo, LONG, LONG lStatus, LONG* lplRetCode) {
    return BlockBreaks(open_, instance_, RegistStatusFlag(lStatus), lCount, lBlockNo, lplRetCode);
}

HRESULT CTlCommunication::SfcBlockBreakFree(LONG lCount, LONG* lBlockNo, LONG, LONG lStatus, LONG* lplRetCode) {
    return BlockBreaks(open_, instance_, FreeStatusFlag(lStatus), lCount, lBlockNo, lplRetCode);
}

// The step breaks as 6-byte entries in a new array of `lCount` entries.
static HRESULT StepBreaks(bool open, PLC_H instance, std::int32_t flag, LONG lCount, const tagSTISFCSTEPBREAK* breaks,
                          LONG* lplRetCode) {
    if (!PointersPresent(breaks, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open, lplRetCode, hr)) return hr;
    ByteBufferHolder entries;
    if (lCount > 0) {
        if (!entries.Allocate(sizeof(PlcThreeWords) * static_cast<std::size_t>(lCount)))
            return Refuse(lplRetCode, kOutOfMemory);
        auto* to = reinterpret_cast<PlcThreeWords*>(entries.Get());
        for (LONG k = 0; k < lCount; ++k) CopyThreeWords(breaks[k], to[k]);
    }
    return Answer(lplRetCode, CommLibraryInstance()->SfcStepBreakRegist(instance, flag, lCount, entries.Get()));
}

HRESULT CTlCommunication::SfcStepBreakRegist(LONG lCount, tagSTISFCSTEPBREAK* lpstISfcStepBreak, LONG, LONG lStatus,
                                             LONG* lplRetCode) {
    return StepBreaks(open_, instance_, RegistStatusFlag(lStatus), lCount, lpstISfcStepBreak, lplRetCode);
}

HRESULT CTlCommunication::SfcStepBreakFree(LONG lCount, tagSTISFCSTEPBREAK* lpstISfcStepBreak, LONG, LONG lStatus,
                                           LONG* lplRetCode) {
    return StepBreaks(open_, instance_, FreeStatusFlag(lStatus), lCount, lpstISfcStepBreak, lplRetCode);
}

HRESULT CTlCommunication::GetSfcDebugStatus(LONG lSelect, WORD* lpwBlockBreak, WORD* lpwStepBreak, WORD* lpwBlockRun,
                                            WORD* lpwStepRun, WORD* lpw1StepRun, WORD* lpwEnd, WORD* lpwStepReset,
                                            LONG* lplRetCode) {
    if (!PointersPresent(lpwBlockBreak, lpwStepBreak, lpwBlockRun, lpwStepRun, lpw1StepRun, lpwEnd, lpwStepReset,
                         lplRetCode))
        return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->SfcDebugStatusRead(instance_, lSelect, lpwBlockBreak, lpwStepBreak,
                                                                        lpwBlockRun, lpwStepRun, lpw1StepRun, lpwEnd,
                                                                        lpwStepReset));
}

HRESULT CTlCommunication::GetSfcActiveBlock(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lReadBlockNo,
                                            LONG lBlockCount, WORD** lppwBlockData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lppwBlockData, lplRetCode)) return E_POINTER;
    *lppwBlockData = nullptr;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName) || lBlockCount < 0) return Refuse(lplRetCode, kOutOfMemory);
    WORD* data = nullptr;
    const std::int32_t code = CountedRead(data, static_cast<std::size_t>(lBlockCount), [&](WORD* block) {
        return CommLibraryInstance()->SfcActiveBlockRead(instance_, lDriveName, name.Get(), lReadBlockNo, lBlockCount,
                                                         block);
    });
    if (code == kOutOfMemory) return Refuse(lplRetCode, code);
    *lppwBlockData = data;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::GetSfcActiveStep(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lReadBlockNo, LONG lReadStepNo,
                                           LONG* lplStepCount, WORD** lppwStepData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplStepCount, lppwStepData, lplRetCode)) return E_POINTER;
    *lppwStepData = nullptr;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    WORD buffer[kActiveStepWords] = {};
    *lplStepCount = -1;
    const std::int32_t code = CommLibraryInstance()->SfcActiveStepRead(instance_, lDriveName, name.Get(), lReadBlockNo,
                                                                       lReadStepNo, lplStepCount, buffer);
    if (code != 0) return Answer(lplRetCode, code);
    // A count beyond the buffer (or below 0) is refused: a cut list would pass for the whole one.
    if (*lplStepCount < 0 || *lplStepCount > kActiveStepWords) return Refuse(lplRetCode, kArgumentOutOfRange);
    auto* steps =
        static_cast<WORD*>(CoTaskMemAlloc(*lplStepCount == 0 ? 1 : 2 * static_cast<std::size_t>(*lplStepCount)));
    if (!steps) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(steps, buffer, 2 * static_cast<std::size_t>(*lplStepCount));
    *lppwStepData = steps;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::UnitChangeConfirm(LONG lIONumber, LONG* lplStatus, LONG* lplCycleStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplStatus, lplCycleStatus, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->RunChangeConfirmation(instance_, lIONumber, lplStatus, lplCycleStatus));
}

HRESULT CTlCommunication::UnitChangeRequest(LONG lIONumber, LONG lStatus, LONG lBackupMode, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RunChangeRequest(instance_, lIONumber, RegistStatusFlag(lStatus),
                                                                      lBackupMode));
}

HRESULT CTlCommunication::UnitChangeCancel(LONG lIONumber, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RunChangeCancel(instance_, lIONumber));
}

HRESULT CTlCommunication::UnitChangeEnd(LONG lIONumber, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RunChangeEnd(instance_, lIONumber));
}

HRESULT CTlCommunication::UnitChangeConfirm2(LONG* lplCycleStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplCycleStatus, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->UnitChangeConfirmation(instance_, lplCycleStatus));
}

#define TWR_UNIT_CHANGE_METHOD(name, entry)                                                                           \
    HRESULT CTlCommunication::name(LONG lIONumber, LONG lStatus, LONG* lplCycleStatus, LONG* lplRetCode) {            \
        if (!PointersPresent(lplCycleStatus, lplRetCode)) return E_POINTER;                                           \
        HRESULT hr = S_OK;                                                                                            \
        if (!CheckOpen(open_, lplRetCode, hr)) return hr;                                                             \
        return Answer(lplRetCode,                                                                                     \
                      CommLibraryInstance()->entry(instance_, lIONumber, RegistStatusFlag(lStatus), lplCycleStatus)); \
    }
TWR_UNIT_CHANGE_METHOD(UnitChangeRequest2, UnitChangeRequest)
TWR_UNIT_CHANGE_METHOD(UnitChangeRenew, UnitChangeRenew)
TWR_UNIT_CHANGE_METHOD(UnitChangeRestart, UnitChangeRestart)
#undef TWR_UNIT_CHANGE_METHOD

}  // namespace twr::plcmw
