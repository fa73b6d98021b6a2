#include "platform/named/named.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "platform/state/state_resets.h"
#include "platform/userdir/user_folder.h"

namespace twr::named {

namespace detail {

enum class Kind : std::uint32_t { Mutex = 1, Semaphore = 2, Mapping = 3, Section = 4 };

constexpr std::uint32_t kMagic = 0x4e525754;  // "TWRN"
// The object's own data starts one page into its file; the page before holds the header.
constexpr std::size_t kHeaderBytes = 4096;

// The lock bytes of an object's file: every handle holds a read lock on kHolderByte (a process
// that finds no lock there is the only holder), and a handle of a semaphore holds a read lock on
// kProcessBytes + its process id, which tells a waiter whether the recorded taker still lives.
constexpr off_t kHolderByte = 0;
constexpr off_t kProcessBytes = off_t(1) << 32;

// The futex word of a semaphore of maximum 1: 0 while its count is 1; else the process that took
// it (kNoTaker when none is known) with kWaiters set while a process sleeps on it.
constexpr std::uint32_t kWaiters = 0x80000000u;
constexpr std::uint32_t kTakerMask = 0x3FFFFFFFu;
constexpr std::uint32_t kNoTaker = 0x3FFFFFFFu;
// How often a waiter on a taken semaphore of maximum 1 looks whether its taker still lives.
constexpr std::int64_t kTakerPollNs = 20000000;

struct Header {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint64_t size;  // the object's own bytes (mappings and sections)
    pthread_mutex_t mutex;
    std::atomic<std::uint32_t> word;     // semaphores: maximum 1 as above, else the count
    std::atomic<std::uint32_t> waiters;  // semaphores of a larger maximum: processes asleep
    std::int32_t maximum;
};
static_assert(sizeof(Header) <= kHeaderBytes);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

struct Object {
    Kind kind = Kind::Mutex;
    std::string name;
    std::string folder;
    std::string path;
    int fd = -1;
    pid_t owner = 0;  // the process that opened it
    void* base = nullptr;
    std::size_t mapped = 0;
    Header* header = nullptr;
    std::int32_t maximum = 0;  // semaphores: copied from the header
    bool open = false;
    ~Object();
};

}  // namespace detail

namespace {

using detail::Header;
using detail::Kind;
using detail::Object;

// The thread's last failure, a plain buffer: a thread-local object with a destructor would keep
// every server library that links this layer loaded until the thread ends.
thread_local char lastError[256];

void SetLastNamedError(const std::string& why) { std::snprintf(lastError, sizeof lastError, "%s", why.c_str()); }

bool Fail(const std::string& why) {
    SetLastNamedError(why);
    return false;
}

// This process's id, kept up to date in a forked child without a system call per use.
std::atomic<pid_t> cachedPid{0};

void RefreshPid() { cachedPid.store(getpid(), std::memory_order_relaxed); }

pid_t CurrentPid() {
    pid_t pid = cachedPid.load(std::memory_order_relaxed);
    if (pid == 0) {
        static std::once_flag once;
        std::call_once(once, [] { pthread_atfork(nullptr, nullptr, RefreshPid); });
        RefreshPid();
        pid = cachedPid.load(std::memory_order_relaxed);
    }
    return pid;
}

// Every object this process has open, so that a state reset can close them.
struct Registry {
    std::mutex lock;
    std::set<Object*> objects;
    struct Section {
        std::shared_ptr<Object> object;
        int attached = 0;
        bool left = false;  // left from the namespace by a state reset
        void* memory = nullptr;
        std::size_t size = 0;
    };
    std::map<std::string, Section> sections;
};

// Not a static object: libraries detach their sections from destructor functions that may run
// after the static objects of this library are gone. It is freed by the last destructor function
// of the program or of the shared library holding this copy (so an unloaded library leaves
// nothing behind); a call after that makes it anew.
Registry* registryInstance = nullptr;

Registry& R() {
    static std::once_flag once;
    std::call_once(once, [] { registryInstance = new Registry; });
    if (registryInstance == nullptr) registryInstance = new Registry;  // after the final destructor
    return *registryInstance;
}

__attribute__((destructor(101))) void FreeRegistry() {
    delete registryInstance;
    registryInstance = nullptr;
}

// --- file names

const char* KindPrefix(Kind kind) {
    switch (kind) {
    case Kind::Mutex: return "mutex-";
    case Kind::Semaphore: return "semaphore-";
    case Kind::Mapping: return "mapping-";
    case Kind::Section: return "section-";
    }
    return "object-";
}

std::uint64_t Hash64(const std::string& text, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

std::string FileName(Kind kind, const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string file = KindPrefix(kind);
    const std::size_t prefix = file.size();
    std::vector<std::size_t> cuts;  // where a byte of the name starts in the file name
    for (unsigned char c : name) {
        cuts.push_back(file.size());
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '-';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += hex[c >> 4];
            file += hex[c & 15];
        }
    }
    constexpr std::size_t kMaxFileName = 255;
    if (file.size() <= kMaxFileName) return file;
    // The readable start of the name (never half of a %XX), "~" (never in an encoded name) and a
    // hash of the whole name.
    char hash[40];
    std::snprintf(hash, sizeof hash, "~%016llx%016llx",
                  static_cast<unsigned long long>(Hash64(name, 0xcbf29ce484222325ull)),
                  static_cast<unsigned long long>(Hash64(name, 0x84222325cbf29ce4ull)));
    const std::size_t room = kMaxFileName - std::strlen(hash);
    std::size_t keep = prefix;
    for (std::size_t cut : cuts) {
        if (cut > room) break;
        keep = cut;
    }
    return file.substr(0, keep) + hash;
}

// --- locks

bool SetLock(int fd, short type, off_t start, off_t length = 1) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether another open file description holds a lock on the byte.
bool LockedElsewhere(int fd, off_t start) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // unknown: taken as held
    return fl.l_type != F_UNLCK;
}

// Serialises creating, opening and removing objects among the processes of the folder.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FolderLock() {
        if (fd_ < 0) return;
        flock(fd_, LOCK_UN);  // explicitly: a forked child may share the description
        close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// --- the robust mutex

void InitMutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// Whether a thread of this process owns the mutex: its futex word holds the owner's thread id.
bool OwnedInThisProcess(pthread_mutex_t* mutex) {
    const auto word = reinterpret_cast<std::atomic<std::uint32_t>*>(&mutex->__data.__lock)->load();
    const std::uint32_t tid = word & FUTEX_TID_MASK;
    if (tid == 0) return false;
    return access(("/proc/self/task/" + std::to_string(tid)).c_str(), F_OK) == 0;
}

// --- futexes and deadlines

long Futex(std::atomic<std::uint32_t>* word, int operation, std::uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), operation, value, timeout, nullptr, 0);
}

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

