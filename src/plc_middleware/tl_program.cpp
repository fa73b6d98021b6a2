// The program interfaces of CTlCommunication (ICTlProgram, ICTlProgram2, ICTlProgram3): sequence and
// SFC programs read and written whole or by step range, run-writes into a running program (single,
// in blocks, at random timer/counter set values), the micro-code area, sizes and step addresses,
// and the writes that send a signal-flow table with the program. The client works in the common
// program layout, the PLC in its own: every transfer converts through the session's code converter
// with the device range table and the extended set-value devices, and sends or fetches through the
// communication library, trying the newer entries first and falling back when the library answers
// "not supported".
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <tuple>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace {

// The common program layout's header and the kind of its trailer item.
constexpr std::size_t kCommonHeader = 64;
constexpr std::uint8_t kTrailerItemKind = 7;
constexpr std::uint8_t kTrailerFlag = 0x40;
// The status of a write whose signal-flow table is sent.
constexpr LONG kSignalStatus = 2;
// The random write's M-code conversion: the words its output area holds, the work area's bytes and
// the bytes taken of the output in the standard and the KD form.
constexpr std::int32_t kSetValueWords = 15;
constexpr std::size_t kSetValueWorkBytes = 128;
constexpr std::size_t kStandardCodeBytes = 4, kKdCodeBytes = 10;
constexpr std::size_t kRandomEntryHead = 14;  // step name (10) and offset step (4)

bool IsPartial(LONG start, LONG steps) { return start != 0 || steps != -1; }

// A library or converter code, or the server's own refusal (out of memory, out of range).
HRESULT TlProgramAnswerOrRefuse(LONG* lplRetCode, std::int32_t code) {
    return code == kOutOfMemory || code == kArgumentOutOfRange ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

// A device name as the two argument words the converter takes by value.
void DeviceWords(const tagSTIDEVNAME& device, std::int32_t& low, std::int32_t& high) {
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, &device, sizeof device);
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + 4, 4);
}

// The two passes of a conversion into a private buffer: `convert(target, size)` with a null target
// gives the size, then fills a buffer of that size (a size of 0 or less counts as a failed
// allocation). 0, the converter's code, or kOutOfMemory.
template <typename Convert>
std::int32_t ConvertPrivate(Convert convert, ByteBufferHolder& out, std::int32_t& size) {
    size = 0;
    if (const std::int32_t code = convert(nullptr, &size); code != 0) return code;
    if (size <= 0 || !out.Allocate(static_cast<std::size_t>(size))) return kOutOfMemory;
    return convert(out.Get(), &size);
}

// The same into task memory for the caller, freed again when the second pass fails.
template <typename Convert>
std::int32_t ConvertForCaller(Convert convert, BYTE*& out, std::int32_t& size) {
    out = nullptr;
    size = 0;
    if (const std::int32_t code = convert(nullptr, &size); code != 0) return code;
    if (size <= 0) return kOutOfMemory;
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<std::size_t>(size)));
    if (block == nullptr) return kOutOfMemory;
    if (const std::int32_t code = convert(block, &size); code != 0) {
        CoTaskMemFree(block);
        return code;
    }
    out = block;
    return 0;
}

