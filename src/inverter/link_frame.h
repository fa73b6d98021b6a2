// The computer-link frame of the inverters: the request (ENQ, station, command, wait digit, data,
// sum check, terminator) and what the links read from the answers. One module for every link that
// carries it (the serial link, the USB link, the operator-terminal ports).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace twr::inverter {

inline constexpr char kEnq = 0x05, kStx = 0x02, kEtx = 0x03, kAck = 0x06, kNak = 0x15, kCr = 0x0D, kLf = 0x0A;

// The sum check: the low 8 bits of the sum of the bytes as two upper-case hexadecimal digits.
std::string LinkChecksum(std::string_view bytes);

// The terminator of a CR/LF mode (0 none, 1 CR, 2 CR LF) and its length.
std::string_view LinkTerminator(int crLfMode);

// A request: ENQ, the station (2 characters), the command (4 characters when `extended`, else 2),
// the wait digit of `waitTime` 0-15 (none for -1), the data, the sum check over everything after
// ENQ, the terminator. `station` and `command` hold at least the characters taken.
std::string BuildLinkFrame(bool extended, std::string_view station, std::string_view command, int waitTime,
                           std::string_view data, int crLfMode);

// The error code of a refusal (NAK, station, code): 1 hexadecimal digit at offset 3, 2 for an
// extended request; 11 is reported as 26. -1 when the answer is too short or the code is not
// hexadecimal.
int RefusalCode(std::string_view answer, bool extended);

}  // namespace twr::inverter
