// The engine codes of the inverter server: what every operation of TsInvCommunication writes into
// its last argument (0 on success). 80A001xxh state, 800200xxh arguments, memory and buffering,
// 800300xxh settings and link creation, 8001xxxxh errors of the link or the inverter (80010000h OR
// the link's error number); codes of the operator terminal's link object (their bits 80100000h all
// set) pass unchanged.
#pragma once
#include <cstdint>

namespace twr::inverter {

constexpr std::int32_t EngineCode(std::uint32_t v) { return static_cast<std::int32_t>(v); }

inline constexpr std::int32_t kEngineOk = 0;
inline constexpr std::int32_t kEngineNotOpen = EngineCode(0x80A00101u);
inline constexpr std::int32_t kEngineAlreadyOpen = EngineCode(0x80A00104u);
inline constexpr std::int32_t kEngineNotOnType = EngineCode(0x80A00107u);
inline constexpr std::int32_t kEngineNullPointer = EngineCode(0x80A0010Au);

inline constexpr std::int32_t kEngineBadSelector = EngineCode(0x80020001u);
inline constexpr std::int32_t kEngineOutOfRange = EngineCode(0x80020002u);
inline constexpr std::int32_t kEngineBadTextLength = EngineCode(0x80020003u);
inline constexpr std::int32_t kEngineOutOfMemory = EngineCode(0x80020004u);
inline constexpr std::int32_t kEngineBadChannelCount = EngineCode(0x80020005u);
inline constexpr std::int32_t kEngineBufferingRunning = EngineCode(0x80020006u);
inline constexpr std::int32_t kEngineBufferingErrorPacket = EngineCode(0x80020007u);
inline constexpr std::int32_t kEngineBufferingFull = EngineCode(0x80020008u);

inline constexpr std::int32_t kEngineBadPort = EngineCode(0x80030001u);  // also: the serial link did not open
inline constexpr std::int32_t kEngineBadBaudRate = EngineCode(0x80030002u);
inline constexpr std::int32_t kEngineBadDataBits = EngineCode(0x80030003u);
inline constexpr std::int32_t kEngineBadParity = EngineCode(0x80030004u);
inline constexpr std::int32_t kEngineBadStopBits = EngineCode(0x80030005u);
inline constexpr std::int32_t kEngineBadWaitTime = EngineCode(0x80030006u);
inline constexpr std::int32_t kEngineBadCrLf = EngineCode(0x80030007u);
inline constexpr std::int32_t kEngineBadTimeout = EngineCode(0x80030008u);
inline constexpr std::int32_t kEngineBadStation = EngineCode(0x80030009u);
inline constexpr std::int32_t kEngineUsbOpenFailed = EngineCode(0x8003000Au);
inline constexpr std::int32_t kEngineBadUsbType = EngineCode(0x8003000Bu);
inline constexpr std::int32_t kEngineUsbSeveralInverters = EngineCode(0x8003000Cu);
inline constexpr std::int32_t kEngineBadSeries = EngineCode(0x8003000Du);
inline constexpr std::int32_t kEngineNoTerminalObject = EngineCode(0x8003000Eu);
inline constexpr std::int32_t kEngineBadRawSendLength = EngineCode(0x8003000Fu);
inline constexpr std::int32_t kEngineBadRawReceiveLength = EngineCode(0x80030010u);
inline constexpr std::int32_t kEngineNoNetworkObject = EngineCode(0x80030011u);

inline constexpr std::uint32_t kEngineLinkError = 0x80010000u;  // OR the link's error number
inline constexpr std::int32_t kEngineNoAnswer = EngineCode(0x80010101u);
inline constexpr std::int32_t kEngineWrongAnswer = EngineCode(0x80010102u);
inline constexpr std::int32_t kEngineAnswerTooLong = EngineCode(0x80010026u);
inline constexpr std::uint32_t kTerminalObjectCodeBits = 0x80100000u;  // all set: the terminal object's own code

// The link's error number as an engine code.
constexpr std::int32_t LinkErrorCode(std::int32_t error) {
    return EngineCode(kEngineLinkError | static_cast<std::uint32_t>(error));
}
// A code of the terminal ports as an engine code: the link object's own codes pass unchanged.
constexpr std::int32_t TerminalErrorCode(std::int32_t code) {
    return (static_cast<std::uint32_t>(code) & kTerminalObjectCodeBits) == kTerminalObjectCodeBits
               ? code
               : LinkErrorCode(code);
}

}  // namespace twr::inverter
