// The simulated USB bus: device providers plug devices in and out, kit clients follow arrivals
// and removals, and a transfer goes to the provider of its device and its answer back. The bus
// gives the unique ids, keeps the halted pipes and reports the driver version it was started
// with. One thread serves every connection.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/kit.h"

namespace twr::usbkit {

class BusServer {
public:
    BusServer(std::uint32_t version, std::string versionText)
        : version_(version), versionText_(std::move(versionText)) {}
    ~BusServer();
    // Listens on the bus's socket; false (with the reason) when it cannot.
    bool Listen(std::string* error);
    // Serves until `stop` becomes non-zero.
    void Serve(volatile const int& stop);

private:
    struct Device {
        std::uint32_t uid = 0;
        std::uint16_t vendorId = 0, productId = 0;
        std::vector<Pipe> pipes;
        int provider = -1;
        std::set<std::uint32_t> halted;
    };
    struct Watch {
        int fd;
        std::uint32_t layer;
        std::uint16_t vendorId, productId;
    };
    struct Registration {
        int fd;
        std::uint32_t id, mask;
        std::uint16_t vendorId, productId;
    };
    struct Transfer {
        int client;
        std::uint32_t clientId;
        std::uint32_t uid;
    };
    void OnLine(int fd, const std::string& line);
    void Send(int fd, const std::string& line);
    void Unplug(std::uint32_t uid);
    void Drop(int fd);
    std::string AttachLine(std::uint32_t layer, const Device& d) const;
    void Notify(std::uint32_t action, const Device& d);

    std::uint32_t version_;
    std::string versionText_;
    int listen_ = -1;
    std::string path_;
    std::map<int, std::unique_ptr<LineConnection>> connections_;
    std::vector<Device> devices_;  // in plug order
    std::vector<Watch> watches_;
    std::vector<Registration> registrations_;
    std::map<std::uint32_t, Transfer> transfers_;  // by the bus's transfer id
    std::uint32_t nextUid_ = 1;
    std::uint32_t nextTransfer_ = 1;
};

}  // namespace twr::usbkit
