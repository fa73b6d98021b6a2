#include "inverter/usb_link_core.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "inverter/log_file.h"
#include "platform/named/named.h"
#include "platform/registry/registry.h"
#include "platform/state/state_resets.h"
#include "platform/userdir/user_folder.h"

namespace twr::inverter {
namespace {

constexpr std::uint32_t kCodeOk = 0, kCodeFailed = 0x80000001u, kCodeTimeout = 0x80000002u;
constexpr const char* kTraceKey = "SOFTWARE\\KORVANE\\TesselInv\\CurrentVersion";
constexpr const char* kPacketKey = "SOFTWARE\\KORVANE\\TsSCommon\\CurrentVersion";
constexpr const char* kLibraryName = "UsbLinkCore";
constexpr const char* kPacketName = "UsbLinkCore_P";
constexpr const char* kLogSemaphore = "LogSemaphoreUsbLink";
constexpr std::uint32_t kDefaultScanTimeout = 200;
constexpr std::size_t kMaxMessage = 511;
constexpr std::size_t kMaxTracePath = 260, kMaxPacketPath = 512;
constexpr std::uint32_t kMaxPipes = 32, kMaxScan = 32;

// An auto-reset event: set by arrivals, taken by the scan's wait.
class AutoEvent {
public:
    void Set() {
        std::lock_guard lock(mutex_);
        set_ = true;
        changed_.notify_all();
    }
    // True when it was set within `ms` (and resets it).
    bool Wait(std::uint32_t ms) {
        std::unique_lock lock(mutex_);
        const bool got = changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return set_; });
        set_ = false;
        return got;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

struct Device {
    std::int32_t handle = 0;
    usbkit::DeviceHandle kitDevice = 0;
    std::uint32_t uniqueId = 0;
    UsbPipeTable pipes{};
    // Both change under the context's list lock; a transfer reads `removed` under its own lock.
    std::atomic<bool> opened{false};
    std::atomic<bool> removed{false};  // set by the kit's removal handler
    std::mutex lock;                   // the record's transfers
};

struct Context {
    std::int32_t handle = 0;
    usbkit::LayerHandle layer = 0;
    std::uint16_t vendorId = 0, productId = 0;
    std::uint32_t scanTimeout = kDefaultScanTimeout;
    std::mutex listLock;
    AutoEvent arrival;
    std::list<std::shared_ptr<Device>> devices;  // in order of arrival
};

// The packet log of this process; the file is shared with every other process.
struct PacketLog {
    bool read = false;  // the switches were read
    DWORD writeSwitch = 0, readSwitch = 0;
    std::string folder;  // ends in "/"
    int fd = -1;
    named::NamedSemaphore semaphore;
    std::uint32_t* openCount = nullptr;  // the shared data section: opens not yet closed, machine-wide
};

struct Core {
    std::mutex tableLock;  // the tables and the driver
    bool loaded = false;
    usbkit::Driver driver;
    std::map<std::int32_t, std::shared_ptr<Context>> contexts;
    std::map<std::int32_t, std::shared_ptr<Device>> devices;
    std::map<std::int32_t, usbkit::EventHandle> registrations;
    std::int32_t nextHandle = 1;
    // Trace settings, read at load.
    bool trace = false;
    std::string tracePath;
    std::mutex traceLock;
    std::mutex packetLock;  // the packet log state of this process
    PacketLog packets;
};

void UnloadCore();

// Ends the library's work at its unload (or the program's end): made at the first call, after
// every static object of the library, so destroyed before them.
struct Unloader {
    ~Unloader() { UnloadCore(); }
};

// Loaded at the first call of an export rather than by a load-time constructor: the static objects
// of the layers below (the registry's among them) are made only after such a constructor ran.
// The unloader is made after the state, so it ends the state's work before the state goes.
Core& TheCore() {
    static Core core;
    static Unloader unloader;
    return core;
}

// A number not in use in `table` (never 0); with the table lock held.
template <class Table>
std::int32_t NewHandle(Core& c, const Table& table) {
    while (c.nextHandle <= 0 || table.count(c.nextHandle) != 0) c.nextHandle = c.nextHandle <= 0 ? 1 : c.nextHandle + 1;
    return c.nextHandle++;
}

// ---- Trace log

void TraceV(const char* kind, const char* name, std::uint32_t code, const char* format, va_list args) {
    Core& c = TheCore();
    if (!c.trace) return;
    char message[kMaxMessage + 1] = "";
    if (format != nullptr) std::vsnprintf(message, sizeof message, format, args);
    const LocalStamp t = LocalNow();
    char line[kMaxMessage + 128];
    std::snprintf(line, sizeof line, "%s %08X %08X %02u:%02u:%02u(%03u) %-18s %08X %s\r\n", kind,
                  static_cast<unsigned>(getpid()), static_cast<unsigned>(syscall(SYS_gettid)), t.hour, t.minute,
                  t.second, t.millisecond, name, code, message);
    std::lock_guard lock(c.traceLock);
    const int fd = OpenLogFile(c.tracePath, O_WRONLY | O_APPEND);
    if (fd < 0) return;
    WriteAll(fd, line);
    close(fd);
}

__attribute__((format(printf, 4, 5))) void Trace(const char* kind, const char* name, std::uint32_t code,
                                                 const char* format, ...) {
    va_list args;
    va_start(args, format);
    TraceV(kind, name, code, format, args);
    va_end(args);
}

void ReadTraceSettings(Core& c) {
    using reg::Hive;
    c.trace = false;
    c.tracePath.clear();
    std::string folder;
    DWORD value = 0;
    if (reg::GetString(Hive::LocalMachine, kTraceKey, "InstallPath", folder) != ERROR_SUCCESS) return;
    if (reg::GetDword(Hive::LocalMachine, kTraceKey, "LogTrace", value) != ERROR_SUCCESS || value == 0) return;
    char path[kMaxTracePath];
    const int n = std::snprintf(path, sizeof path, "%s%s_T.LOG", folder.c_str(), kLibraryName);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return;  // a cut name could name another file
    c.tracePath = path;
    c.trace = true;
}

// ---- Packet log

// The user's own log folder, for a packet log without a folder of its own: "" when refused.
std::string StateLogFolder() {
    std::string base;
    if (const char* s = std::getenv("XDG_STATE_HOME"); s != nullptr && *s == '/') {
        base = s;
    } else if (const char* h = std::getenv("HOME"); h != nullptr && *h == '/') {
        base = std::string(h) + "/.local/state";
        mkdir((std::string(h) + "/.local").c_str(), 0700);
    } else {
        return {};
    }
    mkdir(base.c_str(), 0700);
    if (userdir::PreparePrivateFolder(base + "/twr").empty()) return {};
    const std::string folder = userdir::PreparePrivateFolder(base + "/twr/log");
    return folder.empty() ? folder : folder + "/";
}

void ReadPacketSettings(PacketLog& p) {
    if (p.read) return;
    p.read = true;
    using reg::Hive;
    reg::GetDword(Hive::LocalMachine, kPacketKey, "LogWritePacketUsb", p.writeSwitch);
    reg::GetDword(Hive::LocalMachine, kPacketKey, "LogReadPacketUsb", p.readSwitch);
    std::string folder;
    if (reg::GetString(Hive::LocalMachine, kPacketKey, "InstallPath", folder) == ERROR_SUCCESS && !folder.empty()) {
        if (folder.back() != '/') folder += '/';
        p.folder = folder;
    } else {
        p.folder = StateLogFolder();
    }
    if (p.folder.size() + std::strlen(kPacketName) + 4 >= kMaxPacketPath) p.folder.clear();
}

bool Take(named::NamedSemaphore& s) {
    const named::WaitResult r = s.Wait(named::kInfinite);
    return r == named::WaitResult::Acquired || r == named::WaitResult::Abandoned;
}

bool SharedReady(PacketLog& p) {
    if (!p.semaphore.IsOpen()) p.semaphore.Create(kLogSemaphore, 1, 1);
    if (p.openCount == nullptr)
        p.openCount =
            static_cast<std::uint32_t*>(named::SharedDataSection::Attach(kLibraryName, sizeof(std::uint32_t)));
    return p.semaphore.IsOpen() && p.openCount != nullptr;
}

// A regular file of this user (not a link, not a folder).
bool OwnRegularFile(const std::string& path, struct stat* info = nullptr) {
    struct stat s {};
    if (lstat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode) || s.st_uid != geteuid()) return false;
    if (info != nullptr) *info = s;
    return true;
}

bool CopyFile(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = out >= 0;
    char buffer[8192];
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, std::string(buffer, static_cast<std::size_t>(n)));
    }
    if (out >= 0) close(out);
    close(in);
    return ok;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Moves the log into the folder "Log/" beside it under the next number (01-10, after the newest).
