// A second process on an operator-terminal port: runs one command a line from its input and
// answers one line each ("result error [data]", result 1 for success):
//   serial PORT BAUD TIMEOUT              -> connects a terminal serial port (wait digit 0, CR)
//   usb TIMEOUT                           -> connects the terminal USB port
//   engine PORT BAUD TIMEOUT              -> opens connect type 2 of a connection context (wait
//                                            digit 0, CR); the reads and writes then go through it
//   read COMMAND M [DATA]                 -> a read of M data characters: result error data
//   write COMMAND DATA                    -> a write
//   reads COUNT COMMAND M EXPECT          -> COUNT reads of M data characters (station 0, a
//                                            4-character command): the number that gave EXPECT
//   hold MS                               -> holds the port's lock for MS ms: answers when it has
//                                            taken it and again when it has let it go
//   disconnect
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "inverter/connection_context.h"
#include "inverter/terminal_port.h"

using namespace twr::inverter;

int main() {
    if (FAILED(CoInitialize(nullptr))) return 1;
    std::unique_ptr<TerminalPort> port;
    std::unique_ptr<ConnectionContext> engine;
    std::string portName;
    // A read or a write on the port, or through the engine's dispatchers when it is open.
    const auto read = [&](const std::string& command, const std::string& data, std::size_t m, std::string& out) {
        return engine ? engine->ReadCommand(true, command, data, m, out)
                      : port->Read(true, "64", command, data, m, out);
    };
    const auto write = [&](const std::string& command, const std::string& data) {
        return engine ? engine->WriteCommand(true, command, data) : port->Write(true, "64", command, data);
    };
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        std::int32_t error = 0;
        std::string extra;
        if (verb == "serial") {
            std::int32_t number = 0, baud = 0, timeout = 0;
            in >> number >> baud >> timeout;
            port = std::make_unique<TerminalSerialPort>(number, baud);
            char name[32];
            std::snprintf(name, sizeof name, "TSINV_MTX_DPX_SIO%02d", number);
            portName = name;
            error = port->Connect(1000, 0, 1, timeout);
        } else if (verb == "usb") {
            std::int32_t timeout = 0;
            in >> timeout;
            port = std::make_unique<TerminalUsbPort>();
            portName = "TSINV_MTX_DPX_USB";
            error = port->Connect(1000, 0, 1, timeout);
        } else if (verb == "engine") {
            LONG number = 0, baud = 0, timeout = 0, ret = 0;
            in >> number >> baud >> timeout;
            engine = std::make_unique<ConnectionContext>();
            char name[32];
            std::snprintf(name, sizeof name, "TSINV_MTX_DPX_SIO%02ld", static_cast<long>(number));
            portName = name;
            engine->SetDPXComProtocol(1000, number, baud, 0, 1, timeout, &ret);
            if (ret == 0) engine->Open(2, &ret);
            error = ret;
        } else if (verb == "read" && (port || engine)) {
            std::string command, data;
            std::size_t m = 0;
            in >> command >> m >> data;
            error = read(command, data, m, extra);
        } else if (verb == "write" && (port || engine)) {
            std::string command, data;
            in >> command >> data;
            error = write(command, data);
        } else if (verb == "reads" && (port || engine)) {
            int count = 0, good = 0;
            std::size_t m = 0;
            std::string command, expect;
            in >> count >> command >> m >> expect;
            for (int k = 0; k < count; ++k) {
                std::string data;
                const std::int32_t e = read(command, "", m, data);
                if (e == 0 && data == expect) ++good;
                if (e != 0) error = e;
            }
            extra = std::to_string(good);
        } else if (verb == "hold") {
            int ms = 0;
            in >> ms;
            twr::named::NamedMutex lock;
            if (!lock.Create(portName, false) || lock.Wait(twr::named::kInfinite) != twr::named::WaitResult::Acquired) {
                error = 1;
            } else {
                std::cout << "1 0" << std::endl;
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                lock.Release();
            }
        } else if (verb == "disconnect" && port) {
            port->Disconnect();
        } else {
            error = -1;
        }
        std::cout << (error == 0 ? 1 : 0) << " " << error << (extra.empty() ? "" : " " + extra) << std::endl;
    }
    engine.reset();
    port.reset();
    CoUninitialize();
    return 0;
}
