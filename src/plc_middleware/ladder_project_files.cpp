#include "plc_middleware/ladder_project_files.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "plc_middleware/registry_values.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw::ladder {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLadderSoftwareKey = "SOFTWARE\\KORVANE\\QMY-LDRW\\CurrentVersion";
constexpr const char* kDataFolder = "ProductDataBase";
constexpr const char* kCrLf = "\r\n";

bool In(std::int32_t value, std::initializer_list<std::int32_t> list) {
    for (std::int32_t v : list)
        if (v == value) return true;
    return false;
}

// Appends bytes to a file (made when missing): false when it cannot be opened or written.
bool LadderProjectFilesAppend(const fs::path& file, const void* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}
bool AppendText(const fs::path& file, const std::string& text) {
    return LadderProjectFilesAppend(file, text.data(), text.size());
}

// The middleware's data folder of the installation.
std::int32_t DataFolder(fs::path& folder) {
    std::string install;
    if (ReadInstallPath(install) != 0 || install.empty()) return kInstallFolderUnread;
    folder = fs::path(install) / kDataFolder;
    return 0;
}

// The 32-byte title of a header, up to its first zero byte (its spaces kept).
std::string Title(const unsigned char* header) {
    const char* title = reinterpret_cast<const char*>(header + 4);
    return std::string(title, strnlen(title, 32));
}

}  // namespace

std::int32_t ProjectPaths(const std::string& folder, const std::string& project, fs::path& folderOut) {
    if (folder.empty() || project.empty() || project == "." || project == ".." ||
        project.find_first_of("/\\") != std::string::npos)
        return kArgumentOutOfRange;
    std::string normal = folder;
    for (char& c : normal)
        if (c == '\\') c = '/';
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(normal, ec), ec);
    if (ec || canonical.empty()) return kArgumentOutOfRange;
    // A trailing separator names the same folder.
    folderOut = canonical.has_filename() ? canonical : canonical.parent_path();
    return 0;
}

fs::path LadderFile(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string found = entry.path().filename().string();
        if (strcasecmp(found.c_str(), name.c_str()) == 0) return entry.path();
    }
    return folder / name;
}

DefaultParameters DefaultParametersOf(std::int32_t t) {
    const std::int32_t f = t & 0xF00, g = t & 0xF0;
    if (f == 0x100 || f == 0x600) {
        if (In(t, {0x101, 0x102, 0x103, 0x104, 0x106, 0x108, 0x10A, 0x10B})) return {"DefPrmKHnN", 116};
        if (In(t, {0x105, 0x107, 0x109, 0x10C, 0x10D, 0x601, 0x602})) return {"DefPrmKHnA", 128};
        return {"DefPrmKHnU", 146};
    }
    if (f == 0x200) {
        switch (t) {
        case 0x201: return {"DefPrmKD0", 198};
        case 0x202: return {"DefPrmKD0N", 198};
        case 0x203: return {"DefPrmKD1", 198};
        case 0x204: return {"DefPrmKD2C", 198};
        case 0x206: return {"DefPrmKD1S", 198};
        case 0x207: return {"DefPrmKD1N", 198};
        default: return {"DefPrmKD2N", 198};
        }
    }
    if (g == 0x10) return {"DefPrmKB", 266};
    if (g == 0x20 || g == 0x40 || g == 0x50 || t == 0x304) return {"DefPrmKCn", 500};
    if (g == 0x30) return {"DefPrmKC00", 516};
    if (g == 0x70 || t == 0x83) return {"DefPrmKCnUD", 384};
    if (g == 0x80) return {"DefPrmKC00U", 384};
    if (g == 0x90) return {"DefPrmKCnUDE", 574};
    if (t == 0xA1) return {"DefPrmKF02", 2784};
    if (t == 0xA2) return {"DefPrmKFn", 2812};
    return {};
}

const char* ParameterFileName(std::int32_t projectType) {
    return projectType == 1 ? "param.wpa" : projectType == 3 ? "param.gpa" : "param.bin";
}