timespec MonotonicDeadline(DWORD timeoutMs) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

// Sleeps on the futex word while it holds `expected`, at most `nanoseconds` (relative, so a signal
// only shortens one sleep; the caller loops for the rest of its time).
void FutexWait(std::atomic<std::uint32_t>* word, std::uint32_t expected, std::int64_t nanoseconds) {
    timespec slice{};
    slice.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    slice.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    Futex(word, FUTEX_WAIT, expected, &slice);
}

void FutexWake(std::atomic<std::uint32_t>* word, int count) {
    Futex(word, FUTEX_WAKE, static_cast<std::uint32_t>(count), nullptr);
}

// --- opening and closing

struct Request {
    Kind kind;
    std::string name;
    bool create = false;
    std::size_t size = 0;  // mappings and sections: the bytes asked
    // Fills the header of a new object (the file is zero-filled and mapped).
    void (*init)(Header*, const Request&) = nullptr;
    LONG initial = 0;
    LONG maximum = 0;
    bool initiallyOwned = false;
};

// Unmaps the object's memory; a mutex that a thread of this process owns stays mapped, since the
// thread's list of robust mutexes, which the C library and the kernel walk, runs through it.
void Unmap(Object& object) {
    const bool owned = object.kind == Kind::Mutex && object.header && OwnedInThisProcess(&object.header->mutex);
    if (object.base && !owned) munmap(object.base, object.mapped);
    object.base = nullptr;
    object.header = nullptr;
}

