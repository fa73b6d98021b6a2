// The simulator manager against the own simulator product that the installation lays out (its
// simulator hosting one PLC of the model, its communication manager), with stand-ins where a
// program must hang or only show how it was started.
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "outside/plc/abi/plc_helper_programs.h"
#include "platform/named/named.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/simulator_manager.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace simulator_manager_test {

namespace fs = std::filesystem;
using namespace twr::plc;

// A file that cannot be opened gives an empty text, so a comparison with the expected text fails
// and the test goes on.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True as soon as one of the titles has a window. Expecting false for a list therefore demands
// that every window in it is gone, while expecting several windows at once takes one call for
// each.
bool AnyTitle(std::initializer_list<const char*> titles) {
    for (const char* t : titles)
        if (winmsg::FindWindow(t) != 0) return true;
    return false;
}

class SimulatorManagerTest : public PlcMiddlewareTest {
protected:
    void SetUp() override {
        // The base fixture comes first, because the supported CPUs read below come from the
        // installation it prepares.
        PlcMiddlewareTest::SetUp();
        std::string name;
        ASSERT_EQ(ReadSupportCpu(0, name, typeA), 0);
        ASSERT_EQ(ReadSupportCpu(1, name, typeB), 0);
    }
    void TearDown() override {
        // No program outlives its test.
        for (winmsg::HWND w : winmsg::ListWindows()) {
            // Programs are found by window title, not through process handles, so those started by
            // the manager or by a client process are ended as well.
            const std::string title = winmsg::GetWindowText(w);
            if (title == kQsmManagerTitle || title == kQsmMainTitle || title == kSharedMemoryServerTitle ||
                title == kSharedMemoryServerTitleJapanese)
                kill(winmsg::GetWindowProcessId(w), SIGKILL);
        }
        // One test switches to the stepped clock; without this the switch would carry over into
        // later tests of the same process.
        named::UseRealClock();
        PlcMiddlewareTest::TearDown();
    }
    // The run-count block {CPU type, run count} as every process of the user sees it.
    std::pair<std::int32_t, std::int32_t> Block() {
        named::NamedFileMapping block;
        // {-100, -100} says that the block does not exist, which keeps it apart from {-1, 0}, the
        // state of a block no simulator claims.
        if (!block.Open(kQsmRunCountBlock)) return {-100, -100};
        std::int32_t v[2];
        std::memcpy(v, block.View(), sizeof v);
        return {v[0], v[1]};
    }
    // Overwrites the block behind the manager's back. The block must exist already, since it is
    // opened here and not created.
    void SetBlock(std::int32_t type, std::int32_t count) {
        named::NamedFileMapping block;
        ASSERT_TRUE(block.Open(kQsmRunCountBlock));
        const std::int32_t v[2] = {type, count};
        std::memcpy(block.View(), v, sizeof v);
    }
    void WriteCpuInfo(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the whole text is in the
        // file before the next start reads it.
        std::ofstream(install / "Communication" / kQsmCpuInfoFile, std::ios::trunc) << text;
    }
    // A stand-in program in `folder` named in the registry's `value`: a script with `body`.
    fs::path StandIn(const char* value, const fs::path& folder, const std::string& body) {
        const fs::path script = folder / (std::string(value) + ".sh");
        // The script must be closed before it is run, as Linux refuses to execute a file still
        // open for writing; the temporary stream sees to that.
        std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(script, fs::perms::owner_all);
        // Only the file name goes into the registry, so `folder` has to be the one in which the
        // product looks for this value's program.
        EXPECT_EQ(SetText(kQsmExeKey, value, script.filename().string()), ERROR_SUCCESS);
        return script;
    }

    std::int32_t typeA = 0, typeB = 0;
};

