#include "comm/direct_serial.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app_state.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/selection_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "outside/sioport/serial_port.h"
#include "platform/text/code_page.h"
#include "platform/vbrt/vb_number.h"

namespace twr::comm {

namespace {

constexpr char SOH = 1, STX = 2, ETX = 3, EOT = 4;
constexpr int kMostRepetitions = 3;
// The reply length DirectSerialRead asks for: STX, code, 8 data characters, ETX, checksum.
constexpr std::int16_t kValueReplyLength = 13;

bool IsNormalReplyCode(char c) { return c == 'A' || c == 'a' || c == 'J' || c == 'j'; }

sioport::SerialPort* OpenPort() {
    DirectSerialLinkState& link = DirectSerialLink();
    if (!link.port) {
        link.port = std::make_shared<sioport::SerialPort>();
        link.port->onEvent = [](int event) { OnDirectSerialEvent(event); };
    }
    if (!link.port->PortOpen()) {
        sioport::PortSettings settings;
        settings.baudRate = app::SerialBaudRate;
        settings.dataBits = 8;
        settings.parity = app::NoParityMode ? sioport::Parity::None : sioport::Parity::Even;
        settings.stopBits = 1;
        link.port->OpenPort(app::SerialPortIndex + 1, settings);
    }
    return link.port->PortOpen() ? link.port.get() : nullptr;
}

// The port when it is open; it is not opened here.
sioport::SerialPort* OpenedPort() {
    const auto& port = DirectSerialLink().port;
    return port && port->PortOpen() ? port.get() : nullptr;
}

std::chrono::milliseconds Wait() { return std::chrono::milliseconds(DirectSerialLink().waitMs); }

// Clears both buffers and sends `text`.
void SendAfresh(sioport::SerialPort& port, const std::string& text) {
    port.ClearOutput();
    port.ClearInput();
    port.Output(text);
}

// The station character of a frame. For type 12 a station number of 10 or more becomes its
// letter ("A" for 10), in StationChar itself.
std::string FrameStationChar() {
    std::string& station = app::StationChar;
    if (app::AmplifierType == 12 && !station.empty() && static_cast<unsigned char>(station[0]) <= 64 &&
        station.find_first_not_of("0123456789") == std::string::npos && station.size() <= 3) {
        const int number = std::stoi(station);
        if (number >= 10) station = std::string(1, static_cast<char>('A' + number - 10));
    }
    return station;
}

// Six hexadecimal digits as a number; false for anything else.
bool HexValue(const std::string& digits, long& value) {
    if (digits.size() != 6 || digits.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return false;
    value = std::stol(digits, nullptr, 16);
    return true;
}

// SerialReceiveFrame, telling also whether a complete frame with a fitting checksum came.
std::string ReceiveFrame(std::int16_t& count, bool& good) {
    good = false;
    sioport::SerialPort* port = OpenedPort();
    const int header = app::StationFlag == 1 ? 3 : 2;
    if (app::StationFlag == 1) ++count;
    int repetitions = 0;
    int received = 0;
    std::string buffer;
    do {
        if (!port || !port->WaitForInput(1, Wait())) {
            if (repetitions == kMostRepetitions) break;
            SerialResend();
            received = 0;
            buffer.clear();
            ++repetitions;
        }
        char c = 0;
        if (!port || !port->Input(c)) continue;
        buffer += c;
        ++received;
        if (received == header && repetitions != kMostRepetitions && buffer[0] == STX &&
            !IsNormalReplyCode(buffer.back())) {
            // An error reply: its rest is let in and dropped, and the frame goes again at once.
            port->WaitForInput(3, Wait());
            ++repetitions;
            received = 0;
            if (repetitions != kMostRepetitions) buffer.clear();
            SendAfresh(*port, LastFrame);
        }
        if (received == count) {
            const std::size_t n = static_cast<std::size_t>(count);
            if (buffer[0] == STX && buffer[n - 3] == ETX &&
                buffer.substr(n - 2) == FrameChecksum(buffer.substr(1, n - 3))) {
                good = true;
                break;
            }
            ++repetitions;
            received = 0;
            buffer = repetitions == kMostRepetitions ? "Err" : "";
            SendAfresh(*port, LastFrame);
        }
    } while (received != count && repetitions != kMostRepetitions);
    if (app::StationFlag == 1 && buffer.size() >= 2) buffer.erase(1, 1);
    app::CallHook(app::Hooks().processEvents, "app::Hooks().processEvents");
    return buffer;
}

}  // namespace

DirectSerialLinkState& DirectSerialLink() {
    static DirectSerialLinkState link;
    return link;
}

bool OpenDirectSerialPort() { return OpenPort() != nullptr; }

bool DirectSerialPortOpen() { return OpenedPort() != nullptr; }

std::string FrameChecksum(const std::string& text) {
    unsigned sum = 0;
    for (const char c : text::ToCodePage(text)) sum += static_cast<unsigned char>(c);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", sum);
    const std::string all = digits;
    return all.size() <= 2 ? all : all.substr(all.size() - 2);
}

void SerialSendFrame(const std::string& command, const std::string& data) {
    sioport::SerialPort* port = OpenPort();
    if (!port) return;
    std::string frame = command + STX + data + ETX;
    if (app::StationFlag == 1) frame = FrameStationChar() + frame;
    LastFrame = std::string(1, SOH) + frame + FrameChecksum(frame);
    SendAfresh(*port, LastFrame);
}

std::string SerialReceiveFrame(std::int16_t& count) {
    bool good = false;
    return ReceiveFrame(count, good);
}

void SerialResend() {
    sioport::SerialPort* port = OpenedPort();
    if (!port) return;
    SendAfresh(*port, std::string(1, EOT));
    // What arrives during the wait is dropped with the buffers below.
    std::this_thread::sleep_for(Wait());
    SendAfresh(*port, LastFrame);
}

void OnDirectSerialEvent(int event) {
    if (event != sioport::kEventRxOverflow || RxOverflowSeen) return;
    RxOverflowSeen = true;
    if (sioport::SerialPort* port = OpenedPort()) SendAfresh(*port, std::string(1, EOT));
}

std::string DirectSerialRead(const std::string& command, const std::string& data, std::string& unitText,
                             std::string& rawValue) {
    DirectSerialLinkState& link = DirectSerialLink();
    if (link.transfer) {
        unitText.clear();
        rawValue.clear();
        return link.transfer(command, data);
    }
    SerialSendFrame(command, data);
    std::int16_t count = kValueReplyLength;
    bool good = false;
    const std::string reply = ReceiveFrame(count, good);
    // Only a complete, correct, normal reply is taken apart; anything else is no value.
    if (!good || reply.size() != static_cast<std::size_t>(kValueReplyLength) || !IsNormalReplyCode(reply[1])) {
        unitText.clear();
        rawValue.clear();
        return {};
    }
    const std::string value = reply.substr(4, 6);
    long number = 0;
    if (!HexValue(value, number)) {
        unitText.clear();
        rawValue.clear();
        return {};
    }
    rawValue = value;
    unitText = reply.substr(2, 2);
    const int attribute = static_cast<int>(vb::Val(reply.substr(2, 1)));
    const char decimals = reply[3];
    std::string text;
    if ((attribute & 1) != 0) {
        if (number >= 0x800000) number -= 0x1000000;  // 24-bit two's complement
        text = std::to_string(number);
        if (decimals != '0')
            text = app::InsertDecimalPoint(text, static_cast<std::int16_t>(vb::Val(std::string(1, decimals))));
    } else if (decimals != '0') {
        text = value;
        for (char& c : text)
            if (c == 'F') c = ' ';
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    } else {
        text = value.substr(app::AmplifierType == 4 ? 3 : 2);
    }
    return text;
}

std::string DirectSerialRead(const std::string& command, const std::string& data) {
    std::string unitText, rawValue;
    return DirectSerialRead(command, data, unitText, rawValue);
}

void ResetDirectSerial() {
    DirectSerialLinkState& link = DirectSerialLink();
    if (link.port) link.port->Close();
    link = {};
}

}  // namespace twr::comm
