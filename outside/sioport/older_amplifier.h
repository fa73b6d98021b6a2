// A simulated older amplifier (a type below 20) on the far end of a pseudo-terminal pair: it
// answers the program's character frames as such an amplifier does. The program opens the other
// end (DevicePath) as its serial port.
//
// Request: SOH, [station character], command (2), STX, data, ETX, checksum (2: the last two
// upper-case hexadecimal digits of the sum of the characters after SOH up to ETX).
// Reply: STX, [station character], reply code, data, ETX, checksum (over the characters after
// STX up to ETX). The station character is in the reply when the request carried one.
//
// It answers command "05" (read a parameter; data: the parameter number in two hexadecimal
// digits) with the normal reply "A" and eight data characters (display attribute, decimals or
// blanking switch, the value in six hexadecimal digits); a bad checksum, an unknown command or
// parameter with the error reply "B"; stays silent for another station's frames; takes EOT as
// "start again". It can be told to drop replies, corrupt their checksums, stop replies half-way
// or flood the line. It runs on a thread of its own.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace twr::sioport {

struct OlderParameter {
    char attribute = '1';     // display attribute: bit 0 set is decimal display
    char decimals = '0';      // decimals (decimal display) or the blanking switch (hexadecimal)
    std::uint32_t value = 0;  // 24 bits
};

struct OlderAmplifierDescription {
    char station = '0';                        // the station character it answers to
    std::map<int, OlderParameter> parameters;  // by parameter number
};

// The built-in description (a few parameters of each display kind).
OlderAmplifierDescription DefaultOlderDescription();
// A description file (JSON): {"station": "0", "parameters": [{"number": 1, "attribute": "1",
// "decimals": "0", "value": "000064"}, ...]}; the value in six hexadecimal digits. Throws
// std::runtime_error for a file that cannot be read or used.
OlderAmplifierDescription LoadOlderDescription(const std::string& path);

// The checksum of a frame part: the last two upper-case hexadecimal digits of the sum of its
// character codes (one digit when the sum is below 16).
std::string OlderChecksum(std::string_view text);

class OlderAmplifier {
public:
    explicit OlderAmplifier(OlderAmplifierDescription description);
    ~OlderAmplifier();
    OlderAmplifier(const OlderAmplifier&) = delete;
    OlderAmplifier& operator=(const OlderAmplifier&) = delete;

    // Opens the pseudo-terminal pair and starts answering. False when no pair can be opened.
    bool Start();
    void Stop();
    // The program's end of the pair.
    const std::string& DevicePath() const { return path_; }

    // The next `count` replies are not sent.
    void DropReplies(int count);
    // The next `count` replies carry a wrong checksum.
    void CorruptChecksums(int count);
    // The next `count` replies stop after their first `keep` characters.
    void CutReplies(int count, std::size_t keep);
    // Sends `bytes` filler characters at once (more than the program's buffer holds overflows it).
    void Flood(std::size_t bytes);
    void SetValue(int number, std::uint32_t value);

    // What arrived so far, one entry per frame or control character ("EOT" for EOT).
    std::vector<std::string> Received() const;
    void ClearReceived();

private:
    void Run();
    void OnFrame(const std::string& frame);
    void Send(std::string reply);

    OlderAmplifierDescription description_;
    int master_ = -1;
    int slave_ = -1;  // kept open so that the program's closing the port does not end the pair
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    int drop_ = 0;
    int corrupt_ = 0;
    int cut_ = 0;
    std::size_t keep_ = 0;
    std::size_t flood_ = 0;
    std::vector<std::string> received_;
};

}  // namespace twr::sioport
