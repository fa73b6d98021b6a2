// The trace interfaces of CTlCommunication (ICTlSamplingTrace, ICTlStatusLatch, ICTlProgramTrace,
// ICTlSfcTrace, ICTlTrace) and its data-logging interface (ICTlDataLogging).
//
// The five trace interfaces share one shape; each is one table of its library and converter
// entries below, and every method runs the one path of its slot with its interface's table, so the
// slot order and the entries cannot drift apart per interface. The sampling trace, the status latch
// and the SFC trace keep their conditions and results in the PLC's layout and convert them to and
// from the common layout the client sees (the sampling trace's and the status latch's converter
// entries take the session's trace pattern first); the program trace and the general trace pass
// the data through. The general trace names the trace type right after the handle in every file
// entry and ahead of the flag in its registration.
#include <cstring>

#include "outside/plc/abi/plc_library_abi.h"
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

// The entries of one trace interface. `type` is the general trace's trace type (the others ignore
// it); a null trigger: the interface has none; null conversions: the data passes through.
struct CTlCommunication::TraceTable {
    using Read = std::int32_t (*)(CommLibraryBinder&, PLC_H, LONG type, LONG drive, const char* name,
                                  std::int32_t* size, void* buffer);
    using Write = std::int32_t (*)(CommLibraryBinder&, PLC_H, LONG type, LONG drive, const char* name,
                                   std::int32_t size, void* data);
    using Regist = std::int32_t (*)(CommLibraryBinder&, PLC_H, LONG type, std::int32_t flag, LONG drive,
                                    const char* name);
    using Run = std::int32_t (*)(CommLibraryBinder&, PLC_H, std::int32_t run);
    using Status = std::int32_t (*)(CommLibraryBinder&, PLC_H, PlcTripleReply* reply);
    using Trigger = std::int32_t (*)(CommLibraryBinder&, PLC_H);
    using Convert = std::int32_t (*)(ConverterBinding&, std::int32_t pattern, void* source, std::int32_t size,
                                     void* target, std::int32_t* targetSize);
    Read dataRead;
    Write dataWrite;
    Regist regist;
    Run run;
    Status status;
    Trigger trigger;
    Read resultRead;
    Convert toCommon;
    Convert toPlc;
};