TEST(QsmCpuInfoText, CommentsAndBlankLinesAreSkippedNumbersReadInBothBases) {
    const auto records = ParseQsmCpuInfo(
        "// a comment, 1, 2\r\n"
        "\n"
        "0x1A,0X10,TARGET,2,0x7,NAME-A,6,1,NAME-B,9,50,48200,-1,2\r\n"
        "/another\n"
        "26,,,,,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,0,0,,0,0,0,1,2,3,4,5,6,7,8,99,100\n");
    ASSERT_EQ(records.size(), 2u);
    // 0x1A in the first record and 26 in the second are the same type, one in each base.
    EXPECT_EQ(records[0].cpuType, 26);
    EXPECT_EQ(records[0].cpuCode, 16);
    EXPECT_STREQ(records[0].managerTarget, "TARGET");
    EXPECT_EQ(records[0].kind, 2);
    EXPECT_EQ(records[0].managerValue, 7);
    EXPECT_STREQ(records[0].cpuName, "NAME-A");
    EXPECT_EQ(records[0].represented, 1);
    EXPECT_STREQ(records[0].representingName, "NAME-B");
    EXPECT_EQ(records[0].lowestMajor, 9);
    EXPECT_EQ(records[0].lowestMinor, 50);
    EXPECT_EQ(records[0].port, 48200);
    EXPECT_EQ(records[0].extra[0], -1);
    // The first record has 14 fields and `extra` starts at the 13th, so extra[2] would be the
    // 15th: fields missing at the end read as 0.
    EXPECT_EQ(records[0].extra[2], 0);
    EXPECT_EQ(records[1].cpuType, 26);
    EXPECT_EQ(records[1].cpuCode, 0);                                               // empty field
    EXPECT_EQ(std::string(records[1].cpuName), "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");  // 31 bytes kept
    EXPECT_EQ(records[1].extra[7], 8);                                              // the fields past the 20th ignored
}

// The target holds a semicolon and spaces on purpose. It must come out as part of one argument,
// neither split nor quoted, because the arguments are kept as a vector and not as a command line.
TEST_F(SimulatorManagerTest, ProgramsByKindAsArgumentVectors) {
    QsmCpuInfo record{};
    record.cpuCode = 0x4a;
    record.managerValue = 0x10;
    std::strcpy(record.managerTarget, "T;rm -rf x");
    std::strcpy(record.cpuName, "CPU NAME");
    struct Case {
        std::int32_t kind;
        const char* folder;
        const char* simulatorSwitch;
    } cases[] = {{0, "KHCPU/", "/TACPU NAME"},
                 {1, "KBCPU/", "/TQCPU NAME"},
                 {2, "KDCPU/", "/TFCPU NAME"},
                 {3, "KCNCPU/", "/TNCPU NAME"}};
    for (const Case& c : cases) {
        record.kind = c.kind;
        QsmPrograms p;
        ASSERT_EQ(FindQsmPrograms(record, p), 0);
        EXPECT_NE(p.simulatorPath.find(std::string("QSM/") + c.folder + "qsmsim"), std::string::npos) << c.kind;
        // The communication manager sits in the common folder for each of the four kinds; only the
        // simulator's folder and its switch letter change.
        EXPECT_NE(p.managerPath.find("QSM/Common/qsmcomm"), std::string::npos);
        EXPECT_EQ(p.simulatorArgs, (std::vector<std::string>{c.simulatorSwitch, "/C0x4a"}));
        EXPECT_EQ(p.managerArgs, (std::vector<std::string>{"/TT;rm -rf x", "/C0x4a", "/I0x10"}));
    }
    // The first kind past the table: the paths are those of the last kind, but neither program
    // gets an argument.
    record.kind = 4;
    QsmPrograms bare;
    ASSERT_EQ(FindQsmPrograms(record, bare), 0);
    EXPECT_TRUE(bare.simulatorArgs.empty() && bare.managerArgs.empty());
    EXPECT_NE(bare.simulatorPath.find("KCNCPU/"), std::string::npos);
    // An empty record has kind 0, whose simulator is named by this value. One missing value gives
    // -9; the missing key further down gives -8, so the value has to be removed first.
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, kQsmExeKey, "KHSimulator"), ERROR_SUCCESS);
    EXPECT_EQ(FindQsmPrograms(QsmCpuInfo{}, bare), -9);
    EXPECT_EQ(Simulators().Installed(), 0);
    ASSERT_EQ(reg::DeleteTree(reg::Hive::LocalMachine, kQsmExeKey), ERROR_SUCCESS);
    EXPECT_EQ(FindQsmPrograms(QsmCpuInfo{}, bare), -8);
}

