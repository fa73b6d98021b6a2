// The copy routines between the COM records and their library twins, pinned by byte-exact
// fixtures (little-endian hex; "xx" marks a byte the fixture does not fix).
#include "plc_middleware/record_copies.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "outside/plc/abi/plc_twin_ref.h"
#include "platform/com/com.h"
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

class RecordTest : public twr::test::TwrFixture {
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
    tagSTIDEVNAME nameBack{};
    CopyDeviceName(FromHex<PlcDeviceName>("1102e803ffff"), nameBack);
    EXPECT_EQ(nameBack.cDevCode, 0x11);
    EXPECT_EQ(nameBack.wDevNo, 1000);
    EXPECT_EQ(nameBack.wExtNo, 0xffff);
    tagSTIEDEVNAME extBack{};
    CopyExtDeviceName(ext, extBack);
    EXPECT_EQ(extBack.wDevMod, 0x1701);
    EXPECT_EQ(extBack.wExtMod, 0xffff);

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

std::u16string Wide(const char16_t* text) { return text ? std::u16string(text) : u"<null>"; }

TEST_F(RecordTest, TheFileHeaderBlock) {
    struct Case {
        const char* what;
        std::u16string title;
        std::string titleBytes;  // the 32 bytes at 4
    };
    const Case cases[] = {
        {"31 bytes and a space", std::u16string(31, u't'), std::string(31, 't') + " "},
        {"32 bytes, no terminator", std::u16string(32, u'u'), std::string(32, 'u')},
        {"40 bytes, cut to the field", std::u16string(40, u'v'), std::string(32, 'v')},
        {"short", u"MAIN", "MAIN" + std::string(28, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tagSTICOMMONHEADER header{const_cast<LPWSTR>(c.title.c_str()), 0x12345641, 0x1101};
        PlcCommonHeader block{};
        HeaderToLibrary(header, block);
        const std::string hex = Hex(block);
        EXPECT_EQ(hex.substr(0, 8), "40002201");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.bytes) + 4, 32), c.titleBytes);
        // The CPU-type item intact, the program type's low byte, 0xFF around.
        EXPECT_EQ(hex.substr(72), "04024156ffff01" + std::string(42, 'f'));
        char16_t title[33];
        tagSTICOMMONHEADER back{title, 0, 0};
        ASSERT_TRUE(HeaderFromLibrary(block, back));
        EXPECT_EQ(std::u16string(title).size(), 32u);
        EXPECT_EQ(back.lCpuType, 0x5641);
        EXPECT_EQ(back.lProgramType, 0x01);
    }
    // A double-byte character is never cut: 31 bytes and a space.
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, install::LanguageValue, "JP"),
              ERROR_SUCCESS);
    ResetFolderState();
    ModuleStart();
    std::u16string japanese = u"a" + std::u16string(16, u'\u65e5');
    tagSTICOMMONHEADER header{japanese.data(), 0x41, 0};
    PlcCommonHeader block{};
    HeaderToLibrary(header, block);
    std::string cut = "a";
    for (int i = 0; i < 15; ++i) cut += "\x93\xfa";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.bytes) + 4, 32), cut + " ");
    EXPECT_EQ(block.bytes[36], 4);

    // Length bytes that would put an item outside the block: nothing read.
    for (const auto& [l1, l2] : {std::pair{200, 4}, {34, 200}, {58, 4}, {34, 26}}) {
        PlcCommonHeader bad{};
        std::memset(bad.bytes, 0xEE, sizeof bad.bytes);
        bad.bytes[2] = static_cast<std::uint8_t>(l1);
        if (2 + l1 < 64) bad.bytes[2 + l1] = static_cast<std::uint8_t>(l2);
        char16_t title[33] = u"kept";
        tagSTICOMMONHEADER back{title, -1, -1};
        EXPECT_FALSE(HeaderFromLibrary(bad, back)) << l1 << " " << l2;
        EXPECT_EQ(std::u16string(title), u"kept");
        EXPECT_EQ(back.lCpuType, -1);
    }
}

