/*
 * Collects samples that an inverter buffers and sends over USB: a thread polls the link, appends
 * the raw records to one growing buffer, and GetData decodes them into arrays for the caller. The
 * channels, sampling time and priority are set first, then ReadStart starts the inverter and the
 * thread, and ReadEnd stops both. A named mutex per station marks a reading in progress, and the
 * settings are refused while it exists. `data_` guards the buffer, its counts and the thread's
 * result; `stopLock_` guards the stop flag. The entry points at the end check pointers, find the
 * engine and turn its code into an HRESULT.
 */
#include "inverter/buffering_operations.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "inverter/inverter_words.h"
#include "inverter/operation_frame.h"
#include "inverter/trace_writer.h"
#include "inverter/usb_link.h"
#include "platform/named/named.h"

namespace twr::inverter {

namespace {

constexpr const char* kPollCommand = "0100";
constexpr std::uint8_t kPacketNoAnalog = 0xFE, kPacketError = 0xFF;

// The name depends on the station alone, so two engines for the same station meet at the same
// marker.
std::string MarkerNameOf(LONG station) {
    char name[64];
    std::snprintf(name, sizeof name, "TSINV_BUFFERING_USB_%lu", static_cast<unsigned long>(station));
    return name;
}

std::string StationCodeOf(LONG station) {
    std::string text;
    if (!StationToHex(station == kUsbSingleInverter ? 0 : station, 2, text)) text = "00";
    return text;
}

// The engine of an open USB link, or the code that stops the method.
BufferingEngine* EngineOf(const ConnectionContext& c, std::int32_t& code) {
    // `code` is set on every path, so the entry points can pass it on whether or not an engine
    // comes back.
    code = operation::Common(c, false);
    if (code != kEngineOk) return nullptr;
    BufferingEngine* engine = c.Buffering();
    if (engine == nullptr) code = kEngineNotOnType;
    return engine;
}

// The values are the Windows thread priority levels from idle to time critical; one in between,
// such as 3, is refused.
bool AllowedPriority(LONG p) {
    for (const LONG a : {-15L, -2L, -1L, 0L, 1L, 2L, 15L})
        if (p == a) return true;
    return false;
}

}  // namespace

// Byte 0 is the cycle, byte 1 holds the trip flag in its top bit and the digital channels below
// it, then each analog value follows with its high byte first. With one analog channel, 05 83 01
// F4 gives cycle 5, trip 1, digital 3 and analog 500.
BufferedSample DecodeSampleRecord(const unsigned char* record, int analogCount) {
    BufferedSample s;
    s.cycle = record[0];
    s.trip = (record[1] & 0x80) ? 1 : 0;
    s.digital = record[1] & 0x7F;
    for (int k = 0; k < analogCount && k < 4; ++k)
        s.analog[k] = static_cast<std::uint16_t>(record[2 + 2 * k] << 8 | record[3 + 2 * k]);
    return s;
}

BufferingEngine::BufferingEngine(std::int32_t deviceHandle, LONG station)
    : device_(deviceHandle), markerName_(MarkerNameOf(station)), stationCode_(StationCodeOf(station)) {}

// The thread must have ended before the buffer is freed, because it appends to it.
BufferingEngine::~BufferingEngine() {
    StopThread();
    ReleaseMarker();
    std::free(buffer_);
}

// Tests that the marker exists, not who made it: a reading by another engine on this station also
// counts as busy.
bool BufferingEngine::Idle() const { return !named::NamedMutex::Exists(markerName_); }

std::int32_t BufferingEngine::ThreadResult() {
    std::lock_guard lock(data_);
    return threadResult_;
}

std::uint32_t BufferingEngine::SampleCount() {
    std::lock_guard lock(data_);
    return samples_;
}

std::uint32_t BufferingEngine::Capacity() {
    std::lock_guard lock(data_);
    return capacity_;
}

// ---- the operations

std::int32_t BufferingEngine::SetData(ConnectionContext& c, SHORT digitalCount, const SHORT* digital, SHORT analogCount,
                                      const SHORT* analog) {
    if (!Idle()) return kEngineBufferingRunning;
    // Up to 4 channels, each number fitting one byte. A null pointer is accepted with a count of
    // 0, since nothing is read through it then.
    const auto check = [](SHORT count, const SHORT* channels) {
        if (count < 0 || count > 4) return kEngineBadChannelCount;
        if (count > 0 && channels == nullptr) return kEngineNullPointer;
        for (SHORT k = 0; k < count; ++k)
            if (channels[k] < 0 || channels[k] > 255) return kEngineBadSelector;
        return kEngineOk;
    };
    if (const std::int32_t code = check(digitalCount, digital); code != kEngineOk) return code;
    if (const std::int32_t code = check(analogCount, analog); code != kEngineOk) return code;
    // The text is the lead byte, four channel slots with FF in the empty ones, and three zero
    // bytes. Channels 1 and 16 with lead 80 give "800110FFFF000000".
    const auto slots = [](std::string lead, SHORT count, const SHORT* channels) {
        for (SHORT k = 0; k < 4; ++k) {
            std::string slot;
            operation::Hex(k < count ? channels[k] : 0xFF, 2, slot);
            lead += slot;
        }
        return lead + "000000";
    };
    // Three writes in a row, digital slots, analog slots, then the counts. The first failure ends
    // the method, and the writes before it are not taken back.
    if (const std::int32_t code = c.WriteCommand(true, "8720", slots("80", digitalCount, digital)); code != kEngineOk)
        return code;
    if (const std::int32_t code = c.WriteCommand(true, "8720", slots("00", analogCount, analog)); code != kEngineOk)
        return code;
    std::string counts, digits;
    // The analog count goes first, although the arguments name the digital channels first: 2
    // analog and 1 digital channel give "02010000".
    operation::Hex(analogCount, 2, counts);
    operation::Hex(digitalCount, 2, digits);
    return c.WriteCommand(true, "8724", counts + digits + "0000");
}

std::int32_t BufferingEngine::SetSamplingTime(ConnectionContext& c, LONG mask) {
    if (!Idle()) return kEngineBufferingRunning;
    // The mask travels as one 16-bit word, and a mask with no bit set is refused.
    if (mask < 1 || mask > 0xFFFF) return kEngineOutOfRange;
    return c.WriteCommand(true, "8721", operation::Hex16(mask));
}

std::int32_t BufferingEngine::SetThreadPriority(LONG priority) {
    if (!Idle()) return kEngineBufferingRunning;
    if (!AllowedPriority(priority)) return kEngineBadSelector;
    // Only stored here; Run picks it up when the next reading starts its thread.
    priority_ = priority;
    return kEngineOk;
}

std::int32_t BufferingEngine::ReadStart(ConnectionContext& c, LONG interval) {
    if (!Idle()) return kEngineBufferingRunning;
    // An interval of 0 is valid and polls again without a pause.
    if (interval < 0) return kEngineOutOfRange;
    std::uint16_t word = 0;
    if (!ReadInverterWord(invsim::BufferingStartWordName, word)) return kEngineNotOnType;
    if (const std::int32_t code = c.WriteCommand(true, "8722", operation::Hex16(word)); code != kEngineOk) return code;
    const std::int32_t code = StartThread(interval);
    // The inverter has already been told to start, so a thread that fails to start is followed by
    // the full ReadEnd, which also frees the marker. Its result is dropped: the caller gets the
    // reason of the failed start.
    if (code != kEngineOk) ReadEnd(c);
    return code;
}

std::int32_t BufferingEngine::ReadEnd(ConnectionContext& c) {
    // Refuses only when this engine has neither thread nor marker while the marker exists, that
    // is, when the reading belongs to someone else. With no reading at all the stop command is
    // still sent.
    if (!thread_.joinable() && marker_ == nullptr && !Idle()) return kEngineBufferingRunning;
    // The thread and marker go first, so the engine is released even if the stop command then
    // fails. Samples already collected stay for GetData until the next start.
    StopThread();
    ReleaseMarker();
    std::uint16_t word = 0;
    if (!ReadInverterWord(invsim::BufferingStopWordName, word)) return kEngineNotOnType;
    return c.WriteCommand(true, "8723", operation::Hex16(word));
}

std::int32_t BufferingEngine::GetDataInfo(ConnectionContext& c, SHORT type, SHORT* dataNo, SHORT* decimalPoint,
                                          SHORT* unitCode, LONG* fullScale) {
    // There is no Idle check, so this can also be asked during a reading.
    if (type < 1 || type > 4) return kEngineBadSelector;
    std::string answer;
    const std::int32_t code = c.ReadCommand(true, "0720", operation::Hex16(type), 8, answer);
    if (code != kEngineOk) return code;
    // The eight digits of the answer hold the data number in 0-1, the attribute in 2-3 and the
    // full scale in 4-7; the attribute carries both the unit and the decimal point.
    const std::uint32_t attribute = AnswerField(answer, 2, 2);
    *dataNo = operation::Short(AnswerField(answer, 0, 2));
    *unitCode = operation::Short(AttributeUnit(attribute));
    *decimalPoint = operation::Short(AttributeDecimalPoint(attribute));
    *fullScale = static_cast<LONG>(AnswerField16(answer, 4, 4));
    return kEngineOk;
}

std::int32_t BufferingEngine::GetData(LONG* size, BYTE** cycle, BYTE** trip, BYTE** digital, SHORT** analog[4]) {
    // Held for the whole copy, since Append may move the buffer with realloc or add to the counts.
    std::lock_guard lock(data_);
    const std::uint32_t n = samples_;
    *size = 0;
    // Samples collected before the thread ended on an error are handed out first; the error is
    // reported once the buffer is empty.
    if (n == 0) return threadResult_;
    // Two fixed bytes plus two per analog channel: 2 channels make 6 bytes.
    const std::size_t record = static_cast<std::size_t>(analogCount_ + 1) * 2;
    // Remembers each block, so that a failed allocation can give back those made before it. On
    // success the blocks pass to the caller, to be freed with CoTaskMemFree.
    std::vector<void*> made;
    const auto take = [&](std::size_t bytes) {
        void* p = CoTaskMemAlloc(bytes);
        if (p) made.push_back(p);
        return p;
    };
    *cycle = static_cast<BYTE*>(take(n));
    *trip = static_cast<BYTE*>(take(n));
    *digital = static_cast<BYTE*>(take(n));
    bool ok = *cycle && *trip && *digital;
    // Arrays are made only for the channels the packets carried; on success the pointers beyond
    // analogCount_ are not touched.
    for (int k = 0; k < analogCount_ && ok; ++k) {
        *analog[k] = static_cast<SHORT*>(take(n * sizeof(SHORT)));
        ok = *analog[k] != nullptr;
    }
    // The samples stay in the buffer on this path, so a later call can still fetch them.
    if (!ok) {
        for (void* p : made) CoTaskMemFree(p);
        *cycle = *trip = *digital = nullptr;
        for (int k = 0; k < 4; ++k) *analog[k] = nullptr;
        return kEngineOutOfMemory;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const BufferedSample s = DecodeSampleRecord(buffer_ + i * record, analogCount_);
        (*cycle)[i] = s.cycle;
        (*trip)[i] = s.trip;
        (*digital)[i] = s.digital;
        for (int k = 0; k < analogCount_; ++k) (*analog[k])[i] = static_cast<SHORT>(s.analog[k]);
    }
    *size = static_cast<LONG>(n);
    // Empties the buffer but keeps its size. With samples_ at 0, the next packet may also bring
    // another number of analog channels.
    samples_ = 0;
    used_ = 0;
    std::memset(buffer_, 0, capacity_);
    return kEngineOk;
}

// ---- the thread

std::int32_t BufferingEngine::StartThread(LONG interval) {
    // The marker outlives a thread that ends on an error: it is released by ReadEnd or the
    // destructor, and until then ReadStart reports a running reading.
    auto marker = std::make_unique<named::NamedMutex>();
    bool existed = false;
    if (marker->Create(markerName_, false, &existed)) {
        TraceDetail("FT", "ReadStart", kEngineOk, "_Lock SouceName=\"%s\"", markerName_.c_str());
        if (existed)
            marker.reset();
        else
            marker_ = std::move(marker);
    }
    {
        std::lock_guard lock(data_);
        interval_ = interval;
        // A new reading drops whatever the last one left unfetched and begins again with a buffer
        // of one step.
        samples_ = used_ = 0;
        threadResult_ = 0;
        analogCount_ = 0;
        std::free(buffer_);
        buffer_ = static_cast<unsigned char*>(std::calloc(kBufferingStep, 1));
        capacity_ = buffer_ ? kBufferingStep : 0;
        if (!buffer_) return kEngineOutOfMemory;
    }
    {
        std::lock_guard lock(stopLock_);
        // Cleared before the thread exists; a flag left set would end it after its first poll.
        stopSignalled_ = false;
    }
    // std::thread throws when the system cannot create a thread; the exception is turned into a
    // code here.
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (...) {
        return kEngineOutOfMemory;
    }
    std::this_thread::yield();
    return kEngineOk;
}

void BufferingEngine::StopThread() {
    // A thread that ended by itself is still joinable and must be joined too; the join then
    // returns at once.
    if (!thread_.joinable()) return;
    {
        // Setting the flag under the lock keeps the signal from falling between WaitStop's test of
        // the flag and its sleep.
        std::lock_guard lock(stopLock_);
        stopSignalled_ = true;
    }
    stopEvent_.notify_all();
    // The thread's poll is bounded by the link's time-out: the engine is not let go before the
    // thread has ended.
    thread_.join();
    std::lock_guard lock(stopLock_);
    // A thread that ended on an error never took the signal, so it is taken back here.
    stopSignalled_ = false;
}

void BufferingEngine::ReleaseMarker() {
    if (!marker_) return;
    marker_.reset();
    TraceDetail("FT", "ReadEnd", kEngineOk, "_Unlock SouceName=\"%s\"", markerName_.c_str());
}

// Pauses up to `ms` and tells whether a stop was asked for; with 0 on the real clock it only looks
// at the flag.
bool BufferingEngine::WaitStop(std::int64_t ms) {
    std::unique_lock lock(stopLock_);
    if (named::SteppedClockInUse()) {
        // The pause passes on the stepped clock; a moment of real time lets a stop be seen.
        lock.unlock();
        // The lock is released during this sleep so that StopThread can set the flag meanwhile.
        if (ms > 0) named::Clock::SleepFor(ms);
        lock.lock();
        stopEvent_.wait_for(lock, std::chrono::milliseconds(1), [this] { return stopSignalled_; });
    } else if (ms > 0) {
        // The predicate covers both a wake-up without cause and a stop signalled before the wait
        // began.
        stopEvent_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopSignalled_; });
    }
    const bool signalled = stopSignalled_;
    // The signal is used up by the wait that reports it.
    stopSignalled_ = false;
    return signalled;
}

