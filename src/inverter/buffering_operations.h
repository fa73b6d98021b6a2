// The high-speed monitor buffering of a USB link (ITsInvBuffering). Open of a USB link creates a
// BufferingEngine for its device handle and station, Close stops it and deletes it; on the other
// connect types there is no engine and the methods report 80A00107h.
//
// While the buffering runs a thread of the engine polls the inverter with the USB-only request
// "0100" every read interval and appends each sample packet to a buffer that grows by 64 KB up to
// 3 MB; GetData hands the collected samples out as arrays in task memory and empties the buffer.
// The machine-wide marker "TSINV_BUFFERING_USB_<station>" exists while a buffering of the station
// runs in any process, so a second process is refused (80020006h).
//
// Result scheme (connection_context.h): S_OK with 0 in *plRet, S_FALSE with the engine code,
// E_POINTER when plRet is null, E_POINTER with 80A0010Ah when another out pointer is null.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "inverter/connection_context.h"
#include "platform/wintypes.h"

namespace twr::named {
class NamedMutex;
}

namespace twr::inverter {

inline constexpr std::uint32_t kBufferingStep = 65536;     // the buffer's first size and its growth
inline constexpr std::uint32_t kBufferingLimit = 3145728;  // the most bytes it may hold
inline constexpr std::uint32_t kBufferingMaxSamples = 0x7FFFFFFFu;
inline constexpr std::int32_t kBufferingAnswerCapacity = 65535;  // the thread's answer buffer

// One stored sample decoded: cycle counter, trip flag, digital bits, analog words.
struct BufferedSample {
    std::uint8_t cycle = 0, trip = 0, digital = 0;
    std::uint16_t analog[4] = {};
};
// A stored sample record (cycle; bit 7 trip, bits 0-6 digital; analog words most significant byte
// first) with `analogCount` channels.
BufferedSample DecodeSampleRecord(const unsigned char* record, int analogCount);

class BufferingEngine {
public:
    BufferingEngine(std::int32_t deviceHandle, LONG station);
    // Stops a running thread (its result and the marker let go) without writing to the inverter.
    ~BufferingEngine();
    BufferingEngine(const BufferingEngine&) = delete;
    BufferingEngine& operator=(const BufferingEngine&) = delete;

    // The operations: engine codes. `c` carries the writes and the read.
    std::int32_t SetData(ConnectionContext& c, SHORT digitalCount, const SHORT* digital, SHORT analogCount,
                         const SHORT* analog);
    std::int32_t SetSamplingTime(ConnectionContext& c, LONG mask);
    std::int32_t ReadStart(ConnectionContext& c, LONG interval);
    std::int32_t ReadEnd(ConnectionContext& c);
    std::int32_t GetData(LONG* size, BYTE** cycle, BYTE** trip, BYTE** digital, SHORT** analog[4]);
    std::int32_t GetDataInfo(ConnectionContext& c, SHORT type, SHORT* dataNo, SHORT* decimalPoint, SHORT* unitCode,
                             LONG* fullScale);
    std::int32_t SetThreadPriority(LONG priority);

    // One poll of the thread: the request, the packet appended. 0 to go on, else the code the
    // thread ends with; `answered` tells whether the answer carried data. The thread's loop and
    // the benchmark call it.
    std::int32_t PollOnce(char* answer, bool& answered);

    std::int32_t DeviceHandle() const { return device_; }
    const std::string& MarkerName() const { return markerName_; }
    const std::string& StationCode() const { return stationCode_; }
    // The thread's result (0 while it runs without error), the samples and bytes stored.
    std::int32_t ThreadResult();
    std::uint32_t SampleCount();
    std::uint32_t Capacity();
    bool ThreadRunning() const { return thread_.joinable(); }

private:
    bool Idle() const;
    std::int32_t StartThread(LONG interval);
    void StopThread();
    void ReleaseMarker();
    void Run();
    // Waits for the stop event at most `ms` (on the stepped clock the pause passes at once);
    // true when it was signalled (and takes it back, as an auto-reset event does).
    bool WaitStop(std::int64_t ms);
    std::int32_t Append(std::uint8_t type, std::uint32_t samples, const unsigned char* data, std::uint32_t size);

    const std::int32_t device_;
    const std::string markerName_;
    const std::string stationCode_;
    LONG priority_ = 0;
    LONG interval_ = 0;

    std::thread thread_;
    std::mutex stopLock_;
    std::condition_variable stopEvent_;
    bool stopSignalled_ = false;
    std::unique_ptr<named::NamedMutex> marker_;

    std::mutex data_;  // the buffer, its counters, the stored analog count and the thread result
    unsigned char* buffer_ = nullptr;
    std::uint32_t used_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t samples_ = 0;
    int analogCount_ = 0;
    std::int32_t threadResult_ = 0;
};

HRESULT BufferingSetData(ConnectionContext& c, SHORT sDigitalChSize, const SHORT* psDigitalChNo, SHORT sAnalogChSize,
                         const SHORT* psAnalogChNo, LONG* plRet);
HRESULT BufferingSetSamplingTime(ConnectionContext& c, LONG lMask, LONG* plRet);
HRESULT BufferingReadStart(ConnectionContext& c, LONG lReadInterval, LONG* plRet);
HRESULT BufferingReadEnd(ConnectionContext& c, LONG* plRet);
HRESULT BufferingGetData(ConnectionContext& c, LONG* plSize, BYTE** ppbCycle, BYTE** ppbTrip, BYTE** ppbDigitalCh,
                         SHORT** ppsAnalogCh1, SHORT** ppsAnalogCh2, SHORT** ppsAnalogCh3, SHORT** ppsAnalogCh4,
                         LONG* plRet);
HRESULT BufferingGetDataInfo(ConnectionContext& c, SHORT sChType, SHORT* psDataNo, SHORT* psDecimalPoint,
                             SHORT* psUnitCode, LONG* plFullScale, LONG* plRet);
HRESULT BufferingSetThreadPriority(ConnectionContext& c, LONG lPriority, LONG* plRet);

}  // namespace twr::inverter