TEST_F(SimulatorManagerTest, TwoClientsShareOneSimulatorTheLastStopEndsIt) {
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    ASSERT_EQ(Simulators().RunSequence(typeA, 0), 0);
    EXPECT_EQ(Block(), std::make_pair(typeA, 1));
    EXPECT_TRUE(AnyTitle({kQsmMainTitle}) && AnyTitle({kQsmManagerTitleJapanese}));
    // Kept to show later that a second client joins this process and does not start another.
    const pid_t simulator = winmsg::GetWindowProcessId(winmsg::FindWindow(kQsmMainTitle));
    EXPECT_EQ(Simulators().RunSequence(typeA, 0), kQsmAlreadyStarted);

    // a client process joins the running simulator, waits, and leaves it
    const fs::path joined = tempDir / "joined", leave = tempDir / "leave", left = tempDir / "left";
    const std::string type = std::to_string(typeA);
    // The client works through its arguments in order: run, report in `joined`, hold until `leave`
    // exists, stop, report in `left`. The files let the test look at the block while both clients
    // are in.
    process::ProcessHandle client =
        process::Spawn(TWR_HELPER_CLIENT, {"run-simulator", type, "mark", joined.string(), "hold", leave.string(),
                                           "stop-simulator", type, "mark", left.string()});
    ASSERT_TRUE(client.Valid());
    // The wait is bounded; if the client never reports, the comparison of the file's text below
    // fails and the test does not hang here.
    for (int i = 0; i < 3000 && !fs::exists(joined); ++i) named::Clock::SleepFor(10);
    EXPECT_EQ(ReadText(joined), "run-simulator 0\n");
    EXPECT_EQ(Block(), std::make_pair(typeA, 2));
    EXPECT_EQ(winmsg::GetWindowProcessId(winmsg::FindWindow(kQsmMainTitle)), simulator);  // started once

    // another type is refused while A runs, with A in the request
    SimulatorManager other;
    // A second manager in this process with no run of its own, so it stands for one more client.
    QsmRequest request;
    request.cpuType = typeB;
    // The refusal also rewrites the request: typeB goes in and typeA, the running type, comes out.
    EXPECT_EQ(other.Start(request), -7);
    EXPECT_EQ(request.cpuType, typeA);
    EXPECT_EQ(other.RunSequence(typeB, 0), kQsmOtherCpuType);
    QsmRequest status;
    status.cpuType = typeA;
    // Asking for the status does not join the run: the count reads 2 here and falls to 1 when the
    // client leaves, so `other` was never counted.
    EXPECT_EQ(other.RunStatus(status), 0);
    EXPECT_EQ(status.runCount, 2);
    status.cpuType = typeB;
    EXPECT_EQ(other.RunStatus(status), -7);
    EXPECT_EQ(status.cpuType, typeA);

    // Creating the file is the signal that ends the client's hold.
    std::ofstream(leave).put('\n');
    ASSERT_TRUE(client.WaitForExit(20000));
    EXPECT_EQ(ReadText(left), "run-simulator 0\nstop-simulator 0\n");
    EXPECT_EQ(Block(), std::make_pair(typeA, 1));
    EXPECT_TRUE(AnyTitle({kQsmMainTitle}));  // no close request yet
    QsmRequest probe;
    EXPECT_EQ(other.IsStopped(probe), 1);  // another client still holds it
    // The last claim: the count goes from 1 to 0, the block returns to {-1, 0}, and the windows
    // must be gone by the time the call returns.
    ASSERT_EQ(Simulators().StopSequence(typeA, 0), 0);
    EXPECT_EQ(Block(), std::make_pair(-1, 0));
    EXPECT_FALSE(AnyTitle({kQsmMainTitle, kQsmManagerTitle, kQsmIoSettingsTitle}));
    EXPECT_EQ(Simulators().StopSequence(typeA, 0), kQsmNotStarted);
}

