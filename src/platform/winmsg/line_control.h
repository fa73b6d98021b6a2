// The control socket of a simulated device, for a person and scripts (`invsim ctl`, `plcsim ctl`)
// and for tests in another process: a Unix-domain socket "<prefix>-<name>" in the user's
// window-message folder (so each test has its own), served to peers of the user's id only. One
// request line, one answer (first word "ok" or "error"), then the connection closes.
#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace twr::winmsg {

class LineControlServer {
public:
    // `execute` answers one command line.
    LineControlServer(std::string prefix, std::function<std::string(const std::string&)> execute)
        : prefix_(std::move(prefix)), execute_(std::move(execute)) {}
    ~LineControlServer();
    LineControlServer(const LineControlServer&) = delete;
    LineControlServer& operator=(const LineControlServer&) = delete;
    // Listens on "<prefix>-<name>"; false (with the reason) when it cannot.
    bool Start(const std::string& name, std::string* error = nullptr);
    void Stop();

private:
    void Run();
    std::string prefix_;
    std::function<std::string(const std::string&)> execute_;
    int fd_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// Sends one command line to the control "<prefix>-<name>"; the answer, or "error ..." when it
// cannot (`device` names what does not answer).
std::string LineControlRequest(const std::string& prefix, const std::string& name, const std::string& line,
                               const std::string& device);

}  // namespace twr::winmsg
