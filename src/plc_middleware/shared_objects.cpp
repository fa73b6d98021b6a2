#include "plc_middleware/shared_objects.h"

#include "plc_middleware/security_attributes.h"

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
    const SecurityAttributesHolder security(false);
    named::NamedMutex mutex = CreateNamedMutex(security.Attributes(), initialOwner, name);
    if (mutex.IsOpen()) return mutex;
    return OpenNamedMutex(name);
}

named::NamedFileMapping CreateSharedFileMapping(std::size_t size, const std::string& name) {
    const SecurityAttributesHolder security(true);
    named::NamedFileMapping mapping = CreateNamedFileMapping(security.Attributes(), size, name);
    if (mapping.IsOpen()) return mapping;
    return OpenNamedFileMapping(true, name);
}

}  // namespace twr::plcmw
