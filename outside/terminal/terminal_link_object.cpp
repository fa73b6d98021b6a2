// The COM server library TerminalLinkObject: the operator-terminal link object (terminal_link.h)
// over the serial-port library SioPort (a COM port of the port map, 8 data bits, no parity, one
// stop bit) or the USB kit (the first device with the terminal's vendor and product id, its first
// bulk-out and bulk-in pipes).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "outside/sioport/sio_port.h"
#include "outside/terminal/terminal_link.h"
#include "outside/usbkit/kit.h"
#include "platform/com/server.h"

using namespace twr::terminal;

namespace {

// On a serial line this bounds the whole send, but on USB it applies to each packet: 200 bytes go
// out as four packets, so that send may take up to 8 seconds.
constexpr std::int32_t kSendTimeoutMs = 2000;
// How long the USB open waits for the kit to report the terminal's device.
constexpr auto kDeviceWait = std::chrono::milliseconds(1000);
// What SioOpen takes besides the line; it selects nothing there.
constexpr std::int32_t kFlowControl = 9, kOutQueue = 30000, kInQueue = 2048;

// The one module object is built on first use and shared by the links, the class factory and
// DllCanUnloadNow, so they all work on the same counts.
twr::com::Module& TerminalModule() {
    static twr::com::Module module;
    return module;
}

// Returns the code it also writes through the method's last argument, so the two cannot differ; a
// caller that passes null there just gets the return value.
HRESULT Done(HRESULT code, LONG* error) {
    if (error) *error = code;
    return code;
}

// Serves both interfaces from one port state. mutex_ is held for the whole of each working call
// and guards the open port and the time-out; usbMutex_ guards only what the USB callbacks report.
// Where both are needed mutex_ is taken first, and the callbacks take usbMutex_ alone, so they can
// run while OpenUsb waits for them.
class TerminalLink final : public twr::com::ObjectBase, public ITerminalLinkControl, public ITerminalLinkIo {
public:
    explicit TerminalLink(IUnknown* outer) : ObjectBase(TerminalModule(), outer) {}
    ~TerminalLink() override {
        std::lock_guard lock(mutex_);
        // The kit's callbacks hold a bare pointer to this object, so the layer must be shut down
        // before the members go.
        CloseLocked();
    }

