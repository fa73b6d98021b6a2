// The serial link over a pseudo-terminal mapped as COM port 3, with the simulated inverter (station
// 0, 19200 baud, CR) on the far end; a second process runs the client program over the shared
// library.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "inverter/client_process.h"
#include "inverter/link_frame.h"
#include "inverter/serial_link.h"
#include "outside/invsim/description.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/sioport/pseudo_terminal.h"
#include "platform/installation/installation.h"
#include "platform/named/named.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

// Runs the serial link's exported calls against a simulated inverter and checks the results, the
// error codes, the line's rate and the state that processes share. The fixture starts the
// simulator, writes its device path to the registry as port 3 and wraps the calls so that a test
// gets result, error and data together. A test opens the port, often arms a fault through the
// simulator's control text, then exchanges frames and closes. Holder counts and owner ids are read
// straight from shared memory, so their names and layout here must match the library's. The tests
// with a second process drive it by text commands.
extern char** environ;

namespace twr::inverter {
namespace {

using Outcome = test::ClientOutcome;

// The number is also spelled out in the registry value name, the semaphore name, the refusal cases
// and the client's open commands, so changing this constant alone would split the tests between
// two ports.
constexpr std::int32_t kPort = 3;
// The station text of station 0 with a 4-character command, and with a 2-character one.
const char* const kExt = "64";
const char* const kShort = "00";

class SerialLinkTest : public test::TwrFixture {
protected:
    // The simulator is started before its path is mapped, so a later open finds the far end
    // running. A fatal failure here keeps the test body from running, but TearDown still runs, and
    // resetting an empty pointer there does no harm.
    void SetUp() override {
        test::TwrFixture::SetUp();
        line = std::make_unique<invsim::SerialAttachment>();
        line->Add(invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json"), 0);
        ASSERT_TRUE(line->Start());
        MapPort(line->DevicePath());
    }
    void TearDown() override {
        line.reset();
        test::TwrFixture::TearDown();
    }
    void MapPort(const std::string& device) {
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", device), 0);
    }
    // The defaults match what the simulated inverter listens to. EXPECT is used because an ASSERT
    // cannot stand in a function that returns a value; a failed open is therefore reported and the
    // test goes on with whatever handle was left, initially 0.
    std::int32_t Open(std::int32_t baud = 19200, std::int32_t timeoutMs = 2000) {
        std::int32_t handle = 0, error = -1;
        EXPECT_EQ(InvOpen(kPort, baud, 8, 2, 2, 0, 1, timeoutMs, &handle, &error), 1) << error;
        return handle;
    }
    Outcome Read(std::int32_t handle, const char* command, std::int32_t length, bool analogMonitor = false,
                 const std::string& data = "") {
        Outcome o;
        // Filled with 'x' so that a failed read can be told from one that copied something: the
        // error tests expect all 12 characters still to be 'x'.
        std::string answer(static_cast<std::size_t>(length), 'x');
        const auto read = analogMonitor ? InvRead_AnalogMonitor : InvRead;
        o.result = read(handle, 1, kExt, command, data.data(), static_cast<std::int32_t>(data.size()), answer.data(),
                        length, &o.error);
        o.data = answer;
        return o;
    }
    // The flag chooses the extended argument and the station text together, because they must
    // agree with the command's length: "8007" goes with true, "FA" with false.
    Outcome Write(std::int32_t handle, bool extended, const char* command, const std::string& data) {
        Outcome o;
        o.result = InvWrite(handle, extended ? 1 : 0, extended ? kExt : kShort, command, data.data(),
                            static_cast<std::int32_t>(data.size()), &o.error);
        return o;
    }
    // The processes that hold port 3, as the library's shared section counts them.
    std::uint32_t Holders() {
        // One 4-byte count per port, 63 in all, with port 3 at index 2. The count is copied before
        // the detach ends this use of the view. A failed attach gives 0xFFFFFFFF, which cannot
        // pass for "no holders".
        auto* counters = static_cast<std::uint32_t*>(named::SharedDataSection::Attach("SerialLink", 63 * 4));
        const std::uint32_t n = counters != nullptr ? counters[kPort - 1] : 0xFFFFFFFFu;
        named::SharedDataSection::Detach("SerialLink");
        return n;
    }
    // The owner ids recorded for port 3.
    std::vector<std::uint32_t> Owners() {
        // The ids are 4-byte slots, 256 to a port. For port 3 the first index is 64512 / 4 + 2 *
        // 256 = 16640 and the last 16895. A slot of 0 is free and is skipped, so gaps do not
        // matter. A mapping that does not exist gives an empty list, the same as no owners.
        named::NamedFileMapping mapping;
        std::vector<std::uint32_t> owners;
        if (!mapping.Open("SharedMomoryForSerialLink")) return owners;
        const auto* slots = static_cast<const std::uint32_t*>(mapping.View());
        for (int i = 0; i < 256; ++i)
            if (const std::uint32_t id = slots[64512 / 4 + (kPort - 1) * 256 + i]; id != 0) owners.push_back(id);
        return owners;
    }
    std::string Ctl(const std::string& command) { return line->Control(command); }

    std::unique_ptr<invsim::SerialAttachment> line;
};

const std::string kParameter7 = "000700003222";  // number, value 50, attribute (1 decimal, unit 2)

TEST_F(SerialLinkTest, ReadsAndWritesTheInvertersParameters) {
    const std::int32_t h = Open();
    Outcome o = Read(h, "0007", 12);
    EXPECT_EQ(o.result, 1) << o.error;
    EXPECT_EQ(o.data, kParameter7);
    // The value digits are hexadecimal: 64 is 100, which the simulator confirms below in decimal.
    // The read returns the new value with the attribute 22 unchanged.
    EXPECT_EQ(Write(h, true, "8007", "00006400").result, 1);
    EXPECT_EQ(Read(h, "0007", 12).data, "000700006422");
    EXPECT_EQ(Ctl("get 7"), "ok 100");
    // A 2-character command: the run command.
    o = Write(h, false, "FA", "02");
    EXPECT_EQ(o.result, 1) << o.error;
    // A search from the end limited to position 0 is a prefix test, so whatever follows in the
    // state text is ignored.
    EXPECT_EQ(Ctl("state").rfind("ok run forward", 0), 0u);
    std::int32_t error = -1;
    EXPECT_EQ(InvClose(h, &error), 1);
    EXPECT_EQ(Holders(), 0u);
}

TEST_F(SerialLinkTest, OpenRefusesValuesOutsideTheAcceptedAndOpensNothing) {
    // Each case changes one argument of an otherwise accepted open, so the 1001 can come from that
    // argument alone. Ports 0 and 64 lie just outside the 63 that have a count.
    struct Case {
        const char* what;
        std::int32_t port, baud, bits, parity, stop, wait, crLf;
    } cases[] = {
        {"port 0", 0, 19200, 8, 2, 2, 0, 1},     {"port 64", 64, 19200, 8, 2, 2, 0, 1},
        {"57600 baud", 3, 57600, 8, 2, 2, 0, 1}, {"6 data bits", 3, 19200, 6, 2, 2, 0, 1},
        {"parity 3", 3, 19200, 8, 3, 2, 0, 1},   {"1 stop bit code", 3, 19200, 8, 2, 1, 0, 1},
        {"wait 16", 3, 19200, 8, 2, 2, 16, 1},   {"CR/LF mode 3", 3, 19200, 8, 2, 2, 0, 3},
    };
    for (const Case& c : cases) {
        std::int32_t handle = 0, error = 0;
        EXPECT_EQ(InvOpen(c.port, c.baud, c.bits, c.parity, c.stop, c.wait, c.crLf, 500, &handle, &error), 0) << c.what;
        EXPECT_EQ(error, 1001) << c.what;
        EXPECT_EQ(handle, 0) << c.what;
        EXPECT_EQ(Holders(), 0u) << c.what;
    }
    // Handles that are no open port of this process.
    const std::int32_t h = Open();
    // With one port open, h + 1 was never handed out, and 0 is what a refused open leaves in the
    // handle.
    for (const std::int32_t unknown : {0, h + 1}) {
        Outcome o = Read(unknown, "0007", 12);
        EXPECT_EQ(o.error, 1003);
        std::int32_t error = 0;
        EXPECT_EQ(InvClose(unknown, &error), 0);
        EXPECT_EQ(error, 1003);
    }
    // A device that is not there.
    MapPort(tempDir / "no such device");
    std::int32_t handle = 0, error = 0;
    EXPECT_EQ(InvOpen(4, 19200, 8, 2, 2, 0, 1, 500, &handle, &error), 0);
    EXPECT_EQ(error, 1002);
}

TEST_F(SerialLinkTest, TheSlowestRatesAreOpened) {
    const std::int32_t h = Open(300);
    EXPECT_NE(h, 0);
    EXPECT_EQ(line->LineNow().rate, 300);
    std::int32_t error = 0;
    // Closed in between so that 600 is set by a fresh open and not by a change to a port that is
    // already open.
    ASSERT_EQ(InvClose(h, &error), 1);
    Open(600);
    EXPECT_EQ(line->LineNow().rate, 600);
}

TEST_F(SerialLinkTest, BadAnswersGiveTheirErrorsAndTheLinkGoesOn) {
    const std::int32_t h = Open(19200, 400);
    const std::string nak(1, kNak);
    // The control text arms the simulator, and the two flags choose the request that meets the
    // fault. An answer that arrives but is malformed gives 258, none within the time-out gives
    // 257, and a refusal gives an error that depends on its code.
    struct Case {
        const char* what;
        std::string control;
        bool write;
        bool extended;
        std::int32_t error;
    } cases[] = {
        {"a wrong sum of the right length", "corrupt-sum", false, true, 258},
        {"a refusal B", "refuse 11", true, false, 26},
        {"a refusal 3", "refuse 3", true, false, 3},
        {"an extended refusal 0B", "refuse 11", false, true, 26},
        {"an answer cut after 3 bytes", "cut 3", false, true, 258},
        {"a write answered by 3 bytes that are not ACK", "raw 3634300D", true, true, 258},
        {"a silent inverter", "silent on", false, true, 257},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Ctl(c.control), "ok") << c.what;
        Outcome o = c.write ? Write(h, c.extended, c.extended ? "8007" : "FA", c.extended ? "00006400" : "02")
                            : Read(h, "0007", 12);
        EXPECT_EQ(o.result, 0) << c.what;
        EXPECT_EQ(o.error, c.error) << c.what;
        if (!c.write) {
            EXPECT_EQ(o.data, std::string(12, 'x')) << c.what << ": nothing is copied";
        }
        // Sent after each case, though only the silent one needs it: the other faults spend
        // themselves on one answer, as the good read below requires.
        ASSERT_EQ(Ctl("silent off"), "ok");
        // What is left of a cut answer goes by before the next request.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        o = Read(h, "0007", 12);
        EXPECT_EQ(o.result, 1) << c.what << ": the next read, error " << o.error;
    }
    // An acknowledgement of any station text is one.
    ASSERT_EQ(Ctl("raw 0636340D"), "ok");
    EXPECT_EQ(Write(h, true, "8007", "00006400").result, 1);
}

TEST_F(SerialLinkTest, AnalogMonitorAnswersMayCarryFourMoreCharacters) {
    const std::int32_t h = Open();
    // 8 data characters, then ETX.
    Outcome o = Read(h, "0425", 8, true, "0000FF00");
    EXPECT_EQ(o.result, 1) << o.error;
    EXPECT_EQ(o.data.substr(0, 7), "0000FF0");
    // 12 data characters: the sum covers all of them, the first 8 are returned.
    o = Read(h, "0007", 8, true);
    EXPECT_EQ(o.result, 1) << o.error;
    // Of the 12 characters 000700003222 the caller gets 00070000; the last four count for the sum
    // but are dropped.
    EXPECT_EQ(o.data, kParameter7.substr(0, 8));
    ASSERT_EQ(Ctl("corrupt-sum"), "ok");
    EXPECT_EQ(Read(h, "0007", 8, true).error, 258);
    // The plain read of the same answer takes 8 characters and finds no sum there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Read(h, "0007", 8).error, 258);
}

TEST_F(SerialLinkTest, CommandDataFramesCallerBytesAndReturnsTheRawAnswer) {
    std::int32_t h = Open(19200, 300);
    char answer[256];
    std::int32_t length = -1, error = -1;
    // An ENQ frame of the caller's bytes: the inverter's data answer comes back whole.
    const std::string body = std::string(kExt) + "00070";
    ASSERT_EQ(InvCommandData(h, 0, 0, body.data(), static_cast<std::int32_t>(body.size()), answer, &length, &error), 1)
        << error;
    // The whole frame is 1 + 2 + 12 + 1 + 2 + 1 = 19 bytes. The sum covers the station text, the
    // data and ETX, but not STX.
    EXPECT_EQ(std::string(answer, static_cast<std::size_t>(length)),
              std::string(1, kStx) + kExt + kParameter7 + kEtx + LinkChecksum(kExt + kParameter7) + "\r");
    // Closed before port 3 is mapped to another device, so that the next open is a first one and
    // not a second use of the inverter's line.
    ASSERT_EQ(InvClose(h, &error), 1);

    // On a line of the test's own: STX, the bytes, their sum, CR; of 300 bytes back, 256.
    sioport::PseudoTerminal probe;
    ASSERT_TRUE(sioport::OpenPseudoTerminal(probe));
    MapPort(probe.path);
    h = Open(19200, 300);
    std::string reply(300, '\0');
    // A repeating alphabet, so that a lost or shifted byte shows in the comparison.
    for (std::size_t k = 0; k < reply.size(); ++k) reply[k] = static_cast<char>('A' + k % 26);
    // The reply is queued before the request goes out, which spares the test a second thread. It
    // relies on the call keeping input that is already waiting.
    ASSERT_EQ(::write(probe.master, reply.data(), reply.size()), 300);
    ASSERT_EQ(InvCommandData(h, 3, 0, "AB", 2, answer, &length, &error), 1) << error;
    EXPECT_EQ(length, 256);
    EXPECT_EQ(std::string(answer, 256), reply.substr(0, 256));
    char sent[16];
    const ssize_t n = ::read(probe.master, sent, sizeof sent);
    // The literal is split because a hex escape takes in all hex digits that follow: "\x02AB"
    // would be read as a single escape.
    EXPECT_EQ(std::string(sent, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
              "\x02"
              "AB" +
                  LinkChecksum("AB") + "\r");
    std::int32_t received = 0;
    // Nothing to send, so this only receives: 300 - 256 = 44 bytes are left. Fewer bytes than the
    // 256 asked for still count as success.
    ASSERT_EQ(InvSendReceive(h, nullptr, 0, answer, 256, &received, &error), 1);
    EXPECT_EQ(received, 44) << "the rest of the answer";
    // Nothing back: 257.
    ASSERT_EQ(InvCommandData(h, 9, 1, "AB", 2, answer, &length, &error), 0);
    EXPECT_EQ(error, 257);
    // The three bytes are A, B and CR. They are on the line although the call failed, since the
    // time-out came after the sending.
    EXPECT_EQ(::read(probe.master, sent, sizeof sent), 3) << "no lead byte, no sum";
    sioport::ClosePseudoTerminal(probe);
}

TEST_F(SerialLinkTest, EveryExchangeWaitsForThePortsSemaphore) {
    const std::int32_t h = Open(19200, 200);
    // The same named semaphore the library uses for port 3, so holding it here stands in for
    // another process in the middle of an exchange.
    named::NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create("Semaphore3ForSerialLink", 1, 1));
    std::int32_t received = -1, error = -1;
    // Both lengths 0: nothing on the line, the semaphore taken and given back.
    EXPECT_EQ(InvSendReceive(h, nullptr, 0, nullptr, 0, &received, &error), 1);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(error, 0);
    // A wait of 0 succeeds only if the exchange above gave the semaphore back. From here until the
    // release the test holds it.
    ASSERT_EQ(semaphore.Wait(0), named::WaitResult::Acquired);
    // Held elsewhere for the whole time-out: 257, nothing sent.
    EXPECT_EQ(InvSendReceive(h, "x", 1, nullptr, 0, &received, &error), 0);
    EXPECT_EQ(error, 257);
    EXPECT_EQ(Read(h, "0007", 12).error, 257);
    ASSERT_TRUE(semaphore.Release());
    // Raw: the request as it is, the answer as it comes.
    const std::string request = BuildLinkFrame(true, kExt, "0007", 0, "", 1);
    // Exactly one answer frame. The data starts at offset 3, after STX and the two station
    // characters.
    char in[19];
    ASSERT_EQ(
        InvSendReceive(h, request.data(), static_cast<std::int32_t>(request.size()), in, sizeof in, &received, &error),
        1);
    EXPECT_EQ(std::string(in, static_cast<std::size_t>(received)).substr(3, 12), kParameter7);
    EXPECT_EQ(Ctl("counts"), "ok\n0007 1") << "the held exchanges sent nothing";
}

TEST_F(SerialLinkTest, ASecondOpenInOneProcessChangesTheLineAndCounts) {
    const std::int32_t h = Open(19200, 300);
    // The second open returns the same handle but puts its own rate on the line. The holder count
    // stays at 1 because it counts processes, not opens; the process must still close once for
    // each open before the port is let go.
    EXPECT_EQ(Open(9600, 300), h);
    EXPECT_EQ(line->LineNow().rate, 9600);
    EXPECT_EQ(Read(h, "0007", 12).error, 257) << "the inverter listens at 19200";
    EXPECT_EQ(Holders(), 1u);
    std::int32_t error = 0;
    ASSERT_EQ(InvClose(h, &error), 1);
    EXPECT_EQ(Holders(), 1u);
    ASSERT_EQ(InvClose(h, &error), 1);
    EXPECT_EQ(Holders(), 0u);
    EXPECT_EQ(InvClose(h, &error), 0);
    EXPECT_EQ(error, 1003);
}

TEST_F(SerialLinkTest, TwoProcessesShareThePortWithoutMixingFrames) {
    test::ClientProcess other({TWR_SERIAL_LINK_CLIENT, TWR_SERIAL_LINK_LIBRARY});
    const Outcome opened = other.Ask("open 3 19200 8 2 2 0 1 5000");
    ASSERT_EQ(opened.result, 1) << opened.error;
    EXPECT_EQ(Holders(), 1u);
    // The long time-out covers the waits for the other process's turns, so a lost round points to
    // mixed frames and not to impatience.
    const std::int32_t h = Open(19200, 5000);
    EXPECT_EQ(Holders(), 2u);
    EXPECT_EQ(Owners().size(), 2u);
    constexpr int kRounds = 40;
    int matched = 0;
    // Ask returns only when the client has answered, so this process reads on a thread of its own
    // to make the two overlap. The total is looked at after the join.
    std::thread mine([&] {
        for (int k = 0; k < kRounds; ++k) matched += Read(h, "0007", 12).data == kParameter7 ? 1 : 0;
    });
    const Outcome theirs =
        other.Ask("reads " + opened.data + " " + std::to_string(kRounds) + " 1 64 0007 12 " + kParameter7);
    mine.join();
    EXPECT_EQ(matched, kRounds);
    EXPECT_EQ(theirs.data, std::to_string(kRounds));
    // The first closes; the port stays open for the second.
    ASSERT_EQ(other.Ask("close " + opened.data).result, 1);
    EXPECT_EQ(Holders(), 1u);
    EXPECT_EQ(Read(h, "0007", 12).data, kParameter7);
    std::int32_t error = 0;
    ASSERT_EQ(InvClose(h, &error), 1);
    EXPECT_EQ(Holders(), 0u);
    EXPECT_TRUE(Owners().empty());
}

TEST_F(SerialLinkTest, TheLatestOpenSetsTheLineForEveryUser) {
    const std::int32_t h = Open(19200, 300);
    test::ClientProcess other({TWR_SERIAL_LINK_CLIENT, TWR_SERIAL_LINK_LIBRARY});
    const Outcome opened = other.Ask("open 3 9600 8 2 2 0 1 300");
    ASSERT_EQ(opened.result, 1) << opened.error;
    EXPECT_EQ(line->LineNow().rate, 9600);
    // This handle was opened at 19200 and still fails, because the rate belongs to the line and
    // not to the handle.
    EXPECT_EQ(Read(h, "0007", 12).error, 257);
    EXPECT_EQ(other.Ask("read " + opened.data + " 1 64 0007 - 12").error, 257);
    // Back to the inverter's rate, by either user, for both.
    EXPECT_EQ(other.Ask("open 3 19200 8 2 2 0 1 300").result, 1);
    EXPECT_EQ(Read(h, "0007", 12).data, kParameter7);
}

TEST_F(SerialLinkTest, HoldersThatDiedAreTakenOffAtTheNextOpen) {
    // This process has the library loaded throughout, so its shared counts outlive the holder.
    AttachSerialLinkState();
    {
        test::ClientProcess other({TWR_SERIAL_LINK_CLIENT, TWR_SERIAL_LINK_LIBRARY});
        ASSERT_EQ(other.Ask("open 3 19200 8 2 2 0 1 2000").result, 1);
        const Outcome pid = other.Ask("pid");
        EXPECT_EQ(Owners(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(std::stoul(pid.data))});
        // Killed without a close, so nothing takes its count or its owner id away.
        other.Kill();
    }
    EXPECT_EQ(Holders(), 1u) << "a killed holder leaves its count";
    // The open drops the dead process before adding this one: the count is 1 and not 2, and the
    // only owner left is this process.
    const std::int32_t h = Open();
    EXPECT_EQ(Holders(), 1u);
    EXPECT_EQ(Owners(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(::getpid())});
    EXPECT_EQ(Read(h, "0007", 12).data, kParameter7);
    std::int32_t error = 0;
    ASSERT_EQ(InvClose(h, &error), 1);
    EXPECT_EQ(Holders(), 0u);
}

}  // namespace
}  // namespace twr::inverter
