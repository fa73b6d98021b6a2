// CTlCommunication's operation interfaces ICTlOperation to ICTlOperation8: remote run, stop,
// pause and reset, stored programs joining the scans, the scan-time measurement, program lists,
// file-protection keywords in their three byte forms (keyword_forms.h) and the parts run. Every
// method forwards to one or two entries of the communication library with the object's instance.
#include <cstring>

#include "plc_middleware/tl_communication.h"

#include "plc_middleware/comm_library.h"
#include "plc_middleware/keyword_forms.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/sized_client_read.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

constexpr int kPartsRunWords = 46;
constexpr std::size_t kMemoryCardTextBytes = 32;

const char* TextOrNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

#define TWR_REMOTE_METHOD(name)                                                               \
    HRESULT CTlCommunication::name(tagSTIREMOTESTATUS* lpstIRemoteStatus, LONG* lplRetCode) { \
        if (!PointersPresent(lpstIRemoteStatus, lplRetCode)) return E_POINTER;                \
        HRESULT hr = S_OK;                                                                    \
        if (!CheckOpen(open_, lplRetCode, hr)) return hr;                                     \
        PlcRemoteStatus twin{};                                                               \
        RemoteStatusToLibrary(*lpstIRemoteStatus, twin);                                      \
        return Answer(lplRetCode, CommLibraryInstance()->name(instance_, &twin));             \
    }
TWR_REMOTE_METHOD(RemoteRun)
TWR_REMOTE_METHOD(RemoteStop)
TWR_REMOTE_METHOD(RemotePause)
TWR_REMOTE_METHOD(RemoteReset)
TWR_REMOTE_METHOD(RemoteStepRun)
TWR_REMOTE_METHOD(RemoteLatchClear)
TWR_REMOTE_METHOD(RemoteSystemReset)
#undef TWR_REMOTE_METHOD

HRESULT CTlCommunication::RemoteProgramRun(LONG lStatus, LPCWSTR lpcwszFileName, WORD wMode, LONG lTime,
                                           LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->RemoteProgramRun2(instance_, RegistStatusFlag(lStatus), name.Get(),
                                                                       wMode, lTime));
}

HRESULT CTlCommunication::RemoteProgramStop(LONG lStatus, LPCWSTR lpcwszFileName, WORD wMode, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->RemoteProgramStop(instance_, RegistStatusFlag(lStatus), name.Get(), wMode));
}

HRESULT CTlCommunication::ScanTimeRegist(LPCWSTR lpcwszFileName, tagSTISTEPNAME* lpstIStartStep,
                                         tagSTISTEPNAME* lpstIEndStep, LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpstIStartStep, lpstIEndStep, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    PlcStepName start{}, end{};
    StepNameToLibrary(*lpstIStartStep, start);
    StepNameToLibrary(*lpstIEndStep, end);
    return Answer(lplRetCode, CommLibraryInstance()->ScanTimeRegist(instance_, RegistStatusFlag(lStatus), name.Get(),
                                                                    &start, &end));
}

HRESULT CTlCommunication::ScanTimeFree(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->ScanTimeRegist(instance_, FreeStatusFlag(lStatus), nullptr, nullptr, nullptr));
}

HRESULT CTlCommunication::GetScanTime(LONG* lplMicroSecond, LONG* lplFirstData, LONG* lplNowData, LONG* lplMaxData,
                                      LONG* lplMinData, LONG* lplRetCode) {
    if (!PointersPresent(lplMicroSecond, lplFirstData, lplNowData, lplMaxData, lplMinData, lplRetCode))
        return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t scratch = 0;
    std::uint8_t reply[18] = {};
    const std::int32_t code = CommLibraryInstance()->ScanTimeDataRead(instance_, &scratch, reply);
    if (code == 0) {
        std::uint16_t unit = 0;
        std::memcpy(&unit, reply, 2);
        *lplMicroSecond = unit;
        std::memcpy(lplFirstData, reply + 2, 4);
        std::memcpy(lplNowData, reply + 6, 4);
        std::memcpy(lplMaxData, reply + 10, 4);
        std::memcpy(lplMinData, reply + 14, 4);
    }
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::ScanTimeDataDetailRead(LONG* value1, LONG* value2, LONG* value3, LONG* value4, LONG* value5,
                                                 LONG* value6, LONG* lplRetCode) {
    LONG* outs[6] = {value1, value2, value3, value4, value5, value6};
    bool all = true;
    for (LONG* o : outs) {
        if (o)
            *o = 0;
        else
            all = false;
    }
    if (!all || !lplRetCode) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->ScanTimeDataDetailRead(instance_, value1, value2, value3, value4,
                                                                            value5, value6));
}

