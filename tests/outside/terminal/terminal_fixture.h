// The fixture of the operator-terminal tests: COM started, TerminalLinkObject registered by
// regsvr, the simulated USB bus (usbbus in the test's folder, the kit's simulated backend), and on
// demand a simulated inverter (station 0, small description) with the simulated operator terminal
// in front of it, its serial side mapped as COM port 3 and its device on the bus.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outside/invsim/description.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/invsim/terminal_attachment.h"
#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/kit.h"
#include "platform/com/com.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

extern char** environ;

namespace twr::test {

// Starts a program of the build with the test's environment (its output to `out` when named);
// its process id, 0 when it did not start.
inline pid_t SpawnProgram(const std::string& program, std::vector<std::string> args, const std::string& out = {}) {
    args.insert(args.begin(), (BuildDir() / "bin" / program).string());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
}

inline void EndProgram(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

class TerminalFixture : public TwrFixture {
protected:
    void SetUp() override {
        using namespace std::chrono_literals;
        TwrFixture::SetUp();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        const ProgramResult registered = RunProgram(BuildDir() / "bin" / "regsvr",
                                                    {"-s", (BuildDir() / "lib" / "libTerminalLinkObject.so").string()});
        ASSERT_EQ(registered.exitCode, 0) << registered.err;
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, usbkit::KitKey, usbkit::KitBackendValue, "simulated"), 0);
        const std::string busPath = usbkit::BusSocketPath();
        unlink(busPath.c_str());
        bus = SpawnProgram("usbbus", {});
        ASSERT_GT(bus, 0);
        for (int k = 0; k < 250 && access(busPath.c_str(), F_OK) != 0; ++k) std::this_thread::sleep_for(20ms);
        ASSERT_EQ(access(busPath.c_str(), F_OK), 0) << "usbbus did not start";
    }
    void TearDown() override {
        terminal.reset();
        line.reset();
        EndProgram(bus);
        CoUninitialize();
        TwrFixture::TearDown();
    }
    // The inverter at station 0 and the terminal in front of it, hearing first at `rate`.
    void Attach(long rate = 19200) {
        line = std::make_unique<invsim::SerialAttachment>();
        line->Add(invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json"), 0);
        ASSERT_TRUE(line->Start());
        terminal = std::make_unique<invsim::TerminalAttachment>(*line);
        std::string error;
        ASSERT_TRUE(terminal->Start(rate, true, &error)) << error;
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3",
                                 terminal->DevicePath()),
                  0);
    }
    std::string Ctl(const std::string& command) { return terminal->Control(command); }

    pid_t bus = 0;
    std::unique_ptr<invsim::SerialAttachment> line;
    std::unique_ptr<invsim::TerminalAttachment> terminal;
};

}  // namespace twr::test
