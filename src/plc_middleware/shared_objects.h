// The kernel objects the middleware's processes share: named mutexes and file mappings, opened by
// name or created (an existing object of the name is then opened).
//
// Their creation options come from SecurityAttributesHolder (security_attributes.h): the objects
// are the current user's only; the names and the create-or-open behaviour are the platform's.
#pragma once
#include <cstdint>
#include <string>

#include "platform/named/named.h"

namespace twr::plcmw {

// An existing named mutex; not open when there is none.
named::NamedMutex OpenNamedMutex(const std::string& name);
// An existing named file mapping, whole; not open when there is none. `inherit` is accepted for
// the callers' shape: a helper process opens the mapping by its name.
named::NamedFileMapping OpenNamedFileMapping(bool inherit, const std::string& name);
// Creates the mutex (owned by the calling thread when `initialOwner` and newly created), or
// opens the existing one of the name.
named::NamedMutex CreateEveryoneMutex(bool initialOwner, const std::string& name);
// Creates a zero-filled mapping of `size` bytes backed by memory, or opens the existing one of the
// name.
named::NamedFileMapping CreateSharedFileMapping(std::size_t size, const std::string& name);

}  // namespace twr::plcmw
