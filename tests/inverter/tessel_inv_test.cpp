// The inverter server TesselInv: its registration as regsvr calls it, the rerouted older versions,
// the objects' lifetime with the process's trace writer, and the formats of the trace and packet
// logs in the test's folder.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/trace_writer.h"
#include "inverter/ts_inv_communication.h"
#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "platform/com/server.h"
#include "platform/registry/registry.h"

namespace twr::inverter {
namespace {

using reg::Hive;

std::string Hkcr(const std::string& key, const std::string& name = "") {
    std::string v;
    if (reg::GetString(Hive::ClassesRoot, key, name, v) != ERROR_SUCCESS) return "<absent>";
    return v;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// ---- the logs

class TraceLogTest : public test::InverterFixture {};

TEST_F(TraceLogTest, LevelsKindsNamesAndTheLineLayout) {
    SetLogKey(1, 0, 0);
    AcquireTraceWriter();
    TraceEvent("FS", "ReadParameter", 0, "parameter %d", 7);
    TraceDetail("FT", "Buffering", 0, "lock");
    TraceEvent("FE", "ReadParameter", kNoResultCode, "end");
    TraceEvent("FE", "WriteParameter", kEngineNotOpen, "end");
    TraceEvent("FT", "ANameOfTwentyChars", 0, "x");
    TraceEvent("FT", "ANameOfTwentyCharsXY", 0, "y");
    ReleaseTraceWriter();
    SetLogKey(2, 0, 0);
    AcquireTraceWriter();
    TraceDetail("FT", "Buffering", 0, "unlock");
    ReleaseTraceWriter();

    const std::vector<std::string> lines = Lines(ReadFile(TraceFile()));
    ASSERT_EQ(lines.size(), 6u) << ReadFile(TraceFile());
    char ids[40];
    std::snprintf(ids, sizeof ids, "%08X %08X", static_cast<unsigned>(getpid()), static_cast<unsigned>(gettid()));
    const std::regex layout(std::string("(F[SETF@<]) ") + ids +
                            R"( \d\d:\d\d:\d\d\(\d\d\d\) (.{18}) ([0-9A-F]{8}) (.*))");
    struct Expected {
        const char* kind;
        const char* name;
        const char* code;
        const char* message;
    } expected[] = {
        {"FS", "ReadParameter     ", "00000000", "parameter 7"},
        {"F@", "ReadParameter     ", "CCCCCCCC", "end"},
        {"F@", "WriteParameter    ", "80A00101", "end"},
        {"FT", "ANameOfTwentyChars", "00000000", "x"},
        {"FT", "ANameOfTwentyChars", "00000000", "y"},
        {"FT", "Buffering         ", "00000000", "unlock"},  // the detail line only at level 2
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, layout)) << lines[i];
        EXPECT_EQ(m[1], expected[i].kind) << lines[i];
        EXPECT_EQ(m[2], expected[i].name) << lines[i];
        EXPECT_EQ(m[3], expected[i].code) << lines[i];
        EXPECT_EQ(m[4], expected[i].message) << lines[i];
    }
}

TEST_F(TraceLogTest, ADumpOfThreeHundredBytes) {
    SetLogKey(0, 1, 1);
    AcquireTraceWriter();
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i & 0xFF);
    TracePacket(1, bytes.data(), bytes.size(), "\"%s\"(W)", "8007");
    TracePacket(2, "AB", 2, "\"%s\"(R)", "0007");
    ReleaseTraceWriter();
    EXPECT_FALSE(std::filesystem::exists(TraceFile())) << "no trace at level 0";

