#include "outside/sioport/older_amplifier.h"

#include "outside/sioport/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace twr::sioport {

namespace {

constexpr char SOH = 1, STX = 2, ETX = 3, EOT = 4;

std::string Hex6(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(v & 0xFFFFFFu));
    return text;
}

bool ParseHex(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return true;
}

char OneChar(const nlohmann::json& j, const char* key, char fallback) {
    if (!j.contains(key)) return fallback;
    const std::string s = j.at(key).get<std::string>();
    if (s.size() != 1) throw std::runtime_error(std::string("\"") + key + "\" must be one character");
    return s[0];
}

}  // namespace

std::string OlderChecksum(std::string_view text) {
    unsigned sum = 0;
    for (char c : text) sum += static_cast<unsigned char>(c);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%X", sum);
    const std::string all = digits;
    return all.size() <= 2 ? all : all.substr(all.size() - 2);
}

OlderAmplifierDescription DefaultOlderDescription() {
    OlderAmplifierDescription d;
    d.parameters[0x01] = {'1', '0', 0x000064};  // 100
    d.parameters[0x02] = {'1', '2', 0x0004D2};  // 12.34
    d.parameters[0x03] = {'1', '0', 0xFFFFFE};  // -2
    d.parameters[0x04] = {'1', '0', 0x00FFFF};  // 65535 (the unsigned 16-bit rule)
    d.parameters[0x08] = {'0', '0', 0x000100};  // tuning mode
    d.parameters[0x13] = {'0', '0', 0x00000E};  // block setting
    d.parameters[0x18] = {'0', '0', 0x001000};  // control-mode selection
    d.parameters[0x20] = {'0', '1', 0x00F1FF};  // hexadecimal with blanking
    d.parameters[0x21] = {'0', '0', 0x00ABCD};
    return d;
}

OlderAmplifierDescription LoadOlderDescription(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    try {
        const nlohmann::json j = nlohmann::json::parse(in);
        OlderAmplifierDescription d;
        d.station = OneChar(j, "station", '0');
        for (const auto& p : j.at("parameters")) {
            const int number = p.at("number").get<int>();
            if (number < 0 || number > 0xFF) throw std::runtime_error("parameter number out of range");
            OlderParameter parameter;
            parameter.attribute = OneChar(p, "attribute", '1');
            parameter.decimals = OneChar(p, "decimals", '0');
            if (!ParseHex(p.at("value").get<std::string>(), parameter.value))
                throw std::runtime_error("value must be up to six hexadecimal digits");
            d.parameters[number] = parameter;
        }
        return d;
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

OlderAmplifier::OlderAmplifier(OlderAmplifierDescription description) : description_(std::move(description)) {}

OlderAmplifier::~OlderAmplifier() { Stop(); }

bool OlderAmplifier::Start() {
    if (master_ >= 0) return true;
    sioport::PseudoTerminal pair;
    if (!sioport::OpenPseudoTerminal(pair)) return false;
    master_ = pair.master;
    slave_ = pair.slave;
    path_ = pair.path;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void OlderAmplifier::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

void OlderAmplifier::DropReplies(int count) {
    std::lock_guard lock(mutex_);
    drop_ = count;
}

void OlderAmplifier::CorruptChecksums(int count) {
    std::lock_guard lock(mutex_);
    corrupt_ = count;
}

void OlderAmplifier::CutReplies(int count, std::size_t keep) {
    std::lock_guard lock(mutex_);
    cut_ = count;
    keep_ = keep;
}

void OlderAmplifier::Flood(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    flood_ += bytes;
}

void OlderAmplifier::SetValue(int number, std::uint32_t value) {
    std::lock_guard lock(mutex_);
    description_.parameters[number].value = value;
}

std::vector<std::string> OlderAmplifier::Received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

void OlderAmplifier::ClearReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

void OlderAmplifier::Run() {
    std::string frame;
    bool inFrame = false;
    std::size_t afterEtx = 0;  // checksum characters still to come
    while (!stop_) {
        std::size_t flood = 0;
        {
            std::lock_guard lock(mutex_);
            std::swap(flood, flood_);
        }
        if (flood > 0) Send(std::string(flood, 'x'));
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || (p.revents & POLLIN) == 0) {
            if (p.revents & (POLLHUP | POLLERR)) ::poll(nullptr, 0, 20);  // nobody at the other end yet
            continue;
        }
        char chunk[256];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) continue;
        for (ssize_t k = 0; k < n; ++k) {
            const char c = chunk[k];
            if (c == EOT) {
                std::lock_guard lock(mutex_);
                received_.push_back("EOT");
                inFrame = false;
                frame.clear();
                continue;
            }
            if (c == SOH) {
                inFrame = true;
                afterEtx = 0;
                frame.clear();
                continue;
            }
            if (!inFrame) continue;
            frame += c;
            if (afterEtx > 0) {
                if (--afterEtx == 0) {
                    inFrame = false;
                    OnFrame(frame);
                    frame.clear();
                }
            } else if (c == ETX) {
                afterEtx = 2;
            }
        }
    }
}

void OlderAmplifier::OnFrame(const std::string& frame) {
    {
        std::lock_guard lock(mutex_);
        received_.push_back(frame);
    }
    const std::string body = frame.substr(0, frame.size() - 2);  // up to ETX
    const std::size_t stx = body.find(STX);
    std::string prefix = stx == std::string::npos ? body : body.substr(0, stx);
    std::string station;
    if (prefix.size() == 3) {
        station = prefix.substr(0, 1);
        prefix.erase(0, 1);
    }
    if (!station.empty() && station[0] != description_.station) return;  // another station's frame
    auto reply = [&](char code, const std::string& data) {
        const std::string inner = station + code + data + ETX;
        Send(std::string(1, STX) + inner + OlderChecksum(inner));
    };
    if (OlderChecksum(body) != frame.substr(frame.size() - 2) || stx == std::string::npos || prefix.size() != 2) {
        reply('B', "");
        return;
    }
    const std::string command = prefix;
    const std::string data = body.substr(stx + 1, body.size() - stx - 2);
    std::uint32_t number = 0;
    if (command == "05" && data.size() == 2 && ParseHex(data, number)) {
        OlderParameter parameter;
        bool known = false;
        {
            std::lock_guard lock(mutex_);
            auto it = description_.parameters.find(static_cast<int>(number));
            if (it != description_.parameters.end()) parameter = it->second, known = true;
        }
        if (known) {
            reply('A', std::string{parameter.attribute, parameter.decimals} + Hex6(parameter.value));
            return;
        }
    }
    reply('B', "");
}

void OlderAmplifier::Send(std::string reply) {
    {
        std::lock_guard lock(mutex_);
        if (reply.empty() || reply[0] == STX) {
            if (drop_ > 0) {
                --drop_;
                return;
            }
            if (corrupt_ > 0) {
                --corrupt_;
                reply.back() = reply.back() == '0' ? '1' : '0';
            }
            if (cut_ > 0) {
                --cut_;
                reply.resize(std::min(keep_, reply.size()));
            }
        }
    }
    std::size_t done = 0;
    while (done < reply.size() && !stop_) {
        const ssize_t n = ::write(master_, reply.data() + done, reply.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 20);
        } else {
            return;
        }
    }
}

}  // namespace twr::sioport
