// The general controller of CTlCommunication (ICTlGeneralController, 4 methods): raw blocks sent to
// and received from a general controller reached through the connection, all through the one
// library entry GeneralControllerDataSendReceive, and the controller's request type.
#include <cstring>

#include "plc_middleware/periphery_calls.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

using periphery::Begin;
using periphery::Library;
using periphery::Word;

namespace {

// One exchange into a server buffer of the client's room; on success the received size and that
// many bytes go to the client, on failure both are left as they were.
std::int32_t ControllerExchange(PLC_H instance, LONG sendSize, BYTE* sendData, LONG room, LONG* received, BYTE* out) {
    ByteBufferHolder buffer;
    if (room <= 0 || !buffer.Allocate(static_cast<std::size_t>(room))) return kOutOfMemory;
    std::int32_t size = room;
    if (const std::int32_t code = Library().GeneralControllerDataSendReceive(instance, sendSize, Word(sendData),
                                                                             Word(&size), Word(buffer.Get())))
        return code;
    // More than the room was not received whole.
    if (size < 0 || size > room) return kArgumentOutOfRange;
    *received = size;
    std::memcpy(out, buffer.Get(), static_cast<std::size_t>(size));
    return 0;
}

HRESULT ControllerAnswer(LONG* lplRetCode, std::int32_t code) {
    return code == kOutOfMemory || code == kArgumentOutOfRange ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

}  // namespace

HRESULT CTlCommunication::GeneralControllerDataReceive(LONG value1, LONG* value2, BYTE* value3, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3)) return hr;
    return ControllerAnswer(lplRetCode, ControllerExchange(instance_, 0, nullptr, value1, value2, value3));
}

HRESULT CTlCommunication::GeneralControllerDataSend(LONG value1, BYTE* value2, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2)) return hr;
    std::int32_t none = 0;  // nothing is to be received
    return Answer(lplRetCode,
                  Library().GeneralControllerDataSendReceive(instance_, value1, Word(value2), Word(&none), PLC_X{0}));
}

HRESULT CTlCommunication::GeneralControllerDataSendReceive(LONG value1, BYTE* value2, LONG value3, LONG* value4,
                                                           BYTE* value5, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value4, value5)) return hr;
    return ControllerAnswer(lplRetCode, ControllerExchange(instance_, value1, value2, value3, value4, value5));
}

HRESULT CTlCommunication::SetRequestType(LONG value1, LONG value2, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().SetRequestType(instance_, value1, value2));
}

}  // namespace twr::plcmw
