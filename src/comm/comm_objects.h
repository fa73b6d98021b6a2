// The program's communication objects: the online and offline instances of the servo automation
// server, one online and one offline instance per unit kind of a host system, the motion-board
// instance, and CurrentComm, through which nearly every operation of every window goes.
// SelectCurrentConnection re-points CurrentComm after a change of the online state, the station
// or the amplifier type; CloseAllConnections closes and releases every instance;
// SetupAfterOpen gives an opened instance its text folder and group check.
//
// The instances are created through the COM layer by class identity on first use; the program
// never links the server. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/com/com_ptr.h"
#include "servo_server/tssvaut.h"

namespace twr::comm {

using CommPtr = com::ComPtr<IDispTsSvCommunication>;

// Class identity of the automation server the program creates.
inline constexpr CLSID kDispTsSvCommunicationClsid = com::MakeGuid("{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}");

// One instance reference that creates its server object when it is used empty. Releasing it
// drops the object once no other reference holds it; the next use creates a fresh one.
class CommRef {
public:
    // The object, created first when the reference is empty. A failed creation raises VbError 429.
    IDispTsSvCommunication* Get();
    IDispTsSvCommunication* operator->() { return Get(); }
    // The object without creating it (null when empty).
    IDispTsSvCommunication* Peek() const { return ptr_.Get(); }
    // A second counted reference to the object (created first when empty).
    CommPtr Share() { return CommPtr(Get()); }
    void Release() { ptr_.Reset(); }

private:
    CommPtr ptr_;
};

// Positions of the unit instances, in the order the link opening opens them.
enum UnitSlot : int { kUnit22 = 0, kUnit21Sub1, kUnit21Sub2, kUnit24, kUnit21Sub3, kUnitSlots };
enum UnitSide : int { kOnlineSide = 0, kOfflineSide = 1 };

// The communication state of this header in one record: each member starts at its value before
// the first start, and the reset (ResetCommObjects) releases the instance references one by one,
// the current one first, then puts the whole record back (commObjectsState = {}).
struct CommObjectsState {
    CommRef OnlineComm;
    CommRef OfflineComm;
    std::array<std::array<CommRef, 2>, kUnitSlots> UnitComm;  // [slot][side]
    CommRef BoardComm;
    // The current object: a second reference to one of the instances above; empty before the
    // first SelectCurrentConnection with the main window loaded.
    CommPtr CurrentComm;
    // Link-state flags. IsOnline and CommLost are the start-up's (app/startup.h).
    bool DeviceLinkUp = false;      // the USB device or route is attached now
    bool DeviceLinkWasUp = false;   // DeviceLinkUp before the last change
    bool DeviceLinkOpened = false;  // the online instances were opened after the last attach
    // Kind (model) text of the station selected in a host-start mode.
    std::string CurrentKindTypeText;
    // Station number of the current station (set by the project tree's station selection).
    std::string CurrentStationKey;
};
extern CommObjectsState commObjectsState;

// The record's members by their own names.
inline CommRef& OnlineComm = commObjectsState.OnlineComm;
inline CommRef& OfflineComm = commObjectsState.OfflineComm;
inline std::array<std::array<CommRef, 2>, kUnitSlots>& UnitComm = commObjectsState.UnitComm;
inline CommRef& BoardComm = commObjectsState.BoardComm;
inline CommPtr& CurrentComm = commObjectsState.CurrentComm;
inline bool& DeviceLinkUp = commObjectsState.DeviceLinkUp;
inline bool& DeviceLinkWasUp = commObjectsState.DeviceLinkWasUp;
inline bool& DeviceLinkOpened = commObjectsState.DeviceLinkOpened;
inline std::string& CurrentKindTypeText = commObjectsState.CurrentKindTypeText;
inline std::string& CurrentStationKey = commObjectsState.CurrentStationKey;

// Re-points CurrentComm by the online state, the host-start mode and the selected type. Does
// nothing while the main window is not loaded.
void SelectCurrentConnection();
// Closes every instance (creating any that was never used), clears the device flags and
// releases every instance reference. CurrentComm is left as it is.
void CloseAllConnections();
// Sends the text folder (and, for type 23, the group check) to an opened instance. A nonzero
// server result goes to CheckComResult and gives false.
bool SetupAfterOpen(IDispTsSvCommunication* instance, const std::string& folder);
bool SetupAfterOpen(CommRef& instance, const std::string& folder);

void ShowToolbar(std::int16_t show);
void ShowStatusBar(std::int16_t show);
void ShowSidePicture(std::int16_t show);

// Raises VbError for a failing COM status of a server call (the number is the status).
void CheckStatus(HRESULT hr);

// Releases every reference (the current one first) and puts the record back (tests start clean).
void ResetCommObjects();

}  // namespace twr::comm
