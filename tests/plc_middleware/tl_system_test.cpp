// The system object through the registry: the support lists and install folder of the
// installation, the run of the own simulator product (with the shared-memory server it needs) and
// a communication object opened to its PLC, and the entry-list files in the install folder.
#include <dlfcn.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_helper_programs.h"
#include "outside/plc/abi/plc_simulator_programs.h"
#include "outside/plc/plcsim/control_server.h"
#include "platform/named/named.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/plc_records.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace tl_system_test {

namespace fs = std::filesystem;

class TlSystemTest : public TesselPcFixture {
protected:
    void SetUp() override {
        TesselPcFixture::SetUp();
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{8FF152EC-FBEE-11D4-9D48-00E0292A4FBB}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlSystem::kIid, sys.OutVoid()),
                  S_OK);
    }
    void TearDown() override {
        sys.Reset();
        for (winmsg::HWND w : winmsg::ListWindows()) {
            const std::string title = winmsg::GetWindowText(w);
            if (title == plc::kQsmManagerTitle || title == plc::kQsmMainTitle || title == plc::kSharedMemoryServerTitle)
                kill(winmsg::GetWindowProcessId(w), SIGKILL);
        }
        TesselPcFixture::TearDown();
    }
    static std::string Narrow(const char16_t* wide) {
        std::string s;
        for (; wide && *wide; ++wide) s += static_cast<char>(*wide);
        return s;
    }
    // A record of the client's entry layout over texts the fixture keeps.
    tagSTIENTRYLIST Entry(USHORT first, USHORT second, const std::string& a, const std::string& b) {
        texts.push_back(std::make_unique<std::u16string>(a.begin(), a.end()));
        texts.push_back(std::make_unique<std::u16string>(b.begin(), b.end()));
        return {first, second, texts[texts.size() - 2]->data(), texts.back()->data()};
    }
    LONG Write(const char16_t* file, std::vector<tagSTIENTRYLIST> entries, HRESULT expected = S_OK) {
        LONG rc = -1;
        EXPECT_EQ(
            sys->WriteEntryList(file, static_cast<LONG>(entries.size()), reinterpret_cast<BYTE*>(entries.data()), &rc),
            expected);
        return rc;
    }
    LONG Find(const char16_t* file, const std::string& a, const std::string& b) {
        tagSTIENTRYLIST wanted = Entry(0, 0, a, b);
        LONG rc = -1;
        sys->FindEntry(file, reinterpret_cast<BYTE*>(&wanted), &rc);
        return rc;
    }

    com::ComPtr<ICTlSystem> sys;
    std::vector<std::unique_ptr<std::u16string>> texts;
};

TEST_F(TlSystemTest, SupportListsAndInstallFolder) {
    LONG size = -1, rc = -1;
    ASSERT_EQ(sys->GetSupportCpuTypeSize(&size, &rc), S_OK);
    EXPECT_GE(size, 2);
    LONG type = 0;
    LPWSTR name = nullptr;
    ASSERT_EQ(sys->GetSupportCpuType(0, &type, &name, &rc), S_OK);
    EXPECT_EQ(type, 0x41);
    EXPECT_EQ(Narrow(name), "SIM-A41");
    CoTaskMemFree(name);
    EXPECT_EQ(sys->GetSupportCpuType(size, &type, &name, &rc), E_FAIL);
    EXPECT_EQ(rc, 0x1000001e);
    EXPECT_EQ(name, nullptr);
    ASSERT_EQ(sys->GetSupportProtocolType(0, &type, &name, &rc), S_OK);
    EXPECT_EQ(type, kNetwork);
    CoTaskMemFree(name);
    // no unit list installed: none, code 0
    size = -1;
    EXPECT_EQ(sys->GetSupportUnitTypeSize(&size, &rc), S_OK);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(reg::DeleteTree(reg::Hive::LocalMachine, std::string(kBase) + "\\CurrentVersion\\SupportCPU"),
              ERROR_SUCCESS);
    EXPECT_EQ(sys->GetSupportCpuTypeSize(&size, &rc), S_OK);
    EXPECT_EQ(size, 0);
    LPWSTR path = nullptr;
    ASSERT_EQ(sys->GetInstallPath(&path, &rc), S_OK);
    EXPECT_EQ(fs::path(Narrow(path)), fs::path(fs::absolute(install).string() + "/"));
    CoTaskMemFree(path);
    EXPECT_EQ(sys->GetInstallPath(nullptr, &rc), E_POINTER);
}