void Rotate(const std::string& folder, const std::string& logPath) {
    if (!OwnRegularFile(logPath)) return;
    const std::string logFolder = folder + "Log/";
    mkdir(logFolder.c_str(), 0700);
    const std::string name = kPacketName;
    int number = 0;
    timespec newest{};
    if (DIR* dir = opendir(logFolder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string file = e->d_name;
            if (file.size() != name.size() + 2 + 4 || !EqualNoCase(file.substr(file.size() - 4), ".LOG")) continue;
            const std::string stem = file.substr(0, file.size() - 4);
            if (!EqualNoCase(stem.substr(0, name.size()), name)) continue;
            const char d1 = stem[name.size()], d2 = stem[name.size() + 1];
            if (d1 < '0' || d1 > '9' || d2 < '0' || d2 > '9') continue;
            struct stat s {};
            if (lstat((logFolder + file).c_str(), &s) != 0 || !S_ISREG(s.st_mode)) continue;
            if (number == 0 || s.st_mtim.tv_sec > newest.tv_sec ||
                (s.st_mtim.tv_sec == newest.tv_sec && s.st_mtim.tv_nsec > newest.tv_nsec)) {
                newest = s.st_mtim;
                number = (d1 - '0') * 10 + (d2 - '0');
                if (number == 0) number = 100;  // "00" counts as found; its successor is 1
            }
        }
        closedir(dir);
    }
    number = number == 0 || number >= 10 ? 1 : number + 1;
    char target[kMaxPacketPath + 16];
    std::snprintf(target, sizeof target, "%s%s%s%s%02d.LOG", folder.c_str(), "Log/", kPacketName, "", number);
    struct stat s {};
    if (lstat(target, &s) == 0) {
        // Only a file of the user's own is replaced; a link is removed, never followed.
        if (!(S_ISREG(s.st_mode) && s.st_uid == geteuid()) && !S_ISLNK(s.st_mode)) return;
        unlink(target);
    }
    if (CopyFile(logPath, target)) unlink(logPath.c_str());
}

