// The trace and packet logs of the inverter server TesselInv: one writer per process, shared by
// every TsInvCommunication object and the threads that work for them.
//
// The writer reads HKLM\SOFTWARE\KORVANE\TesselInv\CurrentVersion when it is created: InstallPath
// (the log folder, ending in "/"), LogTrace (0 off, 1 normal lines, 2 and above also detailed
// lines), LogWritePacket and LogReadPacket (exactly 1 dumps the frames sent / received). Without the
// key nothing is written. The trace goes to "<InstallPath>TesselInv_T.LOG", the dumps to
// "<InstallPath>TesselInv_P.LOG", each line or dump appended under the named mutex
// "TsTrace_Trc_TesselInv" or "TsTrace_Log_TesselInv", so lines of every thread and process arrive
// whole. Files are written with CR LF line ends, opened for each line without following a link at
// their name and created readable by the user only (the packets carry what the inverter is sent);
// a file that cannot be opened loses that line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace twr::inverter {

inline constexpr const char* kTsInvLogKey = "SOFTWARE\\KORVANE\\TesselInv\\CurrentVersion";
inline constexpr std::int32_t kNoResultCode = static_cast<std::int32_t>(0xCCCCCCCCu);

class TsInvTraceWriter {
public:
    // Reads the registry values and creates the two locks.
    TsInvTraceWriter();
    ~TsInvTraceWriter();
    TsInvTraceWriter(const TsInvTraceWriter&) = delete;
    TsInvTraceWriter& operator=(const TsInvTraceWriter&) = delete;

    std::uint32_t TraceLevel() const { return traceLevel_; }
    const std::string& TracePath() const { return tracePath_; }
    const std::string& PacketPath() const { return packetPath_; }

    // A trace line, written when the level is at least `minLevel`. The kind becomes "F@" for a
    // negative code (CCCCCCCCh among them).
    void Line(std::uint32_t minLevel, const char* kind, const char* name, std::int32_t code, const char* message);
    // A packet dump: direction 1 sent, 2 received.
    void Packet(int direction, const void* bytes, std::size_t count, const char* message);

private:
    struct Locks;
    std::uint32_t traceLevel_ = 0;
    std::uint32_t writePacket_ = 0;
    std::uint32_t readPacket_ = 0;
    std::string tracePath_;
    std::string packetPath_;
    std::unique_ptr<Locks> locks_;
};

// The process's writer is counted by the objects that use it: the first acquisition creates it,
// the last release deletes it (a thread holding it for a line keeps it alive until the line ends).
void AcquireTraceWriter();
void ReleaseTraceWriter();
// The process's writer, or null.
std::shared_ptr<TsInvTraceWriter> CurrentTraceWriter();

// Lines of the process's writer (nothing without one). The message is a printf format, formatted
// to at most 1024 characters.
void TraceEvent(const char* kind, const char* name, std::int32_t code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void TraceDetail(const char* kind, const char* name, std::int32_t code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void TracePacket(int direction, const void* bytes, std::size_t count, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The writer let go whatever its count, as before the first object of the process.
void ResetTraceWriter();

}  // namespace twr::inverter