std::int32_t ReadDefaultParameters(std::int32_t cpuType, const unsigned char* header, std::vector<unsigned char>& out) {
    const DefaultParameters choice = DefaultParametersOf(cpuType);
    if (choice.file == nullptr) return kNoDefaultParameters;
    fs::path folder;
    if (const std::int32_t code = DataFolder(folder)) return code;
    std::ifstream in(folder / choice.file, std::ios::binary);
    if (!in) return kParameterFileUnread;
    out.assign(header, header + kHeaderBytes);
    out.resize(kHeaderBytes + choice.size);
    in.read(reinterpret_cast<char*>(out.data() + kHeaderBytes), static_cast<std::streamsize>(choice.size));
    if (static_cast<std::size_t>(in.gcount()) != choice.size) return kParameterFileUnread;
    return 0;
}

std::int32_t CpuNameFromTable(const fs::path& table, std::int32_t cpuType, std::string& name) {
    std::ifstream in(table);
    if (!in) return kFileNotOpened;
    std::string words[7];
    while (true) {
        for (auto& w : words)
            if (!(in >> w)) return kFileNotOpened;
        char* end = nullptr;
        const long type = std::strtol(words[4].c_str(), &end, 10);
        if (end != words[4].c_str() && *end == '\0' && type == cpuType) {
            name = words[1];
            return 0;
        }
    }
}

std::int32_t CpuNameOf(std::int32_t cpuType, std::string& name) {
    std::string ladder;
    if (ReadRegistryText(kLadderSoftwareKey, "InstallPath", ladder) == 0 && !ladder.empty()) {
        const fs::path table = fs::path(ladder) / "Cputype.dat";
        if (std::ifstream(table)) return CpuNameFromTable(table, cpuType, name);
    }
    fs::path folder;
    if (DataFolder(folder) != 0) return kFileNotOpened;
    return CpuNameFromTable(folder / "Cputype.esp", cpuType, name);
}

std::string ProjectFileText(const std::string& cpuName, std::int32_t cpuType) {
    std::string text;
    const auto line = [&](const std::string& l) { text += l + kCrLf; };
    const auto group = [&](const std::string& g) { line("\t" + g + ":"); };
    const auto entry = [&](const std::string& key, const char* type, const std::string& value) {
        line("\t\t" + key + "\t" + type + "\t" + value);
    };
    const auto quoted = [](const std::string& v) { return "\"" + v + "\""; };
    const auto number = [](int n, int digits) {
        char b[16];
        std::snprintf(b, sizeof b, "%0*d", digits, n);
        return std::string(b);
    };
    // The entries every comment group starts with.
    const auto commentGroup = [&](const std::string& name, int ranges, const std::vector<const char*>& devices) {
        group(name);
        entry("LdraType", "TYPE_WORD10", "0");
        entry("LdrwName", "TYPE_STRING", quoted(""));
        entry("LdrwType", "TYPE_WORD10", "5");
        entry("LdraTypeEx", "TYPE_WORD10", "1");
        entry("DevRngSetNo", "TYPE_WORD10", std::to_string(ranges));
        for (std::size_t k = 0; k < devices.size(); ++k) {
            entry("DevName" + number(static_cast<int>(k), 4), "TYPE_STRING", quoted(devices[k]));
            entry("DevPoint" + number(static_cast<int>(k), 4), "TYPE_DWORD10", "0");
        }
    };
    line("[App]");
    group("Project");
    entry("CpuType", "TYPE_STRING", quoted(cpuName));
    entry("ProjectComment", "TYPE_STRING", quoted(""));
    entry("AutoSave", "TYPE_BOOL", "FALSE");
    const std::int32_t family = cpuType & 0xF00;
    if (family != 0x100 && family != 0x600) return text;
    line("[Cmnt]");
    group("CommInfo");
    entry("CmntType", "TYPE_WORD10", "1");
    entry("CmntMemory", "TYPE_DWORD10", "0");
    for (int k = 0; k < 4; ++k) entry("CmntMemoryEx" + std::to_string(k), "TYPE_DWORD10", "0");
    entry("CommCmntNo", "TYPE_WORD10", "5");
    entry("SepCmntNo", "TYPE_WORD10", "2");
    entry("CmntLength", "TYPE_WORD10", "16");
    commentGroup("CommCmnt0000", 4, {"X0", "Y0", "M0", "D0"});
    for (int k = 1; k <= 4; ++k) commentGroup("CommCmnt" + number(k, 4), 0, {});
    for (int k = 0; k < 2; ++k)
        commentGroup("SepCmnt" + number(k, 4), 12,
                     {"M0", "L0", "S0", "B0", "F0", "T0", "C0", "D0", "W0", "R0", "P0", "I0"});
    return text;
}