    const std::string text = ReadFile(PacketFile());
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 22u) << text;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(S [0-9A-F]{8} \d\d:\d\d:\d\d\(\d\d\d\) 00300 "8007"\(W\))")))
        << lines[0];
    for (int row = 0; row < 19; ++row) {
        std::string expected;
        char piece[16];
        std::snprintf(piece, sizeof piece, "  %04X:", row * 16);
        expected = piece;
        for (int k = 0; k < 16 && row * 16 + k < 300; ++k) {
            std::snprintf(piece, sizeof piece, k == 8 ? " - %02X" : " %02X", (row * 16 + k) & 0xFF);
            expected += piece;
        }
        EXPECT_EQ(lines[1 + row], expected) << row;
    }
    EXPECT_EQ(lines[20], "");
    EXPECT_TRUE(std::regex_match(lines[21], std::regex(R"(R [0-9A-F]{8} .* 00002 "0007"\(R\))"))) << lines[21];
    EXPECT_EQ(lines[22], "  0000: 41 42");
    // Every line ends CR LF: no bare line feed.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
    // Only the owner reads the packets.
    struct stat st {};
    ASSERT_EQ(stat(PacketFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TraceLogTest, OnlyTheSwitchValueOneDumps) {
    SetLogKey(1, 2, 2);
    AcquireTraceWriter();
    TracePacket(1, "AB", 2, "\"%s\"(W)", "8007");
    TracePacket(2, "AB", 2, "\"%s\"(R)", "0007");
    ReleaseTraceWriter();
    EXPECT_FALSE(std::filesystem::exists(PacketFile()));
}

TEST_F(TraceLogTest, NoKeyNoFile) {
    AcquireTraceWriter();
    TraceEvent("FT", "TsInvCommunication", 0, "Tessel Object Create");
    TracePacket(1, "AB", 2, "x");
    ReleaseTraceWriter();
    EXPECT_TRUE(std::filesystem::is_empty(logFolder));
}

TEST_F(TraceLogTest, ALinkAtTheLogsNameIsNotFollowed) {
    AttachSerial();
    SetLogKey(1, 1, 1);
    const std::filesystem::path target = tempDir / "elsewhere";
    std::filesystem::create_symlink(target, PacketFile());
    AcquireTraceWriter();
    ConnectionContext context;
    LONG ret = 0;
    ASSERT_EQ(context.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    ASSERT_EQ(context.Open(0, &ret), S_OK);
    EXPECT_EQ(context.WriteCommand(true, "8007", "00006400"), 0) << "the operation goes on";
    EXPECT_EQ(Inverter("get 7"), "ok 100");
    ReleaseTraceWriter();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(PacketFile()));
}

// ---- the server

class TesselInvTest : public test::InverterFixture {
protected:
    void TearDown() override {
        com::SetRegistrationReporter({});
        test::InverterFixture::TearDown();
    }
    static HRESULT Register() { return Entry<HRESULT()>("TesselInv", "DllRegisterServer")(); }
    static HRESULT Unregister() { return Entry<HRESULT()>("TesselInv", "DllUnregisterServer")(); }
    void Report() {
        com::SetRegistrationReporter(
            [this](const std::string& caption, const std::string& text) { messages.emplace_back(caption, text); });
    }
    static HRESULT Create(REFCLSID clsid, com::ComPtr<IUnknown>& out) {
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, out.OutVoid());
    }
    std::vector<std::pair<std::string, std::string>> messages;
};

const std::string kClassKey = "CLSID\\{EA33C78F-30EC-4F79-A684-5E212437DA76}";
const std::string kClsid = "{EA33C78F-30EC-4F79-A684-5E212437DA76}";
const std::string kLibid = "{47EC0818-F73B-42CA-9193-6D21BFB4E68A}";

TEST_F(TesselInvTest, RegistersTheClassAndReroutesTheSevenOlderVersions) {
    Report();
    ASSERT_EQ(Register(), S_OK);
    EXPECT_TRUE(messages.empty());
    const std::string module = std::filesystem::canonical(LibraryPath("TesselInv")).string();
    const std::pair<std::string, std::string> values[] = {
        {kClassKey, "TsInvCommunication Class"},
        {kClassKey + "|AppID", kClsid},
        {kClassKey + "\\ProgID", "TesselInv.TsInvCommunication.8"},
        {kClassKey + "\\VersionIndependentProgID", "TesselInv.TsInvCommunication"},
        {kClassKey + "\\InprocServer32", module},
        {kClassKey + "\\InprocServer32|ThreadingModel", "Apartment"},
        {kClassKey + "\\TypeLib", kLibid},
        {"AppID\\" + kClsid + "|DllSurrogate", ""},
        {"TesselInv.TsInvCommunication.8", "TsInvCommunication Class"},
        {"TesselInv.TsInvCommunication.8\\CLSID", kClsid},
        {"TesselInv.TsInvCommunication\\CLSID", kClsid},
        {"TesselInv.TsInvCommunication\\CurVer", "TesselInv.TsInvCommunication.8"},
        {"TypeLib\\" + kLibid + "\\1.0", "TesselInv 2.85 Type Library"},
    };
    for (const auto& [where, expected] : values) {
        const std::size_t bar = where.find('|');
        const std::string key = where.substr(0, bar), name = bar == std::string::npos ? "" : where.substr(bar + 1);
        EXPECT_EQ(Hkcr(key, name), expected) << where;
    }
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "Interface")) << "no proxy/stub keys";

    for (const OldVersion& old : OldVersions()) {
        const std::string oldText = com::GuidToString(old.clsid);
        EXPECT_EQ(Hkcr("CLSID\\" + oldText + "\\TreatAs"), kClsid) << old.progId;
        EXPECT_EQ(Hkcr("CLSID\\" + oldText + "\\ProgID"), old.progId);
        EXPECT_EQ(Hkcr(old.progId + "\\CLSID"), oldText);
        com::ComPtr<IUnknown> object;
        EXPECT_EQ(Create(old.clsid, object), S_OK) << old.progId;
        CLSID byProgId{};
        ASSERT_EQ(CLSIDFromProgID(com::Utf8ToUtf16(old.progId).c_str(), &byProgId), S_OK);
        com::ComPtr<IUnknown> again;
        EXPECT_EQ(Create(byProgId, again), S_OK) << old.progId;
    }
    com::ComPtr<IUnknown> current;
    EXPECT_EQ(Create(CLSID_TsInvCommunication, current), S_OK);
    const auto canUnloadNow = Entry<HRESULT()>("TesselInv", "DllCanUnloadNow");
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "an object lives";
    current.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(TesselInvTest, AFailingVersionReportsItsMessagesAndTheOthersAreStillRerouted) {
    Report();
    std::vector<OldVersion> table = OldVersions();
    table[2].progId = std::string(300, 'P');
    const HRESULT hr = RegisterTesselInv(LibraryPath("TesselInv"), table);
    EXPECT_LT(hr, 0);
    const std::string old3 = com::GuidToString(table[2].clsid);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"RegisterOldCOMClsIDErr()", "Couldn't register CLSID '" + old3 + "'\n under HKCR\\" + table[2].progId},
        {"EmulateOldClsErr()", "Reroute from " + old3 + " to " + kClsid + " failed."},
    };
    EXPECT_EQ(messages, expected);
    for (std::size_t i = 3; i < table.size(); ++i)
        EXPECT_EQ(Hkcr("CLSID\\" + com::GuidToString(table[i].clsid) + "\\TreatAs"), kClsid) << table[i].progId;
}

