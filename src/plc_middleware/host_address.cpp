#include "plc_middleware/host_address.h"

#include <cstring>

#include "outside/plc/abi/plc_twin_ref.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

namespace {

bool IsTelephoneProtocol(std::int32_t protocolType) { return protocolType == 10 || protocolType == 14; }
bool TakesPasswordAfterHost(std::int32_t unitType) {
    return unitType == 26 || unitType == 44 || unitType == 45 || unitType == 82 || unitType == 83;
}

}  // namespace

void WipeSecret(void* memory, std::size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(memory);
    while (size-- > 0) *p++ = 0;
}

bool SetTelephonePassword(const char16_t* wide, TelephonePassword& password) {
    AnsiTextHolder ansi;
    if (!ansi.SetFromWide(wide)) return false;
    const std::size_t length = ansi.Get() == nullptr ? 0 : std::strlen(ansi.Get());
    std::memset(password.bytes, ' ', kTelephonePasswordBytes);
    if (length > 0)
        std::memcpy(password.bytes, ansi.Get(), length < kTelephonePasswordBytes ? length : kTelephonePasswordBytes);
    password.bytes[kTelephonePasswordBytes] = '\0';
    if (length > 0) WipeSecret(const_cast<char*>(ansi.Get()), length);
    password.set = true;
    return true;
}

bool ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, char (&hostBuffer)[kHostBufferSize],
                           const char (&password)[kTelephonePasswordBytes + 1], bool passwordSet, std::int32_t& code) {
    code = 0;
    const char* host = record.HostText();
    if (IsTelephoneProtocol(open.lProtocolType)) host = password;
    if (TakesPasswordAfterHost(open.lUnitType) && passwordSet) {
        const std::size_t length = host == nullptr ? 0 : std::strlen(host);
        // host, ";", the 4 password bytes and the terminator must fit the buffer
        if (length > kHostBufferSize - 2 - kTelephonePasswordBytes) {
            code = kArgumentOutOfRange;
            return false;
        }
        WipeSecret(hostBuffer, kHostBufferSize);
        if (length > 0) std::memcpy(hostBuffer, host, length);
        hostBuffer[length] = ';';
        std::memcpy(hostBuffer + length + 1, password, kTelephonePasswordBytes);
        host = hostBuffer;
    }
    if (host != record.HostText() && !record.PointHostAt(host)) {
        code = kOutOfMemory;
        return false;
    }
    return true;
}

bool ApplyHostAddressRules(const tagSTIECMOPEN& open, LibraryOpenRecord& record, char (&hostBuffer)[kHostBufferSize],
                           const TelephonePassword& password, std::int32_t& code) {
    return ApplyHostAddressRules(open, record, hostBuffer, password.bytes, password.set, code);
}

const char* HostTextOf(const LibraryOpenRecord& record) {
    return static_cast<const char*>(PlcTwinRefGet(record.Record().hostAddress));
}

}  // namespace twr::plcmw
