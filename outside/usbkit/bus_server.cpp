/*
 * Relays between device providers and kit clients from a single poll loop. Serve accepts
 * connections, gathers their bytes and hands each whole line to OnLine, which changes the tables
 * and sends the answers. A connection's descriptor is its identity in the devices, watches,
 * registrations and transfers, so Drop clears them all before that number is free again. The
 * tables need no lock because Serve's thread alone works on them. Listen must have succeeded
 * before Serve is called.
 */
#include "outside/usbkit/bus_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/winmsg/winmsg.h"

namespace twr::usbkit {

namespace {

std::string U(std::uint32_t v) { return std::to_string(v); }

}  // namespace

BusServer::~BusServer() {
    connections_.clear();
    // Set only when Listen succeeded, so a server that failed to start does not remove a socket
    // file that belongs to another.
    if (listen_ >= 0) {
        ::close(listen_);
        ::unlink(path_.c_str());
    }
}

bool BusServer::Listen(std::string* error) {
    path_ = BusSocketPath(error);
    if (path_.empty()) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // Bound and listening under a name of its own first, then renamed: a client that finds the
    // socket can connect at once.
    const std::string fresh = path_ + "." + std::to_string(::getpid());
    // Checked again because the process id makes the name longer: ".4242" adds five characters to
    // a path that fitted.
    if (fresh.size() >= sizeof(sockaddr_un{}.sun_path)) {
        if (error) *error = "the bus's path is too long: " + fresh;
        ::close(fd);
        return false;
    }
    ::unlink(fresh.c_str());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, fresh.c_str(), fresh.size() + 1);
    // Makes the socket file accessible to its owner alone from the moment bind creates it. The
    // mask belongs to the whole process, so it is put back at once.
    const mode_t old = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    // rename replaces a socket file already at the path, where a direct bind would fail because
    // the name exists.
    if (!bound || ::listen(fd, 16) != 0 || ::rename(fresh.c_str(), path_.c_str()) != 0) {
        // Read before close and unlink, which may change errno.
        if (error) *error = std::strerror(errno);
        ::close(fd);
        ::unlink(fresh.c_str());
        return false;
    }
    listen_ = fd;
    return true;
}

// The poll ends after 100 ms at the latest, so an idle server still notices `stop` soon.
void BusServer::Serve(volatile const int& stop) {
    while (!stop) {
        // Built anew each round, since accepting and dropping change the connections. Entry 0 is
        // the listening socket, and the connections start at 1.
        std::vector<pollfd> fds;
        fds.push_back({listen_, POLLIN, 0});
        for (const auto& [fd, c] : connections_) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ucred cred{};
                socklen_t length = sizeof cred;
                // The kernel reports the user id of the connecting process. A peer that is refused
                // is closed before any line of it is read.
                if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
                    winmsg::PeerAccepted(cred.uid))
                    connections_[client] = std::make_unique<LineConnection>(client);
                else
                    ::close(client);
            }
        }
        for (std::size_t k = 1; k < fds.size(); ++k) {
            // A hang-up or an error also sets revents; the read in Fill then fails and the
            // connection is dropped.
            if (fds[k].revents == 0) continue;
            const int fd = fds[k].fd;
            const auto it = connections_.find(fd);
            if (it == connections_.end()) continue;
            if (!it->second->Fill()) {
                Drop(fd);
                continue;
            }
            // One read may bring several lines. All are taken now, because poll reports what is
            // still in the socket, not what is already buffered.
            std::string line;
            while (connections_.count(fd) != 0 && connections_[fd]->TakeBufferedLine(line)) OnLine(fd, line);
        }
    }
}

// A failed send is ignored here and removes nothing, so callers can send while they walk the
// tables. Serve drops the dead connection when its poll reports it.
void BusServer::Send(int fd, const std::string& line) {
    const auto it = connections_.find(fd);
    if (it != connections_.end()) it->second->Send(line);
}

// Layer 1, device 3, vendor 10, product 20 and one pipe give "ATTACH 1 3 10 20 1", followed by
// that pipe's four numbers.
std::string BusServer::AttachLine(std::uint32_t layer, const Device& d) const {
    std::string line = "ATTACH " + U(layer) + " " + U(d.uid) + " " + U(d.vendorId) + " " + U(d.productId) + " " +
                       U(static_cast<std::uint32_t>(d.pipes.size()));
    for (const Pipe& p : d.pipes)
        line += " " + U(p.number) + " " + U(p.type) + " " + U(p.direction) + " " + U(p.maxPacketSize);
    return line;
}

