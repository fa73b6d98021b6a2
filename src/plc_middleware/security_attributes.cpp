#include "plc_middleware/security_attributes.h"

#include <unistd.h>

#include "plc_middleware/module_state.h"

namespace twr::plcmw {

SecurityAttributesHolder::SecurityAttributesHolder(bool inheritable)
    : descriptor_(std::make_unique<SecurityDescriptor>(SecurityDescriptor{geteuid(), ObjectAccess::CurrentUser})),
      attributes_(std::make_unique<SecurityAttributes>(SecurityAttributes{
          static_cast<DWORD>(sizeof(SecurityAttributes)), descriptor_.get(), inheritable ? 1 : 0})) {}

const SecurityAttributes* ModuleSecurityAttributes() {
    const auto& holder = ModuleState().securityAttributes;
    return holder ? holder->Attributes() : nullptr;
}

void CreateModuleSecurityAttributes() {
    ModuleState().securityAttributes = std::make_unique<SecurityAttributesHolder>(true);
}

void DeleteModuleSecurityAttributes() { ModuleState().securityAttributes.reset(); }

bool AttributesAllowed(const SecurityAttributes* attributes, std::string* why) {
    const auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (attributes == nullptr) return true;
    if (attributes->nLength != sizeof(SecurityAttributes)) return refuse("security attributes of another length");
    const SecurityDescriptor* d = attributes->lpSecurityDescriptor;
    if (d == nullptr) return true;  // the default descriptor: the current user's
    if (d->owner != geteuid()) return refuse("a descriptor for another user");
    if (d->access != ObjectAccess::CurrentUser) return refuse("an access the named objects cannot grant");
    return true;
}

named::NamedMutex CreateNamedMutex(const SecurityAttributes* attributes, bool initialOwner, const std::string& name,
                                   bool* existed) {
    named::NamedMutex mutex;
    if (AttributesAllowed(attributes)) mutex.Create(name, initialOwner, existed);
    return mutex;
}

named::NamedFileMapping CreateNamedFileMapping(const SecurityAttributes* attributes, std::size_t size,
                                               const std::string& name, bool* existed) {
    named::NamedFileMapping mapping;
    bool created = false;
    if (AttributesAllowed(attributes) && mapping.Create(name, size, &created) && existed) *existed = !created;
    return mapping;
}

}  // namespace twr::plcmw