std::string PacketPath(const PacketLog& p) {
    return p.folder.empty() ? std::string() : p.folder + kPacketName + ".LOG";
}

// Opens the file for this process; the first open on the machine rotates it. With packetLock held.
void OpenPacketLog(PacketLog& p) {
    if (!SharedReady(p) || !Take(p.semaphore)) return;
    if (p.fd < 0) {
        const std::string path = PacketPath(p);
        if (!path.empty()) {
            if (*p.openCount == 0) {
                Rotate(p.folder, path);
                p.fd = OpenLogFile(path, O_RDWR | O_TRUNC);
            } else {
                p.fd = OpenLogFile(path, O_RDWR);
            }
            if (p.fd >= 0) ++*p.openCount;
        }
    }
    p.semaphore.Release();
}

void ClosePacketLog(PacketLog& p) {
    if (!SharedReady(p) || !Take(p.semaphore)) return;
    if (p.fd >= 0) {
        close(p.fd);
        p.fd = -1;
        if (*p.openCount > 0) --*p.openCount;
    }
    p.semaphore.Release();
}

bool PacketSwitchOn(PacketLog& p) { return p.writeSwitch != 0 || p.readSwitch != 0; }

void WritePacket(bool sent, const void* bytes, std::uint32_t count) {
    Core& c = TheCore();
    std::lock_guard lock(c.packetLock);
    PacketLog& p = c.packets;
    ReadPacketSettings(p);
    if ((sent ? p.writeSwitch : p.readSwitch) == 0) return;
    if (p.fd < 0) OpenPacketLog(p);
    const LocalStamp t = LocalNow();
    char piece[96];
    std::snprintf(piece, sizeof piece, "%s%08X %08X %02d:%02d:%02d %03d (%04dbyte)", sent ? "S " : "R ",
                  static_cast<unsigned>(getpid()), static_cast<unsigned>(syscall(SYS_gettid)), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.second), static_cast<int>(t.millisecond),
                  static_cast<int>(count));
    std::string entry = piece;
    entry.reserve(entry.size() + count * 3 + count / 16 * 3 + 4);
    static constexpr char kHex[] = "0123456789abcdef";
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i % 16 == 0)
            entry += "\r\n\t";
        else if (i % 16 == 8)
            entry += "  ";
        else
            entry += ' ';
        entry += kHex[b[i] >> 4];
        entry += kHex[b[i] & 15];
    }
    entry += "\r\n";
    if (!SharedReady(p) || !Take(p.semaphore)) return;
    if (p.fd >= 0 && lseek(p.fd, 0, SEEK_END) >= 0) WriteAll(p.fd, entry);
    p.semaphore.Release();
}

