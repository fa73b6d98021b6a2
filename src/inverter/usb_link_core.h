// The exports of the shared library UsbLinkCore (libUsbLinkCore.so): the USB transport under the
// USB link, over the USB kit (outside/usbkit). A call returns 1 on success and 0 on failure and
// reports no error number; the reason is written to the trace log.
//
// A context follows the devices of one vendor and product id as the kit reports them arriving and
// going; a scan lists the unique ids of those attached; a device is opened by its unique id and
// gives its pipe table; a send or a receive is one bulk transfer. Context and device handles and
// event registrations are numbers of the library's own tables: a handle that is no longer there
// (closed, or its context ended) is refused.
//
// Logs (both off unless the registry switches them on):
//   trace   HKLM\SOFTWARE\KORVANE\TesselInv\CurrentVersion: "LogTrace" non-zero writes
//           <"InstallPath">UsbLinkCore_T.LOG, read when the library is loaded
//   packets HKLM\SOFTWARE\KORVANE\TsSCommon\CurrentVersion: "LogWritePacketUsb", "LogReadPacketUsb"
//           dump the bytes sent and received into <"InstallPath">/UsbLinkCore_P.LOG, shared by
//           every process (under the semaphore "LogSemaphoreUsbLink") and rotated into
//           Log/UsbLinkCore_PNN.LOG (01-10) at the first open on the machine; without a folder,
//           the user's state folder ($XDG_STATE_HOME/twr/log/).
#pragma once
#include <cstdint>

#include "outside/usbkit/kit.h"

extern "C" {

// The pipes of a device's active interface setting, entry i of each array describing pipe i
// (516 bytes).
struct UsbPipeTable {
    std::uint32_t count;
    std::uint32_t number[32];
    std::uint32_t type[32];       // 2 bulk
    std::uint32_t direction[32];  // 1 in, 2 out
    std::uint32_t maxPacketSize[32];
};

// What a scan lists (260 bytes): the unique ids of the attached devices in order of arrival.
struct UsbScanResult {
    std::uint32_t count;
    std::uint32_t uniqueId[32];
    std::uint32_t reserved[32];  // 0
};

// The callback of UsbRegistEvent: the kit's event record and the caller's data, on the kit's thread.
using UsbEventCallback = twr::usbkit::EventCallback;

// A context for a vendor and product id (neither 0).
std::int32_t UsbInit(std::int32_t vendorId, std::int32_t productId, std::int32_t* context);
std::int32_t UsbUninit(std::int32_t context);
// Waits until one scan time-out (200 ms, or "USBScanTimeout" of the TesselInv key) passes without
// an arrival, then lists the devices; 1 when at least one is listed.
std::int32_t UsbScanDevice(std::int32_t context, UsbScanResult* result);
// Opens the device of that unique id; the three arguments after it are not used (callers pass 0).
std::int32_t UsbOpen(std::int32_t context, std::int32_t uniqueId, std::int32_t unused1, std::int32_t unused2,
                     std::int32_t unused3, UsbPipeTable* pipes, std::int32_t* device);
std::int32_t UsbClose(std::int32_t context, std::int32_t device);
std::int32_t UsbSend(std::int32_t device, std::int32_t pipe, const void* data, std::int32_t length,
                     std::int32_t timeoutMs);
std::int32_t UsbReceive(std::int32_t device, std::int32_t pipe, void* buffer, std::int32_t length,
                        std::int32_t* received, std::int32_t timeoutMs);
// Registers a callback for the kit's device events of the mask (1 arrival, 2 removal).
std::int32_t UsbRegistEvent(std::int32_t mask, std::int32_t vendorId, std::int32_t productId, UsbEventCallback callback,
                            void* data, std::int32_t* registration);
std::int32_t UsbUnregistEvent(std::int32_t registration);

// The export of the shared library UsbDrvInfo: the kit driver's version number; 0 when there is
// no driver, the output untouched.
std::int32_t UsbVersion(std::int32_t* version);

}  // extern "C"

namespace twr::inverter {
// The transport is loaded at the first call of an export (the kit driver opened and its version
// read, the trace settings read, the "D>" line) and unloaded with the library or at the program's
// end (every context ended, the driver closed, the "D<" line).
// The driver the transport runs on (loaded at the first call).
usbkit::Kit* UsbCoreKit();
}  // namespace twr::inverter
