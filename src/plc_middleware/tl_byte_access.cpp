// The byte-level interfaces of CTlCommunication: device memory and device initial values in the
// common layout and the extended file register ZR (ICTlDeviceMemory), device comments in the
// common layout (ICTlComment), raw memory and work devices (ICTlMemory), motion data (ICTlMotion)
// and the buffer memory and command port of special units (ICTlSpecialUnit2; its field-network
// access procedures are in tl_communication.cpp). Device memory and comments go through the
// session's code converter; everything else passes bytes through to the communication library.
#include <algorithm>
#include <cstring>
#include <limits>

#include "outside/plc/abi/plc_library_abi.h"
#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace {

// The file type of file-register files.
constexpr std::int32_t kFileRegisterType = 10;
// The warning of the converter: a device outside the range table was left out.
constexpr std::int32_t kDeviceSkipped = 0x04075003;

// The device-name entries of one device-memory access: {u32 count, count x {text reference, u32
// words}}, zeroed for the converter to fill; the texts it allocated and their references are
// released with the block on every path.
class DeviceNameEntries {
public:
    DeviceNameEntries() = default;
    ~DeviceNameEntries() {
        if (block_ == nullptr) return;
        PlcDeviceNameEntriesRelease(block_);
        FreeArray(block_);
    }
    DeviceNameEntries(const DeviceNameEntries&) = delete;
    DeviceNameEntries& operator=(const DeviceNameEntries&) = delete;
    bool Allocate(std::int32_t count) {
        if (count < 0) return false;
        const std::size_t bytes = 4 + sizeof(PlcDeviceNameEntry) * static_cast<std::size_t>(count);
        block_ = AllocateArray(bytes);
        if (block_ == nullptr) return false;
        std::memset(block_, 0, bytes);
        const std::uint32_t n = static_cast<std::uint32_t>(count);
        std::memcpy(block_, &n, sizeof n);
        return true;
    }
    void* Get() const { return block_; }

private:
    void* block_ = nullptr;
};

// Twice a count of words or devices as a byte count; false when it does not fit 32 bits.
bool TwiceFits(LONG value, std::int32_t& twice) {
    const std::int64_t t = 2 * static_cast<std::int64_t>(value);
    if (t > std::numeric_limits<std::int32_t>::max() || t < std::numeric_limits<std::int32_t>::min()) return false;
    twice = static_cast<std::int32_t>(t);
    return true;
}

