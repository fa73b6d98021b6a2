// The host start: the command line a host engineering tool or a motion-board tool passes, and
// the host tool's installation folder in the registry. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/registry/registry_api.h"

namespace twr::app {

// Reads the command line into the host-start values (HostStartMode, HostToolKind,
// HostControllerType, HostToolCode, ...). 0 accepted; 1 a host start's syntax error; 2 a board
// start's syntax error; 4 the controller is not accepted. A missing comdisp.dat raises VbError.
int ParseCommandLine(const std::string& commandLine);

// Whether a host tool code can name the host's folder under the work folder: 1 to 16 letters
// and digits.
bool IsValidHostToolCode(const std::string& code);

// The registry key of the host tool (empty for a code without one).
std::string HostToolKeyPath(const std::string& toolCode, const std::string& languageCode);

// InstallPath under the key into folder (normalised as a path a Windows host wrote). False
// after message "0005" when it cannot be read.
bool ReadHostToolFolder(HKEY root, const std::string& keyPath, std::string& folder);

}  // namespace twr::app
