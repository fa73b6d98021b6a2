#include "outside/hosttool/host_window_link.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "outside/hosttool/host_files.h"
#include "outside/svcomm/sim_board.h"
#include "platform/installation/installation.h"

namespace twr::hosttool {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlockBytes = 480;               // one station's block of the image
constexpr std::size_t kImageBytes = 32 * kBlockBytes;  // the parameter image

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void HostWindowLinkPutInt32(std::string& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

LinkBlocks ReadLinkBlocks(const std::string& descriptionPath) {
    std::ifstream in(descriptionPath);
    if (!in) throw std::runtime_error("cannot read " + descriptionPath);
    const nlohmann::json d = nlohmann::json::parse(in);
    install::InstallationSettings settings;
    if (install::ReadInstallation(settings) != 0) throw std::runtime_error("the program is not installed");
    const std::string code = d.value("toolCode", "KT1P");
    const std::string controller = d.value("controller", "");
    const bool dController = controller == "ZM48D" || controller == "ZM49D";
    LinkBlocks blocks;
    blocks.system = ReadWhole(fs::path(settings.logFolder) / code / (dController ? "svsystemD.bin" : "svsystemH.bin"));
    blocks.image = HostParameterImage(descriptionPath);
    // The route data: 15 values, the host address text (64 bytes from 60), 13 values from 124.
    // A newer host sends the route to its controller's CPU as it knows it from the system: the
    // controller's network, station and CPU type, the line's I/O number, baud rate and time-out;
    // "routeBlock" gives any value in the block's own terms.
    const auto route = d.value("route", nlohmann::json::object());
    const auto block = d.value("routeBlock", nlohmann::json::object());
    const svcomm::SimSystem system = svcomm::LoadSystem(descriptionPath);
    const std::map<std::string, std::int32_t> known = {{"networkNumber", system.network},
                                                       {"stationNumber", system.station},
                                                       {"ioNumber", route.value("targetIo", 1023)},
                                                       {"cpuType", system.cpuType},
                                                       {"baudRate", route.value("lineBaudRate", 0)},
                                                       {"timeOut", route.value("lineTimeOut", 3)}};
    auto value = [&](const char* name) {
        const auto it = known.find(name);
        return block.value(name, it == known.end() ? 0 : it->second);
    };
    blocks.route.assign(176, '\0');
    const char* head[] = {"networkNumber", "stationNumber", "unitNumber", "connectUnitNumber", "ioNumber",
                          "cpuType",       "unitType",      "packetType", "protocolType",      "portNumber",
                          "baudRate",      "dataBits",      "parity",     "stopBits",          "control"};
    for (std::size_t i = 0; i < std::size(head); ++i) HostWindowLinkPutInt32(blocks.route, 4 * i, value(head[i]));
    const std::string address = block.value("hostAddress", "");
    blocks.route.replace(60, std::min<std::size_t>(address.size(), 63), address.substr(0, 63));
    HostWindowLinkPutInt32(blocks.route, 128, value("timeOut"));
    for (int byte : d.value("hostId", std::vector<int>{1, 2, 10})) blocks.id.push_back(static_cast<char>(byte));
    return blocks;
}

HostLink::HostLink(std::string toolCode, int generation, std::FILE* log)
    : code_(std::move(toolCode)), generation_(generation), log_(log) {}

bool HostLink::Open() {
    auto procedure = [this](winmsg::HWND w, UINT m, winmsg::WPARAM wp, winmsg::LPARAM lp) {
        return OnMessage(w, m, wp, lp);
    };
    replyWindow_ = winmsg::CreateWindow("HOST - " + code_, procedure);
    if (replyWindow_ == 0) return false;
    if (generation_ == 0) {
        launcherWindow_ = winmsg::CreateWindow("LNCH - " + code_, procedure);
        if (launcherWindow_ == 0) return false;
    }
    return true;
}

winmsg::LRESULT HostLink::OnMessage(winmsg::HWND window, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam) {
    if (message != winmsg::WM_COPYDATA) {
        std::fprintf(log_, "message 0x%04x to %s\n", message, window == launcherWindow_ ? "launcher" : "reply window");
        std::fflush(log_);
        return 0;
    }
    const auto* record = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(lParam);
    if (record->dwData == 510) ++replies_;
    if (record->dwData == 1 && window == launcherWindow_) ++notices_;
    std::fprintf(log_, "message %lu bytes %lu from %08x to %s\n", static_cast<unsigned long>(record->dwData),
                 static_cast<unsigned long>(record->cbData), wParam,
                 window == launcherWindow_ ? "launcher" : "reply window");
    if (record->dwData == 510 && record->lpData && record->cbData >= kImageBytes) {
        // The id block, then the image: its last 32 blocks.
        const std::string bytes(static_cast<const char*>(record->lpData), record->cbData);
        ShowChangedWords(bytes.substr(bytes.size() - kImageBytes));
    } else if (record->dwData == 1 && window == launcherWindow_ && !imageFile_.empty()) {
        std::ifstream in(imageFile_, std::ios::binary);
        ShowChangedWords(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::fflush(log_);
    return 0;
}

void HostLink::KeepImage(std::string image, std::string file) {
    image_ = std::move(image);
    imageFile_ = std::move(file);
    if (image_.empty() && !imageFile_.empty()) {
        std::ifstream in(imageFile_, std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

void HostLink::ShowChangedWords(const std::string& now) {
    for (std::size_t at = 0; at + 1 < now.size(); at += 2) {
        const bool changed = at + 1 >= image_.size() || now[at] != image_[at] || now[at + 1] != image_[at + 1];
        if (!changed) continue;
        std::fprintf(log_, "image station %zu word %zu %02X%02X\n", at / kBlockBytes + 1, (at % kBlockBytes) / 2,
                     static_cast<unsigned char>(now[at]), static_cast<unsigned char>(now[at + 1]));
    }
    image_ = now;
}

void HostLink::Serve(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    for (double left = seconds; left > 0; left = seconds - Seconds(start)) {
        winmsg::WaitAndServe(static_cast<int>(left * 1000) + 1);
    }
}

winmsg::HWND HostLink::WaitForWindowOf(pid_t program, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    do {
        for (winmsg::HWND w : winmsg::ListWindows()) {
            if (winmsg::GetWindowProcessId(w) == program) return w;
        }
        winmsg::WaitAndServe(50);
    } while (Seconds(start) < seconds);
    return 0;
}

bool HostLink::Exchange(winmsg::HWND target, DWORD code, const std::string& data, winmsg::LRESULT& result) {
    winmsg::COPYDATASTRUCT record{code, static_cast<DWORD>(data.size()), data.empty() ? nullptr : data.data()};
    result = 0;
    return winmsg::SendMessageResult(target, winmsg::WM_COPYDATA, replyWindow_,
                                     reinterpret_cast<winmsg::LPARAM>(&record), &result);
}

bool HostLink::Send(winmsg::HWND target, DWORD code, const std::string& data, winmsg::LRESULT* result) {
    winmsg::LRESULT r = 0;
    const bool ok = Exchange(target, code, data, r);
    if (ok) {
        std::fprintf(log_, "result %lu %d\n", static_cast<unsigned long>(code), r);
    } else {
        std::fprintf(log_, "failed %lu\n", static_cast<unsigned long>(code));
    }
    std::fflush(log_);
    if (result) *result = r;
    return ok;
}

bool HostLink::SendBlocks(winmsg::HWND target, const LinkBlocks& blocks, const std::set<int>& skip) {
    std::string reply(4, '\0');
    HostWindowLinkPutInt32(reply, 0, static_cast<std::int32_t>(replyWindow_));
    const std::pair<int, const std::string*> order[] = {
        {500, &blocks.system}, {501, &blocks.image}, {502, &blocks.route}, {503, &reply}, {505, &blocks.id}};
    for (const auto& [code, data] : order) {
        if (skip.count(code)) continue;
        if (!Send(target, static_cast<DWORD>(code), *data)) return false;
    }
    return true;
}

bool HostLink::SendUntil(winmsg::HWND target, DWORD code, winmsg::LRESULT value, double seconds) {
    const auto start = std::chrono::steady_clock::now();
    winmsg::LRESULT r = 0;
    for (;;) {
        if (!Exchange(target, code, std::string(), r)) {
            std::fprintf(log_, "failed %lu\n", static_cast<unsigned long>(code));
            std::fflush(log_);
            return false;
        }
        if (r == value || Seconds(start) >= seconds) break;
        Serve(0.05);
    }
    std::fprintf(log_, r == value ? "result %lu %d\n" : "gave up %lu %d\n", static_cast<unsigned long>(code), r);
    std::fflush(log_);
    return true;
}

bool HostLink::RunScript(std::istream& script, winmsg::HWND target) {
    for (std::string line; std::getline(script, line);) {
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        if (verb == "send") {
            unsigned long code = 0;
            if (!(words >> code)) return false;
            std::string text;
            std::getline(words >> std::ws, text);
            if (!Send(target, static_cast<DWORD>(code), text.empty() ? std::string() : text + '\0')) return false;
        } else if (verb == "until") {
            unsigned long code = 0;
            winmsg::LRESULT value = 0;
            if (!(words >> code >> value)) return false;
            double seconds = 30;
            words >> seconds;
            if (!SendUntil(target, static_cast<DWORD>(code), value, seconds)) return false;
        } else if (verb == "close") {
            const bool ok = winmsg::SendMessageResult(target, winmsg::WM_CLOSE, replyWindow_, 0, nullptr);
            std::fprintf(log_, ok ? "closed\n" : "close failed\n");
            std::fflush(log_);
        } else if (verb == "sleep") {
            double seconds = 0;
            words >> seconds;
            Serve(seconds);
        } else if (verb == "reply") {
            const int before = replies_;
            const auto start = std::chrono::steady_clock::now();
            while (replies_ == before && Seconds(start) < 10) winmsg::WaitAndServe(100);
        } else {
            std::fprintf(log_, "not understood: %s\n", line.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace twr::hosttool