// `count` entries of `bytes` each plus `head` bytes as a size; false when the count is negative
// or the size does not fit 32 bits.
bool EntryBytes(LONG count, std::size_t bytes, std::size_t head, std::size_t& total) {
    if (count < 0) return false;
    const std::uint64_t t = head + static_cast<std::uint64_t>(count) * bytes;
    if (t > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    total = static_cast<std::size_t>(t);
    return true;
}

// The timer/counter status table for the library: {u32 count, count x 12-byte entries}.
std::int32_t CountedTable(LONG count, const tagSTITCSETSTATUSTABLE* entries, ByteBufferHolder& table) {
    std::size_t bytes = 0;
    if (!EntryBytes(count, sizeof(tagSTITCSETSTATUSTABLE), 4, bytes) || !table.Allocate(bytes)) return kOutOfMemory;
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    std::memcpy(table.Get(), &n, 4);
    if (n > 0) std::memcpy(table.Get() + 4, entries, bytes - 4);
    return 0;
}

// Where the code of a common program lies: after the 64-byte header, the u16 length L and its
// block of L bytes, to the end, less a trailer that an item of kind 7 with bit 0x40 of its byte 3
// announces (its length the program's last u16). False when the layout does not hold it.
bool CommonCode(const BYTE* program, std::size_t size, std::size_t& start, std::size_t& length) {
    if (program == nullptr || size < kCommonHeader + 2) return false;
    const std::size_t headerLength = program[0] < kCommonHeader ? program[0] : kCommonHeader;
    bool trailer = false;
    for (std::size_t item = 2; item + 1 < headerLength;) {
        const std::uint8_t itemLength = program[item];
        if (itemLength == 0 || itemLength == 0xFF) break;
        if (program[item + 1] == kTrailerItemKind && item + 3 < headerLength && (program[item + 3] & kTrailerFlag))
            trailer = true;
        item += itemLength;
    }
    const std::size_t block = program[kCommonHeader] | static_cast<std::size_t>(program[kCommonHeader + 1]) << 8;
    start = kCommonHeader + 2 + block;
    if (start > size) return false;
    std::size_t end = size;
    if (trailer) {
        const std::size_t trailerLength = program[size - 2] | static_cast<std::size_t>(program[size - 1]) << 8;
        if (trailerLength > size - start) return false;
        end = size - trailerLength;
    }
    length = end - start;
    return true;
}

// A signal-flow table of a code, two passes; an empty code gives an empty table.
struct SignalTable {
    std::int32_t count = 0, first = 0, second = 0;
    ByteBufferHolder table;
};
std::int32_t BuildSignalTable(ConverterBinding& converter, const BYTE* code, std::size_t size, SignalTable& out) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return kOutOfMemory;
    BYTE* data = const_cast<BYTE*>(code);
    const auto length = static_cast<std::int32_t>(size);
    std::int32_t count = 0;
    if (const std::int32_t c = converter.GetSignalFlowTable(length, data, &count, nullptr, &out.first, &out.second))
        return c;
    std::size_t bytes = 0;
    if (!EntryBytes(count, 2, 0, bytes) || !out.table.Allocate(bytes)) return kOutOfMemory;
    if (const std::int32_t c =
            converter.GetSignalFlowTable(length, data, &count, out.table.Get(), &out.first, &out.second))
        return c;
    out.count = count;
    return 0;
}

// The converted codes of one run-write block or single run-write, with their step lengths.
struct RunCode {
    ByteBufferHolder code;
    std::int32_t size = 0, length = 0;
};

}  // namespace

// The conversion context shared by the methods: the range table block (null when none is kept).
#define TWR_RANGE_TABLE const_cast<BYTE*>(deviceRangeTable_.Block())

// ---- ICTlProgram

HRESULT CTlCommunication::GetProgramErrorOffset(LONG* lplErrorOffset, LONG* lplRetCode) {
    if (!PointersPresent(lplErrorOffset, lplRetCode)) return E_POINTER;
    if (!open_ || !converterOpened_) return Refuse(lplRetCode, kNotOpen);
    return Answer(lplRetCode, converter_->GetErrorOffset(lplErrorOffset));
}

HRESULT CTlCommunication::GetProgramSize(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplProgramSize,
                                         LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplProgramSize, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->ProgramSizeRead(instance_, lDriveName, name.Get(), lplProgramSize));
}

HRESULT CTlCommunication::GetRunProgramStepSize(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplStepSize,
                                                LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplStepSize, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->ProgramRunSizeRead(instance_, lDriveName, name.Get(), lplStepSize));
}

