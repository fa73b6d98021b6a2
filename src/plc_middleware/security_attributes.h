// The creation options of the named kernel objects the middleware's processes and helper
// programs share, chosen in one place.
//
// On the platform the system was written for, these objects are made with a security descriptor
// that gives every user of the machine full use of them. They carry a telephone password and steer
// other users' sessions and helper programs, so here a descriptor grants the creating user only:
// the objects live in the user's own namespace of the named-object layer (a folder of mode 0700,
// files of mode 0600), where the user's own processes alone can open them. A descriptor that names
// another user or asks for any other access is refused, so a creation never quietly gives more
// (or less) than its attributes say; null attributes are the default, the current user's.
//
// Whether handles are inheritable is kept for the callers that choose it and has no effect: a
// started program gets no descriptors beyond 0 to 2 and opens the objects it uses by name.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/named/named.h"
#include "platform/wintypes.h"

namespace twr::plcmw {

// Who may use an object: the only grant the named-object layer can make.
enum class ObjectAccess {
    CurrentUser,  // every access for the processes of the owner, none for anybody else
};

struct SecurityDescriptor {
    uid_t owner;  // the user whose processes may use the object
    ObjectAccess access;
};

struct SecurityAttributes {
    DWORD nLength;  // sizeof(SecurityAttributes)
    const SecurityDescriptor* lpSecurityDescriptor;
    BOOL bInheritHandle;
};

// A descriptor for the current user and the security attributes over it; both freed with the
// holder.
class SecurityAttributesHolder {
public:
    explicit SecurityAttributesHolder(bool inheritable);
    SecurityAttributesHolder(const SecurityAttributesHolder&) = delete;
    SecurityAttributesHolder& operator=(const SecurityAttributesHolder&) = delete;

    const SecurityAttributes* Attributes() const { return attributes_.get(); }

private:
    std::unique_ptr<SecurityDescriptor> descriptor_;
    std::unique_ptr<SecurityAttributes> attributes_;
};

// The module's instance (inheritable handles), created at module start and deleted at module exit;
// null outside that time. The objects of the helper programs' coordination and of the monitoring
// shared memory are created with it.
const SecurityAttributes* ModuleSecurityAttributes();
void CreateModuleSecurityAttributes();
void DeleteModuleSecurityAttributes();

// Whether the named-object layer can make an object as `attributes` ask; `why` says why not.
bool AttributesAllowed(const SecurityAttributes* attributes, std::string* why = nullptr);

// Create a named object with `attributes`, or open the existing one of the name (`existed` tells
// which); refused, nothing made, when the attributes are not allowed.
named::NamedMutex CreateNamedMutex(const SecurityAttributes* attributes, bool initialOwner, const std::string& name,
                                   bool* existed = nullptr);
named::NamedFileMapping CreateNamedFileMapping(const SecurityAttributes* attributes, std::size_t size,
                                               const std::string& name, bool* existed = nullptr);

}  // namespace twr::plcmw