TEST_F(TlSystemTest, EntryListsRoundTripInTheInstallFolder) {
    const char16_t* file = u"list.dat";
    // none: a 4-byte file, and no entry to find
    EXPECT_EQ(Write(file, {}), 0);
    EXPECT_EQ(fs::file_size(install / "list.dat"), 4u);
    EXPECT_EQ(Find(file, "a", "b"), 0x1000F007);

    const std::string first20 = "ABCDEFGHIJKLMNOPQRST", second14 = "abcdefghijklmn";
    EXPECT_EQ(Write(file, {Entry(1, 7, first20, second14), Entry(2, 0xFFFF, "ABCDEFGHIJKLMNOPQRSTUVWXY", "x"),
                           Entry(1, 3, "MOTOR", "AXIS1")}),
              0);
    EXPECT_EQ(fs::file_size(install / "list.dat"), 4u + 3 * 40);
    LONG count = -1, rc = -1;
    BYTE* bytes = nullptr;
    ASSERT_EQ(sys->ReadEntryList(file, &count, &bytes, &rc), S_OK);
    ASSERT_EQ(count, 3);
    auto* read = reinterpret_cast<tagSTIENTRYLIST*>(bytes);
    EXPECT_EQ(read[0].wValue1, 1);
    EXPECT_EQ(read[0].wValue2, 7);
    EXPECT_EQ(Narrow(read[0].lpszText1), first20);
    EXPECT_EQ(Narrow(read[0].lpszText2), second14);
    EXPECT_EQ(read[1].wValue2, 0xFFFF);
    EXPECT_EQ(Narrow(read[1].lpszText1), first20);  // cut to 20 bytes
    for (LONG i = 0; i < count; ++i) {
        CoTaskMemFree(read[i].lpszText1);
        CoTaskMemFree(read[i].lpszText2);
    }
    CoTaskMemFree(bytes);

    struct Case {
        const char* a;
        const char* b;
        LONG code;
    } cases[] = {{"MOTOR", "AXIS1", 0},
                 {"MOTOR", "AXIS2", 0x1000F004},
                 {"motor", "AXIS1", 0x1000F006},  // exact, case-sensitive
                 {"NONE", "", 0x1000F006}};
    for (const Case& c : cases) EXPECT_EQ(Find(file, c.a, c.b), c.code) << c.a << "/" << c.b;
    EXPECT_EQ(Write(file, {Entry(2, 0, "MOTOR", "AXIS1")}), 0);
    EXPECT_EQ(Find(file, "MOTOR", "AXIS1"), 0x1000F007);  // no entry of first value 1

    // a stored count larger than the file holds reads the whole entries only
    {
        std::fstream f(install / "list.dat", std::ios::in | std::ios::out | std::ios::binary);
        const char many[4] = {0x10, 0, 0, 0};
        f.write(many, 4);
    }
    ASSERT_EQ(sys->ReadEntryList(file, &count, &bytes, &rc), S_OK);
    EXPECT_EQ(count, 1);
    read = reinterpret_cast<tagSTIENTRYLIST*>(bytes);
    CoTaskMemFree(read[0].lpszText1);
    CoTaskMemFree(read[0].lpszText2);
    CoTaskMemFree(bytes);

    EXPECT_EQ(sys->DeleteEntryList(file, &rc), S_OK);
    EXPECT_FALSE(fs::exists(install / "list.dat"));
    EXPECT_EQ(sys->DeleteEntryList(file, &rc), E_FAIL);
    EXPECT_EQ(rc, 0x1000F005);
    EXPECT_EQ(sys->ReadEntryList(file, &count, &bytes, &rc), E_FAIL);
    EXPECT_EQ(rc, 0x1000F005);
    std::ofstream(install / "empty.dat");
    EXPECT_EQ(sys->ReadEntryList(u"empty.dat", &count, &bytes, &rc), E_FAIL);
    EXPECT_EQ(rc, 0x1000F003);
}