// Sends one poll and stores its packet. Any code other than kEngineOk ends the thread; `answered`
// tells Run whether data came, so that it can set its pause.
std::int32_t BufferingEngine::PollOnce(char* answer, bool& answered) {
    answered = false;
    const std::int64_t t0 = named::Clock::Now();
    std::int32_t length = 0, error = 0;
    TracePacket(1, "", 0, "\"%s\"(R)", kPollCommand);
    if (UsbLinkSendReceive_usb(device_, stationCode_.c_str(), kPollCommand, "", 0, answer, kBufferingAnswerCapacity,
                               &length, &error) == 0)
        return error == kUsbUnknownHandle ? kEngineWrongAnswer : LinkErrorCode(error);
    // The length is used to read the answer, so it is held within the buffer's size.
    length = std::clamp<std::int32_t>(length, 0, kBufferingAnswerCapacity);
    TracePacket(2, answer, static_cast<std::size_t>(length), "\"%s\"(R)", kPollCommand);
    // No data yet is not an error: polling goes on.
    if (length == 0) return kEngineOk;
    answered = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
    // A packet is a type byte, a record count and the records. 14 bytes starting 02 02 leave 12
    // bytes of data, two records of 6 bytes. An answer of one byte counts as having no records.
    const std::uint8_t type = bytes[0];
    const std::uint32_t count = length >= 2 ? bytes[1] : 0;
    const std::uint32_t dataSize = length >= 2 ? static_cast<std::uint32_t>(length - 2) : 0;
    {
        std::lock_guard lock(data_);
        TraceDetail("FT", "_Buffering", kEngineOk,
                    "Type=0x%02X,Point=%u,Size=%lu (Point=%lu,DSize=%lu,BSize=%lu,Time=%lums)", type, count,
                    static_cast<unsigned long>(dataSize), static_cast<unsigned long>(samples_),
                    static_cast<unsigned long>(used_), static_cast<unsigned long>(capacity_),
                    static_cast<unsigned long>(named::Clock::Now() - t0));
    }
    // Types 1 to 4 are the number of analog channels in each record. A type not handled here or
    // below is passed over without ending the thread.
    if ((type >= 1 && type <= 4) || type == kPacketNoAnalog) return Append(type, count, bytes + 2, dataSize);
    if (type == kPacketError) return kEngineBufferingErrorPacket;
    return kEngineOk;
}