HRESULT CTlCommunication::ProgramListRegist(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->ProgramListRegist(instance_, RegistStatusFlag(lStatus)));
}

HRESULT CTlCommunication::ProgramListFree(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->ProgramListRegist(instance_, FreeStatusFlag(lStatus)));
}

HRESULT CTlCommunication::IntProgramListRegist(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->IntProgramListRegist(instance_, RegistStatusFlag(lStatus)));
}

HRESULT CTlCommunication::IntProgramListFree(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->IntProgramListRegist(instance_, FreeStatusFlag(lStatus)));
}

// A program list as a sized read: the library's size in bytes, the client's in words.
template <typename Read>
static HRESULT ListRead(bool open, Read read, LONG* lplSize, WORD** lppwData, LONG* lplRetCode) {
    if (!PointersPresent(lplSize, lppwData, lplRetCode)) return E_POINTER;
    *lppwData = nullptr;
    HRESULT hr = S_OK;
    if (!CheckOpen(open, lplRetCode, hr)) return hr;
    return SizedReadToClient(read, lplSize, lppwData, lplRetCode, 2);
}

HRESULT CTlCommunication::GetProgramList(LONG* lplSize, WORD** lppwData, LONG* lplRetCode) {
    return ListRead(
        open_, [&](std::int32_t* n, void* b) { return CommLibraryInstance()->ProgramListDataRead(instance_, n, b); },
        lplSize, lppwData, lplRetCode);
}

HRESULT CTlCommunication::GetIntProgramList(LONG* lplSize, WORD** lppwData, LONG* lplRetCode) {
    return ListRead(
        open_, [&](std::int32_t* n, void* b) { return CommLibraryInstance()->IntProgramListDataRead(instance_, n, b); },
        lplSize, lppwData, lplRetCode);
}

