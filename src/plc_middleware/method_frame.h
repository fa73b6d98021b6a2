// The frame every method of the communication and monitoring objects follows:
//  1. the pointers the method needs are checked first (E_POINTER, the code left untouched); an
//     out-pointer that receives allocated memory is set to null before anything else;
//  2. a closed connection answers 0x10000012 with E_FAIL (for the methods that check it);
//  3. texts and records are converted; a failed conversion answers 0x10000011, E_OUTOFMEMORY;
//  4. the library entry is called with the instance first, its code goes to lplRetCode (S_OK for
//     0, E_FAIL for any other);
//  5. data is converted back; task memory handed to the client is freed again on failure.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

// Whether every needed pointer is there.
template <typename... P>
bool PointersPresent(const P*... pointers) {
    return ((pointers != nullptr) && ...);
}

// Nulls the out-pointers that receive allocated memory (the null ones are left alone).
template <typename... P>
void NullOutPointers(P**... pointers) {
    ((pointers != nullptr ? void(*pointers = nullptr) : void()), ...);
}

// The code of a library or converter call: S_OK for 0, E_FAIL for any other.
inline HRESULT Answer(LONG* lplRetCode, std::int32_t code) {
    *lplRetCode = code;
    return code == 0 ? S_OK : E_FAIL;
}

// A failure the server makes itself: the code with E_FAIL, or with E_OUTOFMEMORY for 0x10000011.
inline HRESULT Refuse(LONG* lplRetCode, std::int32_t code) {
    *lplRetCode = code;
    return code == kOutOfMemory ? E_OUTOFMEMORY : E_FAIL;
}

// The connection check: false, with 0x10000012 and E_FAIL in `hr`, when no connection is open.
inline bool CheckOpen(bool open, LONG* lplRetCode, HRESULT& hr) {
    if (open) return true;
    hr = Refuse(lplRetCode, kNotOpen);
    return false;
}

}  // namespace twr::plcmw
