// A simulated telephone (modem) unit of a PLC on the far end of a pseudo-terminal pair: the
// program opens the other end (DevicePath) as its serial port. The unit keeps one set-up block
// (type 1: 512 bytes, type 2: 1024 bytes; zero at power-on, or read from its state file) and
// answers the framed set-up requests:
//   write {55h, u16 length - 3, FFh (type 1) or 51h (type 2), F4h, u16 data length, block, sum}
//   read  {55h, u16 3, FFh or 51h, F2h, sum}
// (the sum the 8-bit sum of the bytes from offset 1 to the byte before it) with {u16 n, body}:
// {55h, F4h, 0, 0} for a stored write, {55h, F2h, 0, 0, the block} for a read, and the refusal
// {55h, EEh, reason, 0}: E0h while its line is busy (a call in progress), E1h for a wrong sum or a
// request of no known form, E2h for a request of the other type. It hears only a line set as its
// type's (9600 baud, no parity, one stop bit for type 1; 19200, odd parity, one stop bit for type
// 2): at another setting it hears noise and stays silent. Its answers go out at a line's pace, in
// pieces. It runs on a thread of its own; the control (Control) makes the line busy, corrupts a
// byte of the next request as a noisy line would, silences the unit, cuts the next answer short or
// gives it an over-long count, and lists the frames received.
//
// The telephone line: a dial {AAh, 'D', 4 password bytes} is answered {AAh, 'C'} when the bytes are
// the password of the stored block (the text up to its zero byte, trailing spaces not counted)
// and the unit reaches its PLC ("plcsim:<plc>"); then the line is bridged: the model's requests
// that follow go to the PLC and its replies come back, until {AAh, 'H'} hangs up. Another password
// is answered 'P' (and the line hung up), a busy line 'B', no PLC 'N'.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace twr::plc {

// The refusal reasons of a telephone unit's answer.
inline constexpr std::uint8_t kTelBusy = 0xE0, kTelBadFrame = 0xE1, kTelOtherType = 0xE2;

class SimulatedTelephoneUnit {
public:
    // A unit of `type` (1 or 2) belonging to the simulated PLC `plc` ("" none); `stateFile` keeps
    // its block ("" none).
    SimulatedTelephoneUnit(int type, std::string plc = "", std::string stateFile = "");
    ~SimulatedTelephoneUnit();
    SimulatedTelephoneUnit(const SimulatedTelephoneUnit&) = delete;
    SimulatedTelephoneUnit& operator=(const SimulatedTelephoneUnit&) = delete;

    // Opens the pair (and reads the state file); false with the reason.
    bool Start(std::string& error);
    void Stop();
    const std::string& DevicePath() const { return path_; }
    int Type() const { return type_; }
    const std::string& Plc() const { return plc_; }
    std::vector<std::uint8_t> Block();

    // One control line: "busy on|off", "corrupt" (a byte of the next request), "silent on|off",
    // "cut" (the next answer half sent), "overlong" (the next answer's count 2000), "frames" (the
    // requests received, in hexadecimal, oldest first), "block" (the stored block in hexadecimal),
    // "line" (the line settings the program set), "clear" (the frames forgotten), "short N" (the
    // next answer's body cut to N bytes, its count saying so), "call" (connected or idle). The answer's
    // first word is "ok" or "error".
    std::string Control(const std::string& line);

private:
    void Run();
    bool LineMatches() const;
    // The answer to one whole request.
    std::vector<std::uint8_t> Answer(const std::vector<std::uint8_t>& frame);
    void Send(std::vector<std::uint8_t> answer);
    void Save();
    // The line frames (dial, hang-up) and the bridge to the PLC.
    void Dial(const std::uint8_t password[4]);
    bool PasswordMatches(const std::uint8_t password[4]);
    void HangUp();
    void Bridge(std::vector<std::uint8_t>& pending);

    const int type_;
    const std::string plc_;
    const std::string stateFile_;
    int master_ = -1, slave_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::uint8_t> block_;
    std::vector<std::vector<std::uint8_t>> frames_;
    bool busy_ = false, corruptNext_ = false, silent_ = false, cutNext_ = false, overLongNext_ = false;
    int shortNext_ = -1;
    std::atomic<int> plcFd_{
        -1};  // the bridge to the PLC while the line is connected  // the next answer's body length, -1 as it is
};

}  // namespace twr::plc
