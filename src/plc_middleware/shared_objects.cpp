#include "plc_middleware/shared_objects.h"

namespace twr::plcmw {

named::NamedMutex OpenNamedMutex(const std::string& name) {
    named::NamedMutex mutex;
    mutex.Open(name);
    return mutex;
}

named::NamedFileMapping OpenNamedFileMapping(bool /*inherit*/, const std::string& name) {
    named::NamedFileMapping mapping;
    mapping.Open(name);
    return mapping;
}

named::NamedMutex CreateEveryoneMutex(bool initialOwner, const std::string& name) {
    named::NamedMutex mutex;
    if (mutex.Create(name, initialOwner)) return mutex;
    return OpenNamedMutex(name);
}

named::NamedFileMapping CreateSharedFileMapping(std::size_t size, const std::string& name) {
    named::NamedFileMapping mapping;
    if (mapping.Create(name, size)) return mapping;
    return OpenNamedFileMapping(true, name);
}

}  // namespace twr::plcmw