// Lets go of the object: the last holder removes its file. `keepMemory`: the memory stays
// mapped, replaced by private zeros (a section a loaded library still points at).
void CloseObject(Object& object, bool keepMemory = false) {
    if (!object.open) return;
    object.open = false;
    const bool ours = object.owner == CurrentPid();
    if (ours) {
        FolderLock lock(object.folder);
        struct stat st {};
        struct stat file {};
        // The last holder removes the file (when it is still this object's).
        if (lock.Held() && SetLock(object.fd, F_WRLCK, detail::kHolderByte) && fstat(object.fd, &file) == 0 &&
            lstat(object.path.c_str(), &st) == 0 && st.st_ino == file.st_ino && st.st_dev == file.st_dev) {
            unlink(object.path.c_str());
        }
        SetLock(object.fd, F_UNLCK, 0, 0);  // every lock of the handle, for a forked child's copy too
    }
    close(object.fd);
    object.fd = -1;
    if (keepMemory && object.base) {
        mmap(object.base, object.mapped, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        object.base = nullptr;  // the section's own now
        object.header = nullptr;
        return;
    }
    Unmap(object);
}

std::shared_ptr<Object> OpenObject(const Request& request, bool* newlyCreated) {
    if (newlyCreated) *newlyCreated = false;
    if (request.name.empty()) {
        Fail("an object needs a name");
        return nullptr;
    }
    std::string error;
    const std::string folder = NamedFolder(&error);
    if (folder.empty()) {
        Fail(error);
        return nullptr;
    }
    auto object = std::make_shared<Object>();
    object->kind = request.kind;
    object->name = request.name;
    object->folder = folder;
    object->path = folder + "/" + FileName(request.kind, request.name);
    object->owner = CurrentPid();

    FolderLock lock(folder);
    if (!lock.Held()) {
        Fail(folder + ": " + std::strerror(errno));
        return nullptr;
    }
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (request.create ? O_CREAT : 0);
    const int fd = open(object->path.c_str(), flags, 0600);
    if (fd < 0) {
        Fail(errno == ENOENT ? request.name + ": no such object" : object->path + ": " + std::strerror(errno));
        return nullptr;
    }
    object->fd = fd;  // closed by the object from here on
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        Fail(object->path + ": not an object file of this user");
        return nullptr;
    }
    const std::size_t ownBytes = request.kind == Kind::Mapping || request.kind == Kind::Section ? request.size : 0;
    if (SetLock(fd, F_WRLCK, detail::kHolderByte)) {
        // No process holds it: the file is new or was left behind by holders that ended.
        if (!request.create) {
            unlink(object->path.c_str());
            Fail(request.name + ": no such object");
            return nullptr;
        }
        object->mapped = detail::kHeaderBytes + ownBytes;
        if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(object->mapped)) != 0) {
            Fail(object->path + ": " + std::strerror(errno));
            return nullptr;
        }
        void* base = mmap(nullptr, object->mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (base == MAP_FAILED) {
            Fail(object->path + ": " + std::strerror(errno));
            return nullptr;
        }
        object->base = base;
        object->header = static_cast<Header*>(base);
        Header* header = object->header;
        header->kind = static_cast<std::uint32_t>(request.kind);
        header->size = ownBytes;
        if (request.init) request.init(header, request);
        header->magic = detail::kMagic;
        if (!SetLock(fd, F_RDLCK, detail::kHolderByte)) {
            Fail(object->path + ": " + std::strerror(errno));
            Unmap(*object);
            return nullptr;
        }
        if (newlyCreated) *newlyCreated = true;
    } else {
        if (!SetLock(fd, F_RDLCK, detail::kHolderByte) || fstat(fd, &st) != 0) {
            Fail(object->path + ": " + std::strerror(errno));
            return nullptr;
        }
        const auto fileBytes = static_cast<std::size_t>(st.st_size);
        if (fileBytes < detail::kHeaderBytes) {
            Fail(object->path + ": not an object file");
            return nullptr;
        }
        void* base = mmap(nullptr, fileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (base == MAP_FAILED) {
            Fail(object->path + ": " + std::strerror(errno));
            return nullptr;
        }
        object->base = base;
        object->mapped = fileBytes;
        object->header = static_cast<Header*>(base);
        const Header* header = object->header;
        if (header->magic != detail::kMagic || header->kind != static_cast<std::uint32_t>(request.kind) ||
            header->size + detail::kHeaderBytes != fileBytes) {
            Fail(object->path + ": not an object file");
            Unmap(*object);
            return nullptr;
        }
        if (ownBytes > header->size) {
            Fail(request.name + ": the object is smaller than the size asked");
            Unmap(*object);
            return nullptr;
        }
    }
    if (request.kind == Kind::Semaphore && !SetLock(fd, F_RDLCK, detail::kProcessBytes + object->owner)) {
        Fail(object->path + ": " + std::strerror(errno));
        Unmap(*object);
        return nullptr;
    }
    object->maximum = object->header->maximum;
    object->open = true;
    {
        Registry& r = R();
        std::lock_guard<std::mutex> guard(r.lock);
        r.objects.insert(object.get());
    }
    return object;
}

