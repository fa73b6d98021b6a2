// twr_hosttool DESCRIPTION [TOOL-FOLDER] [--no-start] [--program PATH]
//              [--generation 0|1|2] [--script FILE|-] [--skip-block CODE]
// Writes the host's files of the system description and starts the program (TWR4_608K beside
// this program unless --program names another) with the host's command line as one argument
// and $TWR_SVCOMM_SYSTEM naming the description; --no-start prints the command line instead.
// With --generation 1 or 2 (the "/V" of the command line) or --script the stand-in stays as the
// host: it registers its reply window (and, for generation 0, its launcher window), sends the
// data blocks 500 to 505 (generations 1 and 2; --skip-block leaves one out) while the program
// waits for them, runs the script's commands, prints every result and every message it
// receives, and ends with the program's exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "outside/hosttool/host_files.h"
#include "outside/hosttool/host_window_link.h"

namespace {

int RunAsHost(const std::string& program, const std::string& commandLine, const std::string& description,
              const std::string& parameterFile, int generation, const std::string& scriptPath,
              const std::set<int>& skip) {
    const nlohmann::json d = nlohmann::json::parse(std::ifstream(description));
    twr::hosttool::HostLink link(d.value("toolCode", "KT1P"), generation, stdout);
    if (!link.Open()) {
        std::fprintf(stderr, "twr_hosttool: the window folder cannot be used (%s)\n",
                     twr::winmsg::DirectoryFolder().c_str());
        return 1;
    }
    const twr::hosttool::LinkBlocks blocks =
        generation != 0 ? twr::hosttool::ReadLinkBlocks(description) : twr::hosttool::LinkBlocks{};
    link.KeepImage(blocks.image, generation == 0 ? parameterFile : std::string());
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        twr::winmsg::ResetWindowMessages();
        execl(program.c_str(), program.c_str(), commandLine.c_str(), static_cast<char*>(nullptr));
        std::perror(program.c_str());
        _exit(127);
    }
    const twr::winmsg::HWND target = link.WaitForWindowOf(child, 30);
    if (target == 0) {
        std::printf("no window of the program\n");
    } else {
        std::printf("program window %08x \"%s\"\n", target, twr::winmsg::GetWindowText(target).c_str());
        std::fflush(stdout);
        if (generation != 0) link.SendBlocks(target, blocks, skip);
        if (!scriptPath.empty()) {
            if (scriptPath == "-") {
                link.RunScript(std::cin, target);
            } else {
                std::ifstream script(scriptPath);
                link.RunScript(script, target);
            }
        }
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) link.Serve(0.1);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (WIFSIGNALED(status)) {
        std::printf("program killed by signal %d\n", WTERMSIG(status));
    } else {
        std::printf("program ended %d\n", code);
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    bool start = true;
    int generation = 0;
    std::string script;
    std::set<int> skip;
    std::string program = (std::filesystem::canonical("/proc/self/exe").parent_path() / "TWR4_608K").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-start") {
            start = false;
        } else if (a == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (a == "--generation" && i + 1 < argc) {
            generation = std::atoi(argv[++i]);
        } else if (a == "--script" && i + 1 < argc) {
            script = argv[++i];
        } else if (a == "--skip-block" && i + 1 < argc) {
            skip.insert(std::atoi(argv[++i]));
        } else {
            positional.push_back(a);
        }
    }
    if (positional.empty() || generation < 0 || generation > 2) {
        std::fprintf(stderr,
                     "usage: twr_hosttool DESCRIPTION [TOOL-FOLDER] [--no-start] [--program PATH]"
                     " [--generation 0|1|2] [--script FILE|-] [--skip-block CODE]\n");
        return 2;
    }
    const std::string description = std::filesystem::absolute(positional[0]).string();
    const std::string toolFolder = positional.size() > 1
                                       ? std::filesystem::absolute(positional[1]).string()
                                       : (std::filesystem::temp_directory_path() / "twr_hosttool").string();
    try {
        const twr::hosttool::HostStart host = twr::hosttool::WriteHostFiles(description, toolFolder);
        // The host's generation goes first on the command line: "/V3" generation 1, "/V2" generation 2.
        const std::string commandLine =
            generation == 0 ? host.commandLine : std::string(generation == 1 ? "/V3 " : "/V2 ") + host.commandLine;
        if (!start) {
            std::printf("%s\n", commandLine.c_str());
            return 0;
        }
        setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
        if (generation != 0 || !script.empty())
            return RunAsHost(program, commandLine, description, host.parameterFile, generation, script, skip);
        execl(program.c_str(), program.c_str(), commandLine.c_str(), static_cast<char*>(nullptr));
        std::perror(program.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "twr_hosttool: %s\n", e.what());
        return 1;
    }
}