std::int32_t BufferingEngine::Append(std::uint8_t type, std::uint32_t samples, const unsigned char* data,
                                     std::uint32_t size) {
    const int count = type == kPacketNoAnalog ? 0 : type;
    const std::uint32_t record = static_cast<std::uint32_t>(count + 1) * 2;
    // A packet that carries fewer records than it announces gives the whole records it carries.
    samples = std::min(samples, size / record);
    // Type 2 has records of 6 bytes: a packet announcing 10 records with 50 bytes of data gives 50
    // / 6 = 8 records and 48 bytes, and the last 2 bytes are dropped.
    size = samples * record;
    std::lock_guard lock(data_);
    // The buffer has one record size for all its samples, so the channel count cannot change while
    // samples wait in it.
    if (samples_ > 0 && count != analogCount_) {
        TraceEvent("F@", "SetData", kEngineWrongAnswer, "@Analog ch size changed (%d->%d)", analogCount_, count);
        return kEngineWrongAnswer;
    }
    if (samples_ == 0) analogCount_ = count;
    // Added in 64 bits, so the sum cannot wrap round and pass the test.
    if (static_cast<std::uint64_t>(samples_) + samples > kBufferingMaxSamples) {
        TraceEvent("F@", "SetData", kEngineBufferingFull, "@Data point size over (%lu > MAXLONG)",
                   static_cast<unsigned long>(static_cast<std::uint64_t>(samples_) + samples));
        return kEngineBufferingFull;
    }
    const std::uint64_t needed = static_cast<std::uint64_t>(used_) + size;
    // Tested before growing, so a packet that would pass the limit leaves the buffer and the
    // counts as they were.
    if (needed > kBufferingLimit) {
        TraceEvent("F@", "SetData", kEngineBufferingFull, "@Buffer size over (%lu > 3MB)",
                   static_cast<unsigned long>(needed));
        return kEngineBufferingFull;
    }
    while (needed > capacity_) {
        const std::uint32_t grown = capacity_ + kBufferingStep;
        TraceDetail("FT", "SetData", kEngineOk, "realloc(%lu)", static_cast<unsigned long>(grown));
        // Kept apart from buffer_ until it is known to be good: when realloc fails, the old block
        // and its samples remain valid.
        auto* p = static_cast<unsigned char*>(std::realloc(buffer_, grown));
        if (!p) {
            TraceEvent("F@", "SetData", kEngineOutOfMemory, "realloc(%lu) failed", static_cast<unsigned long>(grown));
            return kEngineOutOfMemory;
        }
        std::memset(p + capacity_, 0, kBufferingStep);
        buffer_ = p;
        capacity_ = grown;
    }
    if (size > 0) std::memcpy(buffer_ + used_, data, size);
    // Both counts move together under the lock, so GetData sees whole records.
    used_ += size;
    samples_ += samples;
    return kEngineOk;
}