namespace {

using Table = CTlCommunication::TraceTable;

// The table of an interface whose entries are `prefix`DataRead, ... (all but the general trace).
#define TWR_TRACE_ENTRY_TABLE(prefix, trigger, toCommon, toPlc)                                                   \
    Table {                                                                                                       \
        [](CommLibraryBinder& l, PLC_H h, LONG, LONG d, const char* n, std::int32_t* s, void* b) {                \
            return l.prefix##DataRead(h, d, n, s, b);                                                             \
        },                                                                                                        \
            [](CommLibraryBinder& l, PLC_H h, LONG, LONG d, const char* n, std::int32_t s, void* b) {             \
                return l.prefix##DataWrite(h, d, n, s, b);                                                        \
            },                                                                                                    \
            [](CommLibraryBinder& l, PLC_H h, LONG, std::int32_t f, LONG d, const char* n) {                      \
                return l.prefix##Regist(h, f, d, n);                                                              \
            },                                                                                                    \
            [](CommLibraryBinder& l, PLC_H h, std::int32_t r) { return l.prefix##Run(h, r); },                    \
            [](CommLibraryBinder& l, PLC_H h, PlcTripleReply* r) { return l.prefix##StatusRead(h, r); }, trigger, \
            [](CommLibraryBinder& l, PLC_H h, LONG, LONG d, const char* n, std::int32_t* s, void* b) {            \
                return l.prefix##ResultRead(h, d, n, s, b);                                                       \
            },                                                                                                    \
            toCommon, toPlc                                                                                       \
    }

// The converter entries that take the trace pattern first, and those that take none.
#define TWR_PATTERN_CONVERSION(entry)                                                            \
    [](ConverterBinding& c, std::int32_t pattern, void* source, std::int32_t size, void* target, \
       std::int32_t* targetSize) { return c.entry(pattern, source, size, target, targetSize); }
#define TWR_PLAIN_CONVERSION(entry)                                                                                  \
    [](ConverterBinding& c, std::int32_t, void* source, std::int32_t size, void* target, std::int32_t* targetSize) { \
        return c.entry(source, size, target, targetSize);                                                            \
    }

const Table kSamplingTrace = TWR_TRACE_ENTRY_TABLE(
    SamplingTrace, [](CommLibraryBinder& l, PLC_H h) { return l.SamplingTraceTriggerON(h); },
    TWR_PATTERN_CONVERSION(ChangeCPUStraToCommon), TWR_PATTERN_CONVERSION(ChangeCommonStraToCPU));
const Table kStatusLatch = TWR_TRACE_ENTRY_TABLE(
    StatusLatchTrace, [](CommLibraryBinder& l, PLC_H h) { return l.StatusLatchTraceTriggerON(h); },
    TWR_PATTERN_CONVERSION(ChangeCPUSltToCommon), TWR_PATTERN_CONVERSION(ChangeCommonSltToCPU));
const Table kProgramTrace = TWR_TRACE_ENTRY_TABLE(
    ProgramTrace, [](CommLibraryBinder& l, PLC_H h) { return l.ProgramTraceTriggerON(h); }, nullptr, nullptr);
const Table kSfcTrace = TWR_TRACE_ENTRY_TABLE(SfcTrace, nullptr, TWR_PLAIN_CONVERSION(ChangeCPUSfcStraToCommon),
                                              TWR_PLAIN_CONVERSION(ChangeCommonSfcStraToCPU));
const Table kGeneralTrace{[](CommLibraryBinder& l, PLC_H h, LONG t, LONG d, const char* n, std::int32_t* s, void* b) {
                              return l.TraceDataRead2(h, t, d, n, s, b);
                          },
                          [](CommLibraryBinder& l, PLC_H h, LONG t, LONG d, const char* n, std::int32_t s, void* b) {
                              return l.TraceDataWrite2(h, t, d, n, s, b);
                          },
                          [](CommLibraryBinder& l, PLC_H h, LONG t, std::int32_t f, LONG d, const char* n) {
                              return l.TraceRegist2(h, t, f, d, n);
                          },
                          [](CommLibraryBinder& l, PLC_H h, std::int32_t r) { return l.TraceRun(h, r); },
                          [](CommLibraryBinder& l, PLC_H h, PlcTripleReply* r) { return l.TraceStatusRead(h, r); },
                          [](CommLibraryBinder& l, PLC_H h) { return l.TraceTriggerON(h); },
                          [](CommLibraryBinder& l, PLC_H h, LONG t, LONG d, const char* n, std::int32_t* s, void* b) {
                              return l.TraceResultRead2(h, t, d, n, s, b);
                          },
                          nullptr,
                          nullptr};

#undef TWR_TRACE_ENTRY_TABLE
#undef TWR_PATTERN_CONVERSION
#undef TWR_PLAIN_CONVERSION

// The data-logging flags: the write flag of the parameter write and delete, the free flag of the
// release.
std::int32_t LoggingWriteFlag(LONG flag) { return flag == 0 ? 0 : flag == 2 ? 1 : -1; }
std::int32_t LoggingFreeFlag(LONG flag) { return flag == 0 ? 0 : flag == 2 ? 2 : -1; }

constexpr std::size_t kLoggingSettings = 11;
constexpr std::int32_t kLoggingFileType = 10;

}  // namespace

// Condition and result reads (`result`): the size query, then the read; with a conversion the PLC
// block is held in a private buffer and converted twice into the client's task memory.
HRESULT CTlCommunication::TraceReadPath(const TraceTable& t, bool result, LONG type, LONG lDriveName,
                                        LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    if (!PointersPresent(lpcwszFileName, lplSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    const TraceTable::Read read = result ? t.resultRead : t.dataRead;
    if (t.toCommon == nullptr) {
        return SizedReadToClient(
            [&](std::int32_t* size, void* buffer) {
                return read(library, instance_, type, lDriveName, name.Get(), size, buffer);
            },
            lplSize, lppcData, lplRetCode);
    }
    std::int32_t plcSize = 0;
    if (const std::int32_t code = read(library, instance_, type, lDriveName, name.Get(), &plcSize, nullptr))
        return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = read(library, instance_, type, lDriveName, name.Get(), &plcSize, plc.Get()))
        return Answer(lplRetCode, code);
    std::int32_t commonSize = 0;
    if (const std::int32_t code = t.toCommon(*converter_, tracePattern_, plc.Get(), plcSize, nullptr, &commonSize))
        return Answer(lplRetCode, code);
    *lplSize = commonSize;
    if (commonSize < 0) return Refuse(lplRetCode, kOutOfMemory);
    auto* common = static_cast<BYTE*>(CoTaskMemAlloc(commonSize == 0 ? 1 : static_cast<std::size_t>(commonSize)));
    if (common == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = t.toCommon(*converter_, tracePattern_, plc.Get(), plcSize, common, &commonSize)) {
        CoTaskMemFree(common);
        return Answer(lplRetCode, code);
    }
    *lppcData = common;
    *lplSize = commonSize;
    return Answer(lplRetCode, 0);
}

// Condition writes: with a conversion the client's common block goes to the PLC's layout in a
// private buffer first.
HRESULT CTlCommunication::TraceWritePath(const TraceTable& t, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName,
                                         LONG lSize, BYTE* lpcData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    if (t.toPlc == nullptr)
        return Answer(lplRetCode, t.dataWrite(library, instance_, type, lDriveName, name.Get(), lSize, lpcData));
    std::int32_t plcSize = 0;
    if (const std::int32_t code = t.toPlc(*converter_, tracePattern_, lpcData, lSize, nullptr, &plcSize))
        return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = t.toPlc(*converter_, tracePattern_, lpcData, lSize, plc.Get(), &plcSize))
        return Answer(lplRetCode, code);
    return Answer(lplRetCode, t.dataWrite(library, instance_, type, lDriveName, name.Get(), plcSize, plc.Get()));
}

HRESULT CTlCommunication::TraceRegistPath(const TraceTable& t, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName,
                                          LONG lFlag, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  t.regist(*CommLibraryInstance(), instance_, type, RegistStatusFlag(lFlag), lDriveName, name.Get()));
}

// The release: the regist entry with the free flag, drive 0 and no file.
HRESULT CTlCommunication::TraceFreePath(const TraceTable& t, LONG type, LONG lFlag, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, t.regist(*CommLibraryInstance(), instance_, type, FreeStatusFlag(lFlag), 0, nullptr));
}