TEST_F(SimulatorManagerTest, RunRefusals) {
    // no shared-memory server
    EXPECT_EQ(Simulators().RunSequence(typeA, 0), kQsmNoSharedMemoryServer);
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    // a type the supported list does not have
    EXPECT_EQ(Simulators().RunSequence(0x7777, 0), kQsmCpuTypeNotSupported);
    // a record asking for 9.50 with 9.20 installed; a minor version of 150 counts as 0
    WriteCpuInfo("0x41,0x41,T,0,0,SIM-A41,0,0,,9,50,0\n0x101,0x101,T,0,0,SIM-B101,0,0,,9,1,0\n");
    QsmRequest request;
    request.cpuType = 0x41;
    // Start gives the detailed code, -14 for a version too low; RunSequence reports the same case
    // as missing CPU information.
    EXPECT_EQ(Simulators().Start(request), -14);
    EXPECT_EQ(Simulators().RunSequence(0x41, 0), kQsmNoCpuInformation);
    // The second record asks for 9.1. Taken as it stands, 150 would satisfy that; counted as 0 it
    // makes the installed version 9.0, which is too low.
    ASSERT_EQ(SetText(kQsmCurrentVersionKey, "MinorVersion", "150"), ERROR_SUCCESS);
    request.cpuType = 0x101;
    EXPECT_EQ(Simulators().Start(request), -14);
    // a type the information file lacks, or whose representing record is missing
    WriteCpuInfo("// none\n");
    EXPECT_EQ(Simulators().Start(request), -4);
    WriteCpuInfo("0x101,0x101,T,0,0,SIM-B101,0,1,GONE,0,0,0\n");
    // The record itself is found, but it is marked as represented by GONE, which no record is
    // named, so the answer is the same -4.
    EXPECT_EQ(Simulators().Start(request), -4);
    // None of the refused starts may leave a claim behind.
    EXPECT_EQ(Block(), std::make_pair(-1, 0));
}

TEST_F(SimulatorManagerTest, KindOutsideTheTableStartsBothProgramsBare) {
    const fs::path product = install / "QSM";
    const fs::path simulatorCount = tempDir / "sim.args", managerCount = tempDir / "mgr.args";
    // The script writes its argument count to a side file and then renames it. The rename within
    // one folder is atomic, so once the awaited name exists the count in it is complete.
    StandIn("KCnSimulator", product / "KCNCPU",
            "echo $# > '" + simulatorCount.string() + ".part' && mv '" + simulatorCount.string() + ".part' '" +
                simulatorCount.string() + "'");
    StandIn("KCnCommunicationManager", product / "Common",
            "echo $# > '" + managerCount.string() + ".part' && mv '" + managerCount.string() + ".part' '" +
                managerCount.string() + "'");
    // the first record is represented by the second, whose name its field 8 gives
    WriteCpuInfo("0x41,0x41,T,4,0,SIM-A41,0,1,REP,0,0,0,5\n0x77,0x77,U,1,0,REP,0,0,,0,0,0,6\n");
    QsmRequest request;
    request.cpuType = 0x41;
    // Start is called directly, without the shared-memory server that RunSequence insists on and
    // without its wait for window titles, which these scripts never show.
    ASSERT_EQ(Simulators().Start(request), 0);
    EXPECT_EQ(request.runCount, 1);
    named::NamedFileMapping status, representation;
    ASSERT_TRUE(status.Open(kQsmCpuStatusBlock) && representation.Open(kQsmCpuRepresentationBlock));
    QsmCpuInfo published[2];
    // The block holds the record as raw bytes, so its layout must be the same for every process
    // that maps it.
    std::memcpy(&published[0], status.View(), sizeof(QsmCpuInfo));
    std::memcpy(&published[1], representation.View(), sizeof(QsmCpuInfo));
    EXPECT_STREQ(published[0].cpuName, "SIM-A41");
    EXPECT_EQ(published[0].extra[0], 5);  // carried unchanged
    EXPECT_STREQ(published[1].cpuName, "REP");
    EXPECT_EQ(published[1].extra[0], 6);
    for (const fs::path& f : {simulatorCount, managerCount}) {
        for (int i = 0; i < 200 && !fs::exists(f); ++i) named::Clock::SleepFor(20);
        std::string count;
        std::ifstream(f) >> count;
        EXPECT_EQ(count, "0") << f;
    }
}

