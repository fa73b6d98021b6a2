#include "outside/hosttool/host_files.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "outside/svcomm/model.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"

namespace twr::hosttool {

namespace {

namespace fs = std::filesystem;

// The code a host writes for a kind: its slot in the host station tables (1 type 21/0, 2 type 22,
// 3 type 21/1, 4 type 21/2, 5 type 24, 6 type 21/3).
int HostKindCode(int type, int subKind) {
    if (type == 22) return 2;
    if (type == 24) return 5;
    if (type == 21 && subKind >= 0 && subKind <= 3) return subKind == 0 ? 1 : subKind == 1 ? 3 : subKind == 2 ? 4 : 6;
    throw std::runtime_error("type " + std::to_string(type) + "/" + std::to_string(subKind) + " has no host kind code");
}

void PutInt32(std::string& b, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

bool IsPlainCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

constexpr std::size_t kStationBlockBytes = 480;
constexpr int kStationBlocks = 32;
constexpr int kBlockWords = 239;

// The 16-bit word a host keeps for a parameter value: a decimal value with as many of its decimal
// places as its range lets fit 16 bits (as the generated word tables say), a hexadecimal or
// reserved one as it is.
std::uint16_t HostWord(const svcomm::ParameterDef* p) {
    if (!p) return 0;
    std::int64_t raw = p->initial;
    if (p->valueType != svcomm::VALUE_TYPE_HEX) {
        const bool negative = p->min < 0;
        std::int64_t low = p->min, high = p->max;
        int dropped = 0;
        while (dropped < p->decimals && (negative ? (low < -32768 || high > 32767) : high > 65535)) {
            ++dropped;
            low /= 10;
            high /= 10;
        }
        for (int i = 0; i < dropped; ++i) raw /= 10;
    }
    return static_cast<std::uint16_t>(raw & 0xFFFF);
}

// A station's block of the shared parameter file: the initial values of its model's parameters,
// group after group (host-only groups PG, PH and PJ left out), each word high byte first.
void PutStationBlock(std::string& image, int station, const svcomm::ModelDescription& model) {
    const std::size_t block = static_cast<std::size_t>(station - 1) * kStationBlockBytes;
    int word = 0;
    for (const svcomm::GroupDef& g : model.groups) {
        if (g.name == "PG" || g.name == "PH" || g.name == "PJ") continue;
        for (int number = 1; number <= g.size && word < kBlockWords; ++number, ++word) {
            const std::uint16_t w = HostWord(g.Find(number));
            image[block + 2 * static_cast<std::size_t>(word)] = static_cast<char>(w >> 8);
            image[block + 2 * static_cast<std::size_t>(word) + 1] = static_cast<char>(w & 0xFF);
        }
    }
}

// The shared parameter file: every station's initial values in its block.
std::string StationImage(const nlohmann::json& d) {
    const std::map<int, svcomm::ModelDescription> models = svcomm::LoadModelFolder(svcomm::ModelsFolder());
    std::string parameters(kStationBlockBytes * kStationBlocks, '\0');
    for (const auto& s : d.at("stations")) {
        const int number = s.at("number").get<int>();
        const auto model = models.find(s.at("type").get<int>());
        if (number < 1 || number > kStationBlocks) throw std::runtime_error("a station is 1 to 32");
        if (model == models.end())
            throw std::runtime_error("no model description of type " + std::to_string(s.at("type").get<int>()));
        PutStationBlock(parameters, number, model->second);
    }
    return parameters;
}

nlohmann::json ReadDescription(const std::string& descriptionPath) {
    std::ifstream in(descriptionPath);
    if (!in) throw std::runtime_error("cannot read " + descriptionPath);
    return nlohmann::json::parse(in);
}

}  // namespace

std::string HostParameterImage(const std::string& descriptionPath) {
    return StationImage(ReadDescription(descriptionPath));
}

HostStart WriteHostFiles(const std::string& descriptionPath, const std::string& toolFolder) {
    const nlohmann::json d = ReadDescription(descriptionPath);
    const std::string controller = d.at("controller").get<std::string>();
    if (d.contains("board")) {
        const auto& b = d.at("board");
        return {"/T" + controller + " /M" + std::to_string(b.at("unit").get<int>()) + "-" +
                    std::to_string(b.at("head").get<int>()),
                {}};
    }
    const std::string code = d.value("toolCode", "KT1P");
    if (!IsPlainCode(code)) throw std::runtime_error("the tool code must be 1 to 16 letters and digits");
    install::InstallationSettings settings;
    if (install::ReadInstallation(settings) != 0) throw std::runtime_error("the program is not installed");

    // The shared system file: CPU kind at byte 2, axis i at 805 + 6i (station, kind code).
    const int cpuKind = d.value("cpuKind", 16);
    std::string system(805 + 6 * 32, '\0');
    system[2] = static_cast<char>(cpuKind);
    for (const auto& s : d.at("stations")) {
        const int axis = s.value("axis", s.at("number").get<int>());
        if (axis < 1 || axis > 32) throw std::runtime_error("an axis is 1 to 32");
        const std::size_t at = 805 + 6 * static_cast<std::size_t>(axis - 1);
        system[at] = static_cast<char>(s.at("number").get<int>());
        system[at + 1] =
            static_cast<char>(s.value("hostCode", HostKindCode(s.at("type").get<int>(), s.value("subKind", 0))));
    }
    const bool dController = controller == "ZM48D" || controller == "ZM49D";
    WriteBytes(fs::path(settings.logFolder) / code / (dController ? "svsystemD.bin" : "svsystemH.bin"), system);

    WriteBytes(fs::path(settings.logFolder) / code / "svparaH.bin", StationImage(d));

    // The route file: link kind, port, route code and the 32-bit values of "route".
    const auto route = d.value("route", nlohmann::json::object());
    std::string communi(176, '\0');
    communi[0] = static_cast<char>(route.value("pcLinkKind", 1));
    communi[1] = static_cast<char>(route.value("pcPortCode", 10));
    communi[3] = static_cast<char>(route.value("routeCode", 0));
    const std::pair<const char*, std::size_t> fields[] = {
        {"targetIo", 4},     {"lineBaudRate", 8}, {"lineTimeOut", 32},    {"hop1Network", 48},
        {"hop1Station", 52}, {"hop1Io", 56},      {"motionLinkKind", 164}};
    for (const auto& [name, at] : fields) PutInt32(communi, at, route.value(name, 0));
    WriteBytes(fs::path(toolFolder) / "Communi.inf", communi);
    std::string work(524, '\0');
    work[523] = static_cast<char>(d.value("cpuCode", 0));
    WriteBytes(fs::path(toolFolder) / "ktwork.inf", work);
    if (d.contains("telephone"))
        WriteBytes(fs::path(toolFolder) / "Tel.inf", std::string(1, static_cast<char>(d.at("telephone").get<int>())));

    const std::string key =
        std::string("Software\\KORVANE\\QMX-") + code + (settings.language == "US" ? "E" : "") + "\\CurrentVersion";
    if (reg::SetString(reg::Hive::LocalMachine, key, "InstallPath", toolFolder) != 0) {
        throw std::runtime_error("cannot write the tool's registry key");
    }
    return {"/T" + controller + " /M" + code + " /D" + d.value("window", "1") + "-" + d.value("station", "0") + " /P" +
                d.value("project", "C:\\Work\\Project1"),
            (fs::path(settings.logFolder) / code / "svparaH.bin").string()};
}

}  // namespace twr::hosttool
