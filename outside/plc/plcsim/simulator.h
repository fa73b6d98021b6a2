// The PLC simulator: one process hosts the PLCs of a configuration. Each PLC listens on 127.0.0.1
// only (port 0: any free port, told by Port() and the control's list), takes any number of
// connections from any process and answers the protocol of outside/plc/model/protocol.h. Each PLC
// can also show a window "plcsim:<name>" of the window-message layer that answers its port, so a
// client may name a simulated PLC instead of its port.
//
// The control (for tests in one process, and as text commands for `plcsim ctl`, control_server.h):
// list the PLCs, RUN/STOP/PAUSE, set inputs, read and set devices, load a program, step the clock,
// drop every connection, delay, refuse or fail the next requests of a command, withdraw a command,
// lose every n-th request, set the baud rate and the direct connection, count requests per command,
// show the last open request and its host text (password masked).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "outside/plc/model/machine.h"
#include "outside/plc/model/protocol.h"
#include "outside/plc/plcsim/field_network.h"
#include "outside/plc/plcsim/plc_operations.h"
#include "outside/plc/plcsim/plc_periphery.h"
#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

struct PlcConfig {
    std::string name;
    std::uint32_t cpuType = 0x41;
    int port = 0;
    std::uint32_t station = 0;
    std::string programFile;  // instruction-list text; empty: an empty program
    std::string password;     // remote password; empty: none
    std::string stateFile;    // empty: nothing kept over a restart
    bool stepped = false;     // stepped clock (tests), else real
    std::uint32_t scanMs = 10;
    bool run = true;  // RUN after the start
    // Whether the PLC takes the initial exchange: -1 as its CPU type says, 0 no, 1 yes.
    int initialExchange = -1;
    // The field-network master: its start I/O number and its remote stations (none: no master).
    std::uint32_t fieldStartIo = 0;
    std::vector<FieldStationConfig> fieldStations;
    std::uint32_t baudRate = 115200;  // the PLC's serial port setting, bits per second
    // The built-in Ethernet port (found by the CPU search on Ethernet): an IPv4 address (empty: the
    // PLC has none), its subnet mask, its MAC address ("aa:bb:cc:dd:ee:ff"; empty: 02:00:00 and
    // the address's last three bytes), a comment (at most 64 characters), and whether the PC's
    // cable goes straight to it (a direct connection, no hub between).
    std::string ethernetAddress;
    std::string subnetMask = "255.255.255.0";
    std::string macAddress;
    std::string ethernetComment;
    bool directConnection = false;
    // The drive store, memory areas, motion unit and special units (plc_stores.h).
    StoreConfig stores;
    // The loop network, the Ethernet unit's ping addresses, the PC interface board and the general
    // controller (plc_periphery.h).
    PeripheryConfig periphery;
};

// Reads a configuration file ({"plcs": [{"name", "cpuType", "port", "station", "program",
// "password", "state", "clock": "real"|"stepped", "scanMs", "run", "initialExchange", "fieldNetwork":
// {"startIo", "stations": [{"station", "inverter", "extension", "timeoutMs"}]}, "baudRate",
// "ethernet": {"address", "subnetMask", "mac", "comment", "direct"}}]}); relative file names are
// taken from the configuration's folder. Throws std::runtime_error naming the fault.
std::vector<PlcConfig> LoadSimulatorConfig(const std::string& path);

// The last open request as the PLC received it.
struct OpenRequest {
    bool seen = false;
    std::uint32_t cpuType = 0, station = 0, mode = 0;
    std::string passwordMasked;  // one "*" per password byte
    // The host address the client's library was given, its password masked: host [";" "****"].
    std::string hostText;
};

class SimulatedPlc {
public:
    SimulatedPlc(const PlcConfig& config, const CpuType& type);
    ~SimulatedPlc();
    SimulatedPlc(const SimulatedPlc&) = delete;
    SimulatedPlc& operator=(const SimulatedPlc&) = delete;

    // Loads the program and the state file, then listens. False with the reason.
    bool Start(std::string& error);
    void Stop();  // ends every connection and saves the state file

    const std::string& Name() const { return config_.name; }
    int Port() const { return port_; }
    const PlcConfig& Config() const { return config_; }

    void SetState(PlcRunMode state);
    PlcRunMode State();
    // Loads a program in instruction-list text, also as the stored program "MAIN" of drive 0.
    bool LoadProgram(const std::string& text, std::string& error);
    // Power off and on: the devices the machine does not keep are cleared and the stored
    // parameters take effect (the PLC name, the latch range, the watchdog, RUN at power-on).
    void PowerCycle();
    std::int64_t Get(DeviceCode code, std::uint32_t number);
    void Set(DeviceCode code, std::uint32_t number, std::int64_t value);
    void StepClock(std::uint32_t ms);
    void SetStepped(bool stepped);
    bool Stepped() const { return stepped_; }
    void Tick();  // real clock: a scan covering the time since the last tick
    bool SaveState(std::string& error);

