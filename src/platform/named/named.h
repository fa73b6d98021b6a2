// Named kernel objects shared by the processes of one user: mutexes, semaphores, file mappings
// backed by memory and the data sections a library shares with every process that loads it.
//
// Each object is a small file in the user's folder of named objects, mapped by every process that
// opens it: $TWR_NAMED_DIR when set, else "twr-named" in $XDG_RUNTIME_DIR, else
// "/dev/shm/twr-named-<uid>". The folder must be the user's own with mode 0700 (one that another
// user owns or that is open to others is refused); the files are created with mode 0600. An object
// keeps its system name; the file name is the kind's prefix and the name with every byte outside
// [A-Za-z0-9_.-] written as %XX (a name too long for a file name: its readable start, "~" and a
// hash of the whole name). A mutex and a semaphore of one name are two objects.
//
// An object exists while a process holds a handle to it; closing the last handle removes it, and a
// process that ends or is killed lets go of its handles. The holders are counted with
// open-file-description locks on the object's file, which the kernel drops when the process dies;
// a file left behind by dead holders counts as absent and is replaced, zero-filled, at the next
// Create. A handle belongs to the process that opened it: a forked child holds none of its
// parent's handles (and owns none of its mutexes); it opens the objects it uses itself.
//
// Differences from the platform kept on purpose: the namespace is the user's (no other user can
// open these objects; no security descriptors); kinds do not share names; a semaphore of maximum 1
// whose taker process died (or closed its last handle of it) is given back, and the next waiter is
// told WaitResult::Abandoned; a handle closed while a thread of this process owns its mutex keeps
// its memory mapped until the process ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/wintypes.h"

struct pollfd;

namespace twr::named {

// A wait without a time limit.
inline constexpr DWORD kInfinite = 0xFFFFFFFFu;

enum class WaitResult {
    Acquired,   // the object was signalled and is now the caller's
    Abandoned,  // its owner ended holding it: the object was made consistent and is the caller's
    TimedOut,
    Failed,  // no open handle, or a handle of another process
};

namespace detail {
struct Object;
}

// The folder of named objects; empty when it is refused. `error` says why.
std::string NamedFolder(std::string* error = nullptr);

// Why the last call of this thread that failed did so.
std::string LastNamedError();

// A named mutex: recursive for its owning thread; a thread that ends holding it abandons it.
// Time-outs are milliseconds on the monotonic clock; a wait interrupted by a signal goes on.
class NamedMutex {
public:
    NamedMutex();
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates the mutex, or opens it when the name exists (`existed` tells which); a new mutex is
    // owned by the calling thread when `initiallyOwned` (an existing one is not taken).
    bool Create(const std::string& name, bool initiallyOwned, bool* existed = nullptr);
    // Opens an existing mutex; fails when the name does not exist.
    bool Open(const std::string& name);
    // Whether a mutex of this name exists (some process holds a handle to it).
    static bool Exists(const std::string& name);

    WaitResult Wait(DWORD timeoutMs);
    // Refused (false) for a thread that does not own the mutex.
    bool Release();
    void Close();
    bool IsOpen() const;

private:
    std::shared_ptr<detail::Object> object_;
};

// A named semaphore. Any thread of any process may release it.
class NamedSemaphore {
public:
    NamedSemaphore();
    ~NamedSemaphore();
    NamedSemaphore(NamedSemaphore&& other) noexcept;
    NamedSemaphore& operator=(NamedSemaphore&& other) noexcept;
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Creates the semaphore with its count and maximum (0 <= initial <= maximum, maximum >= 1), or
    // opens it when the name exists (its own count and maximum kept).
    bool Create(const std::string& name, LONG initial, LONG maximum, bool* existed = nullptr);
    bool Open(const std::string& name);

    WaitResult Wait(DWORD timeoutMs);
    // Raises the count by `count` (> 0); refused, the count unchanged, when it would pass the
    // maximum. `previous` receives the count before.
    bool Release(LONG count = 1, LONG* previous = nullptr);
    void Close();
    bool IsOpen() const;

private:
    std::shared_ptr<detail::Object> object_;
};

// A named file mapping backed by memory, with one read-write view of the whole object.
class NamedFileMapping {
public:
    NamedFileMapping();
    ~NamedFileMapping();
    NamedFileMapping(NamedFileMapping&& other) noexcept;
    NamedFileMapping& operator=(NamedFileMapping&& other) noexcept;
    NamedFileMapping(const NamedFileMapping&) = delete;
    NamedFileMapping& operator=(const NamedFileMapping&) = delete;

    // Creates a zero-filled object of `size` bytes, or opens the existing one (`newlyCreated`
    // tells which); fails when the existing object is smaller than `size`.
    bool Create(const std::string& name, std::size_t size, bool* newlyCreated = nullptr);
    // Opens an existing object whole; fails when the name does not exist.
    bool Open(const std::string& name);

    void* View() const;  // null when not open
    std::size_t Size() const;
    void Close();  // unmaps the view
    bool IsOpen() const;

private:
    std::shared_ptr<detail::Object> object_;
};

// The data section a library shares with every process of the user that loads it: attached from
// the library's load (a constructor function) and detached at its unload. Zero when the first
// process attaches, alive while any process has the library loaded. Attaching one library name
// twice in one process gives the same memory; it is detached with the last Detach.
class SharedDataSection {
public:
    // The section's memory, or null when it cannot be attached (or an existing section of this
    // name is smaller than `size`).
    static void* Attach(const std::string& libraryName, std::size_t size);
    static void Detach(const std::string& libraryName);
};

// The clock of the fixed pauses and polls of the code that coordinates with other processes and
// devices: real in use; stepped in tests, where SleepFor advances Now without sleeping.
class Clock {
public:
    // Milliseconds on the steady clock.
    static std::int64_t Now();
    static void SleepFor(std::int64_t milliseconds);
    // Waits up to `milliseconds` for one of the descriptors, as poll does (-1: a failure, 0: none
    // ready). On the stepped clock it looks for a moment of real time, then advances Now by up
    // to 10 ms, so a wait's bound passes at once while a peer that answers at once is still seen.
    static int Poll(struct pollfd* descriptors, unsigned long count, std::int64_t milliseconds);
};

// Puts a stepped clock in place (starting at the real clock's Now), or the real one back.
void UseSteppedClock();
void UseRealClock();
bool SteppedClockInUse();

// Closes every handle this process holds and puts the real clock back. A section still attached
// by a loaded library is left from the namespace: its memory stays where it is, zero-filled and
// private to this process, until it is detached.
void ResetNamedObjects();

}  // namespace twr::named
