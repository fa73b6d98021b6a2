// The frame every operation method of the inverter server shares: the result, the out values
// cleared and checked, the common state checks and the fixed-width hexadecimal fields of the
// requests. For the operation files of this folder only.
#pragma once
#include <cstdint>
#include <string>

#include "inverter/connection_context.h"
#include "inverter/engine_codes.h"
#include "platform/com/com.h"
#include "platform/wintypes.h"

namespace twr::inverter::operation {

inline HRESULT Finish(std::int32_t code, LONG* plRet) {
    *plRet = code;
    return code == kEngineOk ? S_OK : S_FALSE;
}

// Clears every out value and reports whether all are present; a missing one answers E_POINTER
// with 80A0010Ah in plRet.
template <class... T>
inline bool OutsPresent(LONG* plRet, T*... outs) {
    ((outs ? (void)(*outs = 0) : (void)0), ...);
    if (((outs != nullptr) && ...)) return true;
    *plRet = kEngineNullPointer;
    return false;
}

// The common checks: no open link 80A00101h; on connect type 4 a method without a network form
// 80A00107h. 0 when the method goes on.
inline std::int32_t Common(const ConnectionContext& c, bool networkForm) {
    if (!c.IsOpen()) return kEngineNotOpen;
    if (c.ConnectType() == 4 && !networkForm) return kEngineNotOnType;
    return kEngineOk;
}

inline bool OnNetwork(const ConnectionContext& c) { return c.ConnectType() == 4; }

// The 4-character command text of a code, and a field of fixed width; false when it does not fit.
inline bool Hex(std::int32_t value, int width, std::string& out) { return StationToHex(value, width, out); }
inline std::string Hex16(std::int32_t value) {
    std::string s;
    StationToHex(static_cast<std::int32_t>(static_cast<std::uint16_t>(value)), 4, s);
    return s;
}

inline SHORT Short(std::uint32_t v) { return static_cast<SHORT>(static_cast<std::uint16_t>(v & 0xFFFFu)); }

}  // namespace twr::inverter::operation
