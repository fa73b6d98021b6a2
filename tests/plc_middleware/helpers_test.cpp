// The device range table, the shared kernel objects and the registration helpers (against the
// recording stand-in of the communication library).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/device_range_table.h"
#include "plc_middleware/registration.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/security_attributes.h"
#include "plc_middleware/shared_objects.h"
#include "plc_middleware/user_counts.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace {

std::string Hex(const BYTE* bytes, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

using HelpersTest = PlcMiddlewareTest;

TEST_F(HelpersTest, TheDeviceRangeTable) {
    DeviceRangeTable table;
    LONG code = -1;
    USHORT count = 9;
    tagSTIDEVICESET* entries = reinterpret_cast<tagSTIDEVICESET*>(&code);
    EXPECT_EQ(table.Read(count, entries, code), E_FAIL);
    EXPECT_EQ(code, kNoDeviceRangeTable);
    EXPECT_EQ(entries, nullptr);

    const tagSTIDEVICESET three[] = {{0x01, 1, 0x2000}, {0x10, 2, 12288}, {0x20, 3, 20}};
    ASSERT_EQ(table.Store(3, three, code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Hex(table.Block(), table.Size()),
              "120000200300"
              "01010020"
              "10020030"
              "20031400");
    ASSERT_EQ(table.Read(count, entries, code), S_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(entries, three, sizeof three), 0);
    CoTaskMemFree(entries);

    // A count of 0 (or no entries) clears the table.
    ASSERT_EQ(table.Store(0, three, code), S_OK);
    EXPECT_EQ(table.Block(), nullptr);
    EXPECT_EQ(table.Read(count, entries, code), E_FAIL);
    EXPECT_EQ(code, kNoDeviceRangeTable);
    ASSERT_EQ(table.Store(3, three, code), S_OK);
    ASSERT_EQ(table.Store(3, nullptr, code), S_OK);
    EXPECT_EQ(table.Block(), nullptr);

    FailAllocationAt(1);
    EXPECT_EQ(table.Store(3, three, code), E_OUTOFMEMORY);
    EXPECT_EQ(code, kOutOfMemory);
    EXPECT_EQ(table.Block(), nullptr);

    // A block of the library, copied by its own length.
    const BYTE block[] = {0x0a, 0x00, 0x00, 0x20, 0x01, 0x00, 0x12, 0x02, 0x00, 0x80, 0xEE};
    ASSERT_EQ(table.StoreBlock(block, code), S_OK);
    EXPECT_EQ(Hex(table.Block(), table.Size()), "0a000020010012020080");
    ASSERT_EQ(table.Read(count, entries, code), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(entries[0].NumOfDevices, 0x8000);
    CoTaskMemFree(entries);
    FailAllocationAt(1);
    EXPECT_EQ(table.StoreBlock(block, code), E_FAIL);
    EXPECT_EQ(code, kOutOfMemory);
    ASSERT_EQ(table.StoreBlock(nullptr, code), S_OK);
    EXPECT_EQ(table.Block(), nullptr);
    // A block shorter than the entries its header names is not read past its end.
    const BYTE shortBlock[] = {0x08, 0x00, 0x00, 0x20, 0x05, 0x00, 0x12, 0x02};
    ASSERT_EQ(table.StoreBlock(shortBlock, code), S_OK);
    EXPECT_EQ(table.Read(count, entries, code), E_FAIL);
    EXPECT_EQ(code, kNoDeviceRangeTable);
}

TEST_F(HelpersTest, SharedObjectsAreCreatedOrOpenedByName) {
    EXPECT_FALSE(OpenNamedMutex("tlMonitoringMutex").IsOpen());
    EXPECT_FALSE(OpenNamedFileMapping(true, "tlMonitoringShared").IsOpen());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        named::NamedMutex own = CreateEveryoneMutex(true, "tlMonitoringMutex");
        named::NamedFileMapping shared = CreateSharedFileMapping(64, "tlMonitoringShared");
        if (!own.IsOpen() || !shared.IsOpen()) _exit(1);
        static_cast<char*>(shared.View())[0] = 'c';
        (void)!write(ready[1], "x", 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // The objects of the other process: its mutex, owned by it; its memory.
    named::NamedMutex mutex = CreateEveryoneMutex(true, "tlMonitoringMutex");
    ASSERT_TRUE(mutex.IsOpen());
    EXPECT_EQ(mutex.Wait(100), named::WaitResult::TimedOut);
    named::NamedFileMapping mapping = CreateSharedFileMapping(64, "tlMonitoringShared");
    ASSERT_TRUE(mapping.IsOpen());
    EXPECT_EQ(static_cast<const char*>(mapping.View())[0], 'c');
    EXPECT_TRUE(OpenNamedMutex("tlMonitoringMutex").IsOpen());
    EXPECT_TRUE(OpenNamedFileMapping(false, "tlMonitoringShared").IsOpen());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The owner died holding it: the next waiter has it.
    EXPECT_EQ(mutex.Wait(5000), named::WaitResult::Abandoned);
    EXPECT_TRUE(mutex.Release());
}

// The mode bits of the named object's file whose name holds `name`; -1 when there is none.
int ObjectFileMode(const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(named::NamedFolder())) {
        if (entry.path().filename().string().find(name) == std::string::npos) continue;
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0 || st.st_uid != geteuid()) return -1;
        return static_cast<int>(st.st_mode & 0777);
    }
    return -1;
}

TEST_F(HelpersTest, TheModulesSecurityAttributesGrantTheCurrentUserOnly) {
    const SecurityAttributes* sa = ModuleSecurityAttributes();
    ASSERT_NE(sa, nullptr);
    EXPECT_EQ(sa->nLength, sizeof(SecurityAttributes));
    EXPECT_EQ(sa->bInheritHandle, 1);
    ASSERT_NE(sa->lpSecurityDescriptor, nullptr);
    EXPECT_EQ(sa->lpSecurityDescriptor->owner, geteuid());
    EXPECT_EQ(sa->lpSecurityDescriptor->access, ObjectAccess::CurrentUser);
    EXPECT_EQ(SecurityAttributesHolder(false).Attributes()->bInheritHandle, 0);

    // The objects of the helpers' coordination and of the shared memory: the user's files only.
    std::int32_t count = 0;
    ASSERT_EQ(AddUserCount(kSharedMemorySuffix, count), 0);
    named::NamedFileMapping mapping = CreateSharedFileMapping(64, "tlMonitoringShared");
    named::NamedMutex mutex = CreateEveryoneMutex(false, "tlMonitoringMutex");
    ASSERT_TRUE(mapping.IsOpen() && mutex.IsOpen());
    struct stat folder {};
    ASSERT_EQ(stat(named::NamedFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    for (const char* name : {"MappedFile__SharedMemory", "tlMonitoringShared", "tlMonitoringMutex"})
        EXPECT_EQ(ObjectFileMode(name), 0600) << name;

    ModuleExit();
    EXPECT_EQ(ModuleSecurityAttributes(), nullptr);
    ModuleStart();
    EXPECT_NE(ModuleSecurityAttributes(), nullptr);
}

TEST_F(HelpersTest, AttributesTheNamedObjectsCannotHonourMakeNothing) {
    const SecurityDescriptor otherUser{geteuid() + 1, ObjectAccess::CurrentUser};
    const SecurityAttributes forOther{sizeof(SecurityAttributes), &otherUser, 0};
    SecurityAttributes shortLength = *ModuleSecurityAttributes();
    shortLength.nLength = 12;
    for (const SecurityAttributes* sa : {&forOther, static_cast<const SecurityAttributes*>(&shortLength)}) {
        EXPECT_FALSE(AttributesAllowed(sa));
        EXPECT_FALSE(CreateNamedMutex(sa, false, "refusedMutex").IsOpen());
        EXPECT_FALSE(named::NamedMutex::Exists("refusedMutex"));
        EXPECT_FALSE(CreateNamedFileMapping(sa, 16, "refusedMapping").IsOpen());
        EXPECT_EQ(ObjectFileMode("refusedMapping"), -1);
    }
    // Null attributes and a null descriptor are the default: the current user's.
    const SecurityAttributes noDescriptor{sizeof(SecurityAttributes), nullptr, 0};
    bool existed = true;
    EXPECT_TRUE(CreateNamedMutex(nullptr, false, "defaultMutex", &existed).IsOpen());
    EXPECT_FALSE(existed);
    named::NamedFileMapping first = CreateNamedFileMapping(&noDescriptor, 16, "defaultMapping", &existed);
    ASSERT_TRUE(first.IsOpen());
    EXPECT_FALSE(existed);
    EXPECT_TRUE(CreateNamedFileMapping(ModuleSecurityAttributes(), 16, "defaultMapping", &existed).IsOpen());
    EXPECT_TRUE(existed);
}

class RegistrationTest : public PlcMiddlewareTest {
protected:
    void SetUp() override {
        PlcMiddlewareTest::SetUp();
        NameRecordingLibrary(true);
        ASSERT_EQ(EnsureCommLibraryLoaded(), 0);
        recording.Clear();
        for (int i : {2}) recording.RecordText("ProgramMonitorRegist", i);
        for (int i : {4, 6, 9}) recording.RecordText("RandomReadConditionRegist", i);
        recording.RecordBytes("RandomReadConditionRegist", 5, 10);
    }
    Recording recording;
};

TEST_F(RegistrationTest, ProgramMonitoring) {
    LONG code = -1;
    EXPECT_EQ(RegisterProgramMonitor(81, 3, u"MAIN", code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FreeProgramMonitor(81, code), S_OK);
    recording.SetResult(PLC_COMM_ARGUMENT);
    EXPECT_EQ(RegisterProgramMonitor(81, 3, nullptr, code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_ARGUMENT);
    FailAllocationAt(1);
    EXPECT_EQ(RegisterProgramMonitor(81, 3, u"MAIN", code), E_OUTOFMEMORY);
    EXPECT_EQ(code, kOutOfMemory);
    EXPECT_EQ(recording.Calls(),
              "ProgramMonitorRegist(81,1,\"MAIN\")\nProgramMonitorRegist(81,0,null)\n"
              "ProgramMonitorRegist(81,1,null)\n");
}

TEST_F(RegistrationTest, ConditionReading) {
    LONG code = -1;
    const tagSTISTEPNUMBER step{1, 2, 3, 0x04050607};
    EXPECT_EQ(RegisterReadCondition(81, 1, 0, 2, u"MAIN", &step, u"D100", 0xFFFF, 0x1234, nullptr, 1, code), S_OK);
    EXPECT_EQ(RegisterReadCondition(81, 0, 1, 2, nullptr, nullptr, nullptr, 0, 0, u"M5", 0, code), S_OK);
    recording.SetResult(PLC_COMM_DEVICE_INVALID);
    EXPECT_EQ(FreeReadCondition(81, code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_DEVICE_INVALID);
    FailAllocationAt(2);  // the word device's copy
    EXPECT_EQ(RegisterReadCondition(81, 1, 0, 2, u"MAIN", &step, u"D100", 0, 0, u"M5", 1, code), E_OUTOFMEMORY);
    EXPECT_EQ(code, kOutOfMemory);
    EXPECT_EQ(recording.Calls(),
              "RandomReadConditionRegist(81,1,1,0,\"MAIN\",01000200030007060504,\"D100\",65535,4660,\"\",1)\n"
              "RandomReadConditionRegist(81,1,0,1,null,null,\"\",0,0,\"M5\",0)\n"
              "RandomReadConditionRegist(81,0,0,0,null,null,null,0,0,null,0)\n");
}

}  // namespace
}  // namespace twr::plcmw::test