    // Both interfaces derive from IUnknown, so these three overrides fill the first slots of both
    // method tables.
    HRESULT QueryInterface(REFIID r, void** p) override { return OuterQueryInterface(r, p); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // The positions nobody uses (of both interfaces).
    HRESULT Reserved1() override { return kNotSupported; }
    HRESULT Reserved2() override { return kNotSupported; }
    HRESULT Reserved3() override { return kNotSupported; }
    HRESULT Reserved4() override { return kNotSupported; }
    HRESULT Reserved5() override { return kNotSupported; }
    HRESULT Reserved8() override { return kNotSupported; }

    // Succeeds with nothing open too. A Receive running on another thread holds mutex_, so the
    // close waits until that call ends.
    HRESULT Close(LONG* value) override {
        std::lock_guard lock(mutex_);
        CloseLocked();
        return Done(S_OK, value);
    }

    HRESULT OpenSerial(LONG series, LONG port, LONG baudRate, LONG constant, LONG* error) override {
        // The arguments are checked before anything is closed: a refused call leaves the port that
        // was open as it is.
        if (series != kSeries || constant != kOpenConstant) return Done(kUnsupported, error);
        if (BaudCode(baudRate) == 0) return Done(kBadArgument, error);
        std::lock_guard lock(mutex_);
        CloseLocked();
        std::int32_t handle = 0;
        // kind_ is set only after the library answers 1. CloseLocked has already put it at None,
        // so after a failed open the object has no port, not the earlier one.
        if (SioOpen(port, baudRate, 8, 0, 0, kFlowControl, timeoutMs_, kOutQueue, kInQueue, &handle) != 1)
            return Done(kCannotOpen, error);
        sio_ = handle;
        kind_ = Kind::Serial;
        return Done(S_OK, error);
    }

    HRESULT OpenUsb(LONG series, LONG constant, LONG* error) override {
        if (series != kSeries || constant != kOpenConstant) return Done(kUnsupported, error);
        std::lock_guard lock(mutex_);
        CloseLocked();
        twr::usbkit::Driver driver = twr::usbkit::OpenDriver();
        if (!driver.kit) return Done(kCannotOpen, error);
        kit_ = std::move(driver.kit);
        {
            // Cleared before the layer starts, because the attach report may come as soon as it
            // does; clearing afterwards could wipe out a device already reported.
            std::lock_guard usb(usbMutex_);
            device_.reset();
            deviceGone_ = false;
        }
        layer_ = kit_->UsbLayerInit(kTerminalVendorId, kTerminalProductId, &TerminalLink::OnAttach,
                                    &TerminalLink::OnDetach, this);
        bool found = false;
        if (layer_ != 0) {
            std::unique_lock usb(usbMutex_);
            // The wait lets go of usbMutex_ so that OnAttach can store the device, and it tests
            // device_ first, so a report made before the wait began is not missed. mutex_ stays
            // held throughout.
            found = usbChanged_.wait_for(usb, kDeviceWait, [&] { return device_.has_value(); });
        }
        if (!found) {
            // kind_ is still None here, yet the kit and perhaps the layer exist; CloseLocked goes
            // by kit_ and layer_ for these, so they are released.
            CloseLocked();
            return Done(kCannotOpen, error);
        }
        kind_ = Kind::Usb;
        return Done(S_OK, error);
    }

    HRESULT Send(LONG count, const BYTE* bytes, LONG* error) override {
        // A null buffer is accepted with count 0, which then sends nothing but still needs an open
        // port.
        if (count < 0 || (bytes == nullptr && count > 0)) return Done(kBadArgument, error);
        std::lock_guard lock(mutex_);
        if (kind_ == Kind::None) return Done(kNotOpen, error);
        if (count == 0) return Done(S_OK, error);
        if (kind_ == Kind::Serial) {
            return Done(
                SioSend(sio_, reinterpret_cast<const char*>(bytes), count, kSendTimeoutMs) == 1 ? S_OK : kSendFailed,
                error);
        }
        // Works on a copy of the handle and pipes, so usbMutex_ is free during the transfers and
        // OnDetach is not held up.
        const auto device = UsbDevice();
        if (!device) return Done(kSendFailed, error);
        for (LONG sent = 0; sent < count;) {
            // 150 bytes go out as packets of 64, 64 and 22.
            const auto length = static_cast<std::uint32_t>(std::min<LONG>(count - sent, kUsbPacket));
            std::uint32_t done = 0;
            // The transfer call takes a writable buffer, as it serves both directions, so the
            // caller's const bytes are copied first.
            BYTE packet[kUsbPacket];
            std::copy(bytes + sent, bytes + sent + length, packet);
            const std::uint32_t status = kit_->BulkTransfer(device->device, device->outPipe, twr::usbkit::kTransferOut,
                                                            0, packet, length, &done, kSendTimeoutMs);
            // A short packet counts as failed. Packets before it have already gone out, and the
            // caller is not told how many.
            if (status != twr::usbkit::kStatusOk || done != length) return Done(kSendFailed, error);
            sent += static_cast<LONG>(length);
        }
        return Done(S_OK, error);
    }

    HRESULT Receive(LONG capacity, LONG* count, BYTE* buffer, LONG* error) override {
        // Set before any check, so each failing return leaves a count of 0.
        if (count) *count = 0;
        if (capacity <= 0 || buffer == nullptr || count == nullptr) return Done(kBadArgument, error);
        std::lock_guard lock(mutex_);
        if (kind_ == Kind::None) return Done(kNotOpen, error);
        char* into = reinterpret_cast<char*>(buffer);
        if (kind_ == Kind::Serial) {
            // The first byte within the time-out, then what has arrived behind it.
            std::int32_t first = 0;
            if (SioReceive(sio_, into, 1, &first, timeoutMs_) != 1 || first != 1) return Done(kReceiveTimeout, error);
            std::int32_t rest = 0;
            // With a time-out of 0 this takes only what is already there: 5 bytes waiting and a
            // capacity of 16 give 1 + 4 = 5. If it fails, the first byte is still delivered. A
            // frame may thus arrive over several calls, and the caller has to join the pieces.
            if (capacity > 1 && SioReceive(sio_, into + 1, capacity - 1, &rest, 0) != 1) rest = 0;
            *count = 1 + rest;
            return Done(S_OK, error);
        }
        const auto device = UsbDevice();
        if (!device) return Done(kReceiveFailed, error);
        std::uint32_t got = 0;
        // One transfer per call, with no loop to fill the buffer; one that ends well without data
        // gives S_OK and a count of 0.
        const std::uint32_t status =
            kit_->BulkTransfer(device->device, device->inPipe, twr::usbkit::kTransferIn, 0, buffer,
                               static_cast<std::uint32_t>(capacity), &got, static_cast<std::uint32_t>(timeoutMs_));
        if (status == twr::usbkit::kStatusTimeout) return Done(kReceiveTimeout, error);
        if (status != twr::usbkit::kStatusOk) return Done(kReceiveFailed, error);
        *count = static_cast<LONG>(got);
        return Done(S_OK, error);
    }

    HRESULT SetReceiveTimeout(LONG milliseconds, LONG* value) override {
        if (milliseconds < 0) return Done(kBadArgument, value);
        std::lock_guard lock(mutex_);
        // Applies from the next Receive on, and outlasts closing and reopening, since CloseLocked
        // does not touch it.
        timeoutMs_ = milliseconds;
        return Done(S_OK, value);
    }

private:
    enum class Kind { None, Serial, Usb };
    // A pipe number of 0 means not found yet; OnAttach stores a device only when both are set.
    struct Device {
        twr::usbkit::DeviceHandle device = 0;
        std::uint32_t outPipe = 0, inPipe = 0;
    };

    IUnknown* FindInterface(REFIID riid) override {
        // Each cast picks the base whose method table the caller will use; the two interface
        // pointers differ, so they cannot be swapped.
        if (IsEqualIID(riid, ITerminalLinkControl::kIid)) return static_cast<ITerminalLinkControl*>(this);
        if (IsEqualIID(riid, ITerminalLinkIo::kIid)) return static_cast<ITerminalLinkIo*>(this);
        return nullptr;
    }

    // The terminal's device while it is attached.
    std::optional<Device> UsbDevice() {
        std::lock_guard usb(usbMutex_);
        // Once the device has gone, this stays empty until OpenUsb clears the flag, even if a
        // device is plugged in again.
        if (deviceGone_) return std::nullopt;
        return device_;
    }

    // The first device of the terminal's ids with a bulk-out and a bulk-in pipe.
    static void OnAttach(const twr::usbkit::DeviceInfo& info, void* context) {
        auto* self = static_cast<TerminalLink*>(context);
        Device d;
        d.device = info.device;
        for (const twr::usbkit::Pipe& p : info.pipes) {
            if (p.type != twr::usbkit::kPipeBulk) continue;
            if (p.direction == twr::usbkit::kPipeOut && d.outPipe == 0) d.outPipe = p.number;
            if (p.direction == twr::usbkit::kPipeIn && d.inPipe == 0) d.inPipe = p.number;
        }
        // A device lacking either pipe is passed over, and OpenUsb goes on waiting for another.
        if (d.outPipe == 0 || d.inPipe == 0) return;
        std::lock_guard usb(self->usbMutex_);
        if (self->device_) return;
        self->device_ = d;
        self->usbChanged_.notify_all();
    }
    static void OnDetach(const twr::usbkit::DeviceInfo& info, void* context) {
        auto* self = static_cast<TerminalLink*>(context);
        std::lock_guard usb(self->usbMutex_);
        // Compared by handle, so another device with the same ids may leave unnoticed. device_ is
        // kept, which makes OnAttach ignore later arrivals.
        if (self->device_ && self->device_->device == info.device) self->deviceGone_ = true;
    }

    // The caller holds mutex_ and has released usbMutex_. Calling it again is harmless, as each
    // handle is reset once closed.
    void CloseLocked() {
        if (kind_ == Kind::Serial) SioClose(sio_);
        sio_ = 0;
        if (kit_) {
            // The layer belongs to the kit, so it ends before the kit is destroyed; 0 means it
            // never started.
            if (layer_ != 0) kit_->UsbLayerUninit(layer_);
            kit_.reset();
        }
        layer_ = 0;
        kind_ = Kind::None;
    }

    std::mutex mutex_;
    Kind kind_ = Kind::None;
    LONG timeoutMs_ = kDefaultReceiveTimeoutMs;
    std::int32_t sio_ = 0;
    std::unique_ptr<twr::usbkit::Kit> kit_;
    twr::usbkit::LayerHandle layer_ = 0;
    std::mutex usbMutex_;  // the device the kit's thread reports
    std::condition_variable usbChanged_;
    std::optional<Device> device_;
    bool deviceGone_ = false;
};

twr::com::ClassRegistration Registration() {
    twr::com::ClassRegistration r;
    r.clsid = CLSID_TerminalLinkObject;
    r.description = "Operator-terminal link object";
    r.threadingModel = "Apartment";
    return r;
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    // The result is nulled before the class is checked, so a caller asking for another class gets
    // a null pointer with the error.
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_TerminalLinkObject) return CLASS_E_CLASSNOTAVAILABLE;
    return twr::com::ClassFactory::Create(TerminalModule(), &twr::com::CreateObject<TerminalLink>, riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() { return TerminalModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() {
    // The function's own address identifies this library, so its path is registered and not that
    // of the program that loaded it.
    return twr::com::RegisterServerClass(Registration(),
                                         twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}

extern "C" HRESULT DllUnregisterServer() { return twr::com::UnregisterServerClass(Registration()); }
