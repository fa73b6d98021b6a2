// The simulated amplifier without COM: link codes, stations, parameters, raw commands, events.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/state_file.h"
#include "platform/registry/registry.h"
#include "platform/registry/vb_settings.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class AmplifierTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        // Manual tuning: the gains these tests write stay as written.
        ASSERT_EQ(amp->PokeValue(0, 8, "0003"), SV_OK);
        session = std::make_unique<LinkSession>(*amp, [this](LONG e) { events.push_back(e); });
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    void OpenOffline() { ASSERT_EQ(session->Open(13, CONNECT_OFFLINE), SV_OK); }
    void OpenUsb() {
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    }
    std::string ReadText(LONG group, LONG number, LONG* valType = nullptr) {
        LONG type = -7;
        std::string text;
        EXPECT_EQ(session->Read2(1, group, number, 1), SV_OK);
        EXPECT_EQ(session->GetData2(1, group, number, type, text), SV_OK);
        if (valType) *valType = type;
        return text;
    }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
    std::vector<LONG> events;
};

// Every call moves the stepped clock, logged or not; its argument text is made only for the log.
TEST_F(AmplifierTest, CallsMoveTheSteppedClockWhetherLoggedOrNot) {
    MotionSim& motion = amp->Motion();
    motion.SetClock(true, 2.0);
    int made = 0;
    auto args = [&] {
        ++made;
        return std::string("1, \"a\"");
    };
    for (bool logged : {false, true}) {
        motion.KeepCallLog(logged);
        const double before = motion.TimeMs();
        motion.OnCall("Parameter_GetData2", args);
        motion.OnCall("Parameter_GetData2", args);
        EXPECT_DOUBLE_EQ(motion.TimeMs() - before, 4.0) << logged;
    }
    EXPECT_EQ(made, 2);
    EXPECT_EQ(motion.CallLog(),
              (std::vector<std::string>{"Parameter_GetData2(1, \"a\")", "Parameter_GetData2(1, \"a\")"}));
    motion.Reset();
    motion.OnCall("Parameter_GetData2", args);
    EXPECT_TRUE(motion.CallLog().empty());
}

TEST_F(AmplifierTest, OpenAndCloseCodes) {
    std::string text;
    EXPECT_EQ(session->GetAmplifierType(text), SV_NOT_OPEN);
    EXPECT_EQ(session->Close(), SV_NOT_OPEN);
    EXPECT_EQ(session->Open(13, CONNECT_SERIAL), SV_NOT_PREPARED);  // no line settings yet
    EXPECT_EQ(session->Open(13, 7), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->SetComProtocol(1, 115200, 8, 0, 1, 1000), SV_OK);
    EXPECT_EQ(session->Open(13, CONNECT_SERIAL), SV_OK);
    EXPECT_EQ(session->Open(13, CONNECT_SERIAL), SV_ALREADY_OPEN);
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
    EXPECT_EQ(text, "VX-RJ-40A");
    EXPECT_EQ(session->Close(), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(text), SV_NOT_OPEN);

    amp->UnplugDevice();
    ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
    EXPECT_EQ(session->Open(13, CONNECT_USB), SV_NO_DEVICE);
    amp->PlugDevice();
    EXPECT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    amp->UnplugDevice();
    EXPECT_EQ(session->GetAmplifierType(text), SV_LINK_LOST);
}

TEST_F(AmplifierTest, DroppedLinkFailsUntilReopened) {
    OpenUsb();
    amp->DropLink();
    std::string text;
    EXPECT_EQ(session->GetAmplifierType(text), SV_LINK_LOST);
    EXPECT_EQ(session->Close(), SV_OK);
    OpenUsb();
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
}