HRESULT CTlCommunication::KeywordRegist(LONG lDrive, LPCWSTR lpcwszFileName, WORD wFileType, LPCWSTR lpcwszOldKeyword,
                                        LPCWSTR lpcwszNewKeyword, LONG lFlag, LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    KeywordFormsA forms;
    if (!name.SetFromWide(lpcwszFileName) || !KeywordFormA({lpcwszOldKeyword, lpcwszNewKeyword}, forms))
        return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    const std::int32_t flag = RegistStatusFlag(lStatus);
    std::int32_t code = library.KeywordRegist2(instance_, flag, lDrive, name.Get(), wFileType,
                                               TextOrNull(forms.raised[0]), lFlag, TextOrNull(forms.raised[1]));
    if (code == PLC_COMM_NOT_SUPPORTED)
        code = library.KeywordRegist(instance_, flag, lDrive, TextOrNull(forms.plain[0]), lFlag,
                                     TextOrNull(forms.plain[1]));
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::KeywordFree(LONG lDrive, LPCWSTR lpcwszFileName, WORD wFileType, LPCWSTR lpcwszKeyword,
                                      LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    KeywordFormsA forms;
    if (!name.SetFromWide(lpcwszFileName) || !KeywordFormA({lpcwszKeyword}, forms))
        return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    const std::int32_t flag = FreeStatusFlag(lStatus);
    std::int32_t code =
        library.KeywordRegist2(instance_, flag, lDrive, name.Get(), wFileType, TextOrNull(forms.raised[0]), 0, nullptr);
    if (code == PLC_COMM_NOT_SUPPORTED)
        code = library.KeywordRegist(instance_, flag, lDrive, TextOrNull(forms.plain[0]), 0, nullptr);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::KeywordSet(LONG lDrive, LPCWSTR lpcwszKeyword, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    CommLibraryBinder& library = *CommLibraryInstance();
    if (IsAllFfKeyword(lpcwszKeyword)) {
        static const char kAllFf[] = "\xFF\xFF\xFF\xFF";
        return Answer(lplRetCode, library.KeywordSetting(instance_, 4, lDrive, kAllFf));
    }
    KeywordFormsA forms;
    if (!KeywordFormA({lpcwszKeyword}, forms)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t code = library.KeywordSetting(instance_, 4, lDrive, TextOrNull(forms.plain[0]));
    if (code == PLC_COMM_KEYWORD_OTHER_FORM)
        code = library.KeywordSetting(instance_, 4, lDrive, TextOrNull(forms.raised[0]));
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::KeywordReset(LONG lDrive, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->KeywordSetting(instance_, 0, lDrive, nullptr));
}

HRESULT CTlCommunication::KeywordRegist32(LONG lDrive, LPCWSTR lpcwszFileName, WORD wFileType, LONG lValueA,
                                          LPCWSTR lpcwszKeywordA1, LPCWSTR lpcwszKeywordA2, LONG lValueB,
                                          LPCWSTR lpcwszKeywordB1, LPCWSTR lpcwszKeywordB2, LONG lValueC,
                                          LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    const auto a1 = KeywordFormB(lpcwszKeywordA1), a2 = KeywordFormB(lpcwszKeywordA2);
    const auto b1 = KeywordFormB(lpcwszKeywordB1), b2 = KeywordFormB(lpcwszKeywordB2);
    if (!name.SetFromWide(lpcwszFileName) || !a1 || !a2 || !b1 || !b2) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->KeywordRegist32(instance_, 1, lDrive, name.Get(), wFileType,
                                                                     lValueA, a1->c_str(), a2->c_str(), lValueB,
                                                                     b1->c_str(), b2->c_str(), lValueC));
}

HRESULT CTlCommunication::KeywordFree32(LONG lDrive, LPCWSTR lpcwszFileName, WORD wFileType, LONG lValueA,
                                        LPCWSTR lpcwszKeyword1, LPCWSTR lpcwszKeyword2, LONG lValueC,
                                        LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcwszKeyword1, lpcwszKeyword2, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    const auto k1 = KeywordFormB(lpcwszKeyword1), k2 = KeywordFormB(lpcwszKeyword2);
    if (!name.SetFromWide(lpcwszFileName) || !k1 || !k2) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->KeywordRegist32(instance_, 0, lDrive, name.Get(), wFileType, lValueA,
                                                         k1->c_str(), k2->c_str(), 0, nullptr, nullptr, lValueC));
}

HRESULT CTlCommunication::KeywordSet32(LPCWSTR lpcwszKeyword1, LPCWSTR lpcwszKeyword2, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const auto k1 = KeywordFormC(lpcwszKeyword1), k2 = KeywordFormC(lpcwszKeyword2);
    if ((lpcwszKeyword1 && !k1) || (lpcwszKeyword2 && !k2)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->KeywordSetting32(instance_, 4, TextOrNull(k1), TextOrNull(k2)));
}

HRESULT CTlCommunication::KeywordReset32(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->KeywordSetting32(instance_, 0, nullptr, nullptr));
}

HRESULT CTlCommunication::PartsRunRegist(LPCWSTR lpcwszFileName, WORD* lpwData, LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    WORD data[kPartsRunWords];
    std::memcpy(data, lpwData, sizeof data);
    return Answer(lplRetCode,
                  CommLibraryInstance()->PartsRegist(instance_, RegistStatusFlag(lStatus), name.Get(), data));
}

HRESULT CTlCommunication::PartsRunFree(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->PartsRegist(instance_, FreeStatusFlag(lStatus), nullptr, nullptr));
}

HRESULT CTlCommunication::PartsRun(LONG lFlag, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->PartsRun(instance_, lFlag));
}

