// The high-speed monitor buffering of connect type 1: the engine over the USB link to the
// simulated inverter (small description) on the simulated USB bus, whose samples follow its model.
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "inverter/buffering_operations.h"
#include "inverter/connection_context.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/trace_writer.h"
#include "inverter/usb_link.h"
#include "outside/invsim/configuration.h"
#include "outside/invsim/usb_attachment.h"
#include "platform/com/com.h"
#include "platform/named/named.h"
#include "platform/state/state_resets.h"

namespace twr::inverter {
namespace {

using namespace std::chrono_literals;
// Exercises the buffering of high-speed monitor samples from start to close over a simulated USB
// link. The fixture puts a simulated inverter with a stepped clock on the bus; a test selects
// channels, starts the buffering and steps the clock, and the engine's thread polls the samples
// into its buffer. Drain waits for that thread, Get takes the buffer's content, and End stops the
// thread and gives up the named marker that keeps other processes out. Channels and sampling time
// have to be set before Start, as a sampling time is refused while the buffering runs.
constexpr std::int32_t kProduct = 0x1E1;

// The arrays of one GetData, freed with the task allocator.
struct Batch {
    // The -1, like the E_FAIL below, is a value no successful call leaves, so a call that fills in
    // nothing is noticed.
    LONG size = -1;
    BYTE *cycle = nullptr, *trip = nullptr, *digital = nullptr;
    SHORT* analog[4] = {};
    HRESULT hr = E_FAIL;
    LONG ret = 0;
    Batch() = default;
    // A copy would hold the same pointers and free them a second time.
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    ~Batch() {
        // CoTaskMemFree accepts null, so arrays that were not handed out need no test here.
        CoTaskMemFree(cycle);
        CoTaskMemFree(trip);
        CoTaskMemFree(digital);
        for (SHORT* a : analog) CoTaskMemFree(a);
    }
};

class BufferingTest : public test::InverterFixture {
protected:
    void SetUp() override {
        test::InverterFixture::SetUp();
        description = invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json");
        // The engine takes words such as the start and stop command from this configuration, so it
        // has to be written before a link is opened.
        ASSERT_EQ(invsim::WriteInverterConfiguration(description), 0);
    }
    void TearDown() override {
        // The order matters: the context goes first because its thread may still be polling the
        // device, and the device goes before the inverters it was built on.
        context.reset();
        state::RunStateResets();
        device.reset();
        inverters.reset();
        test::InverterFixture::TearDown();
    }
    // The inverter of `station` on the bus and a USB link to it (time-out `timeout` ms); the
    // model's clock stepped, so the samples are those of the steps the test makes.
    void Connect(int station = 3, LONG address = 3, LONG timeout = 2000) {
        inverters = std::make_unique<invsim::SerialAttachment>();
        inverters->Add(description, station);
        ASSERT_TRUE(inverters->Start());
        device = std::make_unique<invsim::UsbAttachment>(*inverters, station, description.usbVendorId,
                                                         description.usbProductId);
        std::string error;
        ASSERT_TRUE(device->Start(&error)) << error;
        // From here on time moves by the step command alone, which makes the number of samples
        // exact however slow the machine is.
        ASSERT_EQ(Ctl("clock stepped"), "ok");
        context = std::make_unique<ConnectionContext>();
        LONG ret = 0;
        ASSERT_EQ(context->SetUsbProtocol(kProduct, address, 0, timeout, &ret), S_OK);
        ASSERT_EQ(context->Open(1, &ret), S_OK) << std::hex << ret;
        ASSERT_NE(context->Buffering(), nullptr);
    }
    std::string Ctl(const std::string& line) { return inverters->Control(line); }
    LONG SetData(std::vector<SHORT> digital, std::vector<SHORT> analog) {
        // A preset that is no expected result, so a call that forgets to write its code fails the
        // comparison.
        LONG ret = 0x5A5A;
        // An empty list is passed as count 0 with a null pointer, which the engine accepts.
        BufferingSetData(*context, static_cast<SHORT>(digital.size()), digital.empty() ? nullptr : digital.data(),
                         static_cast<SHORT>(analog.size()), analog.empty() ? nullptr : analog.data(), &ret);
        return ret;
    }
    LONG Start(LONG interval = 0) {
        LONG ret = 0x5A5A;
        BufferingReadStart(*context, interval, &ret);
        return ret;
    }
    LONG End() {
        LONG ret = 0x5A5A;
        BufferingReadEnd(*context, &ret);
        return ret;
    }
    void Get(Batch& b) {
        b.hr = BufferingGetData(*context, &b.size, &b.cycle, &b.trip, &b.digital, &b.analog[0], &b.analog[1],
                                &b.analog[2], &b.analog[3], &b.ret);
    }
    // Waits until the thread has taken everything the model holds (or it has ended).
    // Waits until the inverter holds no sample and, given a count, until the engine's buffer holds
    // that many (the last poll's packet appended), however slowly the machine runs.
    void Drain(std::uint32_t expected = 0) {
        // Gives up after about 20 seconds without reporting it; the caller's own check of the
        // count then fails. A thread that has ended or holds an error result stops the wait at
        // once, as it will fetch nothing more.
        for (int k = 0; k < 10000; ++k) {
            if (Ctl("sampling").find(" held 0") != std::string::npos || !context->Buffering()->ThreadRunning() ||
                context->Buffering()->ThreadResult() != 0)
                break;
            std::this_thread::sleep_for(2ms);
        }
        // An inverter that holds nothing has merely sent its last packet; the engine may not have
        // appended it yet.
        std::this_thread::sleep_for(20ms);
        // With the default of 0 this loop is skipped, since an unsigned count cannot be below 0.
        for (int k = 0; k < 5000 && context->Buffering()->SampleCount() < expected &&
                        context->Buffering()->ThreadRunning() && context->Buffering()->ThreadResult() == 0;
             ++k)
            std::this_thread::sleep_for(2ms);
    }
    // Two digital channels (running, up to frequency), three analog (frequency, current,
    // voltage), 1 ms sampling.
    void SelectRunChannels() {
        // A sample of this choice takes 8 bytes: the cycle, the byte with trip and digital bits,
        // and 2 for each of three analog values.
        ASSERT_EQ(SetData({0, 1}, {1, 2, 3}), 0);
        LONG ret = 0x5A5A;
        ASSERT_EQ(BufferingSetSamplingTime(*context, 1, &ret), S_OK);
    }

