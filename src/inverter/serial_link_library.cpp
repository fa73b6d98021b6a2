// The shared library SerialLink: the exports of serial_link.cpp, taken from the folder's static
// library, with the cross-process state attached while the library is loaded.
#include "inverter/serial_link.h"

namespace {
__attribute__((constructor)) void Loaded() { twr::inverter::AttachSerialLinkState(); }
__attribute__((destructor)) void Unloaded() { twr::inverter::DetachSerialLinkState(); }
}  // namespace
