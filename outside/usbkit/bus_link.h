// The messages of the simulated USB bus: text lines over a Unix-domain stream socket "usbbus" in
// the user's window-message folder, words separated by spaces, data as hexadecimal text.
// README.md lists the messages.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace twr::usbkit {

// The bus's socket path; empty (with the reason) when there is no window-message folder.
std::string BusSocketPath(std::string* error = nullptr);

std::string ToHex(const void* data, std::size_t length);
bool FromHex(const std::string& text, std::string& bytes);
std::vector<std::string> SplitWords(const std::string& line);
bool ToUint(const std::string& word, std::uint32_t& value);  // decimal or 0x hexadecimal

// One connection carrying lines; Send may be called from any thread, ReadLine from one.
class LineConnection {
public:
    LineConnection() = default;
    explicit LineConnection(int fd) : fd_(fd) {}
    ~LineConnection();
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;

    bool Connect(const std::string& path);
    bool Send(const std::string& line);
    // The next line; false when the peer closed, on an error or when `timeoutMs` (-1: none) passed.
    bool ReadLine(std::string& line, int timeoutMs = -1);
    // Lines already received whole (without waiting); false when none.
    bool TakeBufferedLine(std::string& line);
    // Reads what arrived (one read); false when the peer closed.
    bool Fill();
    // Wakes a reader blocked in ReadLine (it returns false) without closing the descriptor.
    void Shutdown();
    void Close();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    std::string in_;
    std::mutex sendMutex_;
};

}  // namespace twr::usbkit