void BufferingEngine::Run() {
    std::vector<char> answer(kBufferingAnswerCapacity);
    // Read once: SetThreadPriority refuses changes while the marker exists.
    const LONG priority = priority_;
    TraceEvent("F>", "_Buffering", kEngineOk, "@Thread Start (Priority=%d)", static_cast<int>(priority));
    if (priority != 0) UsbLinkSetPriority(device_, priority);
    // Until the first answer with data there is no pause between polls.
    std::int64_t pause = 0;
    std::int32_t code = kEngineOk;
    for (;;) {
        const std::int64_t t0 = named::Clock::Now();
        bool answered = false;
        code = PollOnce(answer.data(), answered);
        if (code != kEngineOk) break;
        // The poll's own time is taken off the interval: 100 ms with a poll of 30 ms leaves 70, a
        // poll of 120 ms leaves 0. An empty answer keeps the last pause.
        if (answered) pause = std::max<std::int64_t>(0, interval_ - (named::Clock::Now() - t0));
        if (WaitStop(pause)) break;
    }
    // Undoes the priority set above, whether a stop or an error ended the loop.
    if (priority != 0) UsbLinkSetPriority(device_, 0);
    answer.clear();
    answer.shrink_to_fit();
    {
        std::lock_guard lock(data_);
        // Published once the loop is over; GetData returns it when no samples are left. After a
        // stop it is kEngineOk.
        threadResult_ = code;
    }
    TraceEvent("F<", "_Buffering", code, "@Thread End (Ret=%08Xh)", static_cast<unsigned>(code));
}