    invsim::InverterDescription description;
    std::unique_ptr<invsim::SerialAttachment> inverters;
    std::unique_ptr<invsim::UsbAttachment> device;
    std::unique_ptr<ConnectionContext> context;
};

TEST_F(BufferingTest, SetDataChecksItsArgumentsInOrderAndWritesTheSlots) {
    Connect();
    const SHORT wide[] = {1, 300};
    LONG ret = 0;
    // The array has two elements, so the count of 5 must be refused before the array is read.
    EXPECT_EQ(BufferingSetData(*context, 5, wide, 0, nullptr, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadChannelCount);
    // The count is valid now, and the 300 is refused because a selector has to fit in a byte.
    EXPECT_EQ(BufferingSetData(*context, 2, wide, 0, nullptr, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadSelector);
    EXPECT_EQ(BufferingSetData(*context, 0, nullptr, 2, nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    // The pointer is null here as well, yet the answer is the bad count, so the count is checked
    // first.
    EXPECT_EQ(BufferingSetData(*context, 0, nullptr, -1, nullptr, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadChannelCount);
    EXPECT_EQ(Ctl("usb clear-log"), "ok");
    EXPECT_EQ(SetData({}, {}), 0);
    // An empty selection is not skipped: three writes still reach the inverter, in this order.
    EXPECT_EQ(Ctl("usb log"), "ok\n8720 80FFFFFFFF000000\n8720 00FFFFFFFF000000\n8724 00000000");
    EXPECT_EQ(SetData({0, 9}, {1, 2, 3}), 0);
    // The mask shown belongs to the sampling time: it is 1 here and 4 after the time is set to 4
    // below.
    EXPECT_EQ(Ctl("sampling"), "ok idle analog 3 digital 2 mask 1 held 0");
    // One more than 16 bits can hold.
    EXPECT_EQ(BufferingSetSamplingTime(*context, 0x10000, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineOutOfRange);
    EXPECT_EQ(BufferingSetSamplingTime(*context, 4, &ret), S_OK);
    EXPECT_EQ(Ctl("sampling"), "ok idle analog 3 digital 2 mask 4 held 0");
    EXPECT_EQ(BufferingSetThreadPriority(*context, 3, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadSelector);
    EXPECT_EQ(BufferingSetThreadPriority(*context, -1, &ret), S_OK);
}

TEST_F(BufferingTest, TheInverterRunsAndTheSamplesFollowItsOutputFrequency) {
    Connect();
    SelectRunChannels();
    ASSERT_EQ(Ctl("frequency 50"), "ok");
    ASSERT_EQ(Ctl("forward"), "ok");
    ASSERT_EQ(Start(5), 0);
    // A second start is refused and leaves the running one alone; the samples below still arrive
    // without a gap.
    EXPECT_EQ(Start(5), kEngineBufferingRunning);
    LONG ret = 0;
    EXPECT_EQ(BufferingSetSamplingTime(*context, 2, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBufferingRunning);
    // GetDataInfo is answered while the buffering runs: channel 2 is the output current.
    SHORT dataNo = 0, decimals = 0, unit = 0;
    LONG fullScale = 0;
    EXPECT_EQ(BufferingGetDataInfo(*context, 2, &dataNo, &decimals, &unit, &fullScale, &ret), S_OK) << std::hex << ret;
    EXPECT_EQ(dataNo, 2);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(unit, 3);
    EXPECT_EQ(fullScale, 0xFFFF);
    EXPECT_EQ(BufferingGetDataInfo(*context, 5, &dataNo, &decimals, &unit, &fullScale, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadSelector);

    std::vector<int> hz;
    int previous = -1;
    for (int batch = 0; batch < 3; ++batch) {
        ASSERT_EQ(Ctl("step 300"), "ok");
        // A poll brings at most 255 samples, so 300 need at least two. Without the count Get could
        // run between them and return a short batch.
        Drain(300);
        Batch b;
        Get(b);
        ASSERT_EQ(b.hr, S_OK) << std::hex << b.ret;
        ASSERT_EQ(b.size, 300);
        // Three analog channels are selected, so the third array exists and the fourth pointer
        // stays null.
        ASSERT_NE(b.analog[2], nullptr);
        EXPECT_EQ(b.analog[3], nullptr);
        // The counter is one byte and runs on across the batches: the second batch starts at
        // sample 300, which reads 300 - 256 = 44.
        for (LONG i = 0; i < b.size; ++i) {
            // The cycle counter counts the samples; the frequency ramps up, never down.
            EXPECT_EQ(b.cycle[i], static_cast<BYTE>(batch * 300 + i));
            EXPECT_EQ(b.trip[i], 0);
            // The arrays are signed 16-bit but the values go up to FFFFh; without the cast a value
            // above 32767 would turn negative.
            const int f = static_cast<std::uint16_t>(b.analog[0][i]);
            EXPECT_GE(f, previous);
            previous = f;
            // Samples still at frequency 0 are left out, since the running bit is expected only
            // once there is output.
            if (f > 0) {
                EXPECT_EQ(b.digital[i] & 1, 1);  // running
            }
        }
        hz.push_back(previous);
        // Emptied: the next call has nothing.
        Batch empty;
        Get(empty);
        EXPECT_EQ(empty.hr, S_OK);
        EXPECT_EQ(empty.size, 0);
        EXPECT_EQ(empty.cycle, nullptr);
    }
    EXPECT_GT(hz[2], hz[0]);
    // The last sample is the model's output frequency now (0.01 Hz).
    const std::string monitor = Ctl("monitor 1");
    // Hundredths are padded to two digits: 1205 becomes 12.05, where plain joining would give
    // 12.5.
    EXPECT_EQ(monitor,
              "ok " + std::to_string(hz[2] / 100) + "." + (hz[2] % 100 < 10 ? "0" : "") + std::to_string(hz[2] % 100));
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(Ctl("sampling").substr(0, 7), "ok idle");
    EXPECT_FALSE(named::NamedMutex::Exists("TSINV_BUFFERING_USB_3"));
}

TEST_F(BufferingTest, StartAndEndWithoutAThreadAndWithoutTheirWords) {
    Connect();
    // ReadEnd while idle writes the stop command and reports its result.
    EXPECT_EQ(Ctl("usb clear-log"), "ok");
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(Ctl("usb log"), "ok\n8723 5A31");
    LONG ret = 0;
    // A negative interval is refused before the missing start word plays a part.
    EXPECT_EQ(BufferingReadStart(*context, -1, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineOutOfRange);
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, "BufferingStartWord"), 0);
    EXPECT_EQ(Ctl("usb clear-log"), "ok");
    // Without its start word the buffering cannot begin, and the empty log shows that nothing was
    // sent. The check after it shows that the failed start left no marker that would block later
    // ones.
    EXPECT_EQ(Start(), kEngineNotOnType);
    EXPECT_EQ(Ctl("usb log"), "ok");
    EXPECT_FALSE(named::NamedMutex::Exists("TSINV_BUFFERING_USB_3"));
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, "BufferingStopWord"), 0);
    EXPECT_EQ(End(), kEngineNotOnType);
    // The log was last cleared before the failed start, so it covers both calls: neither sent
    // anything.
    EXPECT_EQ(Ctl("usb log"), "ok");
}

TEST_F(BufferingTest, ASecondProcessIsRefusedWhileTheFirstBuffers) {
    Connect();
    SelectRunChannels();
    ASSERT_EQ(Start(), 0);
    // The marker is a named mutex with the station in its name, which is how another process
    // learns that this inverter is taken.
    EXPECT_TRUE(named::NamedMutex::Exists("TSINV_BUFFERING_USB_3"));
    const std::string out = (tempDir / "client.out").string();
    const pid_t pid = test::SpawnProgram("buffering_client", {std::to_string(kProduct), "3"}, out);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The client returns 0 once its link is open, so the refusal shows in the printed codes and
    // not in the exit status.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(out), "start 80020006 end 80020006\n");
    // The client's end was refused too; had it been carried out, it would have stopped the
    // sampling of this process.
    EXPECT_EQ(Ctl("sampling").substr(0, 10), "ok running");
    EXPECT_EQ(End(), 0);
    // Once the first has ended, the second buffers.
    const pid_t again = test::SpawnProgram("buffering_client", {std::to_string(kProduct), "3"}, out);
    ASSERT_EQ(waitpid(again, &status, 0), again);
    EXPECT_EQ(ReadFile(out), "start 00000000 end 00000000\n");
}

TEST_F(BufferingTest, AnAnalogCountChangeEndsTheThreadAfterTheEarlierSamplesAreHandedOut) {
    Connect();
    ASSERT_EQ(SetData({0}, {1, 2}), 0);
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(Ctl("step 40"), "ok");
    Drain(40);
    // Changes the inverter's selection behind the engine's back, so later packets carry three
    // analog values where the engine expects two.
    ASSERT_EQ(Ctl("sampling-analog 3"), "ok");
    ASSERT_EQ(Ctl("step 10"), "ok");
    // Waits up to a second for the thread to meet the changed packet; its result is 0 as long as
    // it works normally.
    for (int k = 0; k < 500 && context->Buffering()->ThreadResult() == 0; ++k) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(context->Buffering()->ThreadResult(), kEngineWrongAnswer);
    Batch first;
    Get(first);
    EXPECT_EQ(first.hr, S_OK);
    // The 40 samples from before the change are still handed out with success. The error is
    // reported by the next call, when the buffer is empty.
    EXPECT_EQ(first.size, 40);
    EXPECT_NE(first.analog[1], nullptr);
    EXPECT_EQ(first.analog[2], nullptr);
    Batch then;
    Get(then);
    EXPECT_EQ(then.hr, S_FALSE);
    EXPECT_EQ(then.ret, kEngineWrongAnswer);
    EXPECT_EQ(then.size, 0);
    // The marker stays until ReadEnd.
    EXPECT_EQ(Start(), kEngineBufferingRunning);
    // End returns 0 although the thread had failed, and clears the state so that a new start is
    // accepted.
    EXPECT_EQ(End(), 0);
    EXPECT_EQ(Start(), 0);
    Batch cleared;
    // The new run must not inherit the error of the one before.
    Get(cleared);
    EXPECT_EQ(cleared.hr, S_OK);
}

TEST_F(BufferingTest, ATripEndsTheThreadWithTheErrorPacketAfterTheSamplesBeforeIt) {
    Connect();
    SelectRunChannels();
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(Ctl("step 20"), "ok");
    // The trip takes one sample itself, the 21st. The 20 steps after it add nothing, as the thread
    // ends with the error packet.
    ASSERT_EQ(Ctl("trip 48"), "ok");
    ASSERT_EQ(Ctl("step 20"), "ok");
    for (int k = 0; k < 500 && context->Buffering()->ThreadResult() == 0; ++k) std::this_thread::sleep_for(2ms);
    EXPECT_EQ(context->Buffering()->ThreadResult(), kEngineBufferingErrorPacket);
    Batch b;
    Get(b);
    ASSERT_EQ(b.hr, S_OK);
    ASSERT_EQ(b.size, 21);  // 20 samples and the one taken at the trip
    // Index 19 is the last sample before the trip and index 20 the one taken at it.
    EXPECT_EQ(b.trip[19], 0);
    EXPECT_EQ(b.trip[20], 1);
    Batch then;
    Get(then);
    EXPECT_EQ(then.ret, kEngineBufferingErrorPacket);
}

TEST_F(BufferingTest, AStreamPast3MBEndsWithTheBufferFullAndNothingBeyond) {
    Connect();
    // One byte of cycle, one with trip and digital bits, and four analog values of 2 bytes.
    ASSERT_EQ(SetData({0, 1, 2, 3}, {1, 2, 3, 5}), 0);  // 10 bytes a sample
    ASSERT_EQ(Start(), 0);
    // Faster than the poller: the buffer grows in 64 KB steps.
    ASSERT_EQ(Ctl("step 20000"), "ok");
    Drain(20000);
    EXPECT_EQ(context->Buffering()->SampleCount(), 20000u);
    // 20000 samples are 200,000 bytes; three steps of 65,536 hold 196,608, so a fourth is needed.
    EXPECT_EQ(context->Buffering()->Capacity(), 4 * kBufferingStep);
    // Together with the first 20000 this makes 320,000 samples or 3,200,000 bytes, more than the
    // 3,145,728 of 48 steps, so the buffer must run full.
    for (int k = 0; k < 30; ++k) ASSERT_EQ(Ctl("step 10000"), "ok");
    // About 1,250 polls of 255 samples.
    for (int k = 0; k < 6000 && context->Buffering()->ThreadResult() == 0; ++k) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(context->Buffering()->ThreadResult(), kEngineBufferingFull);
    const std::uint32_t n = context->Buffering()->SampleCount();
    EXPECT_LE(n * 10u, kBufferingLimit);
    // A packet that does not fit is not taken, so the space left over is smaller than one full
    // packet of 2,550 bytes.
    EXPECT_GT(n * 10u + 255u * 10u, kBufferingLimit);
    EXPECT_EQ(context->Buffering()->Capacity(), 48 * kBufferingStep);
    Batch b;
    Get(b);
    ASSERT_EQ(b.hr, S_OK);
    // A full buffer ends the thread but loses nothing collected until then.
    EXPECT_EQ(static_cast<std::uint32_t>(b.size), n);
    EXPECT_EQ(b.cycle[n - 1], static_cast<BYTE>(n - 1));
}

TEST_F(BufferingTest, AnUnpluggedInverterEndsTheThreadWithTheDeviceGone) {
    Connect();
    SelectRunChannels();
    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(Ctl("step 10"), "ok");
    // The ten samples must be in the engine's buffer before the device goes, or the size checked
    // below would depend on timing.
    Drain(10);
    ASSERT_TRUE(device->Unplug());
    // Allows up to 10 seconds, well beyond the link's time-out of 2 seconds that a poll may have
    // to sit out.
    for (int k = 0; k < 500 && context->Buffering()->ThreadResult() == 0; ++k) std::this_thread::sleep_for(20ms);
    // A poll whose transfer fails gives the link's 257; one after the removal was noticed, 1004.
    const std::int32_t result = context->Buffering()->ThreadResult();
    EXPECT_TRUE(result == LinkErrorCode(kUsbNoExchange) || result == kEngineWrongAnswer) << std::hex << result;
    Batch b;
    Get(b);
    EXPECT_EQ(b.size, 10);
    LONG ret = 0;
    // There is no End before this: Close alone has to clear up after the failed thread and give up
    // the marker.
    EXPECT_EQ(context->Close(&ret), S_OK);
    EXPECT_FALSE(named::NamedMutex::Exists("TSINV_BUFFERING_USB_3"));
}

TEST_F(BufferingTest, StationAnyPollsWithStation00AndNamesItsMarkerWith9999) {
    // The link is opened without naming a station, so the marker's name cannot carry a station
    // number and uses 9999.
    Connect(0, kUsbSingleInverter);
    EXPECT_EQ(context->Buffering()->StationCode(), "00");
    EXPECT_EQ(context->Buffering()->MarkerName(), "TSINV_BUFFERING_USB_9999");
    ASSERT_EQ(SetData({}, {}), 0);
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(named::NamedMutex::Exists("TSINV_BUFFERING_USB_9999"));
    ASSERT_EQ(Ctl("step 10"), "ok");
    Drain(10);
    Batch b;
    Get(b);
    EXPECT_EQ(b.size, 10);  // packets of type FEh: no analog arrays
    // The digital array comes even with no channel selected, as its byte is part of a record
    // without analog values.
    EXPECT_NE(b.digital, nullptr);
    EXPECT_EQ(b.analog[0], nullptr);
    EXPECT_EQ(End(), 0);
}

TEST_F(BufferingTest, CloseDuringADelayedPollFreesTheEngineOnlyAfterTheThreadEnded) {
    // The time-out of 4000 ms is longer than the delay of 1500 ms, so the poll is answered late
    // and does not fail.
    Connect(3, 3, 4000);
    SelectRunChannels();
    ASSERT_EQ(device->Control("delay-next 1500"), "ok");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Start(), 0);
    // Gives the thread time to enter the delayed poll, so that Close meets it in the middle of the
    // transfer.
    std::this_thread::sleep_for(100ms);
    LONG ret = 0;
    EXPECT_EQ(context->Close(&ret), S_OK);
    // Returning earlier would mean that Close did not wait for the poll. The 100 ms below the
    // delay are tolerance for timing.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 1400ms);
    EXPECT_EQ(context->Buffering(), nullptr);
    EXPECT_FALSE(named::NamedMutex::Exists("TSINV_BUFFERING_USB_3"));
}

TEST_F(BufferingTest, TheMarkerLinesAreDetailLines) {
    for (const DWORD level : {1u, 2u}) {
        SCOPED_TRACE(level);
        SetLogKey(level, 0, 0);
        // Lines of the pass before would otherwise satisfy the searches below.
        std::filesystem::remove(TraceFile());
        AcquireTraceWriter();
        Connect();
        LONG ret = 0;
        ASSERT_EQ(BufferingSetThreadPriority(*context, 1, &ret), S_OK);
        ASSERT_EQ(Start(), 0);
        EXPECT_EQ(End(), 0);
        // The context goes before the trace writer is released, so lines written while it closes
        // still reach the file that is read next.
        context.reset();
        ReleaseTraceWriter();
        const std::string trace = ReadFile(TraceFile());
        EXPECT_NE(trace.find("@Thread Start (Priority=1)"), std::string::npos);
        EXPECT_NE(trace.find("@Thread End (Ret=00000000h)"), std::string::npos);
        const bool detail = trace.find("_Lock SouceName=\"TSINV_BUFFERING_USB_3\"") != std::string::npos;
        EXPECT_EQ(detail, level == 2);
        EXPECT_EQ(trace.find("_Unlock SouceName=\"TSINV_BUFFERING_USB_3\"") != std::string::npos, level == 2);
        // The next pass calls Connect again, so this one is taken down here in the order that
        // TearDown uses.
        state::RunStateResets();
        device.reset();
        inverters.reset();
    }
}

TEST_F(BufferingTest, OtherLinksHaveNoBufferingAndGetDataWithoutSamplesIsEmpty) {
    AttachSerial();
    ConnectionContext serial;
    LONG ret = 0;
    ASSERT_EQ(serial.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    ASSERT_EQ(serial.Open(0, &ret), S_OK) << std::hex << ret;
    SHORT dataNo = 0, decimals = 0, unit = 0;
    LONG fullScale = 0;
    EXPECT_EQ(BufferingGetDataInfo(serial, 2, &dataNo, &decimals, &unit, &fullScale, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    EXPECT_EQ(BufferingReadStart(serial, 0, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    serial.Close(&ret);
    // After Close the answer changes from the wrong link type to not open, so the open state is
    // checked first.
    EXPECT_EQ(BufferingReadEnd(serial, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);

    Connect();
    Batch b;
    // No start has been made: this succeeds with size 0 and null arrays, the same answer as for a
    // buffer already emptied.
    Get(b);
    EXPECT_EQ(b.hr, S_OK);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.cycle, nullptr);
    EXPECT_EQ(b.analog[0], nullptr);
}

TEST(BufferedSampleTest, ARecordIsDecodedIntoItsFields) {
    // The second byte, 95h, splits into the top bit, the trip, and the lower seven bits, 15h, the
    // digital channels. Analog values have the high byte first: 12h 34h is 1234h.
    const unsigned char record[] = {5, 0x95, 0x12, 0x34, 0xFF, 0x01};
    const BufferedSample s = DecodeSampleRecord(record, 2);
    EXPECT_EQ(s.cycle, 5);
    EXPECT_EQ(s.trip, 1);
    EXPECT_EQ(s.digital, 0x15);
    EXPECT_EQ(s.analog[0], 0x1234);
    EXPECT_EQ(s.analog[1], 0xFF01);
    // The record has two analog values, and the field of a channel it lacks is 0.
    EXPECT_EQ(s.analog[2], 0);
}

}  // namespace
}  // namespace twr::inverter
