// Simulated inverters on the far end of a pseudo-terminal pair: one line, several inverters (a
// multidrop line), each answering its own station. The program opens the other end (DevicePath)
// as its serial port. A thread of its own reads the line, hands what it hears to every inverter
// with the line's settings read from the pair's terminal attributes, and sends the answers that
// are due. The line can be dropped (nothing is answered until it is restored).
//
// Control(): the text commands of `invsim ctl` (control.h lists them).
#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/invsim/inverter_model.h"
#include "outside/invsim/link_responder.h"

namespace twr::invsim {

class SerialAttachment {
public:
    SerialAttachment() = default;
    ~SerialAttachment();
    SerialAttachment(const SerialAttachment&) = delete;
    SerialAttachment& operator=(const SerialAttachment&) = delete;

    // An inverter at `station` (its station parameter is set to it), with its state file when
    // one is named. Before Start.
    void Add(InverterDescription description, int station, const std::filesystem::path& stateFile = {});
    // Opens the pair and starts answering. False when no pair can be opened.
    bool Start();
    void Stop();
    const std::string& DevicePath() const { return path_; }

    // Runs f(model, responder) for the inverter of `station` under the lock; false when none.
    template <class F>
    bool With(int station, F&& f) {
        std::lock_guard lock(mutex_);
        Inverter* inverter = Find(station);
        if (inverter == nullptr) return false;
        f(inverter->model, inverter->responder);
        return true;
    }
    std::vector<int> Stations();

    void SetLineDropped(bool dropped) { dropped_ = dropped; }
    // The settings of the line now (the pair's terminal attributes).
    LineSettings LineNow() const;

    // One text command (control.h); the answer starts with "ok" or "error".
    std::string Control(const std::string& line);

    // The same inverters reached through a relay (an operator terminal): a computer-link frame
    // for them, heard on their own line settings, and the answers now due. Each inverter answers
    // the relay by a responder of its own, so the relay's and the line's answers never mix.
    void Relay(std::string_view frame);
    std::string TakeRelayAnswers();
    // The inverter of `station` reached on USB: a computer-link frame without terminator for it,
    // and its answers now due (also without terminator), by a responder of its own.
    void UsbFeed(int station, std::string_view frame);
    std::string TakeUsbAnswers(int station);

private:
    struct Inverter {
        explicit Inverter(InverterDescription d) : model(std::move(d)), responder(model), relay(model), usb(model) {
            usb.SetUnterminated(true);
        }
        InverterModel model;
        LinkResponder responder;
        LinkResponder relay;
        LinkResponder usb;
    };
    enum class Side { Line, Relay, Usb };
    Inverter* Find(int station);
    void Run();
    std::string Execute(Inverter& inverter, const std::vector<std::string>& words, Side side = Side::Line);

    std::vector<std::unique_ptr<Inverter>> inverters_;
    int master_ = -1;
    int slave_ = -1;  // kept open so that the program's closing the port does not end the pair
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> dropped_{false};
    std::mutex mutex_;
};

}  // namespace twr::invsim