std::int32_t AppendProjectFile(const fs::path& projectFolder, const std::string& cpuName, std::int32_t cpuType) {
    return AppendText(LadderFile(projectFolder, "Ldrw.gpj"), ProjectFileText(cpuName, cpuType)) ? 0 : kFileNotOpened;
}

std::vector<unsigned char> ProjectHeaderItem(std::int32_t cpuType) {
    std::vector<unsigned char> h(kHeaderBytes, 0xFF);
    h[0] = static_cast<unsigned char>(kHeaderBytes);
    h[1] = 0;
    h[2] = 0x22;
    h[3] = 1;
    std::memset(h.data() + 4, ' ', 32);
    h[36] = 4;
    h[37] = 2;
    h[38] = static_cast<unsigned char>(cpuType);
    h[39] = static_cast<unsigned char>(cpuType >> 8);
    return h;
}

std::int32_t LadderModelOf(std::int32_t cpuType, LadderModel& model) {
    fs::path folder;
    if (DataFolder(folder) != 0) return kFileNotOpened;
    std::ifstream in(folder / "LdrModels.txt");
    if (!in) return kFileNotOpened;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string type;
        LadderModel m;
        if (!(words >> type >> m.shortName >> m.pcName >> m.pcFlag >> m.extension)) continue;
        if (std::strtol(type.c_str(), nullptr, 0) == cpuType) {
            model = m;
            return 0;
        }
    }
    return kFileNotOpened;
}

std::int32_t WriteType3Files(const fs::path& folder, const std::string& project, const unsigned char* header,
                             const LadderModel& model) {
    std::uint16_t length;
    std::memcpy(&length, header, 2);
    std::vector<unsigned char> record(length, 0xFF);
    if (length >= 2) std::memcpy(record.data(), &length, 2);
    if (length > 2) record[2] = 0x22;
    if (length > 3) record[3] = 1;
    if (length >= 36) std::memcpy(record.data() + 4, header + 4, 32);
    unsigned char modelRecord[8] = {0x08, 0x00, 0x00, ' ', ' ', ' ', ' ', ' '};
    std::memcpy(modelRecord + 3, model.shortName.data(), std::min<std::size_t>(model.shortName.size(), 5));
    const fs::path projectFolder = folder / project;
    if (!LadderProjectFilesAppend(LadderFile(folder, "LDRQ.DAT"), record.data(), record.size())) return kFileNotOpened;
    const fs::path dat = LadderFile(projectFolder, "LDR.DAT");
    if (!LadderProjectFilesAppend(dat, record.data(), record.size()) ||
        !LadderProjectFilesAppend(dat, modelRecord, sizeof modelRecord))
        return kFileNotOpened;
    return 0;
}

std::int32_t WriteType2Files(const fs::path& folder, const std::string& project, const unsigned char* header,
                             const LadderModel& model) {
    const std::string path = folder.string();
    const std::size_t cut = path.find_last_of('/');
    const std::string parent = cut == std::string::npos ? std::string() : path.substr(0, cut);
    const std::string own = cut == std::string::npos ? path : path.substr(cut + 1);
    // The parent of the root is the root itself.
    const fs::path parentFolder = parent.empty() ? fs::path("/") : fs::path(parent);
    const std::string first = parent.empty() ? std::string("/") : parent.substr(0, 1);
    const std::string title = Title(header);
    if (!AppendText(LadderFile(parentFolder, "LDR.DAT"), first + kCrLf + own + kCrLf + project + kCrLf + "0" + kCrLf))
        return kFileNotOpened;
    if (!AppendText(LadderFile(folder, "LDRA.CNF"), "TITLE1=" + title + kCrLf)) return kFileNotOpened;
    const std::string lines = "PCNAME=" + model.pcName + kCrLf + "PCFLAG=" + model.pcFlag + kCrLf + "TITLE1=" + title +
                              kCrLf + "TITLE2=" + std::string(20, ' ') + kCrLf + "EX_COM=1111" + kCrLf +
                              "EXNAME=" + model.extension + kCrLf;
    if (!AppendText(LadderFile(folder / project, "LDRA.CNF"), lines)) return kFileNotOpened;
    return 0;
}

}  // namespace twr::plcmw::ladder
