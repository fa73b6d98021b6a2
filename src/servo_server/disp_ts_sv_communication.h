// The class DispTsSvCommunication: creation of its outside server, the forwarding members, the
// route settings, the device-change relay, and the library entry points shared by all builds.
#pragma once
#include <string>

#include "platform/com/server.h"
#include "platform/com/typelib.h"
#include "servo_server/tssvaut.h"

namespace twr::servo {

// The library's lock count (instances, event sinks, class-factory locks, type information).
twr::com::Module& ServerModule();

// Creates one instance of the given build (the class factory's work).
HRESULT CreateDispTsSvCommunication(const BuildIdentity& build, IUnknown* outer, REFIID riid, void** ppv);

// The type library of a build: the event interface, the class and the dual interface cut to the
// build's members.
const twr::com::TypeLibDesc& TypeLibFor(const BuildIdentity& build);

// The four library entry points for one build.
HRESULT GetClassObjectFor(const BuildIdentity& build, REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT RegisterBuild(const BuildIdentity& build, const std::string& modulePath);
HRESULT UnregisterBuild(const BuildIdentity& build);

}  // namespace twr::servo