// ---- the entry points

HRESULT BufferingSetData(ConnectionContext& c, SHORT sDigitalChSize, const SHORT* psDigitalChNo, SHORT sAnalogChSize,
                         const SHORT* psAnalogChNo, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    if (e) code = e->SetData(c, sDigitalChSize, psDigitalChNo, sAnalogChSize, psAnalogChNo);
    // A missing channel list becomes E_POINTER, like a missing `plRet`, with the code also stored
    // for the caller.
    if (code == kEngineNullPointer) {
        *plRet = code;
        return E_POINTER;
    }
    return operation::Finish(code, plRet);
}

HRESULT BufferingSetSamplingTime(ConnectionContext& c, LONG lMask, LONG* plRet) {
    if (!plRet) return E_POINTER;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    if (e) code = e->SetSamplingTime(c, lMask);
    return operation::Finish(code, plRet);
}

HRESULT BufferingReadStart(ConnectionContext& c, LONG lReadInterval, LONG* plRet) {
    if (!plRet) return E_POINTER;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    if (e) code = e->ReadStart(c, lReadInterval);
    return operation::Finish(code, plRet);
}

HRESULT BufferingReadEnd(ConnectionContext& c, LONG* plRet) {
    if (!plRet) return E_POINTER;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    if (e) code = e->ReadEnd(c);
    return operation::Finish(code, plRet);
}