// A mutex created owned is taken before any other process can open it.
void InitMutexHeader(Header* header, const Request& request) {
    InitMutex(&header->mutex);
    if (request.initiallyOwned) pthread_mutex_lock(&header->mutex);
}

void InitSemaphoreHeader(Header* header, const Request& request) {
    header->maximum = request.maximum;
    if (request.maximum == 1) {
        header->word.store(request.initial == 1 ? 0u : detail::kNoTaker);
    } else {
        header->word.store(static_cast<std::uint32_t>(request.initial));
    }
    header->waiters.store(0);
}

// The handle is usable: open, and opened by this process.
Object* Usable(const std::shared_ptr<Object>& object) {
    Object* o = object.get();
    if (!o || !o->open || !o->header || o->owner != CurrentPid()) return nullptr;
    return o;
}

void Drop(std::shared_ptr<Object>& object) {
    if (!object) return;
    CloseObject(*object);
    object.reset();
}

}  // namespace

detail::Object::~Object() {
    CloseObject(*this);
    if (fd >= 0) close(fd);
    Unmap(*this);
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.lock);
    r.objects.erase(this);
}

std::string NamedFolder(std::string* error) {
    struct stat st {};
    const bool shm = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode);
    const std::string fallback = std::string(shm ? "/dev/shm" : "/tmp") + "/twr-named-" + std::to_string(geteuid());
    return userdir::UserFolder("TWR_NAMED_DIR", "twr-named", fallback, error);
}

std::string LastNamedError() { return std::string(lastError); }

// --- NamedMutex

NamedMutex::NamedMutex() = default;
NamedMutex::~NamedMutex() { Close(); }
NamedMutex::NamedMutex(NamedMutex&& other) noexcept = default;
NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        Close();
        object_ = std::move(other.object_);
    }
    return *this;
}

bool NamedMutex::Create(const std::string& name, bool initiallyOwned, bool* existed) {
    Close();
    Request request{Kind::Mutex, name, true};
    request.init = InitMutexHeader;
    request.initiallyOwned = initiallyOwned;
    bool created = false;
    object_ = OpenObject(request, &created);
    if (existed) *existed = object_ && !created;
    return object_ != nullptr;
}

bool NamedMutex::Open(const std::string& name) {
    Close();
    object_ = OpenObject(Request{Kind::Mutex, name, false}, nullptr);
    return object_ != nullptr;
}