TEST_F(AmplifierTest, StationAccessAndTemporaryAddress) {
    OpenUsb();
    amp->SetStation(2);
    std::string text;
    EXPECT_EQ(session->GetAmplifierType(text), SV_NO_STATION);
    LONG info = 0;
    EXPECT_EQ(session->GetAmplifierInfo(info), SV_OK);
    EXPECT_EQ(info, 1 << 2);
    EXPECT_EQ(session->SetAccess(2), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
    EXPECT_EQ(session->SetAccessTmp(5), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(text), SV_NO_STATION);
    LONG address = 0;
    session->GetAccessTmp(address);
    EXPECT_EQ(address, 5);
    session->GetAccess(address);
    EXPECT_EQ(address, 2);
    EXPECT_EQ(session->SetAccessTmp(-1), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
    EXPECT_EQ(session->SetAccess(32), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->SetAccess(-1), SV_BAD_ARGUMENT);
}

// Without stations set by the control the device is the single amplifier at the station the
// program is configured for, read at every online Open.
TEST_F(AmplifierTest, DeviceAnswersAtTheConfiguredStation) {
    ASSERT_EQ(twr::reg::SetString(twr::reg::Hive::CurrentUser, twr::reg::SettingsKeyPath("KORVANE", "TWRSETUP\\SysFix"),
                                  "Station", "03"),
              ERROR_SUCCESS);
    ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
    EXPECT_EQ(session->Open(13, CONNECT_USB), SV_NO_STATION);
    ASSERT_EQ(session->SetSimpleUsb(3, 1000), SV_OK);
    ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    std::string text;
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
    EXPECT_EQ(amp->Stations(), std::set<LONG>{3});
    amp->SetStation(5);  // the control's choice is kept
    LinkSession other(*amp, nullptr);
    ASSERT_EQ(other.SetSimpleUsb(5, 1000), SV_OK);
    EXPECT_EQ(other.Open(13, CONNECT_USB), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(text), SV_NO_STATION);
}

TEST_F(AmplifierTest, ParameterReadModifyWriteRead) {
    OpenUsb();
    LONG type = 0;
    EXPECT_EQ(ReadText(1, 6, &type), "7.0");  // PB06, one decimal
    EXPECT_EQ(type, VALUE_TYPE_DECIMAL);
    ASSERT_EQ(session->SetData2(1, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(1, 6, "12.5"), SV_OK);
    ASSERT_EQ(session->SetData2(1, 10, " 40 "), SV_OK);  // PB10, one decimal
    // Staged values are not on the amplifier before the write.
    EXPECT_EQ(ReadText(1, 6), "7.0");
    ASSERT_EQ(session->Write2(1), SV_OK);
    EXPECT_EQ(ReadText(1, 6), "12.5");
    EXPECT_EQ(ReadText(1, 10), "40.0");
    EXPECT_EQ(ReadText(0, 19, &type), "000B");
    EXPECT_EQ(type, VALUE_TYPE_HEX);

    // A second session (another server instance) sees the same amplifier.
    LinkSession other(*amp, nullptr);
    ASSERT_EQ(other.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(other.Open(13, CONNECT_USB), SV_OK);
    std::string text;
    ASSERT_EQ(other.Read2(1, 1, 6, 1), SV_OK);
    ASSERT_EQ(other.GetData2(1, 1, 6, type, text), SV_OK);
    EXPECT_EQ(text, "12.5");
}

// A parameter the amplifier keeps of its own takes the write without keeping it, whatever the
// servo state, until taken back; a reset forgets it.
TEST_F(AmplifierTest, AParameterKeptByTheAmplifierTakesTheWriteButKeepsItsValue) {
    OpenUsb();
    amp->KeepOwnValue(1, 6, true);
    for (const char* value : {"12.5", "7.0"}) {
        ASSERT_EQ(session->SetData2(1, -1, "0"), SV_OK);
        ASSERT_EQ(session->SetData2(1, 6, value), SV_OK);
        ASSERT_EQ(session->SetData2(1, 7, "20"), SV_OK);
        ASSERT_EQ(session->Write2(1), SV_OK);
        EXPECT_EQ(ReadText(1, 6), "7.0");
        EXPECT_EQ(ReadText(1, 7), "20");
    }
    amp->KeepOwnValue(1, 6, false);
    ASSERT_EQ(session->SetData2(1, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(1, 6, "12.5"), SV_OK);
    ASSERT_EQ(session->Write2(1), SV_OK);
    EXPECT_EQ(ReadText(1, 6), "12.5");

    amp->KeepOwnValue(1, 7, true);
    amp->Reset();  // the open link stays open
    ASSERT_EQ(amp->PokeValue(0, 8, "0003"), SV_OK);
    ASSERT_EQ(session->SetData2(1, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(1, 7, "30"), SV_OK);
    ASSERT_EQ(session->Write2(1), SV_OK);
    EXPECT_EQ(ReadText(1, 7), "30");
}

TEST_F(AmplifierTest, ParameterRefusals) {
    OpenUsb();
    struct Case {
        LONG group;
        LONG index;
        const char* text;
        LONG code;
    };
    EXPECT_EQ(session->SetData2(1, 6, "1.00"), SV_PARAM_NO_WRITE_SET);
    ASSERT_EQ(session->SetData2(1, -1, "0"), SV_OK);
    const Case cases[] = {
        {1, 6, "300.1", SV_PARAM_RANGE},       {1, 6, "-0.1", SV_PARAM_RANGE},
        {1, 6, "abc", SV_PARAM_FORMAT},        {1, 5, "1", SV_PARAM_NO_NUMBER},  // reserved number
        {0, 1, "1000", SV_PARAM_NO_WRITE_SET},                                   // another group than the write set
        {9, 1, "0", SV_PARAM_NO_GROUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(session->SetData2(c.group, c.index, c.text), c.code);
    }
    ASSERT_EQ(session->Write2(1), SV_OK);
    EXPECT_EQ(ReadText(1, 6), "7.0");  // nothing refused was written

    std::string text;
    LONG type = 0, size = 0;
    EXPECT_EQ(session->GetData2(1, 1, 7, type, text), SV_PARAM_NOT_READ);
    EXPECT_EQ(session->Read2(1, 1, 36, 2), SV_PARAM_NO_NUMBER);  // runs past the group's size
    EXPECT_EQ(session->GetSize2(-1, 1, size), SV_OK);
    EXPECT_EQ(size, 36);
    ASSERT_EQ(session->Read2(1, 1, 1, 14), SV_OK);
    type = 9;
    EXPECT_EQ(session->GetData2(1, 1, 5, type, text), SV_OK);
    EXPECT_EQ(type, VALUE_TYPE_NONE);
}

TEST_F(AmplifierTest, MultiTransferWordsAndRange) {
    OpenUsb();
    const LONG indexes[] = {19, 9};
    const SHORT words[] = {0x000D, 30};
    LONG written = 0;
    ASSERT_EQ(session->SetDataMT(1, 0, indexes, words, 2, written), SV_OK);
    EXPECT_EQ(written, 2);
    SHORT back[2] = {};
    LONG read = 0;
    ASSERT_EQ(session->GetDataMT(0, indexes, 2, back, read), SV_OK);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(back[0], 0x000D);
    EXPECT_EQ(back[1], 30);
    const SHORT tooBig[] = {0x000E, 41};  // PA09 ends at 40: nothing of the set is written
    EXPECT_EQ(session->SetDataMT(1, 0, indexes, tooBig, 2, written), SV_PARAM_RANGE);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadText(0, 19), "000D");
}

TEST_F(AmplifierTest, WrittenValuesPersistInStateFile) {
    std::filesystem::path state = tempDir / "amp-state.json";
    amp->SetStateFile(state);
    OpenUsb();
    ASSERT_EQ(session->SetData2(2, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(2, 5, "250.25"), SV_OK);
    ASSERT_EQ(session->Write2(2), SV_OK);

    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
    next.SetStateFile(state);
    const StoreTarget device{20, 0, false};
    EXPECT_EQ(next.Value(device, 2, 5), 25025);
    EXPECT_EQ(next.Value(device, 2, 6), 50000);  // untouched: the initial value

    SimulatedAmplifier fresh(LoadModelFolder(dataDir / "models"), 20);
    EXPECT_EQ(fresh.Value(device, 2, 5), 10000);  // without a state file nothing carries over
}

TEST_F(AmplifierTest, WriteIsInTheStateFileWhenItReturnsEvenIfTheProcessIsKilled) {
    const std::filesystem::path state = tempDir / "killed.json";
    const std::filesystem::path models = dataDir / "models";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes one value and is killed the moment the write returns.
        SimulatedAmplifier device(LoadModelFolder(models), 20);
        device.SetStateFile(state);
        LinkSession link(device, nullptr);
        if (link.SetSimpleUsb(0, 1000) != SV_OK || link.Open(16, CONNECT_USB) != SV_OK ||
            link.SetData2(2, -1, "0") != SV_OK || link.SetData2(2, 5, "123.45") != SV_OK || link.Write2(2) != SV_OK)
            _exit(3);
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
    SimulatedAmplifier next(LoadModelFolder(models), 20);
    next.SetStateFile(state);
    EXPECT_EQ(next.Value({23, 0, false}, 2, 5), 12345);
    EXPECT_FALSE(std::filesystem::exists(state.string() + ".tmp"));
}

// A file written while the device assignment parameters were six digits wide: type 20's
// eight-digit PD03 takes the number, type 23's four-digit PD03 cannot hold 0A0A and keeps its
// initial value, the unit's PD13 (four digits now) takes a value that fits.
TEST_F(AmplifierTest, StoredValuesOfAnOlderWidthAreReadAsTheirNumbers) {
    const std::filesystem::path state = tempDir / "older.json";
    std::ofstream(state) << R"({"format": 2, "stations": {"0": {"20": {"3": {"3": "001B0A", "13": "000A0B"}},)"
                         << R"( "23": {"3": {"3": "000A0A", "4": "00000C"}}}}})";
    amp->SetStateFile(state);
    EXPECT_EQ(amp->Value({20, 0, false}, 3, 3), 0x1B0A);
    EXPECT_EQ(amp->Value({20, 0, false}, 3, 13), 0x0A0B);
    EXPECT_EQ(amp->Value({23, 0, false}, 3, 3), 0x0A);  // PD03's initial value
    EXPECT_EQ(amp->Value({23, 0, false}, 3, 4), 0x0C);
}

TEST_F(AmplifierTest, UnreadableStateFileIsSetAsideOnceAndTheInitialValuesAreUsed) {
    const std::filesystem::path state = tempDir / "torn.json";
    std::ofstream(state) << "{\"format\": 2, \"stations\": {\"0\": {\"20\": {\"2\": {\"5\": \"1";
    testing::internal::CaptureStderr();
    amp->SetStateFile(state);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(state.string()), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(std::filesystem::exists(state.string() + ".bad"));
    EXPECT_EQ(amp->Value({20, 0, false}, 2, 5), 10000);
    // The next accepted write starts a sound file.
    OpenUsb();
    ASSERT_EQ(session->SetData2(2, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(2, 5, "7"), SV_OK);
    ASSERT_EQ(session->Write2(2), SV_OK);
    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
    next.SetStateFile(state);
    EXPECT_EQ(next.Value({20, 0, false}, 2, 5), 700);
}

// Two processes on one state file, each with its own memory (two amplifiers here), write
// different parameters of one station in every order: the file keeps both, and a process that
// writes after the other has the other's value too.
TEST_F(AmplifierTest, ProcessesSharingTheStateFileKeepEachOthersWrites) {
    const std::filesystem::path state = tempDir / "shared.json";
    const StoreTarget device{20, 0, false};
    // Steps: 'A' / 'B' a process starts on the file; 'a' / 'b' it writes its parameter.
    for (const std::string order : {"ABab", "ABba", "AaBb", "BbAa", "ABaba"}) {
        SCOPED_TRACE(order);
        std::filesystem::remove(state);
        SimulatedAmplifier a(LoadModelFolder(dataDir / "models"), 20), b(LoadModelFolder(dataDir / "models"), 20);
        int writes = 0;
        for (char step : order) {
            if (step == 'A') a.SetStateFile(state);
            if (step == 'B') b.SetStateFile(state);
            ++writes;
            if (step == 'a') {
                ASSERT_EQ(a.PokeValue(2, 5, std::to_string(100 + writes)), SV_OK);  // PC05
            }
            if (step == 'b') {
                ASSERT_EQ(b.PokeValue(2, 6, std::to_string(200 + writes)), SV_OK);  // PC06
            }
        }
        const std::int64_t lastA = 100 + static_cast<std::int64_t>(order.rfind('a')) + 1;
        const std::int64_t lastB = 200 + static_cast<std::int64_t>(order.rfind('b')) + 1;
        SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
        next.SetStateFile(state);
        EXPECT_EQ(next.Value(device, 2, 5), lastA * 100);
        EXPECT_EQ(next.Value(device, 2, 6), lastB * 100);
        // The process that wrote last read the other's write under the lock.
        SimulatedAmplifier& last = order.back() == 'a' ? a : b;
        EXPECT_EQ(last.Value(device, 2, 5), lastA * 100);
        EXPECT_EQ(last.Value(device, 2, 6), lastB * 100);
    }
}

// Real processes writing at the same time: the lock lets none of them lose the other's writes.
TEST_F(AmplifierTest, ConcurrentProcessesLoseNoWrite) {
    const std::filesystem::path state = tempDir / "busy.json";
    const std::filesystem::path models = dataDir / "models";
    constexpr int kWrites = 25;
    std::vector<pid_t> children;
    for (int k = 0; k < 2; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SimulatedAmplifier device(LoadModelFolder(models), 20);
            device.SetStateFile(state);
            for (int i = 1; i <= kWrites; ++i)
                if (device.PokeValue(2, 5 + k, std::to_string(i)) != SV_OK) _exit(3);
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    SimulatedAmplifier next(LoadModelFolder(models), 20);
    next.SetStateFile(state);
    EXPECT_EQ(next.Value({20, 0, false}, 2, 5), kWrites * 100);
    EXPECT_EQ(next.Value({20, 0, false}, 2, 6), kWrites * 100);
}

// A process killed after it wrote its temporary file and before the rename leaves the old file
// whole.
TEST_F(AmplifierTest, KilledBeforeTheRenameLeavesTheOldFile) {
    const std::filesystem::path state = tempDir / "before-rename.json";
    {
        SimulatedAmplifier first(LoadModelFolder(dataDir / "models"), 20);
        first.SetStateFile(state);
        ASSERT_EQ(first.PokeValue(2, 5, "11"), SV_OK);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SimulatedAmplifier device(LoadModelFolder(dataDir / "models"), 20);
        device.SetStateFile(state);
        SetStateFileRenameHook([] { raise(SIGKILL); });
        device.PokeValue(2, 5, "22");
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
    testing::internal::CaptureStderr();
    next.SetStateFile(state);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(next.Value({20, 0, false}, 2, 5), 1100);
}

// A key that is not a station number is refused (reported once) and kept in the file as it is,
// never folded into station 0; each unreadable file is set aside under a name of its own.
TEST_F(AmplifierTest, StateFileKeysAndSetAsideFiles) {
    const std::filesystem::path state = tempDir / "keys.json";
    std::ofstream(state) << R"({"format": 2, "stations": {"x": {"20": {"2": {"5": "1"}}}, "1a": {},
        "99": {"20": {"2": {"5": "3"}}}, "2": {"20": {"2": {"5": "2"}}}}})";
    testing::internal::CaptureStderr();
    amp->SetStateFile(state);
    ASSERT_EQ(amp->PokeValue(2, 6, "4"), SV_OK);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(state.string()), std::string::npos) << said;
    EXPECT_EQ(amp->Value({20, 0, false}, 2, 5), 10000);  // nothing folded into station 0
    EXPECT_EQ(amp->Value({20, 2, false}, 2, 5), 200);
    std::ifstream in(state);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(kept.find("\"x\""), std::string::npos) << kept;

    const std::string torn[] = {"{\"format\": 2, \"stations\": [", "0"};
    for (const std::string& text : torn) {
        std::ofstream(state, std::ios::trunc) << text;
        SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
        testing::internal::CaptureStderr();
        next.SetStateFile(state);
        testing::internal::GetCapturedStderr();
    }
    std::ifstream first(state.string() + ".bad"), second(state.string() + ".bad.2");
    std::string a, b;
    std::getline(first, a);
    std::getline(second, b);
    EXPECT_EQ(a, torn[0]);
    EXPECT_EQ(b, torn[1]);
}

TEST_F(AmplifierTest, StateFileDefaultsToTheUserDataFolderOfTheRegistry) {
    const char* old = std::getenv("TWR_SVCOMM_STATE");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    unsetenv("TWR_SVCOMM_STATE");
    EXPECT_EQ(SimulatedAmplifier::DefaultStateFile(), registryFile.parent_path() / "svcomm_state.json");
    setenv("TWR_SVCOMM_STATE", "", 1);
    EXPECT_TRUE(SimulatedAmplifier::DefaultStateFile().empty());  // set and empty: not kept
    if (saved)
        setenv("TWR_SVCOMM_STATE", saved->c_str(), 1);
    else
        unsetenv("TWR_SVCOMM_STATE");
}

TEST_F(AmplifierTest, RawParameterReadNeedsGuardWord) {
    OpenOffline();
    std::string reply;
    const std::string guard = amp->Model().guardWord;
    EXPECT_EQ(session->CommandData("85", "00", 4, "0001", 0, reply), SV_OK);  // select PB
    EXPECT_EQ(session->CommandData("05", "6", 0, "", 8, reply), SV_COMMAND_GUARD);
    EXPECT_EQ(session->CommandData("85", "01", 4, "0000", 0, reply), SV_COMMAND_GUARD);
    ASSERT_EQ(session->CommandData("85", "01", 4, guard, 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("05", "6", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "12000046");  // 7.0: decimal, one decimal, 70
    ASSERT_EQ(session->CommandData("05", "E", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "00000000");                                             // PB14, hexadecimal
    ASSERT_EQ(session->CommandData("85", "00", 4, "0005", 0, reply), SV_OK);  // PF: 16-bit words
    ASSERT_EQ(session->SetData2(5, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(5, 21, "-1"), SV_OK);
    ASSERT_EQ(session->Write2(5), SV_OK);
    ASSERT_EQ(session->CommandData("05", "15", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "1000FFFF");
    ASSERT_EQ(session->CommandData("85", "02", 4, guard, 0, reply), SV_OK);
    EXPECT_EQ(session->CommandData("05", "15", 0, "", 8, reply), SV_COMMAND_GUARD);
    EXPECT_EQ(session->CommandData("99", "00", 0, "", 4, reply), SV_COMMAND_UNKNOWN);
}

// "84" writes one parameter of the selected group through the store's write path: the point
// digit must be the parameter's own, the six digits are read in its raw width, and every refusal
// leaves the store as it was. A reserved number answers a hexadecimal 0 and keeps no word.
TEST_F(AmplifierTest, RawParameterWriteByCommand84) {
    OpenOffline();
    std::string reply;
    const std::string guard = amp->Model().guardWord;
    ASSERT_EQ(session->CommandData("85", "00", 4, "0001", 0, reply), SV_OK);  // PB
    EXPECT_EQ(session->CommandData("84", "6", 8, "D2000050", 0, reply), SV_COMMAND_GUARD);
    ASSERT_EQ(session->CommandData("85", "01", 4, guard, 0, reply), SV_OK);
    struct Refused {
        const char* number;
        const char* data;
        LONG code;
    };
    const Refused refused[] = {
        {"6", "D1000050", SV_COMMAND_FRAME},     // another point digit
        {"6", "D0000050", SV_COMMAND_FRAME},     // none where the parameter has one
        {"6", "X2000050", SV_COMMAND_FRAME},     // no "D"
        {"6", "D200005G", SV_COMMAND_FRAME},     // not hexadecimal
        {"6", "D2000BB9", SV_PARAM_RANGE},       // 300.1 above 300.0
        {"6", "D2FFFFFF", SV_PARAM_RANGE},       // unsigned: 1677721.5
        {"FF", "D0000000", SV_PARAM_NO_NUMBER},  // beyond the group's size
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::string(r.number) + " " + r.data);
        EXPECT_EQ(session->CommandData("84", r.number, 8, r.data, 0, reply), r.code);
        EXPECT_EQ(ReadText(1, 6), "7.0");
    }
    EXPECT_EQ(session->CommandData("84", "6", 7, "D200005", 0, reply), SV_COMMAND_FRAME);
    ASSERT_EQ(session->CommandData("84", "6", 8, "D2000050", 0, reply), SV_OK);
    EXPECT_EQ(ReadText(1, 6), "8.0");
    ASSERT_EQ(session->CommandData("05", "6", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "12000050");
    // PB05 is reserved.
    ASSERT_EQ(session->CommandData("05", "5", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "00000000");
    ASSERT_EQ(session->CommandData("84", "5", 8, "D0001234", 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("05", "5", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "00000000");
    // PF21 is a signed 16-bit word; PA06 a 24-bit one above 16 bits.
    ASSERT_EQ(session->CommandData("85", "00", 4, "0005", 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("84", "15", 8, "D000FFFF", 0, reply), SV_OK);
    EXPECT_EQ(ReadText(5, 21), "-1");
    EXPECT_EQ(session->CommandData("84", "15", 8, "D0FFFFFF", 0, reply), SV_COMMAND_FRAME);  // beyond 16 bits
    ASSERT_EQ(session->CommandData("85", "00", 4, "0000", 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("84", "6", 8, "D0011170", 0, reply), SV_OK);
    EXPECT_EQ(ReadText(0, 6), "70000");
    ASSERT_EQ(session->CommandData("05", "6", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "10011170");
    ASSERT_EQ(session->CommandData("85", "02", 4, guard, 0, reply), SV_OK);
    EXPECT_EQ(session->CommandData("84", "6", 8, "D0000001", 0, reply), SV_COMMAND_GUARD);
    EXPECT_EQ(ReadText(0, 6), "70000");
}

TEST_F(AmplifierTest, AlarmAndDiagnosis) {
    OpenUsb();
    std::string no, name, msg;
    ASSERT_EQ(session->GetAlarm(0, no, name, msg), SV_OK);
    EXPECT_EQ(no, "FF");
    amp->RaiseAlarm("16");
    ASSERT_EQ(session->GetAlarm(0, no, name, msg), SV_ALARM_PENDING);
    EXPECT_EQ(no, "16");
    EXPECT_EQ(name, "Encoder initial communication error");
    SHORT size = 0;
    ASSERT_EQ(session->GetHistorySize(size), SV_OK);
    EXPECT_EQ(size, 16);  // the description's depth: the unused places answer "FF"
    std::string time, detail;
    ASSERT_EQ(session->GetAlarmHistory(0, no, name, msg, time, &detail), SV_OK);
    EXPECT_EQ(no, "16");
    EXPECT_EQ(detail, "2");
    ASSERT_EQ(session->GetAlarmHistory(1, no, name, msg, time, &detail), SV_OK);
    EXPECT_EQ(no, "FF");
    EXPECT_EQ(session->GetAlarmHistory(16, no, name, msg, time, &detail), SV_BAD_ARGUMENT);
    ASSERT_EQ(session->ClearAlarm(), SV_OK);
    ASSERT_EQ(session->GetAlarm(0, no, name, msg), SV_OK);
    EXPECT_EQ(no, "FF");
    EXPECT_FALSE(amp->AlarmPending(0));
    amp->RaiseAlarm("16");  // pending again after none was
    EXPECT_TRUE(amp->AlarmPending(0));
    ASSERT_EQ(session->ClearAlarm(), SV_OK);
    std::string text;
    ASSERT_EQ(session->GetDiagnosisData(22, text), SV_OK);
    EXPECT_EQ(text, "RJ40 A1.10");
    EXPECT_EQ(session->GetDiagnosisData(99, text), SV_DIAG_NO_ITEM);
}

// The alarm texts of a person (the watched "Alarm" value) and of the control, in one sequence
// over two stations: what each station holds after each text.
TEST_F(AmplifierTest, AlarmTextsNameTheirStation) {
    amp->SetStation(0);
    amp->AddStation(3);
    const struct {
        const char* text;
        bool accepted;
        const char* at0;
        const char* at3;
    } steps[] = {
        {"50", true, "50", ""},      {"3:51", true, "50", "51"}, {"9:52", false, "50", "51"},
        {"x:52", false, "50", "51"}, {":52", false, "50", "51"}, {"0:none", true, "", "51"},
        {"0:16", true, "16", "51"},  {"none", true, "", ""},     {"3:50", true, "", "50"},
        {"", true, "", ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(amp->ApplyAlarmText(s.text), s.accepted);
        EXPECT_EQ(amp->CurrentAlarm(0), s.at0);
        EXPECT_EQ(amp->CurrentAlarm(3), s.at3);
    }
}

TEST_F(AmplifierTest, DeviceEventsReachRegisteredThread) {
    amp->UnplugDevice();
    EXPECT_TRUE(events.empty());  // not registered yet
    ASSERT_EQ(session->RegistEvent2(1000, 3), SV_OK);
    amp->PlugDevice();
    amp->UnplugDevice();
    EXPECT_EQ(events, (std::vector<LONG>{DEVICE_ATTACHED, DEVICE_REMOVED}));

    // From another thread the event waits for the registering thread.
    events.clear();
    std::thread([this] { amp->PlugDevice(); }).join();
    EXPECT_TRUE(events.empty());
    session->DeliverPending();
    EXPECT_EQ(events, std::vector<LONG>{DEVICE_ATTACHED});

    events.clear();
    ASSERT_EQ(session->RegistEvent3(2), SV_OK);
    ASSERT_EQ(session->UnregistEvent2(1000), SV_OK);
    amp->UnplugDevice();
    amp->PlugDevice();  // mask 2 only: removal only
    EXPECT_EQ(events, std::vector<LONG>{DEVICE_REMOVED});
}

// A member is counted, refused and delayed alike whether it comes by name or with its number.
TEST_F(AmplifierTest, FaultInjectionCountsAndRefuses) {
    const int open = SimulatedAmplifier::MemberNumber("Open");
    ASSERT_GE(open, 0);
    EXPECT_EQ(SimulatedAmplifier::MemberNumber("SetRouteRecord"), -1);  // not a member of the table
    for (const int number : {-1, open}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(amp->Enter("Open", number), SV_OK);
        amp->RefuseCommand("Open", SV_REFUSED);
        EXPECT_EQ(amp->Enter("Open", number), SV_REFUSED);
        amp->RefuseCommand("Open", 0);
        EXPECT_EQ(amp->Enter("Open", number), SV_OK);
        amp->DelayCommand("Open", 30);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(amp->Enter("Open", number), SV_OK);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
        amp->DelayCommand("Open", 0);
        EXPECT_EQ(amp->CallCount("Open"), 4);
        amp->ResetCounts();
        EXPECT_EQ(amp->CallCount("Open"), 0);
    }
    // Both ways add up; a reset of the device forgets them.
    amp->Enter("Open");
    amp->Enter("Open", open);
    amp->Enter("Close", SimulatedAmplifier::MemberNumber("Close"));
    EXPECT_EQ(amp->CallCount("Open"), 2);
    EXPECT_EQ(amp->CallCount("Close"), 1);
    amp->Reset();
    EXPECT_EQ(amp->CallCount("Open"), 0);
    EXPECT_EQ(amp->CallCount("Close"), 0);
}

TEST_F(AmplifierTest, FailedStatusAfterSkippedCallsForACount) {
    constexpr LONG kFail = static_cast<LONG>(0x80004005);
    amp->FailCommand("Open", kFail, 1, 2);
    std::vector<LONG> statuses;
    for (int i = 0; i < 4; ++i) statuses.push_back(amp->TakeCommandStatus("Open"));
    EXPECT_EQ(statuses, (std::vector<LONG>{0, kFail, kFail, 0}));
    EXPECT_EQ(amp->TakeCommandStatus("Close"), 0);
    amp->FailCommand("Close", kFail, 0, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(amp->TakeCommandStatus("Close"), kFail);
    amp->FailCommand("Close", 0, 0, -1);  // taken back
    EXPECT_EQ(amp->TakeCommandStatus("Close"), 0);
}

// A refusal after calls answered as usual: the write of a second group fails, the first not.
TEST_F(AmplifierTest, RefusalAfterSkippedCalls) {
    amp->RefuseCommand("Parameter_Write2", SV_REFUSED, 2);
    std::vector<LONG> results;
    for (int i = 0; i < 4; ++i) results.push_back(amp->Enter("Parameter_Write2"));
    EXPECT_EQ(results, (std::vector<LONG>{SV_OK, SV_OK, SV_REFUSED, SV_REFUSED}));
    amp->RefuseCommand("Parameter_Write2", SV_REFUSED, 1);
    amp->Reset();  // forgotten with the skip still to come
    EXPECT_EQ(amp->Enter("Parameter_Write2"), SV_OK);
    EXPECT_EQ(amp->Enter("Parameter_Write2"), SV_OK);
}

TEST_F(AmplifierTest, ResetMakesItNewButKeepsTheOpenLink) {
    const std::filesystem::path state = tempDir / "amp-state.json";
    ASSERT_EQ(session->RegistEvent(3), SV_OK);
    OpenOffline();
    amp->SetStateFile(state);
    ASSERT_EQ(amp->PokeValue(0, 9, "25"), SV_OK);  // the device's store goes to the state file
    ASSERT_EQ(amp->SelectModel(21), SV_OK);
    amp->SetAmplifierName("ABCD");
    amp->RaiseAlarm("16");
    amp->SetStation(3);
    amp->SetSerialPort(4);
    amp->DelayCommand("Open", 500);
    amp->RefuseCommand("Close", SV_REFUSED);
    amp->FailCommand("Open", static_cast<LONG>(0x80004005), 0, -1);
    amp->SetServoOn(true);
    amp->SetInputBits(5);
    amp->SetDataResult(0, 9, 1);
    amp->SetGroupSize(0, 3);
    amp->UnplugDevice();
    events.clear();

    amp->Reset();
    EXPECT_EQ(events, std::vector<LONG>{DEVICE_ATTACHED});  // the open link hears the device back
    EXPECT_TRUE(amp->DevicePlugged());
    EXPECT_EQ(amp->Model().type, 20);
    EXPECT_EQ(amp->AmplifierName(), amp->Model().defaultAmplifierName);
    EXPECT_EQ(amp->Value({20, 0, false}, 0, 9), 16);
    EXPECT_EQ(amp->CurrentAlarm(0), "");
    EXPECT_TRUE(amp->History(0).empty());
    EXPECT_EQ(amp->Station(), 0);
    EXPECT_EQ(amp->SerialPort(), 0);
    EXPECT_FALSE(amp->ServoOn());
    EXPECT_EQ(amp->InputBits(), 0);
    EXPECT_EQ(amp->DataResult(0, 9), 0);
    EXPECT_EQ(amp->GroupSize(0, 50), 50);
    EXPECT_EQ(amp->CallCount("Parameter_Write2"), 0);
    EXPECT_EQ(amp->TakeCommandStatus("Open"), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(amp->Enter("Open"), SV_OK);
    EXPECT_EQ(amp->Enter("Close"), SV_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_TRUE(session->IsOpen());

    // The state file is let go: later writes stay out of it.
    ASSERT_EQ(amp->PokeValue(0, 9, "30"), SV_OK);
    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
    next.SetStateFile(state);
    EXPECT_EQ(next.Value({20, 0, false}, 0, 9), 25);
}

}  // namespace

TEST_F(AmplifierTest, SerialOpenFindsTheAmplifierOnlyOnItsPort) {
    amp->SetSerialPort(4);
    ASSERT_EQ(session->SetComProtocol(3, 9600, 8, 2, 0, 300), SV_OK);
    EXPECT_EQ(session->Open(13, CONNECT_SERIAL), SV_NO_STATION);
    ASSERT_EQ(session->SetComProtocol(4, 9600, 8, 2, 0, 300), SV_OK);
    EXPECT_EQ(session->Open(13, CONNECT_SERIAL), SV_OK);
    EXPECT_EQ(amp->SessionCount(), 1);
    {
        LinkSession second(*amp, [](LONG) {});
        EXPECT_EQ(amp->SessionCount(), 2);
    }
    EXPECT_EQ(amp->SessionCount(), 1);
}

namespace {

TEST_F(AmplifierTest, ProtectedAreaOutlivesItsLink) {
    OpenOffline();
    std::string reply;
    const std::string guard = amp->Model().guardWord;
    ASSERT_EQ(session->CommandData("85", "01", 4, guard, 0, reply), SV_OK);
    EXPECT_TRUE(amp->ProtectedAreaOpen());
    // Nobody locked it again: it stays open over a closed link and for every other link.
    ASSERT_EQ(session->Close(), SV_OK);
    EXPECT_TRUE(amp->ProtectedAreaOpen());
    LinkSession other(*amp, nullptr);
    ASSERT_EQ(other.Open(13, CONNECT_OFFLINE), SV_OK);
    ASSERT_EQ(other.CommandData("85", "00", 4, "0000", 0, reply), SV_OK);
    ASSERT_EQ(other.CommandData("05", "9", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "10000010");  // PA09 = 16
    ASSERT_EQ(other.CommandData("85", "02", 4, guard, 0, reply), SV_OK);
    EXPECT_FALSE(amp->ProtectedAreaOpen());
    EXPECT_EQ(other.CommandData("05", "9", 0, "", 8, reply), SV_COMMAND_GUARD);

    // A reset forgets it with everything else.
    ASSERT_EQ(other.CommandData("85", "01", 4, guard, 0, reply), SV_OK);
    amp->PokeValue(0, 9, "30");
    amp->Reset();
    EXPECT_FALSE(amp->ProtectedAreaOpen());
    EXPECT_EQ(amp->Value({20, 0, false}, 0, 9), 16);
}

TEST_F(AmplifierTest, ResetForgetsEveryStationsStoreTheOfflineStoreAndTheAlarms) {
    setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
    amp->AddStation(1);
    amp->Commit({20, 1, false}, 0, {{9, 30}});
    amp->Commit({20, 0, true}, 0, {{9, 31}});
    amp->RaiseAlarm("50", 1);
    amp->UnplugDevice();
    amp->SetStateFile(tempDir / "state.json");
    amp->Reset();
    EXPECT_EQ(amp->Stations(), std::set<LONG>{0});
    EXPECT_EQ(amp->Value({20, 1, false}, 0, 9), 16);
    EXPECT_EQ(amp->Value({20, 0, true}, 0, 9), 16);
    EXPECT_EQ(amp->CurrentAlarm(1), "");
    EXPECT_TRUE(amp->History(1).empty());
    EXPECT_TRUE(amp->DevicePlugged());
    EXPECT_TRUE(amp->StateFile().empty());
    unsetenv("TWR_MODELS_DIR");
}

}  // namespace

namespace {

// Each station of a described system is an amplifier of its own: a name written to one station
// is that station's only; the others keep their models' names.
TEST_F(AmplifierTest, EveryStationOfASystemKeepsItsOwnName) {
    const auto file = tempDir / "system.json";
    std::ofstream(file) << R"({"controller": "ZM48D", "cpuKind": 17,
        "stations": [{"number": 2, "type": 21, "subKind": 0}, {"number": 3, "type": 21, "subKind": 0}]})";
    amp->UseSystem(LoadSystem(file.string()));
    RouteSettings route;
    route.fields[1] = 255;
    route.fields[5] = 1570;
    ASSERT_EQ(session->SetRoute(route), SV_OK);
    ASSERT_EQ(session->Open(14, CONNECT_ROUTE), SV_OK);
    std::string name;
    ASSERT_EQ(session->SetAccess(1), SV_OK);
    ASSERT_EQ(session->SetAmplifierName("AB01"), SV_OK);
    ASSERT_EQ(session->SetAccess(2), SV_OK);
    ASSERT_EQ(session->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, session->Model().defaultAmplifierName);
    ASSERT_EQ(session->SetAmplifierName("CD02"), SV_OK);
    ASSERT_EQ(session->SetAccess(1), SV_OK);
    ASSERT_EQ(session->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, "AB01");
    ASSERT_EQ(session->SetAccess(2), SV_OK);
    ASSERT_EQ(session->GetAmplifierName(name), SV_OK);
    EXPECT_EQ(name, "CD02");
    session->Close();
    EXPECT_EQ(amp->AmplifierName(), "AB01");  // the control reads the station the device answers first
}

// A described system: only its controller's route, its kinds and its stations answer.
TEST_F(AmplifierTest, ASystemAnswersItsRouteKindsAndStations) {
    const auto file = tempDir / "system.json";
    std::ofstream(file) << R"({"controller": "ZM48D", "cpuKind": 17, "boardUnit": 2,
        "stations": [{"number": 2, "type": 21, "subKind": 0}, {"number": 3, "type": 22}]})";
    amp->UseSystem(LoadSystem(file.string()));
    EXPECT_EQ(amp->Stations(), (std::set<LONG>{1, 2}));
    RouteSettings route;
    route.fields[1] = 255;
    route.fields[5] = 1570;  // the fixed CPU type of CPU kind 17
    // Connect type 4 needs a route; the wrong CPU type or station reaches no controller.
    EXPECT_EQ(session->Open(14, CONNECT_ROUTE), SV_NOT_PREPARED);
    struct Case {
        LONG cpuType, station, system, result;
    };
    for (const Case& c : {Case{1569, 255, 14, SV_NO_STATION},
                          {1570, 0, 14, SV_NO_STATION},
                          {1570, 255, 141, SV_NO_STATION},
                          {1570, 255, 17, SV_NO_STATION},
                          {1570, 255, 15, SV_OK},
                          {1570, 255, 14, SV_OK}}) {
        route.fields[5] = c.cpuType;
        route.fields[1] = c.station;
        ASSERT_EQ(session->SetRoute(route), SV_OK);
        EXPECT_EQ(session->Open(c.system, CONNECT_ROUTE), c.result) << c.cpuType << " " << c.station << " " << c.system;
        session->Close();
    }
    // The link keeps what it was opened with; station 1 does not answer, 2 does.
    ASSERT_EQ(session->Open(14, CONNECT_ROUTE), SV_OK);
    EXPECT_EQ(session->OpenRecord().substr(0, 20), "14 4 route=0,255,0,0");
    std::string text;
    EXPECT_EQ(session->GetAmplifierType(text), SV_NO_STATION);
    ASSERT_EQ(session->SetAccess(1), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
    amp->DropLink();
    EXPECT_EQ(session->GetAmplifierType(text), SV_LINK_LOST);
    session->Close();
    EXPECT_EQ(session->OpenRecord(), "");
    // Through a motion board: only the described board unit.
    ASSERT_EQ(session->SetTarvixBoard(3, 1, 0, 0, 1000), SV_OK);
    EXPECT_EQ(session->Open(14, CONNECT_MOTION_BOARD), SV_NO_STATION);
    ASSERT_EQ(session->SetTarvixBoard(2, 1, 0, 0, 1000), SV_OK);
    EXPECT_EQ(session->Open(14, CONNECT_MOTION_BOARD), SV_OK);
    EXPECT_EQ(session->OpenRecord(), "14 5 board=2");
    session->Close();
    // Without a system the device is the single configured amplifier again.
    amp->UseSystem({});
    EXPECT_EQ(amp->Stations(), (std::set<LONG>{0}));
    ASSERT_EQ(session->SetRoute(route), SV_OK);
    EXPECT_EQ(session->Open(141, CONNECT_ROUTE), SV_OK);
}

}  // namespace

namespace {

// Behind one kind's link of a system each address reaches its own station, and only one of the
// link's kind; the control switches stations off, sets a station's values and shows the folders.
TEST_F(AmplifierTest, AKindsLinkReachesEachStationOfItsKindAtItsAddress) {
    const auto file = tempDir / "system.json";
    std::ofstream(file) << R"({"controller": "ZM48D", "cpuKind": 16, "stations": [
        {"number": 1, "type": 21}, {"number": 3, "type": 22}, {"number": 5, "type": 21, "subKind": 1},
        {"number": 6, "type": 22}]})";
    amp->UseSystem(LoadSystem(file.string()));
    RouteSettings route;
    route.fields[1] = 255;
    route.fields[5] = 1569;
    ASSERT_EQ(session->SetRoute(route), SV_OK);
    ASSERT_EQ(session->Open(15, CONNECT_ROUTE), SV_OK);  // the type-22 kind
    ASSERT_EQ(amp->PokeStationValue(2, 0, 2, "0033"), SV_OK);
    ASSERT_EQ(amp->PokeStationValue(5, 0, 2, "0066"), SV_OK);
    EXPECT_EQ(amp->PokeStationValue(3, 0, 2, "0044"), SV_NO_STATION);  // no station 4
    struct Case {
        LONG address, result;
        const char* value;
    };
    for (const Case& c : {Case{0, SV_NO_STATION, ""},  // station 1 is of type 21
                          {4, SV_NO_STATION, ""},      // station 5 is of type 21/1
                          {3, SV_NO_STATION, ""},      // no station 4
                          {2, SV_OK, "0033"},
                          {5, SV_OK, "0066"}}) {
        SCOPED_TRACE(c.address);
        ASSERT_EQ(session->SetAccess(c.address), SV_OK);
        std::string type;
        EXPECT_EQ(session->GetAmplifierType(type), c.result);
        EXPECT_EQ(session->Read2(1, 0, 2, 1), c.result);
        if (c.result == SV_OK) {
            EXPECT_EQ(ReadText(0, 2), c.value);
        }
        std::string no, name, message;
        EXPECT_EQ(session->GetAlarm(0, no, name, message), c.result);
    }
    // The information word names every station that answers, whatever the address.
    LONG info = 0;
    ASSERT_EQ(session->GetAmplifierInfo(info), SV_OK);
    EXPECT_EQ(info, 0b110101);
    amp->SetStationAnswering(6, false);
    ASSERT_EQ(session->GetAmplifierInfo(info), SV_OK);
    EXPECT_EQ(info, 0b10101);
    EXPECT_EQ(session->Read2(1, 0, 2, 1), SV_NO_STATION);  // station 6 answers nothing
    amp->SetStationAnswering(6, true);
    EXPECT_EQ(session->Read2(1, 0, 2, 1), SV_OK);
    // The folder the link was given, with its address.
    ASSERT_EQ(session->SetLangEX("/special/set 2/"), SV_OK);
    EXPECT_EQ(amp->LinkTextFolders(), std::vector<std::string>{"15 5 /special/set 2/"});
}

}  // namespace

namespace {

// The sample special set: the link given the set's folder answers as the set's variant of its
// model, with the variant's range; the data folder makes it the standard model again.
TEST_F(AmplifierTest, ASpecialSetsFolderMakesTheLinkItsVariant) {
    ASSERT_NE(amp->FindModel(SpecialModelKey(105)), nullptr);
    EXPECT_EQ(amp->FindModel(SpecialModelKey(105))->type, 21);
    ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(session->Open(14, CONNECT_USB), SV_OK);
    auto pa09 = [this] {
        LinkSession::ParameterInfo info;
        EXPECT_EQ(session->GetInfo3(0, 9, info), SV_OK);
        return info.max;
    };
    std::string type;
    EXPECT_EQ(pa09(), "32");
    const struct {
        std::string folder;
        const char* max;
        const char* typeText;
    } cases[] = {
        {(dataDir / "special" / "SP105").string() + "/", "60", "VX-RK-20B-S105"},
        {(dataDir / "special" / "SP105").string(), "60", "VX-RK-20B-S105"},
        {dataDir.string() + "/", "32", "VX-RK-20B-M"},
        {"", "32", "VX-RK-20B-M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(session->SetLangEX(c.folder), SV_OK);
        EXPECT_EQ(pa09(), c.max);
        EXPECT_EQ(session->GetAmplifierType(type), SV_OK);
        EXPECT_EQ(type, c.typeText);
    }
    // A type-20 link keeps its own model in the type-21 set's folder.
    EXPECT_EQ(session->Close(), SV_OK);
    ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    EXPECT_EQ(session->SetLangEX((dataDir / "special" / "SP105").string()), SV_OK);
    EXPECT_EQ(session->GetAmplifierType(type), SV_OK);
    EXPECT_EQ(type, "VX-RJ-40A");
}

}  // namespace

namespace {

// A station the system description names as the special variant answers as that variant; the
// other stations of its kind answer as the standard model.
TEST_F(AmplifierTest, ADescribedStationCanBeTheSpecialVariant) {
    SimSystem system;
    system.present = true;
    system.stations = {{3, 21, 0, 105}, {5, 21, 0, 0}};
    amp->UseSystem(system);
    ASSERT_EQ(session->SetSimpleUsb(2, 1000), SV_OK);
    ASSERT_EQ(session->Open(14, CONNECT_USB), SV_OK);
    auto pa09 = [this] {
        LinkSession::ParameterInfo info;
        EXPECT_EQ(session->GetInfo3(0, 9, info), SV_OK);
        return info.max;
    };
    EXPECT_EQ(pa09(), "60");
    ASSERT_EQ(session->SetAccess(4), SV_OK);
    EXPECT_EQ(pa09(), "32");
    ASSERT_EQ(session->SetAccess(2), SV_OK);
    std::string type;
    EXPECT_EQ(session->GetAmplifierType(type), SV_OK);
    EXPECT_EQ(type, "VX-RK-20B-S105");
    // The variant carries the I/O extension unit's card; the standard model has none.
    std::string card;
    EXPECT_EQ(session->GetOptionCardType(card), SV_OK);
    EXPECT_EQ(card, "EXIO-16");
    ASSERT_EQ(session->SetAccess(4), SV_OK);
    EXPECT_EQ(session->GetOptionCardType(card), SV_OK);
    EXPECT_EQ(card, "----");
}

}  // namespace