// The two passes of a conversion into the common layout: `convert(target, size)` with a null
// target gives the size, then fills task memory of that size, which is freed again when the second
// pass fails. 0, the converter's code, or kOutOfMemory (a size of 0 included).
template <typename Convert>
std::int32_t ConvertIntoTaskMemory(Convert convert, BYTE*& out, std::int32_t& size) {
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

// A library or converter code, or the server's out-of-memory refusal.
HRESULT AnswerOrRefuse(LONG* lplRetCode, std::int32_t code) {
    return code == kOutOfMemory ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

// A request in the common layout in the PLC's form: the device-name entries and the buffer of
// their words, with the counts the converter gave.
struct DeviceMemoryTransfer {
    DeviceNameEntries entries;
    ByteBufferHolder buffer;
    std::int32_t count = 0, scratch = 0, bufferSize = 0;
};

// Steps 1 and 2 of a device-memory access: the converter's counts, then the entries and the buffer
// it fills. `acceptSkipped`: a device outside the range table is left out (a read), else it stops
// the access (a write). 0, the converter's code, or kOutOfMemory.
std::int32_t ToPlcDeviceMemory(ConverterBinding& converter, LONG lDataSize, BYTE* lpcData, bool acceptSkipped,
                               DeviceMemoryTransfer& transfer) {
    const auto accepted = [&](std::int32_t code) { return code == 0 || (acceptSkipped && code == kDeviceSkipped); };
    std::int32_t count = 0, scratch = 0, bufferSize = 0;
    std::int32_t code =
        converter.ChangeCommonDevmemToCPU(lpcData, lDataSize, nullptr, nullptr, &count, &scratch, &bufferSize);
    if (!accepted(code)) return code;
    if (!transfer.entries.Allocate(count) || bufferSize <= 0 ||
        !transfer.buffer.Allocate(static_cast<std::size_t>(bufferSize)))
        return kOutOfMemory;
    std::int32_t filledScratch = 0;
    code = converter.ChangeCommonDevmemToCPU(lpcData, lDataSize, transfer.entries.Get(), transfer.buffer.Get(), &count,
                                             &filledScratch, &bufferSize);
    if (!accepted(code)) return code;
    transfer.count = count;
    transfer.scratch = scratch;
    transfer.bufferSize = bufferSize;
    return 0;
}

}  // namespace

// ---- ICTlDeviceMemory

HRESULT CTlCommunication::DeviceMemoryRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lDataSize, BYTE* lpcData,
                                           LONG* lplDataSize, BYTE** lppcData, LONG* lplRetCode) {
    (void)lDriveName;  // device memory is not kept per drive
    NullOutPointers(lppcData);
    if (!PointersPresent(lpcwszFileName, lpcData, lplDataSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    DeviceMemoryTransfer transfer;
    if (const std::int32_t code = ToPlcDeviceMemory(*converter_, lDataSize, lpcData, true, transfer); code != 0)
        return AnswerOrRefuse(lplRetCode, code);
    std::int32_t size = transfer.bufferSize;
    if (const std::int32_t code = CommLibraryInstance()->DeviceMemoryRead(
            instance_, &size, transfer.count, transfer.entries.Get(), transfer.buffer.Get());
        code != 0)
        return Answer(lplRetCode, code);
    BYTE* common = nullptr;
    std::int32_t commonSize = 0;
    const std::int32_t code = ConvertIntoTaskMemory(
        [&](BYTE* target, std::int32_t* targetSize) {
            return converter_->ChangeCPUDevmemToCommon(transfer.entries.Get(), transfer.buffer.Get(), transfer.scratch,
                                                       size, transfer.count, target, targetSize, 0, 0);
        },
        common, commonSize);
    if (code != 0) return AnswerOrRefuse(lplRetCode, code);
    *lplDataSize = commonSize;
    *lppcData = common;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::DeviceMemoryWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lDataSize, BYTE* lpcData,
                                            LONG* lplRetCode) {
    (void)lDriveName;
    if (!PointersPresent(lpcwszFileName, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    // A write goes only when every device of the request is converted.
    DeviceMemoryTransfer transfer;
    if (const std::int32_t code = ToPlcDeviceMemory(*converter_, lDataSize, lpcData, false, transfer); code != 0)
        return AnswerOrRefuse(lplRetCode, code);
    return Answer(lplRetCode, CommLibraryInstance()->DeviceMemoryWrite(instance_, transfer.count,
                                                                       transfer.entries.Get(), transfer.buffer.Get()));
}

HRESULT CTlCommunication::DeviceInitialRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplDataSize, BYTE** lppcData,
                                            LONG* lplRetCode) {
    NullOutPointers(lppcData);
    if (!PointersPresent(lpcwszFileName, lplDataSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    void* block = nullptr;
    std::uint32_t size = 0;
    const std::int32_t code = SizedRead(
        block, size,
        [&](std::uint32_t& s) {
            std::int32_t n = 0;
            const std::int32_t c = library.DeviceInitialRead(instance_, lDriveName, file.Get(), &n, nullptr);
            s = n < 0 ? 0 : static_cast<std::uint32_t>(n);
            return c;
        },
        [&](void* b, std::uint32_t s) {
            std::int32_t n = static_cast<std::int32_t>(s);
            return library.DeviceInitialRead(instance_, lDriveName, file.Get(), &n, b);
        });
    if (code != 0) return AnswerOrRefuse(lplRetCode, code);
    *lplDataSize = static_cast<LONG>(size);
    *lppcData = static_cast<BYTE*>(block);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::DeviceInitialWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lDataSize, BYTE* lpcData,
                                             LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode,
                  CommLibraryInstance()->DeviceInitialWrite(instance_, lDriveName, file.Get(), lDataSize, lpcData));
}

HRESULT CTlCommunication::ZRRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lZRDeviceNumber, LONG lDataSize,
                                 LONG* lplDataSize, WORD* lpwData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplDataSize, lpwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t offset = 0, bytes = 0;
    if (!TwiceFits(lZRDeviceNumber, offset) || !TwiceFits(lDataSize, bytes))
        return Refuse(lplRetCode, kArgumentOutOfRange);
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t read = 0;
    const std::int32_t code = CommLibraryInstance()->FilePartsRead(instance_, lDriveName, file.Get(), kFileRegisterType,
                                                                   offset, bytes, &read, lpwData);
    if (code == 0) *lplDataSize = read / 2;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::ZRWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lZRDeviceNumber, LONG lDataSize,
                                  WORD* lpwData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    std::int32_t offset = 0, bytes = 0;
    if (!TwiceFits(lZRDeviceNumber, offset) || !TwiceFits(lDataSize, bytes))
        return Refuse(lplRetCode, kArgumentOutOfRange);
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    return Answer(lplRetCode, CommLibraryInstance()->FilePartsWrite(instance_, lDriveName, file.Get(),
                                                                    kFileRegisterType, offset, bytes, lpwData));
}

HRESULT CTlCommunication::DeviceMemorySearch(LONG lKindFlag, LONG lDriveName, LPCWSTR lpcwszFileName,
                                             LONG* lplRetCode) {
    if (!PointersPresent(lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    if (lKindFlag == 1) return Refuse(lplRetCode, kNotSupported);
    if (lKindFlag != 2 && lKindFlag != 3) return Refuse(lplRetCode, kUnknownKind);
    if (!PointersPresent(lpcwszFileName)) return E_POINTER;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t size = 0;
    if (lKindFlag == 2)
        return Answer(lplRetCode, library.DeviceInitialRead(instance_, lDriveName, file.Get(), &size, nullptr));
    return Answer(lplRetCode,
                  library.FilePartsRead(instance_, lDriveName, file.Get(), kFileRegisterType, 0, 0, &size, nullptr));
}

// ---- ICTlComment

HRESULT CTlCommunication::CommentRead(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplSize, BYTE** lppcData,
                                      LONG* lplRetCode) {
    NullOutPointers(lppcData);
    if (!PointersPresent(lpcwszFileName, lplSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t plcSize = 0;
    if (const std::int32_t code = library.DeviceCommentRead(instance_, lDriveName, file.Get(), &plcSize, nullptr);
        code != 0)
        return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = library.DeviceCommentRead(instance_, lDriveName, file.Get(), &plcSize, plc.Get());
        code != 0)
        return Answer(lplRetCode, code);
    BYTE* common = nullptr;
    std::int32_t commonSize = 0;
    const std::int32_t code = ConvertIntoTaskMemory(
        [&](BYTE* target, std::int32_t* targetSize) {
            return converter_->ChangeCPUComtToCommon(plc.Get(), plcSize, target, targetSize, 0, 0, lDriveName);
        },
        common, commonSize);
    if (code != 0) return AnswerOrRefuse(lplRetCode, code);
    *lplSize = commonSize;
    *lppcData = common;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::CommentWrite(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lSize, BYTE* lpcData,
                                       LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t plcSize = 0;
    if (const std::int32_t code = converter_->ChangeCommonComtToCPU(lpcData, lSize, nullptr, &plcSize, lDriveName);
        code != 0)
        return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = converter_->ChangeCommonComtToCPU(lpcData, lSize, plc.Get(), &plcSize, lDriveName);
        code != 0)
        return Answer(lplRetCode, code);
    return Answer(lplRetCode,
                  CommLibraryInstance()->DeviceCommentWrite(instance_, lDriveName, file.Get(), plcSize, plc.Get()));
}

HRESULT CTlCommunication::CommentSearch(LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder file;
    if (!file.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = 0;
    return Answer(lplRetCode,
                  CommLibraryInstance()->DeviceCommentRead(instance_, lDriveName, file.Get(), &size, nullptr));
}

// ---- ICTlMemory

HRESULT CTlCommunication::MemoryRead(LONG lAddress, LONG lReadSize, LONG* lplDataSize, BYTE* lpcData,
                                     LONG* lplRetCode) {
    if (!PointersPresent(lplDataSize, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const std::int32_t code = CommLibraryInstance()->MemoryRead(instance_, lAddress, lReadSize, lpcData);
    *lplDataSize = lReadSize;  // the asked size, whatever the library answered
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::MemoryWrite(LONG lAddress, LONG lDataSize, BYTE* lpcData, LONG* lplRetCode) {
    if (!PointersPresent(lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->MemoryWrite(instance_, lAddress, lDataSize, lpcData));
}

HRESULT CTlCommunication::WorkDeviceRead(LONG lInformationNumber, LONG lOffset, LONG* lplReadSize, WORD** lppwData,
                                         LONG* lplRetCode) {
    NullOutPointers(lppwData);
    if (!PointersPresent(lplReadSize, lppwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    CommLibraryBinder& library = *CommLibraryInstance();
    std::int32_t words = 0;
    if (const std::int32_t code = library.WorkDeviceRead(instance_, lInformationNumber, lOffset, 0, &words, nullptr);
        code != 0)
        return Answer(lplRetCode, code);
    if (words < 0) words = 0;
    auto* block = static_cast<WORD*>(CoTaskMemAlloc(words == 0 ? 1 : 2 * static_cast<std::size_t>(words)));
    if (block == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t read = words;
    if (const std::int32_t code = library.WorkDeviceRead(instance_, lInformationNumber, lOffset, words, &read, block);
        code != 0) {
        CoTaskMemFree(block);
        return Answer(lplRetCode, code);
    }
    *lplReadSize = words;
    *lppwData = block;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::WorkDeviceWrite(LONG lInformationNumber, LONG lOffset, LONG lWriteSize, WORD* lpwData,
                                          LONG* lplRetCode) {
    if (!PointersPresent(lpwData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->WorkDeviceWrite(instance_, lInformationNumber, lOffset, lWriteSize, lpwData));
}

// ---- ICTlMotion

HRESULT CTlCommunication::ReadMotion(LONG lReadSize, LONG* lplMotionDataSize, BYTE* lpcMotionData, LONG* lplRetCode) {
    if (!PointersPresent(lplMotionDataSize, lpcMotionData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    ByteBufferHolder buffer;
    if (lReadSize <= 0 || !buffer.Allocate(static_cast<std::size_t>(lReadSize)))
        return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = lReadSize;
    const std::int32_t code = CommLibraryInstance()->MotionDataSendReceive(instance_, 0, nullptr, &size, buffer.Get());
    if (code != 0) return Answer(lplRetCode, code);
    // A longer answer than the room is cut to the room: the client's buffer holds no more.
    const std::int32_t got = std::clamp(size, 0, lReadSize);
    std::memcpy(lpcMotionData, buffer.Get(), static_cast<std::size_t>(got));
    *lplMotionDataSize = got;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::WriteMotion(LONG lWriteSize, BYTE* lpcMotionData, LONG* lplRetCode) {
    if (!PointersPresent(lpcMotionData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode,
                  CommLibraryInstance()->MotionDataSendReceive(instance_, lWriteSize, lpcMotionData, nullptr, nullptr));
}

HRESULT CTlCommunication::MotionDataSendReceive(LONG lSendDataSize, BYTE* lpcSendData, LONG lReceiveDataSize,
                                                LONG* lplReceiveDataSize, BYTE* lpcReceiveData, LONG* lplRetCode) {
    if (!PointersPresent(lpcSendData, lplReceiveDataSize, lpcReceiveData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    ByteBufferHolder buffer;
    if (lReceiveDataSize <= 0 || !buffer.Allocate(static_cast<std::size_t>(lReceiveDataSize)))
        return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = lReceiveDataSize;
    const std::int32_t code =
        CommLibraryInstance()->MotionDataSendReceive(instance_, lSendDataSize, lpcSendData, &size, buffer.Get());
    if (code != 0) return Answer(lplRetCode, code);
    const std::int32_t got = std::clamp(size, 0, lReceiveDataSize);
    std::memcpy(lpcReceiveData, buffer.Get(), static_cast<std::size_t>(got));
    *lplReceiveDataSize = got;
    return Answer(lplRetCode, 0);
}

// ---- ICTlSpecialUnit2: buffer memory and the command port

HRESULT CTlCommunication::BufferMemoryRead(LONG lStartIO, LONG lAddress, LONG lReadSize, LONG* lplSize, BYTE* lpcData,
                                           LONG* lplRetCode) {
    if (!PointersPresent(lplSize, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    const std::int32_t code = CommLibraryInstance()->SpecialUnitDataRead(instance_, lStartIO, lAddress, lReadSize / 2,
                                                                         reinterpret_cast<std::uint16_t*>(lpcData));
    if (code == 0) *lplSize = lReadSize;
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::BufferMemoryWrite(LONG lStartIO, LONG lAddress, LONG lDataSize, BYTE* lpcData,
                                            LONG* lplRetCode) {
    if (!PointersPresent(lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, CommLibraryInstance()->SpecialUnitDataWrite(instance_, lStartIO, lAddress, lDataSize / 2,
                                                                          reinterpret_cast<std::uint16_t*>(lpcData)));
}

HRESULT CTlCommunication::CommandSendReceive(LONG lIONumber, LONG lDestinationIONumber, LONG lSendSize,
                                             BYTE* lpcSendData, LONG lReceiveDataSize, LONG* lplReceivedDataSize,
                                             BYTE* lpcReceivedData, LONG* lplRetCode) {
    if (!PointersPresent(lpcSendData, lplReceivedDataSize, lpcReceivedData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    *lplReceivedDataSize = lReceiveDataSize;
    std::int32_t size = lReceiveDataSize;
    const std::int32_t code = CommLibraryInstance()->SpecialUnitDataSendReceive(
        instance_, lIONumber, lDestinationIONumber, lSendSize, lpcSendData, &size, lpcReceivedData);
    *lplReceivedDataSize = size;
    return Answer(lplRetCode, code);
}

}  // namespace twr::plcmw