TEST_F(RecordTest, FixedWidthTextsOfReplies) {
    // A parts-run name that fills its 12 bytes.
    auto parts = FromHex<PlcPartsRunStatusReply>(
        "00000000"
        "01000000"
        "02000000"
        "414243444546474849504b4c"
        "03000000"
        "04000000");
    char16_t name[13];
    tagSTIPARTSRUNSTATUS status{0, 0, name, 0, 0};
    PartsRunStatusFromLibrary(parts, status);
    EXPECT_EQ(std::u16string(name), u"ABCDEFGHIPKL");
    EXPECT_EQ(status.lFlag, 1);
    EXPECT_EQ(status.lRestLoop, 4);

    // A file name field without a zero byte: its 13 characters, nothing of the attribute.
    PlcFileListEntry entry{};
    entry.fileType = 3;
    std::memcpy(entry.name, "MAINPROG1.QPG", 13);
    entry.attribute = 'Z';
    entry.size = 4096;
    std::memcpy(entry.title, "title", 6);
    char16_t fileName[14], titleText[34];
    tagSTIFILELIST list{0, fileName, 0, 0, 0, 0, titleText};
    FileListFromLibrary(entry, list);
    EXPECT_EQ(std::u16string(fileName), u"MAINPROG1.QPG");
    EXPECT_EQ(std::u16string(titleText), u"title");
    EXPECT_EQ(list.cAttribute, 'Z');
    EXPECT_EQ(list.lFileSize, 4096);

    // The second file list hands the library's string over.
    PlcFileList2Entry entry2{};
    std::memcpy(entry2.name, "A.QPG", 6);
    LPWSTR extra = com::TaskMemString(u"extra");
    entry2.extra = PlcTwinRefPut(extra);
    entry2.size = 7;
    tagSTIFILELIST2 list2{0, fileName, nullptr, 0, 0, 0, 0, titleText};
    FileList2FromLibrary(entry2, list2);
    EXPECT_EQ(list2.lpwszExtra, extra);
    EXPECT_EQ(PlcTwinRefGet(entry2.extra), nullptr);
    EXPECT_EQ(std::u16string(fileName), u"A.QPG");
    EXPECT_EQ(list2.lFileSize, 7);
    CoTaskMemFree(list2.lpwszExtra);

    // The CPU-list texts, each up to its field.
    PlcCpuListEntry cpu{};
    std::memcpy(cpu.data1, "\x01\x02\x03\x04", 4);
    std::memset(cpu.text1, 'n', sizeof cpu.text1);
    std::memcpy(cpu.text2, "10.0.0.5", 9);
    std::memset(cpu.text3, 'c', sizeof cpu.text3);
    tagSTICPULISTONETHER found{};
    found.lpwszText2 = com::TaskMemString(u"old");  // freed by the copy
    ASSERT_TRUE(CpuListEntryFromLibrary(cpu, found));
    EXPECT_EQ(Wide(found.lpwszText1), std::u16string(17, u'n'));
    EXPECT_EQ(Wide(found.lpwszText2), u"10.0.0.5");
    EXPECT_EQ(Wide(found.lpwszText3), std::u16string(65, u'c'));
    EXPECT_EQ(found.cData1[3], 4);
    for (LPWSTR t : {found.lpwszText1, found.lpwszText2, found.lpwszText3}) CoTaskMemFree(t);
}

TEST_F(RecordTest, DeviceOperations) {
    std::u16string second(33, u's');  // 33 bytes and the terminator: does not fit 32
    tagSTIDEVICEOPERATION op{const_cast<LPWSTR>(u"D100"), 0x0102, 0x03040506, second.data(), 7, 8,
                             {1, 2, 3, 4, 5, 6, 7, 8}};
    PlcDeviceOperation twin{};
    EXPECT_FALSE(DeviceOperationToLibrary(op, twin));
    EXPECT_EQ(Hex(twin),
              "443130300000000000000000"
              "0201"
              "000000000000"
              "06050403" +
                  std::string(64, '0') +
                  "0708"
                  "0102030405060708");
    second.resize(31);
    ASSERT_TRUE(DeviceOperationToLibrary(op, twin));
    EXPECT_EQ(std::string(twin.text2), std::string(31, 's'));
    std::u16string first(12, u'f');  // 12 bytes and the terminator: does not fit 12
    op.lpwszText1 = first.data();
    EXPECT_FALSE(DeviceOperationToLibrary(op, twin));
    EXPECT_EQ(twin.text1[0], '\0');

    // Back: the old strings freed, the texts read up to their fields.
    std::memset(twin.text1, 'x', sizeof twin.text1);
    tagSTIDEVICEOPERATION back{};
    back.lpwszText1 = com::TaskMemString(u"old");
    back.lpwszText2 = com::TaskMemString(u"old");
    ASSERT_TRUE(DeviceOperationFromLibrary(twin, back));
    EXPECT_EQ(Wide(back.lpwszText1), std::u16string(12, u'x'));
    EXPECT_EQ(Wide(back.lpwszText2), std::u16string(31, u's'));
    EXPECT_EQ(back.wValue1, 0x0102);
    EXPECT_EQ(back.lValue2, 0x03040506);
    EXPECT_EQ(back.cData[7], 8);
    CoTaskMemFree(back.lpwszText1);
    CoTaskMemFree(back.lpwszText2);
}

