// The parameter interface of CTlCommunication (ICTlParameter): the parameters of the PLC by drive
// and file and of the network board. The client works in the common parameter layout, the PLC in
// its own: a read converts what the library fetched with the code converter's
// ChangeCPUParamToCommon, a write converts the client's data with ChangeCommonParamToCPU before it is
// sent. The information and address queries and the block read pass the library's data through.
#include <cstring>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "platform/com/com.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/task_memory_outputs.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

namespace {

// The converter's warning on a read: a parameter item of a kind it does not know was kept; the
// read is complete.
constexpr std::int32_t kUnknownItemKept = 0x04074112;

// The type the library gets: the PLC methods pass 5 as 0, the board methods 4 as 1.
LONG LibraryType(bool board, LONG type) {
    if (board) return type == 4 ? 1 : type;
    return type == 5 ? 0 : type;
}

}  // namespace

HRESULT CTlCommunication::ReadParameters(bool board, LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName,
                                         LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    if (!PointersPresent(lpcwszFileName, lplSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;  // the board read does not pass it, but it is still converted
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    const LONG type = LibraryType(board, lParameterType);
    CommLibraryBinder& library = *CommLibraryInstance();
    const auto read = [&](std::int32_t* size, void* buffer) {
        return board ? library.BoardParameterRead(instance_, type, size, buffer)
                     : library.ParameterRead2(instance_, lDriveName, name.Get(), type, size, buffer);
    };
    std::int32_t plcSize = 0;
    if (const std::int32_t code = read(&plcSize, nullptr); code != 0) return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    if (const std::int32_t code = read(&plcSize, plc.Get()); code != 0) return Answer(lplRetCode, code);
    const auto accepted = [](std::int32_t code) { return code == 0 || code == kUnknownItemKept; };
    std::int32_t commonSize = 0;
    std::int32_t code = converter_->ChangeCPUParamToCommon(plc.Get(), plcSize, nullptr, &commonSize, type);
    if (!accepted(code)) return Answer(lplRetCode, code);
    if (commonSize <= 0) return Refuse(lplRetCode, kOutOfMemory);
    auto* common = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<std::size_t>(commonSize)));
    if (common == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    code = converter_->ChangeCPUParamToCommon(plc.Get(), plcSize, common, &commonSize, type);
    if (!accepted(code)) {
        CoTaskMemFree(common);
        return Answer(lplRetCode, code);
    }
    *lppcData = common;
    *lplSize = commonSize;
    *lplRetCode = code;  // the warning with the data
    return S_OK;
}

HRESULT CTlCommunication::WriteParameters(bool board, LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName,
                                          LONG lSize, BYTE* lpcData, LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lpcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    const LONG type = LibraryType(board, lParameterType);
    // The PLC's write converts with the caller's type, the board's with the one passed on.
    const LONG conversionType = board ? type : lParameterType;
    std::int32_t plcSize = 0;
    std::int32_t code = converter_->ChangeCommonParamToCPU(lpcData, lSize, nullptr, &plcSize, conversionType);
    if (code != 0) return Answer(lplRetCode, code);
    ByteBufferHolder plc;
    if (plcSize <= 0 || !plc.Allocate(static_cast<std::size_t>(plcSize))) return Refuse(lplRetCode, kOutOfMemory);
    code = converter_->ChangeCommonParamToCPU(lpcData, lSize, plc.Get(), &plcSize, conversionType);
    if (code != 0) return Answer(lplRetCode, code);
    CommLibraryBinder& library = *CommLibraryInstance();
    return Answer(lplRetCode,
                  board ? library.BoardParameterWrite(instance_, type, plcSize, plc.Get())
                        : library.ParameterWrite2(instance_, lDriveName, name.Get(), type, plcSize, plc.Get()));
}

HRESULT CTlCommunication::ParameterRead(LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName, LONG* lplSize,
                                        BYTE** lppcData, LONG* lplRetCode) {
    return ReadParameters(false, lParameterType, lDriveName, lpcwszFileName, lplSize, lppcData, lplRetCode);
}

HRESULT CTlCommunication::ParameterWrite(LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lSize,
                                         BYTE* lpcData, LONG* lplRetCode) {
    return WriteParameters(false, lParameterType, lDriveName, lpcwszFileName, lSize, lpcData, lplRetCode);
}

HRESULT CTlCommunication::BoardParameterRead(LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName,
                                             LONG* lplSize, BYTE** lppcData, LONG* lplRetCode) {
    return ReadParameters(true, lParameterType, lDriveName, lpcwszFileName, lplSize, lppcData, lplRetCode);
}

HRESULT CTlCommunication::BoardParameterWrite(LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName, LONG lSize,
                                              BYTE* lpcData, LONG* lplRetCode) {
    return WriteParameters(true, lParameterType, lDriveName, lpcwszFileName, lSize, lpcData, lplRetCode);
}

HRESULT CTlCommunication::GetParameterInformation(tagSTIPARAMETERINFORMATION* lpstIInformation, LONG* lplRetCode) {
    if (!PointersPresent(lpstIInformation, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcParameterInformationReply reply{};
    const std::int32_t code = CommLibraryInstance()->ParameterInformationRead(instance_, &reply);
    if (code == 0) ParameterInformationFromLibrary(reply, *lpstIInformation);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::GetParameterAddress(tagSTIPARAMETERADDRESS* lpstIAddress, LONG* lplRetCode) {
    if (!PointersPresent(lpstIAddress, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    PlcTripleReply reply{};
    const std::int32_t code = CommLibraryInstance()->ParameterAddressRead(instance_, &reply);
    if (code == 0) TripleFromLibrary(reply, *lpstIAddress);
    return Answer(lplRetCode, code);
}

HRESULT CTlCommunication::GetBlockData(LONG lDriveName, LPCWSTR lpcwszFileName, LONG lBlockNumber, LONG* lplSize,
                                       BYTE** lppcData, LONG* lplRetCode) {
    NullOutPointers(lppcData);
    // The name is required though the library does not get it.
    if (!PointersPresent(lpcwszFileName, lplSize, lppcData, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    CommLibraryBinder& library = *CommLibraryInstance();
    void* data = nullptr;
    std::uint32_t size = 0;
    const std::int32_t code = SizedRead(
        data, size,
        [&](std::uint32_t& bytes) {
            std::int32_t n = 0;
            const std::int32_t c =
                library.ParameterBlockRead(instance_, static_cast<PLC_X>(lDriveName), static_cast<PLC_X>(lBlockNumber),
                                           reinterpret_cast<PLC_X>(&n), PLC_X{0});
            if (c == 0 && n <= 0) return kOutOfMemory;
            bytes = static_cast<std::uint32_t>(n);
            return c;
        },
        [&](void* block, std::uint32_t bytes) {
            auto n = static_cast<std::int32_t>(bytes);
            return library.ParameterBlockRead(instance_, static_cast<PLC_X>(lDriveName),
                                              static_cast<PLC_X>(lBlockNumber), reinterpret_cast<PLC_X>(&n),
                                              reinterpret_cast<PLC_X>(block));
        });
    if (code == kOutOfMemory) return Refuse(lplRetCode, code);
    if (code != 0) return Answer(lplRetCode, code);
    *lppcData = static_cast<BYTE*>(data);
    *lplSize = static_cast<LONG>(size);
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::ParameterSearch(LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName,
                                          LONG* lplRetCode) {
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = 0;
    return Answer(lplRetCode,
                  CommLibraryInstance()->ParameterRead2(instance_, lDriveName, name.Get(),
                                                        LibraryType(false, lParameterType), &size, nullptr));
}

HRESULT CTlCommunication::BoardParameterSearch(LONG lParameterType, LONG lDriveName, LPCWSTR lpcwszFileName,
                                               LONG* lplRetCode) {
    (void)lDriveName;  // the board keeps its parameters by type only
    if (!PointersPresent(lpcwszFileName, lplRetCode)) return E_POINTER;
    HRESULT hr = S_OK;
    if (!CheckOpen(open_, lplRetCode, hr)) return hr;
    AnsiTextHolder name;
    if (!name.SetFromWide(lpcwszFileName)) return Refuse(lplRetCode, kOutOfMemory);
    std::int32_t size = 0;
    return Answer(lplRetCode, CommLibraryInstance()->BoardParameterRead(instance_, LibraryType(true, lParameterType),
                                                                        &size, nullptr));
}

}  // namespace twr::plcmw
