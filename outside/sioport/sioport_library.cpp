// The shared library SioPort: the Sio calls of sio_port.cpp, taken from the folder's static
// library (the link names them as undefined, so that member is linked whole).

#include "platform/registry/registry.h"

// The library's connection to the registry (the port look-ups open it) goes with the library.
namespace {
__attribute__((destructor)) void Unloaded() { twr::reg::CloseStore(); }
}  // namespace