HRESULT CTlCommunication::GetPartsRunStatus(tagSTIPARTSRUNSTATUS* lpstIPartsRunStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpstIPartsRunStatus, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcPartsRunStatusReply reply{};
    const std::int32_t code = CommLibraryInstance()->PartsRunStatusRead(instance_, &reply);
    if (code != 0) return Answer(lplRetCode, code);
    const std::size_t length = strnlen(reply.fileName, sizeof reply.fileName);
    auto* name = static_cast<LPWSTR>(CoTaskMemAlloc(2 * length + 2));
    if (!name) return Refuse(lplRetCode, kOutOfMemory);
    lpstIPartsRunStatus->wFileName = name;
    PartsRunStatusFromLibrary(reply, *lpstIPartsRunStatus);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::SimulationRegist(LONG lDrive, LPCWSTR lpcwszFileName, LONG lRefreshes, LONG lBuffAccess,
                                           LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->SimulationRegist(instance_, RegistStatusFlag(lStatus), lRefreshes,
                                                                      lBuffAccess, lDrive, name.Get()));
}

HRESULT CTlCommunication::SimulationFree(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->SimulationRegist(instance_, FreeStatusFlag(lStatus), 0, 0, 0, nullptr));
}

HRESULT CTlCommunication::SkipRunRegist(LPCWSTR lpcwszFileName, LONG lRegistSize, WORD* lpwData, LONG lStatus,
                                        LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->SkipRunRegist(instance_, RegistStatusFlag(lStatus), name.Get(),
                                                                   lRegistSize, lpwData));
}

// The same method under the third interface's name.
HRESULT CTlCommunication::SkipRunRegist2(LPCWSTR lpcwszFileName, LONG lRegistSize, WORD* lpwData, LONG lStatus,
                                         LONG* lplRetCode) {
    return SkipRunRegist(lpcwszFileName, lRegistSize, lpwData, lStatus, lplRetCode);
}

HRESULT CTlCommunication::SkipRunFree(LONG lStatus, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->SkipRunRegist(instance_, FreeStatusFlag(lStatus), nullptr, 0, nullptr));
}

HRESULT CTlCommunication::MemoryArrange(LONG lDrive, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->DriveArrange(instance_, lDrive));
}

HRESULT CTlCommunication::SystemChange(LONG value1, LONG value2, LONG value3, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const std::int32_t flag = value3 == 0 ? 0 : value3 == 2 ? 0x80 : -1;
    return Answer(lplRetCode, CommLibraryInstance()->SystemChange(instance_, value1, value2, flag));
}

HRESULT CTlCommunication::SystemChangeResultRead(LONG* value1, LONG* value2, LONG* lplRetCode) {
    if (!PointersPresent(value1, value2, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->SystemChangeResultRead(instance_, value1, value2));
}

HRESULT CTlCommunication::RemoteBackupDeviceData(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RemoteBackupDeviceData(instance_));
}

HRESULT CTlCommunication::RemoteBackupDeviceDataDelete(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->RemoteBackupDeviceDataDelete(instance_));
}

HRESULT CTlCommunication::CpuBackupToMemoryCardPrepare(LONG value1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->CpuBackupToMemoryCardPrepare(instance_, value1));
}

HRESULT CTlCommunication::CpuBackupToMemoryCardStart(LONG value1, LONG value2, LONG value3, LONG value4, LPCWSTR value5,
                                                     LONG* lplRetCode) {
    if (!PointersPresent(value5, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    // The text's ANSI form in a zero-filled 33-byte buffer: more than 32 bytes are refused whole.
    if (AnsiSize(value5) - 1 > kMemoryCardTextBytes) return Refuse(lplRetCode, kDeviceTextTooLong);
    char text[kMemoryCardTextBytes + 1] = {};
    ToAnsiInto(text, value5);
    return Answer(lplRetCode,
                  CommLibraryInstance()->CpuBackupToMemoryCardStart(instance_, value1, value2, value3, value4, text));
}

HRESULT CTlCommunication::CpuRestoreFromMemoryCard(LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->CpuRestoreFromMemoryCard(instance_));
}

HRESULT CTlCommunication::CpuBackupToMemoryCardDataSizeRead(LONG value1, LONG* value2, LONG* lplRetCode) {
    if (!PointersPresent(value2, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->CpuBackupToMemoryCardDataSizeRead(instance_, value1, value2));
}

}  // namespace twr::plcmw