bool NamedMutex::Exists(const std::string& name) {
    if (name.empty()) return false;
    const std::string folder = NamedFolder();
    if (folder.empty()) return false;
    const std::string path = folder + "/" + FileName(Kind::Mutex, name);
    FolderLock lock(folder);
    if (!lock.Held()) return false;
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool held = LockedElsewhere(fd, detail::kHolderByte);
    if (!held) unlink(path.c_str());  // left behind by holders that ended
    close(fd);
    return held;
}

WaitResult NamedMutex::Wait(DWORD timeoutMs) {
    Object* o = Usable(object_);
    if (!o) return WaitResult::Failed;
    pthread_mutex_t* mutex = &o->header->mutex;
    int result;
    if (timeoutMs == kInfinite) {
        result = pthread_mutex_lock(mutex);
    } else {
        result = pthread_mutex_trylock(mutex);
        if (result == EBUSY && timeoutMs > 0) {
            const timespec deadline = MonotonicDeadline(timeoutMs);
            result = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &deadline);
        }
    }
    switch (result) {
    case 0: return WaitResult::Acquired;
    case EOWNERDEAD: pthread_mutex_consistent(mutex); return WaitResult::Abandoned;
    case EBUSY:
    case ETIMEDOUT: return WaitResult::TimedOut;
    default: SetLastNamedError(std::string("wait: ") + std::strerror(result)); return WaitResult::Failed;
    }
}

bool NamedMutex::Release() {
    Object* o = Usable(object_);
    if (!o) return false;
    return pthread_mutex_unlock(&o->header->mutex) == 0;
}

void NamedMutex::Close() { Drop(object_); }
bool NamedMutex::IsOpen() const { return object_ && object_->open; }

// --- NamedSemaphore

NamedSemaphore::NamedSemaphore() = default;
NamedSemaphore::~NamedSemaphore() { Close(); }
NamedSemaphore::NamedSemaphore(NamedSemaphore&& other) noexcept = default;
NamedSemaphore& NamedSemaphore::operator=(NamedSemaphore&& other) noexcept {
    if (this != &other) {
        Close();
        object_ = std::move(other.object_);
    }
    return *this;
}

bool NamedSemaphore::Create(const std::string& name, LONG initial, LONG maximum, bool* existed) {
    Close();
    if (existed) *existed = false;
    if (maximum < 1 || initial < 0 || initial > maximum) return Fail(name + ": count out of range");
    Request request{Kind::Semaphore, name, true};
    request.init = InitSemaphoreHeader;
    request.initial = initial;
    request.maximum = maximum;
    bool created = false;
    object_ = OpenObject(request, &created);
    if (existed) *existed = object_ && !created;
    return object_ != nullptr;
}

bool NamedSemaphore::Open(const std::string& name) {
    Close();
    object_ = OpenObject(Request{Kind::Semaphore, name, false}, nullptr);
    return object_ != nullptr;
}