// ---- Kit handlers

void OnAttach(const usbkit::DeviceInfo& info, void* context) {
    auto* x = static_cast<Context*>(context);
    Trace("EV", "drv::OnAttach", kCodeOk, "$EVENT ATTACH (%lu)", static_cast<unsigned long>(info.uniqueId));
    if (info.vendorId != x->vendorId || info.productId != x->productId) return;
    auto d = std::make_shared<Device>();
    d->kitDevice = info.device;
    d->uniqueId = info.uniqueId;
    for (const usbkit::Pipe& pipe : info.pipes) {
        if (d->pipes.count == kMaxPipes || pipe.number == 0) break;
        const std::uint32_t i = d->pipes.count++;
        d->pipes.number[i] = pipe.number;
        d->pipes.type[i] = pipe.type;
        d->pipes.direction[i] = pipe.direction;
        d->pipes.maxPacketSize[i] = pipe.maxPacketSize;
    }
    Core& c = TheCore();
    {
        std::lock_guard table(c.tableLock);
        d->handle = NewHandle(c, c.devices);
        c.devices[d->handle] = d;
    }
    {
        std::lock_guard list(x->listLock);
        x->devices.push_back(d);
    }
    x->arrival.Set();
}

void Forget(Core& c, const std::shared_ptr<Device>& d) {
    std::lock_guard table(c.tableLock);
    const auto it = c.devices.find(d->handle);
    if (it != c.devices.end() && it->second == d) c.devices.erase(it);
}

void OnDetach(const usbkit::DeviceInfo& info, void* context) {
    auto* x = static_cast<Context*>(context);
    Trace("EV", "drv::OnDetach", kCodeOk, "$EVENT DETACH (%lu)", static_cast<unsigned long>(info.uniqueId));
    std::shared_ptr<Device> gone;
    {
        std::lock_guard list(x->listLock);
        for (auto it = x->devices.begin(); it != x->devices.end(); ++it) {
            if ((*it)->kitDevice != info.device || (*it)->removed) continue;
            // The record's lock is not taken: a transfer that holds it may be waiting for this
            // thread to deliver its failure or its halt request. The flag is read by every transfer.
            (*it)->removed = true;
            if (!(*it)->opened) {
                gone = *it;
                x->devices.erase(it);
            }
            break;
        }
    }
    if (gone) Forget(TheCore(), gone);
}

// ---- Load and lookups

void LoadLocked(Core& c) {
    if (c.loaded) return;
    c.loaded = true;
    ReadTraceSettings(c);
    c.driver = usbkit::OpenDriver();
    const bool open = c.driver.kit != nullptr;
    Trace("D>", "DllMain", kCodeOk, "Process Attach (Name=%s,hWD=0x%08x,Ver=%s)", open ? c.driver.name.c_str() : "null",
          open ? 1u : 0u, c.driver.versionText.c_str());
}

Core& Loaded() {
    Core& c = TheCore();
    std::lock_guard table(c.tableLock);
    LoadLocked(c);
    return c;
}

std::shared_ptr<Context> FindContext(std::int32_t handle) {
    Core& c = Loaded();
    std::lock_guard table(c.tableLock);
    const auto it = c.contexts.find(handle);
    return it == c.contexts.end() ? nullptr : it->second;
}