TEST_F(SimulatorManagerTest, ASimulatorThatNeverShowsItsTitlesTimesOutAndIsStopped) {
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    const std::string helper = (twr::test::BuildDir() / "bin" / "twr_testhelper").string();
    // exec puts the helper in the shell's place, so the process that was started is itself the one
    // that hangs.
    StandIn("KHSimulator", install / "QSM" / "KHCPU", "exec '" + helper + "' --hang");
    // Switched on only after the server has started, so that start still runs on the real clock.
    named::UseSteppedClock();
    const std::int64_t begun = named::Clock::Now();
    EXPECT_EQ(Simulators().RunSequence(typeA, 0), kQsmTimedOut);
    // The run may not give up early: at least 10000 must have passed on the stepped clock.
    EXPECT_GE(named::Clock::Now() - begun, 10000);
    // the stop of the timed-out run asked the manager to close and freed the block
    EXPECT_EQ(Block(), std::make_pair(-1, 0));
    EXPECT_FALSE(Simulators().SimulationRunning());
}

TEST_F(SimulatorManagerTest, AStaleBlockIsResetAndTheRunGoesOn) {
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    // A type and a count that no run here leaves behind. The run must start counting from 0 and
    // reach 1; adding to the old count would give -2.
    SetBlock(0x999, -3);
    ASSERT_EQ(Simulators().RunSequence(typeA, 0), 0);
    EXPECT_EQ(Block(), std::make_pair(typeA, 1));
}

TEST_F(SimulatorManagerTest, APairThatEndedWithoutAStopLeavesNoClaim) {
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    ASSERT_EQ(Simulators().RunSequence(typeA, 0), 0);
    // the manager closed by hand: it takes the simulator with it
    winmsg::PostMessage(winmsg::FindWindow(kQsmManagerTitle), winmsg::WM_CLOSE, 0, 0);
    ASSERT_TRUE(process::WaitWindowGone(kQsmMainTitle, 10000));
    ASSERT_TRUE(process::WaitWindowGone(kQsmManagerTitle, 10000));
    QsmRequest request;
    request.cpuType = typeA;
    // The stop reports that the programs were gone already, yet it still has to free the block.
    EXPECT_EQ(Simulators().Stop(request), -5);
    EXPECT_EQ(Block(), std::make_pair(-1, 0));
    SimulatorManager other;
    // A different type can run only if the old claim is really gone; a claim left on typeA would
    // refuse it.
    ASSERT_EQ(other.RunSequence(typeB, 0), 0);
    EXPECT_EQ(Block(), std::make_pair(typeB, 1));

    // killed with the count at 1: the next run of the type starts both again
    for (winmsg::HWND w : winmsg::ListWindows()) {
        const std::string title = winmsg::GetWindowText(w);
        // SIGKILL gives the programs no chance to tidy up, so the block keeps typeB with a count
        // of 1.
        if (title == kQsmManagerTitle || title == kQsmMainTitle) kill(winmsg::GetWindowProcessId(w), SIGKILL);
    }
    // Both windows must have gone first, or the next run could take the dying pair for a running
    // one and join it.
    ASSERT_TRUE(process::WaitWindowGone(kQsmMainTitle, 10000));
    ASSERT_TRUE(process::WaitWindowGone(kQsmManagerTitle, 10000));
    SimulatorManager third;
    ASSERT_EQ(third.RunSequence(typeB, 0), 0);
    // 1 and not 2: the claim of the killed pair is dropped and not added to.
    EXPECT_EQ(Block(), std::make_pair(typeB, 1));
    EXPECT_TRUE(AnyTitle({kQsmMainTitle}) && AnyTitle({kQsmManagerTitle}));
}

}  // namespace simulator_manager_test
}  // namespace twr::plcmw::test
