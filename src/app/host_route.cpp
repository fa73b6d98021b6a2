#include "app/host_route.h"

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

#include <fstream>
#include <iterator>

namespace twr::app {

HostRouteState hostRouteState;

namespace {

constexpr std::size_t kDefaultsRecordBytes = 37;
constexpr std::size_t kDefaultsValueOffset = 25;
constexpr std::size_t kDefaultsValueBytes = 10;
constexpr std::size_t kDefaultsRecordCount = 24;
constexpr std::size_t kRouteBlockBytes = 176;
constexpr std::size_t kHostAddressBytes = 64;
constexpr std::size_t kCpuCodeOffset = 523;

// The whole file; a missing file is the run-time error 53 (the host's files are never created
// by reading them).
std::string ReadBytes(const std::string& path) {
    if (!text::FileExists(path)) vb::RaiseVbError(vb::VbErrFileNotFound);
    std::ifstream in(path, std::ios::binary);
    if (!in) vb::RaiseVbError(vb::VbErrPathFileAccess);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes the next reads need must be there: a shorter file or block reads past its end.
void Need(const std::string& bytes, std::size_t length) {
    if (bytes.size() < length) vb::RaiseVbError(vb::VbErrInputPastEnd);
}

int HostRouteByte(const std::string& bytes, std::size_t offset) { return static_cast<unsigned char>(bytes[offset]); }

std::int32_t Int32At(const std::string& bytes, std::size_t offset) {
    const std::uint32_t v = static_cast<std::uint32_t>(HostRouteByte(bytes, offset)) |
                            static_cast<std::uint32_t>(HostRouteByte(bytes, offset + 1)) << 8 |
                            static_cast<std::uint32_t>(HostRouteByte(bytes, offset + 2)) << 16 |
                            static_cast<std::uint32_t>(HostRouteByte(bytes, offset + 3)) << 24;
    return static_cast<std::int32_t>(v);
}

// The text from offset up to its first zero byte, at most `bytes` characters.
std::string TextAt(const std::string& data, std::size_t offset, std::size_t bytes) {
    const std::string field = data.substr(offset, bytes);
    return field.substr(0, field.find('\0'));
}

std::string ByteHex(int value) { return vb::Hex(static_cast<std::uint8_t>(value)); }

// The readers' report: the file errors (a missing host file among them) as "0012", else "0039".
void ReportRouteError(const vb::VbError& e) {
    if (e.number == vb::VbErrFileNotFound) {
        ShowMessage("0012", std::to_string(e.number) + "\r\n" + e.description, kStyleExclamation, 0);
    } else {
        ReportFileError(e);
    }
}

template <typename F>
std::int16_t Reader(F read) {
    try {
        read();
        return -1;
    } catch (const vb::VbError& e) {
        ReportRouteError(e);
        return 0;
    }
}

void DecodeRouteBlock() {
    const std::string& b = HostRouteBlock;
    Need(b, kRouteBlockBytes);
    CpuRouteFields& r = RouteSettings;
    std::int32_t* const head[] = {&r.networkNumber, &r.stationNumber, &r.unitNumber, &r.connectUnitNumber,
                                  &r.ioNumber,      &r.cpuType,       &r.unitType,   &r.packetType,
                                  &r.protocolType,  &r.portNumber,    &r.baudRate,   &r.dataBits,
                                  &r.parity,        &r.stopBits,      &r.control};
    std::size_t offset = 0;
    for (std::int32_t* field : head) {
        *field = Int32At(b, offset);
        offset += 4;
    }
    r.hostAddress = TextAt(b, 60, kHostAddressBytes);
    std::int32_t* const tail[] = {&r.cpuTimeOut,
                                  &r.timeOut,
                                  &r.sumCheck,
                                  &r.sourceNetworkNumber,
                                  &r.sourceStationNumber,
                                  &r.destinationPortNumber,
                                  &r.destinationIoNumber,
                                  &r.connectChannelNumber,
                                  &r.multiDropChannelNumber,
                                  &r.throughNetworkType,
                                  &r.intelligentPreferenceBit,
                                  &r.didPropertyBit,
                                  &r.dsidPropertyBit};
    offset = 124;
    for (std::int32_t* field : tail) {
        *field = Int32At(b, offset);
        offset += 4;
    }
}

// Communi.inf, read as far as the host wrote it; each stage needs all of its bytes.
void ReadCommuniFile() {
    const std::string f = ReadBytes(text::JoinPath(HostToolFolder, "Communi.inf"));
    HostRouteFields& v = HostRouteValues;
    const std::size_t n = f.size();
    Need(f, 3);
    v.pcLinkKind = std::to_string(HostRouteByte(f, 0));
    v.pcPortCode = std::to_string(HostRouteByte(f, 1));
    if (n <= 3) return;
    v.routeCode = std::to_string(HostRouteByte(f, 3));
    DirectRouteFlag = false;
    if (text::Trim(v.routeCode) == "0" && HostCpuKind != 19 && HostCpuKind != 18) {
        DirectRouteFlag = true;
        return;
    }
    Need(f, 76);
    std::int32_t* const lineFields[] = {&v.targetIo,     &v.lineBaudRate, &v.lineDataBits, &v.lineParity,
                                        &v.lineStopBits, &v.lineControl,  &v.lineSumCheck, &v.lineTimeOut,
                                        &v.pcUnitKind,   &v.pcPortNumber};
    std::size_t offset = 4;
    for (std::int32_t* field : lineFields) {
        *field = Int32At(f, offset);
        offset += 4;
    }
    v.hop1Network = Int32At(f, 48);
    v.hop1Station = Int32At(f, 52);
    v.hop1Io = Int32At(f, 56);
    v.hop2Network = Int32At(f, 64);
    v.hop2Station = Int32At(f, 68);
    v.hop2Io = Int32At(f, 72);
    if (n <= 80) return;
    Need(f, 164);
    v.ethSourceNetwork = Int32At(f, 80);
    v.ethSourceStation = Int32At(f, 84);
    v.ethMode = (HostRouteByte(f, 91) & 15) << 12 | (HostRouteByte(f, 90) & 15) << 8 |
                (HostRouteByte(f, 89) & 15) << 4 | (HostRouteByte(f, 88) & 15);
    v.ethHostAddress = TextAt(f, 92, kHostAddressBytes);
    v.ethConnectUnit = Int32At(f, 156);
    v.relayConnectUnit = Int32At(f, 160);
    if (n <= 164) {
        v.motionLinkKind = 0;
        return;
    }
    Need(f, 168);
    v.motionLinkKind = Int32At(f, 164);
    if (n <= 168) {
        v.boardHostAddress = 0;
        v.boardPortNumber = 0;
        return;
    }
    Need(f, kRouteBlockBytes);
    v.boardHostAddress = Int32At(f, 168);
    v.boardPortNumber = Int32At(f, 172);
}

}  // namespace

std::int16_t ReadRouteDefaults() {
    return Reader([] {
        const std::string f = ReadBytes(DataFolder + "Commuinit.dat");
        const std::size_t records = f.size() / kDefaultsRecordBytes;
        std::vector<std::string> values;
        for (std::size_t r = 0; r < records; ++r) {
            values.push_back(
                text::Trim(f.substr(r * kDefaultsRecordBytes + kDefaultsValueOffset, kDefaultsValueBytes)));
        }
        if (values.size() < kDefaultsRecordCount) vb::RaiseVbError(vb::VbErrSubscript);
        // Every number is checked before any field is set.
        std::vector<std::int32_t> numbers;
        for (std::size_t r = 3; r < kDefaultsRecordCount; ++r) numbers.push_back(vb::CLng(values[r]));
        HostRouteFields& v = HostRouteValues;
        v.pcLinkKind = values[0];
        v.pcPortCode = values[1];
        v.routeCode = values[2];
        std::int32_t* const fields[] = {&v.targetIo,         &v.lineBaudRate,     &v.lineDataBits, &v.lineParity,
                                        &v.lineStopBits,     &v.lineControl,      &v.lineSumCheck, &v.lineTimeOut,
                                        &v.pcUnitKind,       &v.pcPortNumber,     &v.hop1Network,  &v.hop1Station,
                                        &v.hop1Io,           &v.hop2Network,      &v.hop2Station,  &v.hop2Io,
                                        &v.ethSourceNetwork, &v.ethSourceStation, &v.ethMode};
        std::size_t i = 0;
        for (std::int32_t* field : fields) *field = numbers[i++];
        v.ethHostAddress.clear();
        v.ethConnectUnit = numbers[i++];
        v.relayConnectUnit = numbers[i];
    });
}

std::int16_t ReadHostRouteFile() {
    return Reader([] {
        if (HostToolKind != 0) {
            DecodeRouteBlock();
        } else {
            ReadCommuniFile();
        }
    });
}

std::int16_t ReadHostCpuCode() {
    return Reader([] {
        if (HostToolKind != 0) {
            if (HostSystemBlock.size() < 3) vb::RaiseVbError(vb::VbErrSubscript);
            HostCpuCode = ByteHex(HostRouteByte(HostSystemBlock, 2));
            return;
        }
        const std::string path = text::JoinPath(HostToolFolder, "ktwork.inf");
        const std::string f = text::FileExists(path) ? ReadBytes(path) : std::string();
        HostCpuCode = ByteHex(f.size() > kCpuCodeOffset ? HostRouteByte(f, kCpuCodeOffset) : 0);
    });
}

std::int16_t ReadHostTelFile() {
    return Reader([] {
        const std::string path = text::JoinPath(HostToolFolder, "Tel.inf");
        if (!text::FileExists(path)) {
            TelRouteFlag = "0";
            return;
        }
        const std::string f = ReadBytes(path);
        TelRouteFlag = ByteHex(f.empty() ? 0 : HostRouteByte(f, 0));
    });
}

void ResetHostRoute() { hostRouteState = {}; }

}  // namespace twr::app