HRESULT CTlCommunication::TraceRunPath(const TraceTable& t, bool run, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, t.run(*CommLibraryInstance(), instance_, run ? 1 : 0));
}

// The status: the record is filled from the 16-byte reply whatever the library answered.
HRESULT CTlCommunication::TraceStatusPath(const TraceTable& t, tagSTITRACESTATUS* lpstITraceStatus, LONG* lplRetCode) {
    if (!PointersPresent(lpstITraceStatus, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcTripleReply reply{};
    const std::int32_t code = t.status(*CommLibraryInstance(), instance_, &reply);
    TripleFromLibrary(reply, *lpstITraceStatus);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::TraceTriggerPath(const TraceTable& t, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, t.trigger(*CommLibraryInstance(), instance_));
}

// Whether a condition exists: the data-read entry asked for the size only.
HRESULT CTlCommunication::TraceSearchPath(const TraceTable& t, LONG type, LONG lDriveName, LPCWSTR lpcwszFileName,
                                          LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = 0;
    return Answer(lplRetCode,
                  t.dataRead(*CommLibraryInstance(), instance_, type, lDriveName, name.Get(), &size, nullptr));
}

// The methods of the four interfaces without a trace type, slot by slot.
#define TWR_TRACE_METHODS(X, table)                                                                                  \
    HRESULT CTlCommunication::X##ConditionRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplSize,               \
                                               BYTE** lppcData, LONG* lplRetCode) {                                  \
        return TraceReadPath(table, false, 0, lDriveName, lpcwszFileName, lplSize, lppcData, lplRetCode);            \
    }                                                                                                                \
    HRESULT CTlCommunication::X##ConditionWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lSize, BYTE* lpcData,  \
                                                LONG* lplRetCode) {                                                  \
        return TraceWritePath(table, 0, lDriveName, lpcwszFileName, lSize, lpcData, lplRetCode);                     \
    }                                                                                                                \
    HRESULT CTlCommunication::X##Regist(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lFlag, LONG* lplRetCode) {     \
        return TraceRegistPath(table, 0, lDriveName, lpcwszFileName, lFlag, lplRetCode);                             \
    }                                                                                                                \
    HRESULT CTlCommunication::X##Free(LONG lFlag, LONG* lplRetCode) {                                                \
        return TraceFreePath(table, 0, lFlag, lplRetCode);                                                           \
    }                                                                                                                \
    HRESULT CTlCommunication::X##Run(LONG* lplRetCode) { return TraceRunPath(table, true, lplRetCode); }             \
    HRESULT CTlCommunication::X##Stop(LONG* lplRetCode) { return TraceRunPath(table, false, lplRetCode); }           \
    HRESULT CTlCommunication::Get##X##Status(tagSTITRACESTATUS* lpstITraceStatus, LONG* lplRetCode) {                \
        return TraceStatusPath(table, lpstITraceStatus, lplRetCode);                                                 \
    }                                                                                                                \
    HRESULT CTlCommunication::X##Search(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplRetCode) {                 \
        return TraceSearchPath(table, 0, lDriveName, lpcwszFileName, lplRetCode);                                    \
    }                                                                                                                \
    HRESULT CTlCommunication::X##ResultRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData, \
                                            LONG* lplRetCode) {                                                      \
        return TraceReadPath(table, true, 0, lDriveName, lpcwszFileName, lplSize, lppcData, lplRetCode);             \
    }
