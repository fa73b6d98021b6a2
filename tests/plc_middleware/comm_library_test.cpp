// The process-wide binder of the communication library: against the recording stand-in (what
// reaches the library and what comes back), and against "plccomm2.so" and the PLC simulator (a
// session opened and closed through the binder).
#include "plc_middleware/comm_library.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <tuple>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/plccomm/plccomm.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace {

// Calls an entry operation with every argument zero (a null pointer, a zeroed record).
template <typename... A>
std::int32_t CallWithZeros(Entry<std::int32_t (*)(A...)>& entry) {
    return entry(A{}...);
}

// Calls every entry of the table but ObjectNew with zero arguments: the entries' names, in table
// order, and their results.
std::vector<std::pair<std::string, std::int32_t>> CallEveryEntry(CommEntries& entries) {
    std::vector<std::pair<std::string, std::int32_t>> results;
#define PLC_COMM_ENTRY(name, words, args) \
    if (std::strcmp(#name, "ObjectNew") != 0) results.emplace_back(#name, CallWithZeros(entries.name));
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
    return results;
}

class CommLibraryTest : public PlcMiddlewareTest {
protected:
    Recording recording;
};

TEST_F(CommLibraryTest, WithoutTheLibraryEveryEntryAnswersNotLoadedAndCallsNothing) {
    NameRecordingLibrary(false);
    ASSERT_NE(CommLibrary, nullptr);
    EXPECT_EQ(EnsureCommLibraryLoaded(), kLibraryNotAvailable);
    EXPECT_FALSE(CommLibrary->IsLoaded());
    const auto results = CallEveryEntry(*CommLibrary);
    EXPECT_EQ(results.size(), 290u);
    for (const auto& [name, code] : results) EXPECT_EQ(code, PLC_COMM_NOT_LOADED) << name;
    PLC_H handle = 99;
    EXPECT_EQ(CommLibrary->ObjectNew(&handle), PLC_COMM_NOT_LOADED);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(CommLibrary->ObjectDelete(5), PLC_COMM_NOT_LOADED);
    EXPECT_EQ(recording.Calls(), "");

    // Without a binder (before module start, after module exit) the load answers 0x10000002.
    DeleteCommLibrary();
    EXPECT_EQ(CommLibraryInstance(), nullptr);
    EXPECT_EQ(EnsureCommLibraryLoaded(), kLibraryNotAvailable);
    CreateCommLibrary();
    EXPECT_NE(CommLibraryInstance(), nullptr);
}

TEST_F(CommLibraryTest, AFailedLoadIsTriedAgainAndTheLibraryStaysLoaded) {
    NameRecordingLibrary(false);
    EXPECT_EQ(EnsureCommLibraryLoaded(), kLibraryNotAvailable);
    EXPECT_EQ(CommLibrary->Close(1), PLC_COMM_NOT_LOADED);
    PlaceRecordingLibrary();
    ASSERT_EQ(EnsureCommLibraryLoaded(), 0);
    EXPECT_EQ(CommLibrary->Library().Path(), install.string() + "/Communication/reccomm2.so");
    EXPECT_EQ(CommLibrary->Close(1), 0);
    EXPECT_EQ(recording.Calls(), "Close(1)\n");
    // A later object finds it loaded, even after the registry changed.
    ASSERT_EQ(SetText(Component("Communication"), "CommunicationName", "gone.so"), ERROR_SUCCESS);
    EXPECT_EQ(EnsureCommLibraryLoaded(), 0);
    // Module exit deletes the binder, not the library.
    const std::string path = CommLibrary->Library().Path();
    ModuleExit();
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr);
    if (still) dlclose(still);
    ModuleStart();
}

TEST_F(CommLibraryTest, TheRegistrysCodeReachesTheLoad) {
    struct Case {
        const char* what;
        bool removeName;
        const char* installPath;
    };
    for (const Case& c : {Case{"no library name", true, nullptr}, Case{"unsafe name", false, nullptr},
                          Case{"relative install folder", false, "plc/"}}) {
        SCOPED_TRACE(c.what);
        ResetFolderState();
        ModuleStart();
        NameRecordingLibrary(false);
        if (c.removeName) {
            reg::DeleteValue(reg::Hive::LocalMachine, Component("Communication"), "CommunicationName");
        } else if (!c.installPath) {
            ASSERT_EQ(SetText(Component("Communication"), "CommunicationName", "../reccomm.so"), ERROR_SUCCESS);
        }
        if (c.installPath) {
            ASSERT_EQ(SetText(kCurrentVersionKey, "InstallPath", c.installPath), ERROR_SUCCESS);
        }
        EXPECT_EQ(EnsureCommLibraryLoaded(), kRegistryValueMissing);
        EXPECT_EQ(CommLibrary->Open(1, nullptr), PLC_COMM_NOT_LOADED);
    }
}

TEST_F(CommLibraryTest, EntriesPassTheirArgumentsAndResultsUnchanged) {
    NameRecordingLibrary(true);
    ASSERT_EQ(EnsureCommLibraryLoaded(), 0);
    recording.SetHandle(0x1234);
    PLC_H handle = 0;
    ASSERT_EQ(CommLibrary->ObjectNew(&handle), 0);
    EXPECT_EQ(handle, 0x1234u);
    // A library that answers no instance: the binder reports the handle 0, the caller decides.
    recording.SetHandle(0);
    PLC_H none = 7;
    EXPECT_EQ(CommLibrary->ObjectNew(&none), 0);
    EXPECT_EQ(none, 0u);

    recording.SetResult(PLC_COMM_TIMEOUT);
    EXPECT_EQ(CommLibrary->RetryCountWrite(handle, 7), PLC_COMM_TIMEOUT);
    EXPECT_EQ(CommLibrary->SetRequestType(handle, 3, -4), PLC_COMM_TIMEOUT);
    PlcTransientPath path{};
    path.kind = 0x302;
    EXPECT_EQ(CommLibrary->TransientPathInformationSet(handle, path), PLC_COMM_TIMEOUT);
    EXPECT_EQ(CommLibrary->OpenInitial(handle, nullptr, 3), PLC_COMM_TIMEOUT);
    // ObjectDelete answers 0 whatever the entry answers.
    EXPECT_EQ(CommLibrary->ObjectDelete(handle), 0);
    EXPECT_EQ(recording.Calls(),
              "ObjectNew()\nObjectNew()\nRetryCountWrite(4660,7)\nSetRequestType(4660,3,-4)\n"
              "TransientPathInformationSet(4660,path770)\nOpenInitial(4660,null,3)\nObjectDelete(4660)\n");
}

TEST_F(CommLibraryTest, EveryEntryReachesTheLibrarysEntryOfItsName) {
    NameRecordingLibrary(true);
    ASSERT_EQ(EnsureCommLibraryLoaded(), 0);
    recording.SetResult(0x0180ABCD);
    const auto results = CallEveryEntry(*CommLibrary);
    // Each call reached the library's entry of its own name, in table order; the one entry the
    // recording library lacks was never called and answered as not loaded.
    std::istringstream got(recording.Calls());
    std::string line;
    for (const auto& [name, code] : results) {
        SCOPED_TRACE(name);
        if (name == "GeneralControllerDataSendReceive") {
            EXPECT_EQ(code, PLC_COMM_NOT_LOADED);
            continue;
        }
        EXPECT_EQ(code, 0x0180ABCD);
        ASSERT_TRUE(std::getline(got, line));
        EXPECT_EQ(line.substr(0, line.find('(')), name);
    }
    EXPECT_FALSE(std::getline(got, line)) << line;
    EXPECT_FALSE(CommLibrary->GeneralControllerDataSendReceive.Available());
    EXPECT_TRUE(CommLibrary->MotionDataSendReceive.Available());
}

// The road a communication object takes: the library loaded from the install folder the registry
// names, an instance, a session to the simulated PLC opened and closed, the instance deleted.
TEST_F(CommLibraryTest, ASessionToTheSimulatedPlcThroughTheBinder) {
    plc::Simulator simulator;
    plc::PlcConfig config;
    config.name = "plc1";
    config.cpuType = 0x41;
    config.programFile = TWR_SOURCE_PLC_DATA_DIR "/sample.il";
    config.stepped = true;
    std::string error;
    ASSERT_TRUE(simulator.Add(config, error)) << error;
    plc::SimulatedPlc* plc = simulator.Find("plc1");
    ASSERT_NE(plc, nullptr);

    ASSERT_EQ(EnsureCommLibraryLoaded(), 0);
    EXPECT_EQ(CommLibrary->Library().Path(), install.string() + "/Communication/plccomm2.so");
    PLC_H handle = 0;
    ASSERT_EQ(CommLibrary->ObjectNew(&handle), 0);
    ASSERT_NE(handle, 0u);

    // The client's network open record, copied into the library's layout.
    const std::u16string host = u"127.0.0.1:" + com::Utf8ToUtf16(std::to_string(plc->Port()));
    tagSTIECMOPEN open{};
    open.lCpuType = 0x41;
    open.lProtocolType = plc::kNetworkProtocolType;
    open.lTimeOut = 2000;
    open.lpcwszHostAddress = host.c_str();
    LibraryOpenRecord record;
    ASSERT_EQ(OpenRecordToLibrary(open, record), 1);
    EXPECT_EQ(CommLibrary->Open(handle, record.Get()), 0);
    EXPECT_NE(record.Record().deviceRangeTable, 0u);  // the PLC's range table, kept until Close
    EXPECT_EQ(CommLibrary->Close(handle), 0);
    // The library's own codes come back unchanged: another CPU type, no session.
    open.lCpuType = 0x201;
    ASSERT_EQ(OpenRecordToLibrary(open, record), 1);
    EXPECT_EQ(CommLibrary->Open(handle, record.Get()), PLC_COMM_CPU_MISMATCH);
    EXPECT_EQ(CommLibrary->Close(handle), PLC_COMM_NOT_OPEN);
    record.Release();
    EXPECT_EQ(CommLibrary->ObjectDelete(handle), 0);
}

// Another process, with this test's registry: the same road, and the registry's and the
// library's codes.
TEST_F(CommLibraryTest, AClientProcessOpensASessionThroughTheBinder) {
    plc::Simulator simulator;
    plc::PlcConfig config;
    config.name = "plc1";
    config.cpuType = 0x101;
    config.stepped = true;
    std::string error;
    ASSERT_TRUE(simulator.Add(config, error)) << error;
    const std::string host = "127.0.0.1:" + std::to_string(simulator.Find("plc1")->Port());
    auto run = twr::test::RunProgram(TWR_MIDDLEWARE_CLIENT, {host});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "load 0\nnew 0\nopen 0\nclose 0\ndelete 0\n");
    run = twr::test::RunProgram(TWR_MIDDLEWARE_CLIENT, {host, "0x41"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "load 0\nnew 0\nopen 0x01808005\ndelete 0\n");
    reg::DeleteValue(reg::Hive::LocalMachine, Component("Communication"), "CommunicationName");
    run = twr::test::RunProgram(TWR_MIDDLEWARE_CLIENT, {host});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "load 0x1000001e\n");
}

}  // namespace
}  // namespace twr::plcmw::test