void BusServer::Notify(std::uint32_t action, const Device& d) {
    for (const Registration& r : registrations_)
        if ((r.mask & action) != 0 && r.vendorId == d.vendorId && r.productId == d.productId)
            Send(r.fd,
                 "NOTIFY " + U(r.id) + " " + U(action) + " " + U(d.vendorId) + " " + U(d.productId) + " " + U(d.uid));
}

// Clients hear of it in a fixed order: failed transfers, then DETACH to watchers, then the removal
// notice. An unknown id does nothing.
void BusServer::Unplug(std::uint32_t uid) {
    const auto it = std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.uid == uid; });
    if (it == devices_.end()) return;
    // A copy, because the ids are still needed for the notices after the entry is erased.
    const Device device = *it;
    devices_.erase(it);
    // The transfers running on it fail.
    for (auto t = transfers_.begin(); t != transfers_.end();) {
        if (t->second.uid == uid) {
            Send(t->second.client, "DONE " + U(t->second.clientId) + " " + U(kStatusDeviceGone) + " 0");
            t = transfers_.erase(t);
        } else {
            ++t;
        }
    }
    for (const Watch& w : watches_)
        if (w.vendorId == device.vendorId && w.productId == device.productId)
            Send(w.fd, "DETACH " + U(w.layer) + " " + U(uid));
    Notify(kActionRemoval, device);
}

void BusServer::Drop(int fd) {
    // Collected first, because Unplug erases from `devices_` and would upset a loop over it.
    std::vector<std::uint32_t> own;
    for (const Device& d : devices_)
        if (d.provider == fd) own.push_back(d.uid);
    for (std::uint32_t uid : own) Unplug(uid);
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.fd == fd; }),
                   watches_.end());
    registrations_.erase(
        std::remove_if(registrations_.begin(), registrations_.end(), [&](const Registration& r) { return r.fd == fd; }),
        registrations_.end());
    for (auto t = transfers_.begin(); t != transfers_.end();) {
        if (t->second.client == fd) {
            const auto d =
                std::find_if(devices_.begin(), devices_.end(), [&](const Device& x) { return x.uid == t->second.uid; });
            // The provider knows a transfer by the bus's id, the map's key, and not by the
            // client's.
            if (d != devices_.end()) Send(d->provider, "CANCEL " + U(t->first));
            t = transfers_.erase(t);
        } else {
            ++t;
        }
    }
    // Comes last: this closes the descriptor, and the next accept may get the same number, which
    // must not inherit old entries.
    connections_.erase(fd);
}