std::shared_ptr<Device> FindDevice(std::int32_t handle) {
    Core& c = Loaded();
    std::lock_guard table(c.tableLock);
    const auto it = c.devices.find(handle);
    return it == c.devices.end() ? nullptr : it->second;
}

// Ends a context: no handler runs after the kit's layer is ended; every record is freed.
void EndContext(Core& c, const std::shared_ptr<Context>& x) {
    Trace("F>", "drv::UsbUninit", kCodeOk, "VendorID=0x%x,ProductID=0x%x", x->vendorId, x->productId);
    if (x->layer != 0 && c.driver.kit) c.driver.kit->UsbLayerUninit(x->layer);
    x->layer = 0;
    std::list<std::shared_ptr<Device>> devices;
    {
        std::lock_guard list(x->listLock);
        devices.swap(x->devices);
    }
    for (const auto& d : devices) Forget(c, d);
    Trace("F<", "drv::UsbUninit", kCodeOk, "VendorID=0x%x,ProductID=0x%x", x->vendorId, x->productId);
}

std::int32_t Transfer(std::int32_t handle, bool out, std::int32_t pipe, void* buffer, std::int32_t length,
                      std::int32_t* received, std::int32_t timeoutMs) {
    const char* name = out ? "com::UsbSend" : "com::UsbReceive";
    const std::shared_ptr<Device> d = FindDevice(handle);
    if (!d) {
        Trace("F@", name, kCodeFailed, "@ERR - Unknown device handle (%d)", handle);
        return 0;
    }
    if (length < 0 || (buffer == nullptr && length > 0)) {
        Trace("F@", name, kCodeFailed, "@ERR - Bad buffer (Size=%d)", length);
        return 0;
    }
    Core& c = TheCore();
    std::uint32_t count = 0;
    {
        std::lock_guard record(d->lock);
        Trace("F>", name, kCodeOk, "UniqueID=%lu,Pipe=0x%02x,Size=%lu", static_cast<unsigned long>(d->uniqueId),
              static_cast<unsigned>(pipe), static_cast<unsigned long>(length));
        if (d->removed || !c.driver.kit) {
            Trace("F@", name, kCodeFailed, "@ERR - Device disconnected");
            return 0;
        }
        const std::uint32_t status = c.driver.kit->BulkTransfer(
            d->kitDevice, static_cast<std::uint32_t>(pipe), out ? usbkit::kTransferOut : usbkit::kTransferIn, 0, buffer,
            static_cast<std::uint32_t>(length), &count, static_cast<std::uint32_t>(std::max(timeoutMs, 0)));
        if (status != usbkit::kStatusOk) {
            c.driver.kit->HaltPipe(d->kitDevice, static_cast<std::uint32_t>(pipe));
            Trace("F@", name, status == usbkit::kStatusTimeout ? kCodeTimeout : kCodeFailed, "Size=%lu,WDU_ERR=0x%08x",
                  static_cast<unsigned long>(count), status);
            return 0;
        }
        Trace("F<", name, kCodeOk, "Size=%lu", static_cast<unsigned long>(count));
    }
    if (received != nullptr) *received = static_cast<std::int32_t>(count);
    WritePacket(out, buffer, count);
    return 1;
}

// Back to a fresh process's state: every context ended, the packet log closed and its switches
// read again, the driver closed (the next call loads it again).
void ResetCore() {
    Core& c = TheCore();
    std::map<std::int32_t, std::shared_ptr<Context>> contexts;
    std::map<std::int32_t, usbkit::EventHandle> registrations;
    {
        std::lock_guard table(c.tableLock);
        contexts.swap(c.contexts);
        registrations.swap(c.registrations);
    }
    for (auto& [h, x] : contexts) EndContext(c, x);
    if (c.driver.kit)
        for (auto& [h, r] : registrations) c.driver.kit->UnregisterEvent(r);
    {
        std::lock_guard lock(c.packetLock);
        ClosePacketLog(c.packets);
        c.packets.read = false;
        c.packets.writeSwitch = c.packets.readSwitch = 0;
    }
    std::lock_guard table(c.tableLock);
    c.devices.clear();
    if (c.loaded) Trace("D<", "DllMain", kCodeOk, "Process Detach\n");
    c.driver = {};
    c.loaded = false;
}

