// A client program of the inverter tests in another process, driven one line at a time: each
// command answers one line "result error [data]".
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace twr::test {

struct ClientOutcome {
    std::int32_t result = -1;
    std::int32_t error = -1;
    std::string data;
};

class ClientProcess {
public:
    // The program and its arguments.
    explicit ClientProcess(std::vector<std::string> argv) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~ClientProcess() {
        if (to_ >= 0) ::close(to_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0) ::close(from_);
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    // Sends one command without waiting for its answer.
    bool Tell(const std::string& command) {
        const std::string line = command + "\n";
        return pid_ > 0 && ::write(to_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }
    // The next answer line, split.
    ClientOutcome Answer() {
        ClientOutcome o;
        std::string answer;
        while (answer.empty() || answer.back() != '\n') {
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0) return o;
            char c;
            if (::read(from_, &c, 1) != 1) return o;
            answer += c;
        }
        std::istringstream in(answer);
        in >> o.result >> o.error >> o.data;
        return o;
    }
    // One command and its answer.
    ClientOutcome Ask(const std::string& command) { return Tell(command) ? Answer() : ClientOutcome{}; }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

}  // namespace twr::test
