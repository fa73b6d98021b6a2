// The USB driver kit: one interface for the USB transport, with two backends, libusb-1.0 for real
// devices and a simulated USB bus (the program usbbus) that tests and the simulated inverter plug
// devices into. The backend is the registry value "UsbKitBackend" (REG_SZ "libusb" or
// "simulated") under HKLM "SOFTWARE\KORVANE\TesselInv\CurrentVersion", default "libusb".
//
// A USB layer follows the devices of one vendor and product id: its arrival handler runs for
// every matching device (also for those attached before), its removal handler when one goes,
// both on a thread of the kit. A device's unique id stays the same in every process while it
// stays attached; a device plugged in again gets a new one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace twr::usbkit {

// Transfer and request status.
inline constexpr std::uint32_t kStatusOk = 0;
inline constexpr std::uint32_t kStatusFailed = 0x2001;      // any other failure
inline constexpr std::uint32_t kStatusTimeout = 0x2002;     // the time-out passed
inline constexpr std::uint32_t kStatusStall = 0x2003;       // the pipe is halted
inline constexpr std::uint32_t kStatusDeviceGone = 0x2004;  // the device was removed

// Pipe type and direction values of a pipe table.
inline constexpr std::uint32_t kPipeBulk = 2;
inline constexpr std::uint32_t kPipeIn = 1, kPipeOut = 2;
// Direction of a bulk transfer.
inline constexpr std::uint32_t kTransferOut = 0, kTransferIn = 1;
// Event actions (mask bits) and the bus type of an event record.
inline constexpr std::uint32_t kActionArrival = 1, kActionRemoval = 2;
inline constexpr std::uint32_t kBusUsb = 1;

struct Pipe {
    std::uint32_t number = 0;  // the endpoint address
    std::uint32_t type = kPipeBulk;
    std::uint32_t direction = kPipeIn;
    std::uint32_t maxPacketSize = 64;
};

using DeviceHandle = std::uint32_t;  // the kit's handle of an attached device
using LayerHandle = std::uint32_t;   // 0: none
using EventHandle = std::uint32_t;   // 0: none

struct DeviceInfo {
    DeviceHandle device = 0;
    std::uint32_t uniqueId = 0;
    std::uint16_t vendorId = 0, productId = 0;
    std::vector<Pipe> pipes;  // of the active interface setting
};

struct EventRecord {
    std::uint32_t action = 0;
    std::uint32_t busType = kBusUsb;
    std::uint16_t vendorId = 0, productId = 0;
    std::uint32_t uniqueId = 0;
};

using AttachHandler = void (*)(const DeviceInfo& device, void* context);
using DetachHandler = void (*)(const DeviceInfo& device, void* context);
using EventCallback = void (*)(const EventRecord& event, void* data);

class Kit {
public:
    virtual ~Kit() = default;
    // 0 when the layer cannot be started (an id of 0 among them).
    virtual LayerHandle UsbLayerInit(std::uint16_t vendorId, std::uint16_t productId, AttachHandler onAttach,
                                     DetachHandler onDetach, void* context) = 0;
    // No handler call after it returns; it waits for a handler that is running (unless called
    // from a handler).
    virtual void UsbLayerUninit(LayerHandle layer) = 0;
    // One bulk transfer (direction kTransferOut or kTransferIn, option 0); the status, and the
    // count transferred in `count`.
    virtual std::uint32_t BulkTransfer(DeviceHandle device, std::uint32_t pipe, std::uint32_t direction,
                                       std::uint32_t option, void* buffer, std::uint32_t length, std::uint32_t* count,
                                       std::uint32_t timeoutMs) = 0;
    // Clears the halt of a pipe so that the next transfer can run.
    virtual std::uint32_t HaltPipe(DeviceHandle device, std::uint32_t pipe) = 0;
    virtual EventHandle RegisterEvent(std::uint32_t actionMask, std::uint16_t vendorId, std::uint16_t productId,
                                      EventCallback callback, void* data) = 0;
    virtual bool UnregisterEvent(EventHandle registration) = 0;
};

struct Driver {
    std::unique_ptr<Kit> kit;  // empty: no driver
    std::uint32_t version = 0;
    std::string versionText;
    std::string name;    // the backend: "libusb" or "simulated"; empty without a driver
    std::string reason;  // why there is no driver
};

// The registry key and value of the backend choice.
inline constexpr const char* KitKey = "SOFTWARE\\KORVANE\\TesselInv\\CurrentVersion";
inline constexpr const char* KitBackendValue = "UsbKitBackend";

// Starts the backend the registry names and answers its driver version.
Driver OpenDriver();

}  // namespace twr::usbkit