void UnloadCore() {
    ResetCore();
    Core& c = TheCore();
    std::lock_guard lock(c.packetLock);
    c.packets.semaphore.Close();
    if (c.packets.openCount != nullptr) named::SharedDataSection::Detach(kLibraryName);
    c.packets.openCount = nullptr;
    reg::CloseStore();  // the library's connection to the registry goes with it
}

}  // namespace

usbkit::Kit* UsbCoreKit() { return Loaded().driver.kit.get(); }

}  // namespace twr::inverter

using namespace twr::inverter;

extern "C" {

std::int32_t UsbInit(std::int32_t vendorId, std::int32_t productId, std::int32_t* context) {
    if (vendorId == 0 || productId == 0 || context == nullptr) return 0;
    Core& c = Loaded();
    auto x = std::make_shared<Context>();
    x->vendorId = static_cast<std::uint16_t>(vendorId);
    x->productId = static_cast<std::uint16_t>(productId);
    DWORD timeout = 0;
    if (twr::reg::GetDword(twr::reg::Hive::LocalMachine, kTraceKey, "USBScanTimeout", timeout) == ERROR_SUCCESS)
        x->scanTimeout = timeout;
    Trace("F>", "drv::UsbInit", kCodeOk, "VendorID=0x%x,ProductID=0x%x", x->vendorId, x->productId);
    if (c.driver.kit) x->layer = c.driver.kit->UsbLayerInit(x->vendorId, x->productId, OnAttach, OnDetach, x.get());
    if (x->layer == 0) {
        Trace("F@", "drv::UsbInit", kCodeFailed, "VendorID=0x%x,ProductID=0x%x", x->vendorId, x->productId);
        EndContext(c, x);  // records of devices reported before the failure
        return 0;
    }
    Trace("F<", "drv::UsbInit", kCodeOk, "VendorID=0x%x,ProductID=0x%x", x->vendorId, x->productId);
    {
        std::lock_guard table(c.tableLock);
        x->handle = NewHandle(c, c.contexts);
        c.contexts[x->handle] = x;
    }
    *context = x->handle;
    std::lock_guard lock(c.packetLock);
    ReadPacketSettings(c.packets);
    if (PacketSwitchOn(c.packets)) OpenPacketLog(c.packets);
    return 1;
}

std::int32_t UsbUninit(std::int32_t context) {
    Core& c = Loaded();
    std::shared_ptr<Context> x;
    {
        std::lock_guard table(c.tableLock);
        const auto it = c.contexts.find(context);
        if (it == c.contexts.end()) return 0;
        x = it->second;
        c.contexts.erase(it);
    }
    EndContext(c, x);
    std::lock_guard lock(c.packetLock);
    if (PacketSwitchOn(c.packets)) ClosePacketLog(c.packets);
    return 1;
}

std::int32_t UsbScanDevice(std::int32_t context, UsbScanResult* result) {
    const std::shared_ptr<Context> x = FindContext(context);
    if (!x || result == nullptr) return 0;
    Trace("F>", "drv::UsbScan", kCodeOk, "Timeout=%lums", static_cast<unsigned long>(x->scanTimeout));
    while (x->arrival.Wait(x->scanTimeout)) {
    }
    std::memset(result, 0, sizeof *result);
    std::string ids;
    {
        std::lock_guard list(x->listLock);
        for (const auto& d : x->devices) {
            if (result->count == kMaxScan) break;
            if (d->removed) continue;
            result->uniqueId[result->count++] = d->uniqueId;
            char piece[16];
            std::snprintf(piece, sizeof piece, ids.empty() ? "%lu" : ",%lu", static_cast<unsigned long>(d->uniqueId));
            ids += piece;
        }
    }
    if (result->count == 0) {
        Trace("F@", "drv::UsbScan", kCodeFailed, "Number=%lu", 0ul);
        return 0;
    }
    Trace("F<", "drv::UsbScan", kCodeOk, "Number=%lu(%s)", static_cast<unsigned long>(result->count), ids.c_str());
    return 1;
}

std::int32_t UsbOpen(std::int32_t context, std::int32_t uniqueId, std::int32_t, std::int32_t, std::int32_t,
                     UsbPipeTable* pipes, std::int32_t* device) {
    const std::shared_ptr<Context> x = FindContext(context);
    if (!x || pipes == nullptr || device == nullptr) return 0;
    std::lock_guard list(x->listLock);
    for (const auto& d : x->devices) {
        if (d->uniqueId != static_cast<std::uint32_t>(uniqueId)) continue;
        std::lock_guard record(d->lock);
        Trace("F>", "com::UsbOpen", kCodeOk, "UniqueID=%lu", static_cast<unsigned long>(d->uniqueId));
        if (d->removed) {
            Trace("F@", "com::UsbOpen", kCodeFailed, "@ERR - Device disconnected");
            return 0;
        }
        *pipes = d->pipes;
        d->opened = true;
        Trace("F<", "com::UsbOpen", kCodeOk, "UniqueID=%lu", static_cast<unsigned long>(d->uniqueId));
        *device = d->handle;
        return 1;
    }
    Trace("F@", "com::UsbOpen", kCodeFailed, "UniqueID=%lu", static_cast<unsigned long>(uniqueId));
    return 0;
}

std::int32_t UsbClose(std::int32_t context, std::int32_t device) {
    const std::shared_ptr<Context> x = FindContext(context);
    if (!x || device == 0) return 0;
    std::shared_ptr<Device> gone;
    {
        std::lock_guard list(x->listLock);
        const auto it = std::find_if(x->devices.begin(), x->devices.end(),
                                     [&](const std::shared_ptr<Device>& d) { return d->handle == device; });
        if (it == x->devices.end()) {
            Trace("F@", "com::UsbClose", kCodeFailed, "@ERR - Unknown device handle (%d)", device);
            return 0;
        }
        std::lock_guard record((*it)->lock);
        Trace("F>", "com::UsbClose", kCodeOk, "UniqueID=%lu", static_cast<unsigned long>((*it)->uniqueId));
        (*it)->opened = false;
        Trace("F<", "com::UsbClose", kCodeOk, "UniqueID=%lu", static_cast<unsigned long>((*it)->uniqueId));
        if ((*it)->removed) {
            gone = *it;
            x->devices.erase(it);
        }
    }
    if (gone) Forget(TheCore(), gone);
    return 1;
}

std::int32_t UsbSend(std::int32_t device, std::int32_t pipe, const void* data, std::int32_t length,
                     std::int32_t timeoutMs) {
    return Transfer(device, true, pipe, const_cast<void*>(data), length, nullptr, timeoutMs);
}

std::int32_t UsbReceive(std::int32_t device, std::int32_t pipe, void* buffer, std::int32_t length,
                        std::int32_t* received, std::int32_t timeoutMs) {
    return Transfer(device, false, pipe, buffer, length, received, timeoutMs);
}

std::int32_t UsbRegistEvent(std::int32_t mask, std::int32_t vendorId, std::int32_t productId, UsbEventCallback callback,
                            void* data, std::int32_t* registration) {
    Core& c = Loaded();
    if (!c.driver.kit || registration == nullptr) return 0;
    const twr::usbkit::EventHandle r =
        c.driver.kit->RegisterEvent(static_cast<std::uint32_t>(mask), static_cast<std::uint16_t>(vendorId),
                                    static_cast<std::uint16_t>(productId), callback, data);
    if (r == 0) return 0;
    std::lock_guard table(c.tableLock);
    const std::int32_t handle = NewHandle(c, c.registrations);
    c.registrations[handle] = r;
    *registration = handle;
    return 1;
}

std::int32_t UsbUnregistEvent(std::int32_t registration) {
    Core& c = Loaded();
    twr::usbkit::EventHandle r = 0;
    {
        std::lock_guard table(c.tableLock);
        const auto it = c.registrations.find(registration);
        if (!c.driver.kit || registration == 0 || it == c.registrations.end()) return 0;
        r = it->second;
        c.registrations.erase(it);
    }
    c.driver.kit->UnregisterEvent(r);
    return 1;
}

}  // extern "C"

TWR_STATE_RESET(twr_inverter_usb_core_reset_anchor, ::twr::state::kRankInverter, "inverter USB transport",
                ::twr::inverter::ResetCore);
