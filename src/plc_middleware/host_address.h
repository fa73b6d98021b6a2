// The host text a communication or monitoring object hands the library at Open: with a telephone
// protocol (types 10 and 14) the telephone password in place of the host address; for the units
// that take it (types 26, 44, 45, 82 and 83), once a password is set, the host text, ";" and the
// four password bytes, built in the object's 256-byte host buffer. The password is held in memory
// only and the buffer is wiped after every library Open.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plc_middleware/plc_records.h"
#include "plc_middleware/record_copies.h"

namespace twr::plcmw {

inline constexpr std::size_t kTelephonePasswordBytes = 4;
inline constexpr std::size_t kHostBufferSize = 256;

// The telephone password of an object: four bytes, blank-padded, and a zero after them.
struct TelephonePassword {
    char bytes[kTelephonePasswordBytes + 1] = {};
    bool set = false;
};

// Keeps the first four bytes of the ANSI form of `wide` (fewer padded with blanks) and marks the
// password set. False when the text cannot be converted (nothing changed).
bool SetTelephonePassword(const char16_t* wide, TelephonePassword& password);

// Makes the host field of `record` refer to the text the library is to get. False, with the code,
// when the host text with ";" and the password does not fit `hostBuffer` (0x10000017), or no
// reference can be had (0x10000011).
bool ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, char (&hostBuffer)[kHostBufferSize],
                           const TelephonePassword& password, std::int32_t& code);
// The same with the password in the communication object's form.
bool ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, char (&hostBuffer)[kHostBufferSize],
                           const char (&password)[kTelephonePasswordBytes + 1], bool passwordSet, std::int32_t& code);

// The text the host field of `record` refers to now (null for none).
const char* HostTextOf(const LibraryOpenRecord& record);

// Zeroes memory that held a secret in a way the compiler keeps.
void WipeSecret(void* memory, std::size_t size);

}  // namespace twr::plcmw