HRESULT BufferingGetData(ConnectionContext& c, LONG* plSize, BYTE** ppbCycle, BYTE** ppbTrip, BYTE** ppbDigitalCh,
                         SHORT** ppsAnalogCh1, SHORT** ppsAnalogCh2, SHORT** ppsAnalogCh3, SHORT** ppsAnalogCh4,
                         LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    // Checked before the engine is reached, because GetData empties the buffer and writes through
    // these pointers.
    if (!operation::OutsPresent(plRet, plSize, ppbCycle, ppbTrip, ppbDigitalCh, ppsAnalogCh1, ppsAnalogCh2,
                                ppsAnalogCh3, ppsAnalogCh4))
        return E_POINTER;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    // Gathered into an array so that the engine can fill the channels by index.
    SHORT** analog[4] = {ppsAnalogCh1, ppsAnalogCh2, ppsAnalogCh3, ppsAnalogCh4};
    if (e) code = e->GetData(plSize, ppbCycle, ppbTrip, ppbDigitalCh, analog);
    return operation::Finish(code, plRet);
}

HRESULT BufferingGetDataInfo(ConnectionContext& c, SHORT sChType, SHORT* psDataNo, SHORT* psDecimalPoint,
                             SHORT* psUnitCode, LONG* plFullScale, LONG* plRet) {
    if (!plRet) return E_POINTER;
    *plRet = 0;
    // The engine writes through these four pointers without testing them.
    if (!operation::OutsPresent(plRet, psDataNo, psDecimalPoint, psUnitCode, plFullScale)) return E_POINTER;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    if (e) code = e->GetDataInfo(c, sChType, psDataNo, psDecimalPoint, psUnitCode, plFullScale);
    return operation::Finish(code, plRet);
}

HRESULT BufferingSetThreadPriority(ConnectionContext& c, LONG lPriority, LONG* plRet) {
    if (!plRet) return E_POINTER;
    std::int32_t code;
    BufferingEngine* e = EngineOf(c, code);
    // Takes no connection, since nothing is sent to the inverter: the value waits for the next
    // ReadStart.
    if (e) code = e->SetThreadPriority(lPriority);
    return operation::Finish(code, plRet);
}

}  // namespace twr::inverter
