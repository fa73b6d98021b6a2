/*
 * Formats trace lines and hex dumps and appends them to two log files through one counted writer
 * per process. The trace functions copy a shared pointer to the current writer under the process
 * lock, let that lock go and only then format and write, so their file work does not hold up an
 * acquire or release. The writer's settings are fixed by its constructor, so threads read them
 * without a lock; the appends are serialised by one named mutex for each log. A call made before
 * the first acquire or after the last release writes nothing.
 */
#include "inverter/trace_writer.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "inverter/log_file.h"
#include "platform/named/named.h"
#include "platform/registry/registry.h"
#include "platform/state/state_resets.h"

namespace twr::inverter {

namespace {

constexpr const char* kServerName = "TesselInv";
constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxMessage = 1024;

// The log's file name, or "" when it does not fit (a cut name could name another file).
std::string LogPath(const std::string& folder, const char* suffix) {
    // snprintf answers the full length even when it cuts, so n below 260 means that the name and
    // its terminator fit. The server name and a suffix take 15 characters, which leaves at most
    // 244 for the folder.
    char path[kMaxPath];
    const int n = std::snprintf(path, sizeof path, "%s%s%s", folder.c_str(), kServerName, suffix);
    return n > 0 && static_cast<std::size_t>(n) < sizeof path ? std::string(path) : std::string();
}

std::string Format(const char* format, va_list args) {
    char message[kMaxMessage + 1];
    const int n = std::vsnprintf(message, sizeof message, format, args);
    // A formatting error gives an empty message, so the line with its name and code is still
    // written.
    return n < 0 ? std::string() : std::string(message);
}

}  // namespace

struct TsInvTraceWriter::Locks {
    named::NamedMutex trace;
    named::NamedMutex packet;
};

// Holds a named mutex for one write; an abandoned mutex counts as taken.
class HeldLock {
public:
    explicit HeldLock(named::NamedMutex& m) : m_(m) {
        // An abandoned mutex belongs to the waiter and has to be released like an acquired one.
        // After another result held_ stays false, because only the owner may release.
        const named::WaitResult r = m_.Wait(named::kInfinite);
        held_ = r == named::WaitResult::Acquired || r == named::WaitResult::Abandoned;
    }
    ~HeldLock() {
        if (held_) m_.Release();
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    named::NamedMutex& m_;
    bool held_ = false;
};

TsInvTraceWriter::TsInvTraceWriter() : locks_(std::make_unique<Locks>()) {
    using reg::Hive;
    if (reg::KeyExists(Hive::LocalMachine, kTsInvLogKey)) {
        std::string folder;
        DWORD value = 0;
        // A key without a folder writes nothing: the logs never land in the working folder.
        if (reg::GetString(Hive::LocalMachine, kTsInvLogKey, "InstallPath", folder) == ERROR_SUCCESS &&
            !folder.empty()) {
            tracePath_ = LogPath(folder, "_T.LOG");
            packetPath_ = LogPath(folder, "_P.LOG");
        }
        // A missing value leaves its setting at 0, which is off. The values are read only here, so
        // a change in the registry takes effect with the next writer.
        if (reg::GetDword(Hive::LocalMachine, kTsInvLogKey, "LogTrace", value) == ERROR_SUCCESS) traceLevel_ = value;
        if (reg::GetDword(Hive::LocalMachine, kTsInvLogKey, "LogWritePacket", value) == ERROR_SUCCESS)
            writePacket_ = value;
        if (reg::GetDword(Hive::LocalMachine, kTsInvLogKey, "LogReadPacket", value) == ERROR_SUCCESS)
            readPacket_ = value;
    }
    locks_->trace.Create(std::string("TsTrace_Trc_") + kServerName, false);
    locks_->packet.Create(std::string("TsTrace_Log_") + kServerName, false);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Locks type to delete
// it.
TsInvTraceWriter::~TsInvTraceWriter() = default;

void TsInvTraceWriter::Line(std::uint32_t minLevel, const char* kind, const char* name, std::int32_t code,
                            const char* message) {
    // The second test is for a minLevel of 0, which a level of 0 would otherwise pass.
    if (traceLevel_ < minLevel || traceLevel_ == 0) return;
    const LocalStamp t = LocalNow();
    if (code < 0) kind = "F@";  // CCCCCCCCh is negative too
    // With a two-letter kind the columns take 63 characters, so a full message of 1024 and the
    // line feed make 1088 of the 1152. The name is padded or cut to 18: "~TsInvCommunication"
    // loses its last letter.
    char line[kMaxMessage + 128];
    std::snprintf(line, sizeof line, "%s %08X %08X %02u:%02u:%02u(%03u) %-18.18s %08X %s\n", kind,
                  static_cast<unsigned>(getpid()), static_cast<unsigned>(syscall(SYS_gettid)), t.hour, t.minute,
                  t.second, t.millisecond, name, static_cast<unsigned>(code), message);
    // Taken after formatting, so others wait only for the append; time stamps can therefore stand
    // slightly out of order in the file.
    HeldLock held(locks_->trace);
    AppendLogText(tracePath_, line);
}

void TsInvTraceWriter::Packet(int direction, const void* bytes, std::size_t count, const char* message) {
    if (!((direction == 1 && writePacket_ == 1) || (direction == 2 && readPacket_ == 1))) return;
    const LocalStamp t = LocalNow();
    char piece[kMaxMessage + 64];
    std::snprintf(piece, sizeof piece, "%s %08X %02d:%02d:%02d(%03d) %05u %s", direction == 1 ? "S" : "R",
                  static_cast<unsigned>(getpid()), static_cast<int>(t.hour), static_cast<int>(t.minute),
                  static_cast<int>(t.second), static_cast<int>(t.millisecond), static_cast<unsigned>(count), message);
    std::string text = piece;
    const auto* b = static_cast<const unsigned char*>(bytes);
    // Held over all the appends of a dump, since a long one goes out in pieces and another dump
    // must not land between them.
    HeldLock held(locks_->packet);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 16 == 0) {
            // Sending the text out every 256 bytes bounds its size in memory. Of 300 bytes, the
            // header and 16 rows go out at i = 256 and the last 44 bytes after the loop; a count
            // of 0 writes just the header and a blank line.
            if (i != 0 && i % 256 == 0) {
                AppendLogText(packetPath_, text);
                text.clear();
            }
            std::snprintf(piece, sizeof piece, "\n  %04X: %02X", static_cast<unsigned>(i), b[i]);
        } else {
            std::snprintf(piece, sizeof piece, i % 16 == 8 ? " - %02X" : " %02X", b[i]);
        }
        text += piece;
    }
    text += "\n\n";
    AppendLogText(packetPath_, text);
}

namespace {

struct Shared {
    std::mutex lock;
    std::shared_ptr<TsInvTraceWriter> writer;
    long users = 0;
};

Shared& TheShared() {
    static Shared shared;
    return shared;
}

void WriteLine(std::uint32_t minLevel, const char* kind, const char* name, std::int32_t code, const char* format,
               va_list args) {
    const std::shared_ptr<TsInvTraceWriter> w = CurrentTraceWriter();
    // Tested before Format runs, so a line that is switched off costs no formatting.
    if (!w || w->TraceLevel() < minLevel || w->TraceLevel() == 0) return;
    w->Line(minLevel, kind, name, code, Format(format, args).c_str());
}

}  // namespace

void AcquireTraceWriter() {
    Shared& s = TheShared();
    std::lock_guard<std::mutex> guard(s.lock);
    // Counting and creating under one lock gives two simultaneous first users the same writer. The
    // second test creates one whenever none is held, whatever the count.
    if (s.users++ == 0 || !s.writer) s.writer = std::make_shared<TsInvTraceWriter>();
}

void ReleaseTraceWriter() {
    // Declared before the guard and so destroyed after it: if this was the last reference, the
    // writer is deleted with the lock free.
    std::shared_ptr<TsInvTraceWriter> last;
    Shared& s = TheShared();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.users > 0 && --s.users == 0) last = std::move(s.writer);
}