HRESULT CTlCommunication::GetStepMemoryAddress(LONG lDriveName, LONG lStepNumber, LONG* lplAddress, LONG* lplRetCode) {
    if (!PointersPresent(lplAddress, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->MemoryAddressGet(instance_, lDriveName, lStepNumber, lplAddress));
}

HRESULT CTlCommunication::ReadProgram(bool sfc, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep,
                                      LONG lStepSize, LONG* lplProgramSize, BYTE** lppcProgram, LONG* lplRetCode) {
    NullOutPointers(lppcProgram);
    if (!PointersPresent(lpcwszFileName, lplProgramSize, lppcProgram, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    const auto read = [&](std::int32_t* size, void* buffer) {
        return sfc ? library.SfcProgramReadEx(instance_, lDriveName, name.Get(), size, buffer, lStartStep, lStepSize)
                   : library.ProgramRead(instance_, lDriveName, name.Get(), size, buffer, lStartStep, lStepSize);
    };
    std::int32_t plcSize = 0;
    if (const std::int32_t code = read(&plcSize, nullptr); code != 0) return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = read(&plcSize, plc.Get()); code != 0) return Answer(lplRetCode, code);
    std::int32_t timerLow = 0, timerHigh = 0, counterLow = 0, counterHigh = 0;
    DeviceWords(extTimerSetValueDevice_, timerLow, timerHigh);
    DeviceWords(extCounterSetValueDevice_, counterLow, counterHigh);
    const std::int32_t partial = IsPartial(lStartStep, lStepSize) ? 1 : 0;
    void* unused = nullptr;
    const auto convert = [&](void* target, std::int32_t* size) {
        return sfc ? converter_->ChangeCPUSfcProgToCommon(plc.Get(), plcSize, target, size, &unused, TWR_RANGE_TABLE,
                                                          partial, timerLow, timerHigh, counterLow, counterHigh,
                                                          plcSize)
                   : converter_->ChangeCPUProgToCommon(plc.Get(), plcSize, target, size, &unused, TWR_RANGE_TABLE,
                                                       partial, timerLow, timerHigh, counterLow, counterHigh, plcSize);
    };
    BYTE* common = nullptr;
    std::int32_t commonSize = 0;
    if (const std::int32_t code = ConvertForCaller(convert, common, commonSize); code != 0)
        return TlProgramAnswerOrRefuse(lplRetCode, code);
    *lppcProgram = common;
    *lplProgramSize = commonSize;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::ProgramRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                                      LONG* lplProgramSize, BYTE** lppcProgram, LONG* lplRetCode) {
    return ReadProgram(false, lDriveName, lpcwszFileName, lStartStep, lStepSize, lplProgramSize, lppcProgram,
                       lplRetCode);
}

HRESULT CTlCommunication::SfcProgramRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                                         LONG* lplProgramSize, BYTE** lppcProgram, LONG* lplRetCode) {
    return ReadProgram(true, lDriveName, lpcwszFileName, lStartStep, lStepSize, lplProgramSize, lppcProgram,
                       lplRetCode);
}

HRESULT CTlCommunication::WriteProgram(bool signal, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep,
                                       LONG lStepSize, LONG lProgramSize, BYTE* lpcProgram, LONG lRunStepSize,
                                       LONG lStatus, LONG lSignal, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcProgram, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    const bool partial = IsPartial(lStartStep, lStepSize);
    ByteBufferHolder plc;
    std::int32_t plcSize = 0;
    const auto convert = [&](void* target, std::int32_t* size) {
        return converter_->ChangeCommonProgToCPU(lpcProgram, lProgramSize, target, size, TWR_RANGE_TABLE,
                                                 partial ? 1 : 0);
    };
    if (const std::int32_t code = ConvertPrivate(convert, plc, plcSize); code != 0)
        return TlProgramAnswerOrRefuse(lplRetCode, code);
    CommLibraryBinder& library = *CommLibraryInstance();
    const std::int32_t status = RegistStatusFlag(lStatus);
    if (signal) {
        // The table only for a whole write with status 2, over the common program's code.
        SignalTable table;
        if (!partial && lStatus == kSignalStatus) {
            std::size_t start = 0, length = 0;
            if (lProgramSize < 0 || !CommonCode(lpcProgram, static_cast<std::size_t>(lProgramSize), start, length))
                return Refuse(lplRetCode, kArgumentOutOfRange);
            if (const std::int32_t code = BuildSignalTable(*converter_, lpcProgram + start, length, table); code != 0)
                return TlProgramAnswerOrRefuse(lplRetCode, code);
        }
        return Answer(lplRetCode, library.ProgramWriteSignal(instance_, lDriveName, name.Get(), plcSize, plc.Get(),
                                                             lStartStep, lStepSize, lRunStepSize, status, lSignal,
                                                             table.count, table.count > 0 ? table.table.Get() : nullptr,
                                                             table.first, table.second));
    }
    std::int32_t code = PLC_COMM_NOT_SUPPORTED;
    if (!partial)
        code = library.ProgramWrite2(instance_, lDriveName, name.Get(), plcSize, plc.Get(), lStartStep, lStepSize,
                                     lRunStepSize, status);
    if (code == PLC_COMM_NOT_SUPPORTED)
        code = library.ProgramWrite(instance_, lDriveName, name.Get(), plcSize, plc.Get(), lStartStep, lStepSize,
                                    lRunStepSize);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::ProgramWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                                       LONG lProgramSize, BYTE* lpcProgram, LONG lRunStepSize, LONG lStatus,
                                       LONG* lplRetCode) {
    return WriteProgram(false, lDriveName, lpcwszFileName, lStartStep, lStepSize, lProgramSize, lpcProgram,
                        lRunStepSize, lStatus, 0, lplRetCode);
}

HRESULT CTlCommunication::ProgramWriteSignal(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                                             LONG lProgramSize, BYTE* lpcProgram, LONG lRunStepSize, LONG lStatus,
                                             LONG lSignal, LONG* lplRetCode) {
    return WriteProgram(true, lDriveName, lpcwszFileName, lStartStep, lStepSize, lProgramSize, lpcProgram, lRunStepSize,
                        lStatus, lSignal, lplRetCode);
}

HRESULT CTlCommunication::RunWrite(const RunWriteCall& call, LONG* lplRetCode) {
    if (!PointersPresent(call.name, call.source, call.destination, call.table, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(call.name)) return Refuse(lplRetCode, kOutOfMemory);
    // Both codes converted for the run-write at the start step (an SFC sequence at step 0).
    RunCode source, destination;
    for (auto [code, size, out] : {std::tuple{call.source, call.sourceSize, &source},
                                   std::tuple{call.destination, call.destinationSize, &destination}}) {
        const auto convert = [&, code = code, size = size, out = out](void* target, std::int32_t* targetSize) {
            return call.sfc ? converter_->ChangeCommonSfcProgToCPURun(code, size, target, targetSize, 0,
                                                                      TWR_RANGE_TABLE, &out->length)
                            : converter_->ChangeCommonProgToCPURun(code, size, target, targetSize, call.startStep,
                                                                   TWR_RANGE_TABLE, &out->length, 0);
        };
        if (const std::int32_t c = ConvertPrivate(convert, out->code, out->size); c != 0)
            return TlProgramAnswerOrRefuse(lplRetCode, c);
    }
    CommLibraryBinder& library = *CommLibraryInstance();
    const std::int32_t status = RegistStatusFlag(call.status);
    SignalTable signal;
    if (call.signal) {
        // The table over the caller's whole destination code.
        if (call.destinationSize < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
        if (const std::int32_t c =
                BuildSignalTable(*converter_, call.destination, static_cast<std::size_t>(call.destinationSize), signal);
            c != 0)
            return TlProgramAnswerOrRefuse(lplRetCode, c);
    }
    void* signalTable = signal.count > 0 ? signal.table.Get() : nullptr;
    if (call.sfc && call.signal)
        return Answer(lplRetCode, library.SfcProgramRunWriteExSignal(
                                      instance_, call.drive, name.Get(), call.stepTransitionFlag, call.blockNumber,
                                      call.startStep, source.code.Get(), source.length, destination.code.Get(),
                                      destination.length, call.offsetStep, call.table, status, call.backupStatus,
                                      call.runStepSize, call.signalValue, signal.count, signalTable, signal.first));
    if (call.signal)
        return Answer(lplRetCode, library.ProgramRunWriteSignal(
                                      instance_, call.drive, name.Get(), source.code.Get(), call.startStep,
                                      source.length, destination.code.Get(), destination.length, call.offsetStep,
                                      call.programStep, call.table, status, call.backupStatus, call.runStepSize,
                                      call.signalValue, signal.count, signalTable, signal.first));
    ByteBufferHolder table;
    if (const std::int32_t c = CountedTable(call.tableSize, call.table, table); c != 0) return Refuse(lplRetCode, c);
    if (call.sfc)
        return Answer(lplRetCode,
                      library.SfcProgramRunWriteEx(instance_, call.drive, name.Get(), call.stepTransitionFlag,
                                                   call.blockNumber, call.startStep, source.code.Get(), source.length,
                                                   destination.code.Get(), destination.length, call.offsetStep,
                                                   table.Get(), status, call.backupStatus, call.runStepSize));
    std::int32_t code = library.ProgramRunWrite3(
        instance_, call.drive, name.Get(), source.code.Get(), call.startStep, source.length, destination.code.Get(),
        destination.length, call.offsetStep, call.programStep, call.table, status, call.backupStatus, call.runStepSize);
    if (code == PLC_COMM_NOT_SUPPORTED)
        code = library.ProgramRunWrite2(instance_, call.drive, name.Get(), source.code.Get(), call.startStep,
                                        source.length, destination.code.Get(), destination.length, call.offsetStep,
                                        call.programStep, table.Get());
    if (code == PLC_COMM_NOT_SUPPORTED)
        code =
            library.ProgramRunWrite(instance_, call.drive, name.Get(), source.code.Get(), call.startStep, source.length,
                                    destination.code.Get(), destination.length, call.offsetStep, call.programStep);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::ProgramRunWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lSourceSize,
                                          BYTE* lpcSourceCode, LONG lDestinationSize, BYTE* lpcDestinationCode,
                                          LONG lOffsetStep, LONG lProgramStep, LONG lTableSize,
                                          tagSTITCSETSTATUSTABLE* lpstITable, LONG lStatus, LONG lBackupStatus,
                                          LONG lRunStepSize, LONG* lplRetCode) {
    RunWriteCall call{lDriveName,         lpcwszFileName, lStartStep,   lSourceSize, lpcSourceCode, lDestinationSize,
                      lpcDestinationCode, lOffsetStep,    lProgramStep, lTableSize,  lpstITable,    lStatus,
                      lBackupStatus,      lRunStepSize};
    return RunWrite(call, lplRetCode);
}

HRESULT CTlCommunication::ProgramRunWriteSignal(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep,
                                                LONG lSourceSize, BYTE* lpcSourceCode, LONG lDestinationSize,
                                                BYTE* lpcDestinationCode, LONG lOffsetStep, LONG lProgramStep,
                                                LONG lTableSize, tagSTITCSETSTATUSTABLE* lpstITable, LONG lStatus,
                                                LONG lBackupStatus, LONG lRunStepSize, LONG lSignal, LONG* lplRetCode) {
    RunWriteCall call{lDriveName,         lpcwszFileName, lStartStep,   lSourceSize, lpcSourceCode, lDestinationSize,
                      lpcDestinationCode, lOffsetStep,    lProgramStep, lTableSize,  lpstITable,    lStatus,
                      lBackupStatus,      lRunStepSize};
    call.signal = true;
    call.signalValue = lSignal;
    return RunWrite(call, lplRetCode);
}

HRESULT CTlCommunication::SfcProgramRunWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStepTransitionFlag,
                                             LONG lBlockNumber, LONG lStartStep, LONG lSourceSize, BYTE* lpcSourceCode,
                                             LONG lDestinationSize, BYTE* lpcDestinationCode, LONG lOffsetStep,
                                             LONG lProgramStep, LONG lTableSize, tagSTITCSETSTATUSTABLE* lpstITable,
                                             LONG lStatus, LONG lBackupStatus, LONG lRunStepSize, LONG* lplRetCode) {
    RunWriteCall call{lDriveName,         lpcwszFileName, lStartStep,   lSourceSize, lpcSourceCode, lDestinationSize,
                      lpcDestinationCode, lOffsetStep,    lProgramStep, lTableSize,  lpstITable,    lStatus,
                      lBackupStatus,      lRunStepSize};
    call.sfc = true;
    call.stepTransitionFlag = lStepTransitionFlag;
    call.blockNumber = lBlockNumber;
    return RunWrite(call, lplRetCode);
}

HRESULT CTlCommunication::SfcProgramRunWriteExSignal(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStepTransitionFlag,
                                                     LONG lBlockNumber, LONG lStartStep, LONG lSourceSize,
                                                     BYTE* lpcSourceCode, LONG lDestinationSize,
                                                     BYTE* lpcDestinationCode, LONG lOffsetStep, LONG lProgramStep,
                                                     LONG lTableSize, tagSTITCSETSTATUSTABLE* lpstITable, LONG lStatus,
                                                     LONG lBackupStatus, LONG lRunStepSize, LONG lSignal,
                                                     LONG* lplRetCode) {
    RunWriteCall call{lDriveName,         lpcwszFileName, lStartStep,   lSourceSize, lpcSourceCode, lDestinationSize,
                      lpcDestinationCode, lOffsetStep,    lProgramStep, lTableSize,  lpstITable,    lStatus,
                      lBackupStatus,      lRunStepSize};
    call.sfc = true;
    call.stepTransitionFlag = lStepTransitionFlag;
    call.blockNumber = lBlockNumber;
    call.signal = true;
    call.signalValue = lSignal;
    return RunWrite(call, lplRetCode);
}

HRESULT CTlCommunication::BlockRunWrite(bool signal, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lBlockCount,
                                        tagSTIRUNWRITEBLOCKS* lpstIBlocks, LONG lStatus, LONG lBackupStatus,
                                        LONG lRunStepSize, LONG lSignal, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpstIBlocks, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::size_t blockBytes = 0;
    ByteBufferHolder blocks;
    if (!EntryBytes(lBlockCount, sizeof(PlcRunWriteBlock), 0, blockBytes) || !blocks.Allocate(blockBytes))
        return Refuse(lplRetCode, kOutOfMemory);
    const auto n = static_cast<std::size_t>(lBlockCount);
    std::vector<std::unique_ptr<RunCode>> codes;
    TwinReferences references;
    for (std::size_t b = 0; b < n; ++b) {
        const tagSTIRUNWRITEBLOCKS& from = lpstIBlocks[b];
        PlcRunWriteBlock to{};
        StepNameToLibrary(from.stStepName, to.stepName);
        to.offsetStep = from.lOffsetStep;
        for (bool changed : {false, true}) {
            auto code = std::unique_ptr<RunCode>(new (std::nothrow) RunCode);
            if (!code) return Refuse(lplRetCode, kOutOfMemory);
            BYTE* common = changed ? from.lpcChgCode : from.lpcPreCode;
            const LONG size = changed ? from.lChgSize : from.lPreSize;
            RunCode& out = *code;
            const auto convert = [&](void* target, std::int32_t* targetSize) {
                return converter_->ChangeCommonProgToCPURun(common, size, target, targetSize, 0, TWR_RANGE_TABLE,
                                                            &out.length, 1);
            };
            if (const std::int32_t c = ConvertPrivate(convert, out.code, out.size); c != 0)
                return TlProgramAnswerOrRefuse(lplRetCode, c);
            const std::uint32_t reference = references.Put(out.code.Get());
            if (reference == 0) return Refuse(lplRetCode, kOutOfMemory);
            (changed ? to.changedCode : to.preCode) = reference;
            (changed ? to.changedLength : to.preLength) = out.length;
            codes.push_back(std::move(code));
        }
        std::memcpy(blocks.Get() + b * sizeof to, &to, sizeof to);
    }
    CommLibraryBinder& library = *CommLibraryInstance();
    const std::int32_t status = RegistStatusFlag(lStatus);
    if (!signal)
        return Answer(lplRetCode, library.ProgramBlockRunWrite2(instance_, lDriveName, name.Get(), lBlockCount,
                                                                blocks.Get(), status, lBackupStatus, lRunStepSize));
    // The table over the changed codes of all blocks, joined in order.
    std::vector<BYTE> joined;
    for (std::size_t b = 0; b < n; ++b) {
        if (lpstIBlocks[b].lChgSize < 0 || (lpstIBlocks[b].lChgSize > 0 && lpstIBlocks[b].lpcChgCode == nullptr))
            return Refuse(lplRetCode, kArgumentOutOfRange);
        try {
            joined.insert(joined.end(), lpstIBlocks[b].lpcChgCode, lpstIBlocks[b].lpcChgCode + lpstIBlocks[b].lChgSize);
        } catch (const std::bad_alloc&) {
            return Refuse(lplRetCode, kOutOfMemory);
        }
    }
    SignalTable table;
    if (const std::int32_t c = BuildSignalTable(*converter_, joined.data(), joined.size(), table); c != 0)
        return TlProgramAnswerOrRefuse(lplRetCode, c);
    return Answer(lplRetCode,
                  library.ProgramBlockRunWriteSignal(instance_, lDriveName, name.Get(), lBlockCount, blocks.Get(),
                                                     status, lBackupStatus, lRunStepSize, lSignal, table.count,
                                                     table.count > 0 ? table.table.Get() : nullptr, table.first));
}

HRESULT CTlCommunication::ProgramRunWriteBlocks(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lBlockCount,
                                                tagSTIRUNWRITEBLOCKS* lpstIBlocks, LONG lStatus, LONG lBackupStatus,
                                                LONG lRunStepSize, LONG* lplRetCode) {
    return BlockRunWrite(false, lDriveName, lpcwszFileName, lBlockCount, lpstIBlocks, lStatus, lBackupStatus,
                         lRunStepSize, 0, lplRetCode);
}

HRESULT CTlCommunication::ProgramBlockRunWriteSignal(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lBlockCount,
                                                     tagSTIRUNWRITEBLOCKS* lpstIBlocks, LONG lStatus,
                                                     LONG lBackupStatus, LONG lRunStepSize, LONG lSignal,
                                                     LONG* lplRetCode) {
    return BlockRunWrite(true, lDriveName, lpcwszFileName, lBlockCount, lpstIBlocks, lStatus, lBackupStatus,
                         lRunStepSize, lSignal, lplRetCode);
}

HRESULT CTlCommunication::TCSetValueRead(LONG lDeviceType, LONG lDeviceNumber, LONG lProgramType, LONG lReadSize,
                                         WORD* lpwData, LONG* lplRetCode) {
    if (!PointersPresent(lpwData, lplRetCode)) return E_POINTER;
    lpwData[0] = 0;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t count = 0;
    return Answer(lplRetCode, CommLibraryInstance()->TCSetValueRead(instance_, lDeviceType, lDeviceNumber, lProgramType,
                                                                    lReadSize, &count, lpwData));
}

HRESULT CTlCommunication::TCSetValueWrite(LONG lDeviceType, LONG lDeviceNumber, LONG lProgramType, LONG lWriteSize,
                                          WORD* lpwData, LONG* lplRetCode) {
    if (!PointersPresent(lpwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t count = 0;
    return Answer(lplRetCode, CommLibraryInstance()->TCSetValueWrite(instance_, lDeviceType, lDeviceNumber,
                                                                     lProgramType, lWriteSize, &count, lpwData));
}

HRESULT CTlCommunication::TCSetValueRandomWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lPointCount,
                                                tagSTITCSETVALUENAME* lpstIValues, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpstIValues, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    const auto n = lPointCount < 0 ? 0 : static_cast<std::size_t>(lPointCount);
    // One form: entries of the step name, the offset step and `codeBytes` of each converted code.
    const auto form = [&](std::size_t codeBytes, bool kd) -> std::int32_t {
        std::size_t bytes = 0;
        ByteBufferHolder entries;
        const std::size_t entryBytes = kRandomEntryHead + 2 * codeBytes;
        if (!EntryBytes(lPointCount, entryBytes, 0, bytes) || !entries.Allocate(bytes)) return kOutOfMemory;
        for (std::size_t e = 0; e < n; ++e) {
            const tagSTITCSETVALUENAME& from = lpstIValues[e];
            BYTE* to = entries.Get() + e * entryBytes;
            PlcStepName step{};
            StepNameToLibrary(from.stIStepName, step);
            std::memcpy(to, &step, sizeof step);
            std::memcpy(to + sizeof step, &from.lOffsetStep, 4);
            for (int k = 0; k < 2; ++k) {
                BYTE* code = k == 0 ? from.lpcPreTCCode : from.lpcChgTCCode;
                const LONG size = k == 0 ? from.lPreSize : from.lChgSize;
                // The M-code of the set value: the input record {output area, code size, code, work
                // area, 0, 0}, with twin references for its pointers.
                std::uint8_t output[kSetValueWords * 4] = {};
                std::uint8_t work[kSetValueWorkBytes] = {};
                TwinReferences refs;
                std::uint32_t record[6] = {
                    refs.Put(output), static_cast<std::uint32_t>(size), refs.Put(code), refs.Put(work), 0, 0};
                if (record[0] == 0 || record[3] == 0 || (code != nullptr && record[2] == 0)) return kOutOfMemory;
                std::int32_t words = kSetValueWords;
                if (const std::int32_t c =
                        converter_->ChangePToMcode(record, TWR_RANGE_TABLE, &words, nullptr, nullptr))
                    return c;
                std::memcpy(to + kRandomEntryHead + k * codeBytes, output, codeBytes);
            }
        }
        CommLibraryBinder& library = *CommLibraryInstance();
        return kd ? library.ProgramRandomRunWriteKD(instance_, lDriveName, name.Get(), lPointCount, entries.Get())
                  : library.ProgramRandomRunWrite(instance_, lDriveName, name.Get(), lPointCount, entries.Get());
    };
    std::int32_t code = form(kStandardCodeBytes, false);
    if (code == PLC_COMM_NOT_SUPPORTED) code = form(kKdCodeBytes, true);
    return TlProgramAnswerOrRefuse(lplRetCode, code);
}

HRESULT CTlCommunication::SfcProgramWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lStartStep, LONG lStepSize,
                                          LONG lProgramSize, BYTE* lpcProgram, LONG lRunStepSize, LONG lStatus,
                                          LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcProgram, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    // The size of the PLC's micro-code area first; a library without it gives the size 0.
    std::int32_t miconSize = 0;
    std::int32_t code = library.MiconProgramRead(instance_, lDriveName, 0, 0, &miconSize, nullptr);
    if (code == PLC_COMM_NOT_SUPPORTED)
        miconSize = 0;
    else if (code != 0)
        return Answer(lplRetCode, code);
    const std::int32_t partial = IsPartial(lStartStep, lStepSize) ? 1 : 0;
    ByteBufferHolder plc;
    std::int32_t plcSize = 0;
    const auto convert = [&](void* target, std::int32_t* size) {
        return converter_->ChangeCommonSfcProgToCPU(lpcProgram, lProgramSize, target, size, TWR_RANGE_TABLE, partial,
                                                    miconSize);
    };
    if (code = ConvertPrivate(convert, plc, plcSize); code != 0) return TlProgramAnswerOrRefuse(lplRetCode, code);
    return Answer(lplRetCode,
                  library.SfcProgramWriteEx(instance_, lDriveName, name.Get(), plcSize, plc.Get(), lStartStep,
                                            lStepSize, lRunStepSize, RegistStatusFlag(lStatus)));
}

HRESULT CTlCommunication::MiconProgramRead(LONG lDriveName, LONG lStart, LONG lSize, LONG* lplSize, BYTE** lppcData,
                                           LONG* lplRetCode) {
    NullOutPointers(lppcData);
    if (!PointersPresent(lplSize, lppcData, lplRetCode)) return E_POINTER;
    CommLibraryBinder& library = *CommLibraryInstance();
    if (lStart < 0 || lSize < -1) return Refuse(lplRetCode, kArgumentOutOfRange);
    std::int32_t size = lSize;
    if (lSize == -1) {
        std::int32_t total = 0;
        if (const std::int32_t code = library.MiconProgramRead(instance_, lDriveName, lStart, 0, &total, nullptr);
            code != 0)
            return Answer(lplRetCode, code);
        // A start beyond the area has nothing to read.
        if (lStart > total) return Refuse(lplRetCode, kArgumentOutOfRange);
        size = total - lStart;
    }
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(size == 0 ? 1 : static_cast<std::size_t>(size)));
    if (block == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t read = 0;
    if (const std::int32_t code = library.MiconProgramRead(instance_, lDriveName, lStart, size, &read, block);
        code != 0) {
        CoTaskMemFree(block);
        return Answer(lplRetCode, code);
    }
    *lppcData = block;
    *lplSize = size;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::MiconProgramWrite(LONG lDriveName, LONG lStart, LONG lSize, BYTE* lpcData, LONG* lplRetCode) {
    if (!PointersPresent(lpcData, lplRetCode)) return E_POINTER;
    return Answer(lplRetCode, CommLibraryInstance()->MiconProgramWrite(instance_, lDriveName, lStart, lSize, lpcData));
}

HRESULT CTlCommunication::MiconProgramRunWrite(LONG lValue1, LONG lValue2, LONG lValue3, LONG lValue4, LONG lBlock1Size,
                                               BYTE* lpcBlock1, LONG lBlock2Size, BYTE* lpcBlock2, LONG lTableSize,
                                               tagSTITCSETSTATUSTABLE* lpstITable, LONG* lplRetCode) {
    if (!PointersPresent(lpcBlock1, lpcBlock2, lpstITable, lplRetCode)) return E_POINTER;
    // Each block: {u32 n, n x 12-byte items, 16-bit words}, its size in bytes; the words it holds.
    std::int32_t words[2] = {0, 0};
    const BYTE* blocks[2] = {lpcBlock1, lpcBlock2};
    const LONG sizes[2] = {lBlock1Size, lBlock2Size};
    for (int b = 0; b < 2; ++b) {
        if (sizes[b] < 4) return Refuse(lplRetCode, kArgumentOutOfRange);
        std::uint32_t items = 0;
        std::memcpy(&items, blocks[b], 4);
        const std::int64_t rest = std::int64_t{sizes[b]} - 4 - 12 * std::int64_t{items};
        if (rest < 0) return Refuse(lplRetCode, kArgumentOutOfRange);
        words[b] = static_cast<std::int32_t>(rest / 2);
    }
    ByteBufferHolder table;
    if (const std::int32_t c = CountedTable(lTableSize, lpstITable, table); c != 0) return Refuse(lplRetCode, c);
    return Answer(lplRetCode,
                  CommLibraryInstance()->MiconProgramRunWrite(instance_, lValue1, lValue2, lValue3, lValue4, lpcBlock1,
                                                              words[0], lpcBlock2, words[1], table.Get()));
}

HRESULT CTlCommunication::ProgramSearch(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = 0;
    return Answer(lplRetCode,
                  CommLibraryInstance()->ProgramRead(instance_, lDriveName, name.Get(), &size, nullptr, 0, -1));
}

// ---- ICTlProgram3

HRESULT CTlCommunication::SetVersion(LONG lCount, LONG* lplValues, LONG* lplRetCode) {
    if (!PointersPresent(lplValues, lplRetCode)) return E_POINTER;
    if (lCount <= 0) return Refuse(lplRetCode, kArgumentOutOfRange);
    try {
        versionValues_.assign(lplValues, lplValues + lCount);
    } catch (const std::bad_alloc&) {
        return Refuse(lplRetCode, kOutOfMemory);
    }
    // Applied now to a set-up converter, else by the next Open.
    if (!converterOpened_) return Answer(lplRetCode, 0);
    return Answer(lplRetCode, converter_->SetVersion(lCount, versionValues_.data()));
}

#undef TWR_RANGE_TABLE

}  // namespace twr::plcmw
