// Opening the program's online instances through a host's motion controller (host-start mode 1)
// or a motion board in the PC (mode 2): every instance gets its route, the instances of the
// station kinds the host's system holds are opened, the link flags are set and a current station
// is chosen. Also the host-link object a host start holds. GUI thread only.
#pragma once
#include <array>
#include <optional>

#include "outside/hosttool/host_link.h"
#include "platform/com/com_ptr.h"
#include "platform/wintypes.h"

struct IDispTsSvCommunication;

namespace twr::comm {

class CommRef;

// Host-start mode 1: whether the route to the controller is one of the fixed routes rather than
// the host's own. Asks SelectRouteParameters when the host's route is to be translated and reads
// the telephone-line file; nullopt when that file could not be read.
std::optional<bool> UseFixedRoute();
// Gives one object the route to the controller: the board route (ControllerRouteKind 5), the
// host's translated route (kind 4 without a fixed route) or the fixed route. The server's result
// code, 0 for success.
LONG SetHostRoute(IDispTsSvCommunication* object, bool useFixed);
// The connect type of Open through the controller: 5 through a motion board, else 4.
LONG HostRouteConnectType();
// The main program's online object of station kind K1..K6: OnlineComm, then the online unit
// objects of types 22, 21/1, 21/2, 21/3 and 24.
CommRef& KindOnlineObject(int kind);

// Opens the online instances for the host-start mode. True when the routine ran through, also
// when the link could not be opened (the program is then offline); false when a route or the
// board could not be set (reported through the result checker), when the telephone-line file
// could not be read or after a run-time error (no message).
bool OpenRouteConnections();

// Which of the six online instances take part in a host start (entry 0 OnlineComm, then the
// unit instances [22], [21/1], [21/2], [24], [21/3]): those whose station kind the host's system
// holds, once the link is up and the instances were opened. All false in a normal start.
std::array<bool, 6> HostUnitLinkFlags();

// The host-link object of a host start (mode 1), created on first use; empty until then.
extern com::ComPtr<hosttool::IHostLink> HostLinkObject;
// Creates HostLinkObject when it is empty and gives it its 29 property values. A failure to
// create it or a failing put raises VbError (a run-time error of the caller).
void SetupHostLinkObject();
// Releases the host-link object (the main window's unload, the host's end command).
void ReleaseHostLinkObject();

void ResetRouteOpening();

}  // namespace twr::comm
