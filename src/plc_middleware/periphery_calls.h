// What the periphery interfaces of CTlCommunication share (the network diagnosis chain, the PC
// interface board and the general controller): the frame's first steps, the argument words of the
// library's entries and the buffered read into a client's task-memory array.
#pragma once
#include <cstdint>

#include "outside/plc/abi/plc_library_abi.h"
#include "platform/com/com.h"
#include "platform/wintypes.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/task_memory_outputs.h"

namespace twr::plcmw::periphery {

// The frame's first steps for a method whose pointers are all required: E_POINTER for a missing
// one, then the connection check.
template <typename... P>
bool Begin(bool open, LONG* lplRetCode, HRESULT& hr, const P*... pointers) {
    if (!PointersPresent(lplRetCode, pointers...)) {
        hr = E_POINTER;
        return false;
    }
    return CheckOpen(open, lplRetCode, hr);
}

inline CommLibraryBinder& Library() { return *CommLibraryInstance(); }

// An argument word of an entry whose arguments the library table leaves untyped.
template <typename T>
PLC_X Word(T* pointer) {
    return reinterpret_cast<PLC_X>(pointer);
}
inline PLC_X Word(std::int64_t value) { return static_cast<PLC_X>(value); }

// A buffered read of `room` bytes: `call(sizeVariable, buffer)` calls the entry with a size
// variable that holds the room and the server buffer (zeroed); the bytes the library reports (cut
// to the room) become a task-memory array for the client, none on failure.
template <typename Call>
HRESULT BufferedToClient(std::uint32_t room, LONG* lplSize, BYTE** lppcResult, LONG* lplRetCode, Call call) {
    void* block = nullptr;
    std::uint32_t returned = 0;
    const std::int32_t code =
        BufferedRead(block, room, returned, [&](void* buffer, std::uint32_t maximum, std::uint32_t& got) {
            std::int32_t size = static_cast<std::int32_t>(maximum);
            const std::int32_t result = call(&size, buffer);
            got = size < 0 ? 0 : static_cast<std::uint32_t>(size);
            return result;
        });
    *lplSize = static_cast<LONG>(returned);
    *lppcResult = static_cast<BYTE*>(block);
    return code == kOutOfMemory ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
}

}  // namespace twr::plcmw::periphery
