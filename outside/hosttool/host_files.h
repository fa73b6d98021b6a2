// The files a host engineering tool shares with the program, written from a system description
// (the same description the simulated amplifier reads from $TWR_SVCOMM_SYSTEM).
#pragma once
#include <string>

namespace twr::hosttool {

struct HostStart {
    std::string commandLine;    // the command line the host hands over as one argument
    std::string parameterFile;  // the shared parameter file svparaH.bin (empty for a board)
};

// Writes the host's files for the description into the installation's work folder (shared
// system file) and into toolFolder (Communi.inf, ktwork.inf, Tel.inf), and the registry value
// InstallPath of the tool's key; returns the command line. A board description writes nothing.
// Raises std::runtime_error for a description that cannot be used.
HostStart WriteHostFiles(const std::string& descriptionPath, const std::string& toolFolder);

// The shared parameter image of a description (svparaH.bin, 32 blocks of 480 bytes): each
// station's block holds the initial values of its model, as a host keeps them.
std::string HostParameterImage(const std::string& descriptionPath);

}  // namespace twr::hosttool
