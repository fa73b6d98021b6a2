// twr_hosttool DESCRIPTION [TOOL-FOLDER] [--no-start] [--program PATH]
// Writes the host's files of the system description and starts the program (TWR4_608K beside
// this program unless --program names another) with the host's command line as one argument
// and $TWR_SVCOMM_SYSTEM naming the description; --no-start prints the command line instead.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "outside/hosttool/host_files.h"

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool start = true;
    std::string program = (std::filesystem::canonical("/proc/self/exe").parent_path() / "TWR4_608K").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-start") {
            start = false;
        } else if (a == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty()) {
        std::fprintf(stderr, "usage: twr_hosttool DESCRIPTION [TOOL-FOLDER] [--no-start] [--program PATH]\n");
        return 2;
    }
    const std::string description = std::filesystem::absolute(positional[0]).string();
    const std::string toolFolder = positional.size() > 1
                                       ? std::filesystem::absolute(positional[1]).string()
                                       : (std::filesystem::temp_directory_path() / "twr_hosttool").string();
    try {
        const twr::hosttool::HostStart host = twr::hosttool::WriteHostFiles(description, toolFolder);
        if (!start) {
            std::printf("%s\n", host.commandLine.c_str());
            return 0;
        }
        setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
        execl(program.c_str(), program.c_str(), host.commandLine.c_str(), static_cast<char*>(nullptr));
        std::perror(program.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twr_hosttool: %s\n", e.what());
        return 1;
    }
}