TEST_F(TesselInvTest, UnregisteringTakesTheReroutingAwayAndKeepsTheOldKeys) {
    ASSERT_EQ(Register(), S_OK);
    Report();
    ASSERT_EQ(Unregister(), S_OK);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, kClassKey));
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "TesselInv.TsInvCommunication.8"));
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "TypeLib\\" + kLibid));
    for (const OldVersion& old : OldVersions()) {
        const std::string oldText = com::GuidToString(old.clsid);
        EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "CLSID\\" + oldText + "\\TreatAs")) << old.progId;
        EXPECT_EQ(Hkcr("CLSID\\" + oldText + "\\ProgID"), old.progId);
        EXPECT_EQ(Hkcr(old.progId + "\\CLSID"), oldText);
    }
    // Unregistering again: the class keys are gone, so that step fails and nothing more is done.
    EXPECT_LT(Unregister(), 0);
}

TEST_F(TesselInvTest, RemovingAReroutingThatCannotBeRemovedIsReported) {
    Report();
    const CLSID absent = com::MakeGuid("{00000000-0000-0000-0000-0000000000AB}");
    EXPECT_LT(com::RemoveReroute(absent, "RerouteUninitialize()"), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, "RerouteUninitialize()");
    EXPECT_EQ(messages[0].second,
              " Current Version COM was successfully removed,\nbut CoTreatAsClass(clsidOld, "
              "CLSID_NULL) failed.\n(clsidOld = {00000000-0000-0000-0000-0000000000AB})");
}

TEST_F(TesselInvTest, TheWriterLivesUntilTheLastObjectOfTheProcessIsReleased) {
    AttachSerial();
    SetLogKey(1, 1, 1);
    auto* first = new TsInvCommunication(nullptr);
    first->InnerUnknown()->AddRef();
    auto* second = new TsInvCommunication(nullptr);
    second->InnerUnknown()->AddRef();
    EXPECT_EQ(TesselInvModule().LockCount(), 2);
    first->InnerUnknown()->Release();
    ASSERT_NE(CurrentTraceWriter(), nullptr);
    ConnectionContext& context = second->Context();
    LONG ret = 0;
    ASSERT_EQ(context.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    ASSERT_EQ(context.Open(0, &ret), S_OK);
    EXPECT_EQ(context.WriteCommand(true, "8007", "00006400"), 0);
    TraceEvent("FT", "Test", 0, "after the first release");
    second->InnerUnknown()->Release();  // closes the open link
    EXPECT_EQ(CurrentTraceWriter(), nullptr);
    EXPECT_EQ(TesselInvModule().LockCount(), 0);

    const std::string trace = ReadFile(TraceFile());
    const std::vector<std::string> lines = Lines(trace);
    ASSERT_EQ(lines.size(), 5u) << trace;
    EXPECT_NE(lines[0].find("TsInvCommunication 00000000 Tessel Object Create"), std::string::npos);
    EXPECT_NE(lines[1].find("TsInvCommunication 00000000 Tessel Object Create"), std::string::npos);
    EXPECT_NE(lines[2].find("~TsInvCommunicatio 00000000 Tessel Object Release"), std::string::npos);
    EXPECT_NE(lines[3].find("after the first release"), std::string::npos);
    EXPECT_NE(lines[4].find("Tessel Object Release"), std::string::npos);
    EXPECT_NE(ReadFile(PacketFile()).find("\"8007\"(W)"), std::string::npos);
    // The released link: a new context opens the port again.
    ConnectionContext again;
    ASSERT_EQ(again.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    EXPECT_EQ(again.Open(0, &ret), S_OK);
}

}  // namespace
}  // namespace twr::inverter
