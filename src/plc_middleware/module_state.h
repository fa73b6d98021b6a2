// The middleware module's process-wide state: the communication-library binder, the process's
// user-count mappings and the machine's ANSI code page. ModuleStart and ModuleExit are what the module's load and
// unload run; ResetFolderState puts the state back to a fresh process's (the test fixtures run it through the process's
// list of state resets).
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/named/named.h"
#include "platform/process/process.h"
#include "platform/text/code_page.h"
#include "plc_middleware/comm_library.h"
#include "plc_middleware/security_attributes.h"

namespace twr::plcmw {

struct PlcMiddlewareState {
    std::unique_ptr<CommLibraryBinder> commLibrary;
    // The creation options of the objects shared with the helper programs.
    std::unique_ptr<SecurityAttributesHolder> securityAttributes;
    // The user-count mappings this process holds, by the helper's suffix.
    std::map<std::string, named::NamedFileMapping> userCounts;
    // The shared-memory server this process started, kept until its count returns to 0.
    process::ProcessHandle sharedMemoryServer;
    // The machine's ANSI code page, read at module start.
    text::CodePage codePage = text::CodePage::Windows1252;
};

PlcMiddlewareState& ModuleState();

// The process-wide pointer to the communication-library binder (null before module start and
// after module exit).
inline std::unique_ptr<CommLibraryBinder>& CommLibrary = ModuleState().commLibrary;

// Module start: the binder is created and the installation's code page read. Module exit: the binder is deleted (the
// library stays loaded), the kept handle of the shared-memory server let go and the user-count
// mappings closed.
void ModuleStart();
void ModuleExit();

void ResetFolderState();

}  // namespace twr::plcmw
