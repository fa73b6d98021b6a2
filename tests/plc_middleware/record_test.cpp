// The copy routines between the COM records and their library twins, pinned by byte-exact
// fixtures (little-endian hex; "xx" marks a byte the fixture does not fix).
#include "plc_middleware/record_copies.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "outside/plc/abi/plc_twin_ref.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/module_state.h"
#include "support/twr_fixture.h"

namespace twr::plcmw {
namespace {

template <typename T>
std::string Hex(const T& twin) {
    std::string out;
    const auto* b = reinterpret_cast<const unsigned char*>(&twin);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b[i]);
        out += two;
    }
    return out;
}

// The twin read from a fixture.
template <typename T>
T FromHex(const std::string& hex) {
    T twin{};
    EXPECT_EQ(hex.size(), 2 * sizeof(T));
    auto* b = reinterpret_cast<unsigned char*>(&twin);
    for (std::size_t i = 0; i < sizeof(T) && 2 * i + 1 < hex.size(); ++i)
        b[i] = static_cast<unsigned char>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return twin;
}

// `hex` with the bytes the fixture marks "xx" taken from `got`.
std::string Masked(const std::string& fixture, const std::string& got) {
    std::string out = got;
    for (std::size_t i = 0; i + 1 < fixture.size() && i + 1 < got.size(); i += 2)
        if (fixture.compare(i, 2, "xx") == 0) out.replace(i, 2, "xx");
    return out;
}

class RecordTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ModuleStart();
    }
    void TearDown() override {
        ModuleExit();
        TwrFixture::TearDown();
    }
};

tagSTIECMOPEN NumberedOpenRecord(const char16_t* host) {
    tagSTIECMOPEN o{};
    std::int32_t* first[] = {&o.lNetworkNumber, &o.lStationNumber, &o.lUnitNumber, &o.lConnectUnitNumber,
                             &o.lIONumber,      &o.lCpuType,       &o.lUnitType,   &o.lPacketType,
                             &o.lProtocolType,  &o.lPortNumber,    &o.lBaudRate,   &o.lDataBits,
                             &o.lParity,        &o.lStopBits,      &o.lControl};
    for (int i = 0; i < 15; ++i) *first[i] = i + 1;  // fields 1 to 15
    o.lpcwszHostAddress = host;
    std::int32_t* rest[] = {&o.lCpuTimeOut,
                            &o.lTimeOut,
                            &o.lSumCheck,
                            &o.lSourceNetworkNumber,
                            &o.lSourceStationNumber,
                            &o.lDestinationPortNumber,
                            &o.lDestinationIONumber,
                            &o.lConnectChannelNumber,
                            &o.lMultiDropChannelNumber,
                            &o.lThroughNetworkType,
                            &o.lIntelligentPreferenceBit,
                            &o.lDidPropertyBit,
                            &o.lDsidPropertyBit};
    for (int i = 0; i < 13; ++i) *rest[i] = i + 17;  // fields 17 to 29
    return o;
}

TEST_F(RecordTest, TheLibraryOpenRecord) {
    const std::string fixture =
        "80000000"
        "0100000002000000030000000400000005000000060000000700000008000000"
        "090000000a0000000b0000000c0000000d0000000e0000000f000000"
        "xxxxxxxx"
        "110000001200000000000000130000000000000014000000150000001600000017000000"
        "18000000190000001a0000001b0000001c0000001d000000";
    const long before = AllocatedArrays();
    {
        LibraryOpenRecord twin;
        ASSERT_EQ(OpenRecordToLibrary(NumberedOpenRecord(u"10.0.0.5"), twin), 1);
        const std::string got = Hex(twin.Record());
        EXPECT_EQ(Masked(fixture, got), fixture);
        const auto* host = static_cast<const char*>(PlcTwinRefGet(twin.Record().hostAddress));
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(std::memcmp(host, "10.0.0.5", 9), 0);
        const std::uint32_t reference = twin.Record().hostAddress;
        twin.Release();
        EXPECT_EQ(PlcTwinRefGet(reference), nullptr);  // dropped with the holder

        ASSERT_EQ(OpenRecordToLibrary(NumberedOpenRecord(nullptr), twin), 1);
        EXPECT_EQ(twin.Record().hostAddress, 0u);
        EXPECT_EQ(Hex(twin.Record()).substr(128, 8), "00000000");

        // The host's copy cannot be made: 0, and nothing held.
        FailAllocationAt(1);
        EXPECT_EQ(OpenRecordToLibrary(NumberedOpenRecord(u"10.0.0.5"), twin), 0);
        EXPECT_EQ(twin.Record().length, 0u);
    }
    EXPECT_EQ(AllocatedArrays(), before);
}

TEST_F(RecordTest, TheHostTextIsInTheInstallationsCodePage) {
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, install::LanguageValue, "JP"),
              ERROR_SUCCESS);
    ResetFolderState();
    ModuleStart();
    LibraryOpenRecord twin;
    ASSERT_EQ(OpenRecordToLibrary(NumberedOpenRecord(u"\u65e5;pw"), twin), 1);
    const auto* host = static_cast<const char*>(PlcTwinRefGet(twin.Record().hostAddress));
    ASSERT_NE(host, nullptr);
    EXPECT_STREQ(host, "\x93\xfa;pw");
}