WaitResult NamedSemaphore::Wait(DWORD timeoutMs) {
    Object* o = Usable(object_);
    if (!o) return WaitResult::Failed;
    std::atomic<std::uint32_t>& word = o->header->word;
    const auto self = static_cast<std::uint32_t>(CurrentPid());
    if (o->maximum == 1) {
        std::uint32_t expected = 0;
        if (word.compare_exchange_strong(expected, self)) return WaitResult::Acquired;
    } else {
        std::uint32_t count = word.load();
        while (count > 0) {
            if (word.compare_exchange_weak(count, count - 1)) return WaitResult::Acquired;
        }
    }
    // Taken: sleep on the word, in short slices for a maximum of 1 so that a dead taker is seen.
    const bool limited = timeoutMs != kInfinite;
    const std::int64_t deadline = limited ? MonotonicNs() + std::int64_t(timeoutMs) * 1000000 : 0;
    bool slept = false;
    for (;;) {
        std::uint32_t current = word.load();
        if (o->maximum == 1) {
            if (current == 0) {
                // A waiter that slept keeps the waiters mark: others may sleep too.
                if (word.compare_exchange_strong(current, self | (slept ? detail::kWaiters : 0u)))
                    return WaitResult::Acquired;
                continue;
            }
            const std::uint32_t taker = current & detail::kTakerMask;
            if (taker != detail::kNoTaker && taker != self &&
                !LockedElsewhere(o->fd, detail::kProcessBytes + static_cast<off_t>(taker))) {
                // The taker ended without giving it back: it is ours now.
                if (word.compare_exchange_strong(current, self | (current & detail::kWaiters)))
                    return WaitResult::Abandoned;
                continue;
            }
        } else if (current > 0) {
            if (word.compare_exchange_weak(current, current - 1)) return WaitResult::Acquired;
            continue;
        }
        const std::int64_t remaining = limited ? deadline - MonotonicNs() : INT64_MAX;
        if (remaining <= 0) return WaitResult::TimedOut;
        if (o->maximum == 1) {
            if (!(current & detail::kWaiters)) {
                if (!word.compare_exchange_strong(current, current | detail::kWaiters)) continue;
                current |= detail::kWaiters;
            }
            slept = true;
            FutexWait(&word, current, std::min(remaining, detail::kTakerPollNs));
        } else {
            o->header->waiters.fetch_add(1);
            FutexWait(&word, 0, std::min<std::int64_t>(remaining, 1000000000));
            o->header->waiters.fetch_sub(1);
        }
    }
}

bool NamedSemaphore::Release(LONG count, LONG* previous) {
    Object* o = Usable(object_);
    if (!o) return false;
    if (count <= 0) return Fail("release: the count must be above 0");
    std::atomic<std::uint32_t>& word = o->header->word;
    if (o->maximum == 1) {
        std::uint32_t current = word.load();
        do {
            if (current == 0 || count > 1) return Fail("release: the count would pass the maximum");
        } while (!word.compare_exchange_weak(current, 0));
        if (previous) *previous = 0;
        if (current & detail::kWaiters) FutexWake(&word, 1);
        return true;
    }
    std::uint32_t current = word.load();
    do {
        if (static_cast<std::int64_t>(current) + count > o->maximum)
            return Fail("release: the count would pass the maximum");
    } while (!word.compare_exchange_weak(current, current + static_cast<std::uint32_t>(count)));
    if (previous) *previous = static_cast<LONG>(current);
    if (o->header->waiters.load() > 0) FutexWake(&word, count);
    return true;
}

void NamedSemaphore::Close() { Drop(object_); }
bool NamedSemaphore::IsOpen() const { return object_ && object_->open; }

// --- NamedFileMapping

NamedFileMapping::NamedFileMapping() = default;
NamedFileMapping::~NamedFileMapping() { Close(); }
NamedFileMapping::NamedFileMapping(NamedFileMapping&& other) noexcept = default;
NamedFileMapping& NamedFileMapping::operator=(NamedFileMapping&& other) noexcept {
    if (this != &other) {
        Close();
        object_ = std::move(other.object_);
    }
    return *this;
}

bool NamedFileMapping::Create(const std::string& name, std::size_t size, bool* newlyCreated) {
    Close();
    if (newlyCreated) *newlyCreated = false;
    if (size == 0) return Fail(name + ": a mapping needs a size");
    Request request{Kind::Mapping, name, true};
    request.size = size;
    object_ = OpenObject(request, newlyCreated);
    return object_ != nullptr;
}

bool NamedFileMapping::Open(const std::string& name) {
    Close();
    object_ = OpenObject(Request{Kind::Mapping, name, false}, nullptr);
    return object_ != nullptr;
}

void* NamedFileMapping::View() const {
    Object* o = Usable(object_);
    return o ? static_cast<char*>(o->base) + detail::kHeaderBytes : nullptr;
}

std::size_t NamedFileMapping::Size() const {
    Object* o = Usable(object_);
    return o ? static_cast<std::size_t>(o->header->size) : 0;
}