TWR_TRACE_METHODS(SamplingTrace, kSamplingTrace)
TWR_TRACE_METHODS(StatusLatch, kStatusLatch)
TWR_TRACE_METHODS(ProgramTrace, kProgramTrace)
TWR_TRACE_METHODS(SfcTrace, kSfcTrace)
#undef TWR_TRACE_METHODS

// The SFC trace has no trigger.
HRESULT CTlCommunication::SamplingTraceTriggerOn(LONG* lplRetCode) {
    return TraceTriggerPath(kSamplingTrace, lplRetCode);
}
HRESULT CTlCommunication::StatusLatchTriggerOn(LONG* lplRetCode) { return TraceTriggerPath(kStatusLatch, lplRetCode); }
HRESULT CTlCommunication::ProgramTraceTriggerOn(LONG* lplRetCode) {
    return TraceTriggerPath(kProgramTrace, lplRetCode);
}

// The general trace.
HRESULT CTlCommunication::TraceConditionRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lTraceType, LONG* lplSize,
                                             BYTE** lppcData, LONG* lplRetCode) {
    return TraceReadPath(kGeneralTrace, false, lTraceType, lDriveName, lpcwszFileName, lplSize, lppcData, lplRetCode);
}
HRESULT CTlCommunication::TraceConditionWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lTraceType, LONG lSize,
                                              BYTE* lpcData, LONG* lplRetCode) {
    return TraceWritePath(kGeneralTrace, lTraceType, lDriveName, lpcwszFileName, lSize, lpcData, lplRetCode);
}
HRESULT CTlCommunication::TraceRegist(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lTraceType, LONG lFlag,
                                      LONG* lplRetCode) {
    return TraceRegistPath(kGeneralTrace, lTraceType, lDriveName, lpcwszFileName, lFlag, lplRetCode);
}
HRESULT CTlCommunication::TraceFree(LONG lTraceType, LONG lFlag, LONG* lplRetCode) {
    return TraceFreePath(kGeneralTrace, lTraceType, lFlag, lplRetCode);
}
HRESULT CTlCommunication::TraceRun(LONG* lplRetCode) { return TraceRunPath(kGeneralTrace, true, lplRetCode); }
HRESULT CTlCommunication::TraceStop(LONG* lplRetCode) { return TraceRunPath(kGeneralTrace, false, lplRetCode); }
HRESULT CTlCommunication::GetTraceStatus(tagSTITRACESTATUS* lpstITraceStatus, LONG* lplRetCode) {
    return TraceStatusPath(kGeneralTrace, lpstITraceStatus, lplRetCode);
}
HRESULT CTlCommunication::TraceTriggerOn(LONG* lplRetCode) { return TraceTriggerPath(kGeneralTrace, lplRetCode); }
HRESULT CTlCommunication::TraceSearch(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lTraceType, LONG* lplRetCode) {
    return TraceSearchPath(kGeneralTrace, lTraceType, lDriveName, lpcwszFileName, lplRetCode);
}
HRESULT CTlCommunication::TraceResultRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lTraceType, LONG* lplSize,
                                          BYTE** lppcData, LONG* lplRetCode) {
    return TraceReadPath(kGeneralTrace, true, lTraceType, lDriveName, lpcwszFileName, lplSize, lppcData, lplRetCode);
}