TEST_F(RecordTest, FixedRecordsBothWays) {
    PlcDeviceName name{};
    CopyDeviceName(tagSTIDEVNAME{0x10, 0x02, 0x1234, 0xabcd}, name);
    EXPECT_EQ(Hex(name), "10023412cdab");
    PlcExtDeviceName ext{};
    CopyExtDeviceName(tagSTIEDEVNAME{0x10, 0, 100, 0, 0x1701, 0xffff}, ext);
    EXPECT_EQ(Hex(ext), "1000640000000117ffff");

    const tagSTICPUTIME time{2026, 12, 19, 6, 13, 5, 59};
    PlcCpuTime cpuTime{};
    CopyCpuTime(time, cpuTime);
    EXPECT_EQ(Hex(cpuTime), "ea070c00130006000d0005003b00");
    tagSTICPUTIME back{};
    CopyCpuTime(FromHex<PlcCpuTime>("ea070c00130006000d0005003b00"), back);
    EXPECT_EQ(std::memcmp(&back, &time, sizeof time), 0);

    tagSTICPUSTATUS status{};
    CpuStatusFromLibrary(FromHex<PlcCpuStatusReply>("deadbeef01000200030004000500"), status);
    EXPECT_EQ(status.wCpuOperatingState, 1);
    EXPECT_EQ(status.wCpuKeySwitch, 2);
    EXPECT_EQ(status.wMinScanTime, 3);
    EXPECT_EQ(status.wScanTime, 4);
    EXPECT_EQ(status.wMaxScanTime, 5);

    std::string parameters = "ffffffff";
    for (int i = 1; i <= 13; ++i) {
        char word[9];
        std::snprintf(word, sizeof word, "%02x000000", i);
        parameters += word;
    }
    tagSTIPARAMETERINFORMATION information{};
    ParameterInformationFromLibrary(FromHex<PlcParameterInformationReply>(parameters), information);
    EXPECT_EQ(information.lMainProgramSize, 1);
    EXPECT_EQ(information.lSamplingTraceSize, 9);
    EXPECT_EQ(information.lExtendCommentSize, 13);

    const auto triple = FromHex<PlcTripleReply>("ffffffff0a0000000b000000f4ffffff");
    tagSTIPARAMETERADDRESS address{};
    TripleFromLibrary(triple, address);
    EXPECT_EQ(address.lParameterAddress, 10);
    EXPECT_EQ(address.lPnet10ParameterAddress, -12);
    tagSTITRACESTATUS trace{};
    TripleFromLibrary(triple, trace);
    EXPECT_EQ(trace.lTotalSize, 11);
    tagSTIDRIVEINFORMATION drive{};
    TripleFromLibrary(triple, drive);
    EXPECT_EQ(drive.dwSerialSize, 0xfffffff4u);

    PlcStepName step{};
    StepNameToLibrary(tagSTISTEPNUMBER{1, 2, 3, 0x04050607}, step);
    EXPECT_EQ(Hex(step), "01000200030007060504");
    StepNameToLibrary(tagSTISTEPNAME{0xfffe, 0, 0, 1}, step);
    EXPECT_EQ(Hex(step), "feff0000000001000000");

    // The remote status carries the registration flag of its status.
    PlcRemoteStatus remote{};
    RemoteStatusToLibrary(tagSTIREMOTESTATUS{0x0102, 2, 0x11223344, 5, -1}, remote);
    EXPECT_EQ(Hex(remote), "160000000201030000004433221105000000ffffffff");
    RemoteStatusToLibrary(tagSTIREMOTESTATUS{1, 0, 0, 0, 0}, remote);
    EXPECT_EQ(remote.lStatus, 1);
    RemoteStatusToLibrary(tagSTIREMOTESTATUS{1, 1, 0, 0, 0}, remote);
    EXPECT_EQ(remote.lStatus, -1);

    PlcThreeWords words{};
    CopyThreeWords(tagSTISFCSTEPBREAK{0x0102, 0x0304, 0xfffe}, words);
    EXPECT_EQ(Hex(words), "02010403feff");
    tagSTITCVALUE value{};
    CopyThreeWords(FromHex<PlcThreeWords>("0700050018fc"), value);
    EXPECT_EQ(value.sTCKind, 7);
    EXPECT_EQ(value.sTCNo, 5);
    EXPECT_EQ(value.sTCValue, -1000);
    CopyThreeWords(value, words);
    EXPECT_EQ(Hex(words), "0700050018fc");
    tagSTISFCSTEPBREAK sfc{};
    CopyThreeWords(words, sfc);
    EXPECT_EQ(sfc.wCycle, 0xfc18);
}

TEST_F(RecordTest, MultipleInformationCarriesTheServersWords) {
    std::uint16_t unitTypes[4] = {0x11, 0x22, 0x33, 0x44};
    PlcMultipleInformation request{};
    MultipleInformationToLibrary(tagSTIMULTIPLEINFORMATION{7, 0x55, {}}, unitTypes, request);
    EXPECT_EQ(Hex(request).substr(0, 12), "070000005500");
    EXPECT_EQ(PlcTwinRefGet(request.unitTypes), unitTypes);
    tagSTIMULTIPLEINFORMATION info{};
    MultipleInformationFromLibrary(FromHex<PlcMultipleInformation>("09000000aa0000000000"), unitTypes, info);
    EXPECT_EQ(info.lManagementMode, 9);
    EXPECT_EQ(info.wCPUStatus, 0xaa);
    EXPECT_EQ(info.wUnitType[3], 0x44);
    PlcTwinRefDrop(request.unitTypes);
}

}  // namespace
}  // namespace twr::plcmw