TEST_F(RecordTest, SmallTwins) {
    tagSTIOFFLINETESTSTATUS none{};
    ASSERT_TRUE(OfflineTestStatusFromLibrary("\x05\x00\x00\x00\x00\x00", none));
    EXPECT_EQ(none.wStatus, 5);
    EXPECT_NE(none.lpwDeviceNo, nullptr);  // a zero-length array
    CoTaskMemFree(none.lpwDeviceNo);
    tagSTIOFFLINETESTSTATUS some{};
    ASSERT_TRUE(OfflineTestStatusFromLibrary("\x01\x00\x02\x00\x01\x00\x0a\x00\x0b\x00\x0c\x01", some));
    EXPECT_EQ(some.wDeviceXSize, 2);
    EXPECT_EQ(some.wDeviceYSize, 1);
    EXPECT_EQ(some.lpwDeviceNo[0], 10);
    EXPECT_EQ(some.lpwDeviceNo[2], 0x010c);
    CoTaskMemFree(some.lpwDeviceNo);

    PlcChamberData chamber{};
    CopyChamberData(tagSTICHAMDAT{1, 3, 0x1234, 0x0010, 0xfffe}, chamber);
    EXPECT_EQ(Hex(chamber), "010334121000feff");
    tagSTICHAMDAT chamberBack{};
    CopyChamberData(chamber, chamberBack);
    EXPECT_EQ(chamberBack.usChamStep, 0xfffe);

    PlcSfcChamber sfcChamber{};
    SfcChamberToLibrary(tagSTISFCCHAMDAT{9, 0x0a0b}, sfcChamber);
    EXPECT_EQ(Hex(sfcChamber), "090b0a");
    PlcSfcStep sfcStep{};
    SfcStepToLibrary(tagSTISFCSTEPDAT{1, 2, 3, 4}, sfcStep);
    EXPECT_EQ(Hex(sfcStep), "01020003000400");
    PlcSfcTran sfcTran{};
    SfcTranToLibrary(tagSTISFCTRANDAT{5, 0x0100, 0x0201}, sfcTran);
    EXPECT_EQ(Hex(sfcTran), "0500010102");
    tagSTISFCCHAMDAT c{};
    SfcChamberFromLibrary(FromHex<PlcSfcChamber>("7f3412"), c);
    EXPECT_EQ(c.wChamStatus, 0x1234);
    tagSTISFCSTEPDAT st{};
    SfcStepFromLibrary(FromHex<PlcSfcStep>("02aa00bb00cc00"), st);
    EXPECT_EQ(st.wActSeqOff, 0xcc);
    tagSTISFCTRANDAT tr{};
    SfcTranFromLibrary(FromHex<PlcSfcTran>("03dd00ee00"), tr);
    EXPECT_EQ(tr.wCondSeqSize, 0xdd);

    tagSTIDRIVECAPACITYINFORMATION capacity{};
    DriveCapacityFromLibrary(FromHex<PlcDriveCapacity>("0100020003000400000005000080"), capacity);
    EXPECT_EQ(capacity.wValue3, 3);
    EXPECT_EQ(capacity.lValue5, static_cast<LONG>(0x80000005u));
    tagSTIDRIVEINFORMATIONLARGESIZE large{};
    CopyFourLongs(FromHex<PlcDriveLargeSize>("0100000002000000ffffffffffffff7f"), large);
    EXPECT_EQ(large.llValue1, 0x0000000200000001LL);
    EXPECT_EQ(large.llValue2, 0x7fffffffffffffffLL);
    tagSTIACCESSPROCEDURERESULT result{};
    CopyTwoWords(FromHex<PlcTwoWords>("3412cdab"), result);
    EXPECT_EQ(result.wValue1, 0x1234);
    EXPECT_EQ(result.wValue2, 0xabcd);
}

TEST_F(RecordTest, DataLoggingFilesChangeSizeAndDataPlaces) {
    BYTE data[3] = {1, 2, 3};
    std::uint32_t nameReference = 0, dataReference = 0;
    {
        TwinReferences references;
        PlcDataLoggingFile twin{};
        ASSERT_TRUE(DataLoggingFileToLibrary(tagSTIDATALOGGINGFILE{const_cast<LPWSTR>(u"LOG1.CSV"), 3, data}, twin,
                                             references));
        EXPECT_STREQ(static_cast<const char*>(PlcTwinRefGet(twin.name)), "LOG1.CSV");
        EXPECT_EQ(PlcTwinRefGet(twin.data), data);
        EXPECT_EQ(twin.size, 3u);
        nameReference = twin.name;
        dataReference = twin.data;
        PlcDataLoggingFile unnamed{};
        ASSERT_TRUE(DataLoggingFileToLibrary(tagSTIDATALOGGINGFILE{nullptr, 0, nullptr}, unnamed, references));
        EXPECT_EQ(Hex(unnamed), std::string(24, '0'));
        FailAllocationAt(1);
        EXPECT_FALSE(
            DataLoggingFileToLibrary(tagSTIDATALOGGINGFILE{const_cast<LPWSTR>(u"X"), 1, data}, unnamed, references));
    }
    // Dropped with the holder.
    EXPECT_EQ(PlcTwinRefGet(nameReference), nullptr);
    EXPECT_EQ(PlcTwinRefGet(dataReference), nullptr);
}

}  // namespace
}  // namespace twr::plcmw