void NamedFileMapping::Close() { Drop(object_); }
bool NamedFileMapping::IsOpen() const { return object_ && object_->open; }

// --- SharedDataSection

void* SharedDataSection::Attach(const std::string& libraryName, std::size_t size) {
    if (size == 0) {
        Fail(libraryName + ": a section needs a size");
        return nullptr;
    }
    Registry& r = R();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.sections.find(libraryName);
        if (it != r.sections.end()) {
            if (size > it->second.size) {
                Fail(libraryName + ": the section is smaller than the size asked");
                return nullptr;
            }
            ++it->second.attached;
            return it->second.memory;
        }
    }
    Request request{Kind::Section, libraryName, true};
    request.size = size;
    std::shared_ptr<Object> object = OpenObject(request, nullptr);
    if (!object) return nullptr;
    std::lock_guard<std::mutex> guard(r.lock);
    auto [it, added] = r.sections.try_emplace(libraryName);
    if (!added) {  // attached by another thread meanwhile: keep that one
        ++it->second.attached;
        return it->second.memory;
    }
    Registry::Section& section = it->second;
    section.memory = static_cast<char*>(object->base) + detail::kHeaderBytes;
    section.size = static_cast<std::size_t>(object->header->size);
    section.object = std::move(object);
    section.attached = 1;
    return section.memory;
}

void SharedDataSection::Detach(const std::string& libraryName) {
    Registry& r = R();
    std::shared_ptr<Object> object;
    void* leftMemory = nullptr;
    std::size_t leftBytes = 0;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.sections.find(libraryName);
        if (it == r.sections.end() || --it->second.attached > 0) return;
        if (it->second.left) {
            leftMemory = static_cast<char*>(it->second.memory) - detail::kHeaderBytes;
            leftBytes = it->second.size + detail::kHeaderBytes;
        }
        object = std::move(it->second.object);
        r.sections.erase(it);
    }
    if (leftMemory) munmap(leftMemory, leftBytes);
    object.reset();  // the last handle: closes it
}

// --- Clock

namespace {
std::atomic<bool> stepped{false};
std::atomic<std::int64_t> steppedNow{0};

std::int64_t RealNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

std::int64_t Clock::Now() { return stepped.load() ? steppedNow.load() : RealNow(); }

void Clock::SleepFor(std::int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    if (stepped.load()) {
        steppedNow.fetch_add(milliseconds);
        std::this_thread::yield();  // lets the thread a poll waits for go on
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int Clock::Poll(struct pollfd* descriptors, unsigned long count, std::int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    if (!stepped.load()) {
        const int ms = static_cast<int>(std::min<std::int64_t>(milliseconds, INT_MAX));
        const int n = poll(descriptors, count, ms);
        return n < 0 && errno == EINTR ? 0 : n;  // the caller waits on for the rest of its time
    }
    const int n = poll(descriptors, count, milliseconds > 0 ? 1 : 0);
    if (n != 0) return n;
    SleepFor(std::min<std::int64_t>(milliseconds, 10));
    return 0;
}

void UseSteppedClock() {
    if (stepped.load()) return;
    steppedNow.store(RealNow());
    stepped.store(true);
}

void UseRealClock() { stepped.store(false); }
bool SteppedClockInUse() { return stepped.load(); }

// --- reset

void ResetNamedObjects() {
    Registry& r = R();
    std::vector<std::shared_ptr<Object>> sections;
    std::vector<Object*> objects;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        for (auto& [name, section] : r.sections) {
            if (section.object) sections.push_back(section.object);
            section.left = true;
        }
        objects.assign(r.objects.begin(), r.objects.end());
    }
    // Sections first, keeping their memory where the loaded libraries point.
    for (auto& section : sections) CloseObject(*section, true);
    for (Object* object : objects) CloseObject(*object);
    UseRealClock();
}

}  // namespace twr::named

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_named, twr::state::kRankPlatformNamed, "platform named objects",
                twr::named::ResetNamedObjects)