// Data logging. The 11 settings' names cross as ANSI copies behind twin references held for the
// call; a null name stays null.
HRESULT CTlCommunication::DataLoggingParameterWrite(LONG lValue1, LONG lFlag, LONG lValue3, SHORT sValue4,
                                                    tagSTIDATALOGGINGFILE* lpstIFiles, SHORT* lpsValue6,
                                                    LONG* lplResults, LONG* lplRetCode) {
    if (!PointersPresent(lpsValue6, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    TwinReferences references;
    PlcDataLoggingFile entries[kLoggingSettings] = {};
    if (lpstIFiles != nullptr)
        for (std::size_t k = 0; k < kLoggingSettings; ++k)
            if (!DataLoggingFileToLibrary(lpstIFiles[k], entries[k], references))
                return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->DataLoggingParameterWrite(
                                  instance_, lValue1, LoggingWriteFlag(lFlag), lValue3, sValue4, entries,
                                  reinterpret_cast<std::uint16_t*>(lpsValue6), lplResults));
}

HRESULT CTlCommunication::DataLoggingRegist(LONG lValue1, SHORT sValue2, SHORT* lpsValue3, LONG* lplResults,
                                            LONG* lplRetCode) {
    if (!PointersPresent(lpsValue3, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->DataLoggingRegist(instance_, 1, lValue1, sValue2,
                                                           reinterpret_cast<std::uint16_t*>(lpsValue3), lplResults));
}

HRESULT CTlCommunication::DataLoggingRun(SHORT sValue1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->DataLoggingRun(instance_, 1, sValue1));
}

HRESULT CTlCommunication::DataLoggingTriggerOn(SHORT sValue1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->DataLoggingTriggerOn(instance_, sValue1));
}

HRESULT CTlCommunication::DataLoggingStop(SHORT sValue1, LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->DataLoggingRun(instance_, 0, sValue1));
}

HRESULT CTlCommunication::DataLoggingFree(LONG lFlag, SHORT sValue2, SHORT* lpsValue3, LONG* lplResults,
                                          LONG* lplRetCode) {
    if (!PointersPresent(lpsValue3, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->DataLoggingRegist(instance_, LoggingFreeFlag(lFlag), 0, sValue2,
                                                           reinterpret_cast<std::uint16_t*>(lpsValue3), lplResults));
}

// A logging file: a file-register file (type 10) of the drive, read whole into task memory.
HRESULT CTlCommunication::DataLoggingFileRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData,
                                              LONG* lplRetCode) {
    NullOutPointers(lppcData);
    if (!PointersPresent(lpcwszFileName, lplSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    return SizedReadToClient(
        [&](std::int32_t* size, void* buffer) {
            return library.FileRead(instance_, lDriveName, name.Get(), kLoggingFileType, size, buffer);
        },
        lplSize, lppcData, lplRetCode);
}

HRESULT CTlCommunication::DataLoggingParameterDelete(LONG lValue1, LONG lFlag, LONG lValue3, SHORT sValue4,
                                                     LPCWSTR* lppcwszNames, SHORT* lpsValue6, LONG* lplResults,
                                                     LONG* lplRetCode) {
    if (!PointersPresent(lppcwszNames, lpsValue6, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder copies[kLoggingSettings];
    const char* names[kLoggingSettings] = {};
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        if (!copies[k].SetFromWide(lppcwszNames[k])) return Refuse(lplRetCode, kOutOfMemory);
        names[k] = copies[k].Get();
    }
    return Answer(lplRetCode, CommLibraryInstance()->DataLoggingParameterDelete(
                                  instance_, lValue1, LoggingWriteFlag(lFlag), lValue3, sValue4, names,
                                  reinterpret_cast<std::uint16_t*>(lpsValue6), lplResults));
}

}  // namespace twr::plcmw
