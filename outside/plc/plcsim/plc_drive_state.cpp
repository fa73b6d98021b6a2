// The drive store kept in the simulator's state file: files with their bytes and information,
// folders and binary areas as JSON, the bytes as hexadecimal text.
#include <fstream>

#include <nlohmann/json.hpp>

#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

std::vector<std::uint8_t> Bytes(const nlohmann::json& value) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() % 2 != 0) throw std::runtime_error("bytes of an odd number of digits");
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw std::runtime_error("bytes with a character that is no hexadecimal digit");
    };
    std::vector<std::uint8_t> bytes(text.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
    return bytes;
}

// A number of the state file within `limit`.
std::uint32_t Number(const nlohmann::json& entry, const char* key, std::uint32_t limit) {
    const auto& value = entry.at(key);
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > limit)
        throw std::runtime_error(std::string("\"") + key + "\" is no number of 0 to " + std::to_string(limit));
    return value.get<std::uint32_t>();
}

std::string Name(const nlohmann::json& entry) {
    const std::string name = entry.at("name").get<std::string>();
    if (name.empty() || name.size() > 255) throw std::runtime_error("a name of 1 to 255 characters");
    return name;
}

}  // namespace

nlohmann::json PlcStores::DriveState() const {
    nlohmann::json files = nlohmann::json::array(), folders = nlohmann::json::array(), binary = nlohmann::json::array();
    for (const auto& [key, bytes] : files_) {
        nlohmann::json f = {
            {"drive", std::get<0>(key)}, {"name", std::get<1>(key)}, {"type", std::get<2>(key)}, {"bytes", Hex(bytes)}};
        if (const auto info = fileInfo_.find(key); info != fileInfo_.end()) {
            f["attribute"] = info->second.attribute;
            f["time"] = info->second.time;
            f["day"] = info->second.day;
            if (!info->second.header.empty()) f["header"] = Hex(info->second.header);
        }
        files.push_back(std::move(f));
    }
    for (const auto& [key, attribute] : folders_)
        folders.push_back({{"drive", key.first}, {"name", key.second}, {"attribute", attribute}});
    for (const auto& [drive, bytes] : binary_)
        if (!bytes.empty()) binary.push_back({{"drive", drive}, {"bytes", Hex(bytes)}});
    return {{"files", files}, {"folders", folders}, {"binary", binary}};
}

bool PlcStores::LoadDriveState(const std::string& path, bool take, std::string& error) {
    std::ifstream in(path);
    if (!in) return true;  // a first start
    std::map<FileKey, std::vector<std::uint8_t>> files;
    std::map<FileKey, FileInfo> fileInfo;
    std::map<std::pair<std::uint32_t, std::string>, std::uint8_t> folders;
    std::map<std::uint32_t, std::vector<std::uint8_t>> binary;
    try {
        const auto doc = nlohmann::json::parse(in);
        if (!doc.is_object() || !doc.contains("driveStore")) return true;  // a state without drives
        const auto& store = doc.at("driveStore");
        for (const auto& f : store.at("files")) {
            const FileKey key{Number(f, "drive", 0xFFFFFFFF), Name(f), Number(f, "type", 0xFFFF)};
            if (IsFileRegister(std::get<0>(key), std::get<1>(key), std::get<2>(key)))
                throw std::runtime_error("the current file register is the ZR device");
            if (!files.emplace(key, Bytes(f.at("bytes"))).second)
                throw std::runtime_error("the file \"" + std::get<1>(key) + "\" twice");
            if (!f.contains("attribute")) continue;
            FileInfo info;
            info.attribute = static_cast<std::uint8_t>(Number(f, "attribute", 0xFF));
            info.time = static_cast<std::uint16_t>(Number(f, "time", 0xFFFF));
            info.day = static_cast<std::uint16_t>(Number(f, "day", 0xFFFF));
            if (f.contains("header")) {
                info.header = Bytes(f.at("header"));
                if (info.header.size() != 64) throw std::runtime_error("a common header that is not 64 bytes");
            }
            fileInfo[key] = std::move(info);
        }
        for (const auto& f : store.at("folders")) {
            const std::string name = Name(f);
            if (name.size() > 8 || name.find_first_of("\\.") != std::string::npos)
                throw std::runtime_error("the folder name \"" + name + "\"");
            folders[{Number(f, "drive", 0xFFFFFFFF), name}] = static_cast<std::uint8_t>(Number(f, "attribute", 0xFF));
        }
        for (const auto& b : store.at("binary")) binary[Number(b, "drive", 0xFFFFFFFF)] = Bytes(b.at("bytes"));
    } catch (const std::exception& e) {
        error = path + ": the drive store: " + e.what();
        return false;
    }
    if (take) {
        files_ = std::move(files);
        fileInfo_ = std::move(fileInfo);
        folders_ = std::move(folders);
        binary_ = std::move(binary);
    }
    return true;
}

}  // namespace twr::plc