TEST_F(TlSystemTest, NamesOutsideTheInstallFolderAndNegativeCountsAreRefused) {
    for (const char16_t* name : {u"../x", u"sub/x", u"..", u""}) {
        EXPECT_EQ(Write(name, {Entry(1, 1, "a", "b")}, E_FAIL), 0x10000017);
        LONG rc = -1;
        EXPECT_EQ(sys->DeleteEntryList(name, &rc), E_FAIL);
        EXPECT_EQ(rc, 0x10000017);
    }
    EXPECT_FALSE(fs::exists(install.parent_path() / "x"));
    tagSTIENTRYLIST one = Entry(1, 1, "a", "b");
    LONG rc = -1;
    EXPECT_EQ(sys->WriteEntryList(u"neg.dat", -1, reinterpret_cast<BYTE*>(&one), &rc), E_FAIL);
    EXPECT_EQ(rc, 0x10000017);
    EXPECT_FALSE(fs::exists(install / "neg.dat"));
    tagSTIENTRYLIST missing{1, 1, nullptr, nullptr};
    EXPECT_EQ(sys->WriteEntryList(u"neg.dat", 1, reinterpret_cast<BYTE*>(&missing), &rc), E_POINTER);
    // a file that cannot be made: its folder is a regular file
    std::ofstream(install / "plain");
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\CurrentVersion", "InstallPath",
                             (install / "plain").string() + "/"),
              ERROR_SUCCESS);
    EXPECT_EQ(Write(u"x.dat", {}, E_FAIL), 0x1000F001);
}

TEST_F(TlSystemTest, TheSimulatorRunsAPlcThatACommunicationObjectReaches) {
    LONG rc = -1;
    ASSERT_EQ(sys->QSMRun(0x41, 0, &rc), S_OK) << std::hex << rc;
    EXPECT_NE(winmsg::FindWindow(plc::kSharedMemoryServerTitle), 0u);
    const std::string listed = plc::ControlRequest("qsm", "list");
    EXPECT_EQ(listed.rfind("ok", 0), 0u) << listed;
    EXPECT_NE(listed.find("SIM-A41"), std::string::npos) << listed;
    Open("plcsim:SIM-A41", 0x41);
    auto devices = As<ICTlDeviceAccess2>();
    DWORD values[3] = {11, 22, 33};
    ASSERT_EQ(devices->DeviceBlockWrite(3, u"D100", values, &rc), S_OK) << std::hex << rc;
    DWORD back[3] = {};
    ASSERT_EQ(devices->DeviceBlockRead(3, u"D100", back, &rc), S_OK) << std::hex << rc;
    EXPECT_EQ(std::vector<DWORD>(back, back + 3), (std::vector<DWORD>{11, 22, 33}));
    // a client in another process reaches the same PLC
    auto other = twr::test::RunProgram(TWR_DEVICE_CLIENT, {"plcsim:SIM-A41", "0x41", "read", "D100", "3"});
    EXPECT_EQ(other.out, "ok 11 22 33\n") << other.err;
    comm.Reset();
    ASSERT_EQ(sys->QSMStop(0x41, 0, &rc), S_OK) << std::hex << rc;
    EXPECT_EQ(winmsg::FindWindow(plc::kQsmMainTitle), 0u);
    EXPECT_EQ(winmsg::FindWindow(plc::kQsmManagerTitle), 0u);
}

TEST_F(TlSystemTest, AFailedRunKeepsTheServerUntilTheObjectGoes) {
    LONG rc = -1;
    EXPECT_EQ(sys->QSMRun(0x7777, 0, &rc), E_FAIL);
    EXPECT_EQ(rc, 0x01801007);
    EXPECT_NE(winmsg::FindWindow(plc::kSharedMemoryServerTitle), 0u);
    sys.Reset();
    EXPECT_TRUE(process::WaitWindowGone(plc::kSharedMemoryServerTitle, 10000));
}

TEST_F(TlSystemTest, TheServerUnloadsWhileTheSimulatorItStartedRunsOn) {
    LONG rc = -1;
    ASSERT_EQ(sys->QSMRun(0x41, 0, &rc), S_OK) << std::hex << rc;
    {
        // a client of another process holds the simulator as well
        named::NamedFileMapping block;
        ASSERT_TRUE(block.Open(plc::kQsmRunCountBlock));
        const std::int32_t shared[2] = {0x41, 2};
        std::memcpy(block.View(), shared, sizeof shared);
    }
    sys.Reset();  // the release leaves the simulator to the other client
    EXPECT_NE(winmsg::FindWindow(plc::kQsmMainTitle), 0u);
    CoFreeUnusedLibraries();
    const std::string server = fs::canonical(twr::test::BuildDir() / "lib" / "libTesselPc.so").string();
    EXPECT_EQ(dlopen(server.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    // the programs the unloaded server started end afterwards; nothing of it runs for them
    winmsg::PostMessage(winmsg::FindWindow(plc::kQsmManagerTitle), winmsg::WM_CLOSE, 0, 0);
    EXPECT_TRUE(process::WaitWindowGone(plc::kQsmMainTitle, 10000));
    EXPECT_TRUE(process::WaitWindowGone(plc::kQsmManagerTitle, 10000));
    named::Clock::SleepFor(200);
}

}  // namespace tl_system_test
}  // namespace twr::plcmw::test
