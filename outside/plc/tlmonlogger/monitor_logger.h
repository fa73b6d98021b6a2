// The monitoring logger's work: for every slot of the user's monitoring table that an object has
// opened, a session of its own in the communication library to the PLC the object named, the
// object's device request taken and checked, and while the object's command is "start" the devices
// read every cycle time and their values written into the slot's result block. A slot its object
// closed has its session closed and is set free again.
//
// The library is found as the middleware finds it: the registry's install folder, its component
// folder "Communication/" and the registry's "CommunicationName" with "2" before its first ".",
// a plain file name only. Every number read from the shared blocks is checked before it is used;
// a request or a slot word that is not one the protocol writes is left alone.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outside/plc/abi/monitoring_blocks.h"
#include "outside/plc/abi/plc_library_abi.h"
#include "platform/named/named.h"

namespace twr::plc {

// The entries of the communication library the logger calls.
struct MonitorLibrary {
    void* module = nullptr;
    PlcComm_ObjectNew_Fn objectNew = nullptr;
    PlcComm_ObjectDelete_Fn objectDelete = nullptr;
    PlcComm_Open_Fn open = nullptr;
    PlcComm_OpenInitial_Fn openInitial = nullptr;
    PlcComm_Close_Fn close = nullptr;
    PlcComm_WaitingCountWrite_Fn waitingCountWrite = nullptr;
    PlcComm_TransientPathInformationSet_Fn transientPathInformationSet = nullptr;
    PlcComm_DeviceCheck_Fn deviceCheck = nullptr;
    PlcComm_DeviceRead_Fn deviceRead = nullptr;
    PlcComm_DeviceRandomRead_Fn deviceRandomRead = nullptr;
};

// The path of the communication library from the registry: 0, or the code why not.
std::int32_t MonitorLibraryPath(std::string& path);

class MonitorLogger {
public:
    MonitorLogger();
    ~MonitorLogger();  // closes every session
    MonitorLogger(const MonitorLogger&) = delete;
    MonitorLogger& operator=(const MonitorLogger&) = delete;

    // One pass over the slots, on the clock of the named objects: sessions opened and closed,
    // requests taken, devices read whose cycle is due.
    void Work();
    // The slots their objects closed set free (at the end: an object released just before the
    // logger's close leaves its slot for nobody else to free).
    void FreeClosedSlots();
    void CloseAll();

private:
    struct Slot;
    bool EnsureTable();
    bool EnsureLibrary(std::int32_t& code);
    void OpenSlot(int index, Slot& slot);
    void CloseSlot(Slot& slot);
    void FreeClosedSlot(int index, Slot& slot);
    void TakeRequest(int index, Slot& slot);
    void ReadDevices(Slot& slot);
    void WriteResult(Slot& slot, std::int32_t code, const std::uint32_t* values, std::int32_t count,
                     std::int32_t condition, std::int32_t step);

    named::NamedFileMapping table_;
    named::NamedMutex mutex_;
    MonitorLibrary library_;
    std::int32_t libraryCode_ = 0;  // why the library could not be loaded (0: not tried or loaded)
    std::vector<std::unique_ptr<Slot>> slots_;
};

}  // namespace twr::plc