void BusServer::OnLine(int fd, const std::string& line) {
    const std::vector<std::string> w = SplitWords(line);
    if (w.empty()) return;
    // `n` holds the words after the command as numbers, so n[0] is w[1]. A word that is no number
    // counts as 0 and keeps its place; data is therefore taken from `w`. An unknown command or a
    // wrong count of words gets no answer.
    std::vector<std::uint32_t> n;
    for (std::size_t k = 1; k < w.size(); ++k) {
        std::uint32_t v = 0;
        n.push_back(ToUint(w[k], v) ? v : 0);
    }
    const std::string& c = w[0];
    const auto device = [&](std::uint32_t uid) {
        return std::find_if(devices_.begin(), devices_.end(), [&](const Device& d) { return d.uid == uid; });
    };
    if (c == "HELLO") {
        Send(fd, "VERSION " + U(version_) + " " + versionText_);
    } else if (c == "WATCH" && n.size() == 3) {
        const Watch watch{fd, n[0], static_cast<std::uint16_t>(n[1]), static_cast<std::uint16_t>(n[2])};
        watches_.push_back(watch);
        // Devices already plugged in are reported before WATCHING, so that answer marks the end of
        // the starting list.
        for (const Device& d : devices_)
            if (d.vendorId == watch.vendorId && d.productId == watch.productId) Send(fd, AttachLine(watch.layer, d));
        Send(fd, "WATCHING " + U(watch.layer));
    } else if (c == "UNWATCH" && n.size() == 1) {
        watches_.erase(std::remove_if(watches_.begin(), watches_.end(),
                                      [&](const Watch& x) { return x.fd == fd && x.layer == n[0]; }),
                       watches_.end());
        Send(fd, "UNWATCHED " + U(n[0]));
    } else if (c == "EVENT" && n.size() == 4) {
        // Unlike WATCH, this reports nothing about devices already present.
        registrations_.push_back({fd, n[0], n[1], static_cast<std::uint16_t>(n[2]), static_cast<std::uint16_t>(n[3])});
        Send(fd, "EVENTOK " + U(n[0]));
    } else if (c == "UNEVENT" && n.size() == 1) {
        registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                            [&](const Registration& r) { return r.fd == fd && r.id == n[0]; }),
                             registrations_.end());
        Send(fd, "UNEVENTED " + U(n[0]));
    } else if (c == "PLUG" && n.size() >= 4) {
        Device d;
        // Ids start at 1, which leaves 0 free to mean a refused plug.
        d.uid = nextUid_++;
        d.vendorId = static_cast<std::uint16_t>(n[1]);
        d.productId = static_cast<std::uint16_t>(n[2]);
        d.provider = fd;
        const std::uint32_t count = n[3];
        // Four leading numbers plus four for each pipe: two pipes need 4 + 4 * 2 = 12, and the
        // second pipe's begin at n[8].
        if (count == 0 || n.size() != 4 + 4 * static_cast<std::size_t>(count) || count > 32) {
            Send(fd, "PLUGGED " + U(n[0]) + " 0");
            return;
        }
        for (std::uint32_t k = 0; k < count; ++k)
            d.pipes.push_back({n[4 + 4 * k], n[5 + 4 * k], n[6 + 4 * k], n[7 + 4 * k]});
        devices_.push_back(d);
        // Sent before the watchers learn of the device, so the provider has its id before a
        // transfer they start in response.
        Send(fd, "PLUGGED " + U(n[0]) + " " + U(d.uid));
        for (const Watch& watch : watches_)
            if (d.vendorId == watch.vendorId && d.productId == watch.productId)
                Send(watch.fd, AttachLine(watch.layer, d));
        Notify(kActionArrival, d);
    } else if (c == "UNPLUG" && n.size() == 1) {
        Unplug(n[0]);
        Send(fd, "UNPLUGGED " + U(n[0]));
    } else if (c == "XFER" && n.size() >= 6) {
        // XFER id uid pipe direction length timeout [data]
        const auto d = device(n[1]);
        if (d == devices_.end()) {
            Send(fd, "DONE " + U(n[0]) + " " + U(kStatusDeviceGone) + " 0");
        } else if (d->halted.count(n[2]) != 0) {
            Send(fd, "DONE " + U(n[0]) + " " + U(kStatusStall) + " 0");
        } else {
            // Clients number their own transfers and may pick the same id. If two both send 5, the
            // bus can call them 8 and 9 and still send each answer to the right one.
            const std::uint32_t id = nextTransfer_++;
            transfers_[id] = {fd, n[0], n[1]};
            // The time-out is not passed on and the bus runs no timer for it. Leaving it out moves
            // the data from word 7 to word 6.
            Send(d->provider, "XFER " + U(id) + " " + U(n[1]) + " " + U(n[2]) + " " + U(n[3]) + " " + U(n[4]) +
                                  (w.size() > 7 ? " " + w[7] : std::string()));
        }
    } else if (c == "CANCEL" && n.size() == 1) {
        for (auto t = transfers_.begin(); t != transfers_.end(); ++t) {
            if (t->second.client == fd && t->second.clientId == n[0]) {
                const auto d = device(t->second.uid);
                if (d != devices_.end()) Send(d->provider, "CANCEL " + U(t->first));
                // The client gets no DONE for it, and a late one from the provider finds no entry.
                // The loop must stop here, as erasing makes `t` invalid.
                transfers_.erase(t);
                break;
            }
        }
    } else if (c == "DONE" && n.size() >= 3) {
        // From a provider: DONE id status count [data]
        const auto t = transfers_.find(n[0]);
        if (t == transfers_.end()) return;  // cancelled or failed meanwhile
        Send(t->second.client, "DONE " + U(t->second.clientId) + " " + U(n[1]) + " " + U(n[2]) +
                                   (w.size() > 4 ? " " + w[4] : std::string()));
        transfers_.erase(t);
    } else if (c == "HALT" && n.size() == 2) {
        const auto d = device(n[0]);
        // Only the device's own provider can halt a pipe, yet the answer goes out either way.
        // Transfers already relayed are not touched.
        if (d != devices_.end() && d->provider == fd) d->halted.insert(n[1]);
        Send(fd, "HALTED " + U(n[0]) + " " + U(n[1]));
    } else if (c == "CLEAR" && n.size() == 3) {
        // CLEAR id uid pipe: the kit's halt request
        const auto d = device(n[1]);
        if (d == devices_.end()) {
            Send(fd, "CLEARED " + U(n[0]) + " " + U(kStatusDeviceGone));
        } else {
            // Clearing a pipe that was not halted also succeeds.
            d->halted.erase(n[2]);
            Send(fd, "CLEARED " + U(n[0]) + " " + U(kStatusOk));
        }
    }
}

}  // namespace twr::usbkit