std::shared_ptr<TsInvTraceWriter> CurrentTraceWriter() {
    Shared& s = TheShared();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.writer;
}

void TraceEvent(const char* kind, const char* name, std::int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(1, kind, name, code, format, args);
    va_end(args);
}

void TraceDetail(const char* kind, const char* name, std::int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteLine(2, kind, name, code, format, args);
    va_end(args);
}

void TracePacket(int direction, const void* bytes, std::size_t count, const char* format, ...) {
    // The trace level plays no part here; Packet tests the switch for the direction, so dumps can
    // be on while LogTrace is 0.
    const std::shared_ptr<TsInvTraceWriter> w = CurrentTraceWriter();
    if (!w) return;
    va_list args;
    va_start(args, format);
    const std::string message = Format(format, args);
    va_end(args);
    w->Packet(direction, bytes, count, message.c_str());
}

void ResetTraceWriter() {
    std::shared_ptr<TsInvTraceWriter> old;
    Shared& s = TheShared();
    std::lock_guard<std::mutex> guard(s.lock);
    old = std::move(s.writer);
    // With the count at 0, a release still due from an earlier user does nothing until somebody
    // acquires again.
    s.users = 0;
}

}  // namespace twr::inverter

TWR_STATE_RESET(twr_inverter_trace_reset_anchor, ::twr::state::kRankInverter, "inverter trace writer",
                ::twr::inverter::ResetTraceWriter);