    void DropConnections();
    void Delay(int command, std::uint32_t ms, int count);  // count -1: every request
    void Refuse(int command, int count);                   // no answer, connection closed
    void Withdraw(int command, bool withdrawn);            // answers "not supported"
    // The next `count` requests of the command (-1: every one) answer `result` (protocol.h).
    void Fail(int command, std::uint32_t result, int count);
    // Whether the PLC takes the initial exchange (the configuration, else its CPU type).
    void SetInitialExchange(int takes);
    // A lossy line: every `every`-th request the PLC receives (any command, any connection) is
    // lost: not answered, its connection closed. 0: none is lost.
    void SetLoss(int every);
    void SetBaudRate(std::uint32_t baudRate);
    void SetDirectConnection(bool direct);
    std::uint64_t Requests(int command);
    OpenRequest LastOpen();
    // The field-network master; null when the PLC has none. Use it under FieldLock.
    FieldMaster* Field() { return field_.get(); }
    std::mutex& FieldLock() { return lock_; }
    // The PLC's stores; use them under FieldLock.
    PlcStores& Stores() { return stores_; }
    // The CPU system's control verbs (cpu_control.cpp): "error PLC CODE [STEP]" logs an error,
    // "powerfail PLC UNIT" a momentary power failure of a power unit, "key PLC run|stop|pause" sets
    // the key switch, "unit PLC SLOT remove|restore|fault|ok" a unit of the construction. False when
    // `w` is none of them.
    bool CpuControl(const std::vector<std::string>& w, std::string& answer);
    // The periphery's control verbs (plc_periphery.h: loop, ether, controller); false when `w` is
    // none of them.
    bool PeripheryControl(const std::vector<std::string>& w, std::string& answer);

private:
    void Accept();
    void Serve(int fd);
    // Answers one request; false when the connection is to close without an answer.
    bool Answer(int fd, std::uint16_t command, std::uint16_t sequence, const std::vector<std::uint8_t>& payload,
                bool& opened, std::vector<std::uint8_t>& loopBack);
    // `loopBack`: what the connection's raw port sent and has not been read back yet.
    std::uint32_t Handle(std::uint16_t command, protocol::Reader& in, protocol::Writer& out, bool& opened,
                         std::vector<std::uint8_t>& loopBack);

    // The supported functions: bit n of the 20 words for each command n the PLC answers.
    std::uint32_t SupportFunctions(protocol::Writer& out);
    // The field-network master's scans for `ms` of PLC time (under lock_).
    void FieldScans(std::uint32_t ms);
    // The remote operations' commands (plc_operations.cpp), under lock_; and the keyword check of a
    // file read (kOk when the file is not protected or the connection set its keyword).
    std::uint32_t Operate(std::uint16_t command, protocol::Reader& in, protocol::Writer& out);
    std::uint32_t ReadProtection(std::uint16_t command, protocol::Reader in);
    // Power off and on, under lock_.
    void PowerCycleLocked();
    // The program the machine runs: "MAIN" of drive 0 and the programs that joined the scans.
    void LoadScanPrograms();

    PlcConfig config_;
    std::mutex lock_;  // the machine, the field-network master and the control settings
    PlcMachine machine_;
    std::unique_ptr<FieldMaster> field_;
    PlcStores stores_;
    PlcPeriphery periphery_;
    std::uint64_t peripheryMs_ = 0;  // PLC time the periphery has seen
    std::uint32_t fieldMs_ = 0;      // PLC time not yet scanned by the field-network master
    std::atomic<bool> stepped_;
    std::uint64_t lastTickMs_ = 0;
    int listenFd_ = -1;
    std::atomic<int> port_{0};
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    std::mutex connectionsLock_;
    std::condition_variable connectionsEnded_;
    std::set<int> connections_;
    int running_ = 0;  // connection threads alive
    struct Delayed {
        std::uint32_t ms = 0;
        int count = 0;
    };
    std::map<int, Delayed> delays_;
    std::map<int, int> refusals_;
    struct Failing {
        std::uint32_t result = 0;
        int count = 0;
    };
    std::map<int, Failing> failures_;
    std::set<int> withdrawn_;
    int lossEvery_ = 0;
    std::uint64_t received_ = 0;  // requests received, for the lossy line
    std::map<int, std::uint64_t> counts_;
    OpenRequest lastOpen_;
    std::string plcName_;  // the PLC name of the parameters in effect (empty: the configuration's)
    PlcOperationState operations_;
};

class Simulator {
public:
    Simulator() = default;
    ~Simulator();
    // Adds and starts a PLC; false with the reason (unknown CPU type, program or port fault).
    bool Add(const PlcConfig& config, std::string& error);
    SimulatedPlc* Find(const std::string& name);
    std::vector<SimulatedPlc*> Plcs();
    // Windows "plcsim:<name>" answering each PLC's port (kPortQuery), created on the calling thread,
    // which serves them (winmsg::ServePending).
    bool CreateWindows(std::string& error);
    void DestroyWindows();
    // The windows on a thread of their own that serves them, for a client in this process whose
    // call waits for the answer (a library with its own copy of the window messages).
    bool StartWindowThread(std::string& error);
    void StopWindowThread();
    // The real clock: a thread ticking every PLC that is not stepped.
    void StartClock();
    void Stop();
    // One control command line; the answer's first word is "ok" or "error".
    std::string Control(const std::string& line);

private:
    std::vector<std::unique_ptr<SimulatedPlc>> plcs_;
    std::vector<std::uint32_t> windows_;
    std::thread clock_;
    std::atomic<bool> stopClock_{false};
    std::thread windowThread_;
    std::atomic<bool> stopWindows_{false};
};

// The message a "plcsim:<name>" window answers with its PLC's port.
constexpr unsigned kPortQuery = 0x0400 + 0x51;
// The title of a PLC's window.
inline std::string PlcWindowTitle(const std::string& name) { return "plcsim:" + name; }

}  // namespace twr::plc
