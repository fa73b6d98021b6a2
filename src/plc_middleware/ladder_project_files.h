// The files the ladder programming software needs in a project beside its database, written when
// a data file goes into a new project: the default parameter data of the CPU type, the project
// file "Ldrw.gpj" (type 1), "LDRQ.DAT" and "LDR.DAT" (type 3), and "LDR.DAT" and "LDRA.CNF"
// (type 2). The text files are written as text-mode appends of that software wrote them, every
// line ended by CR LF; titles and names are written as data.
//
// A client's folder and project name become paths: the folder is normalised ("\" to "/") and
// canonicalised, the project name must be one path component, and the files are written only in
// the folder, its project folder and, for type 2, its parent. A ladder file is looked for without
// regard to letter case and appended to under the name it already has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace twr::plcmw::ladder {

inline constexpr std::size_t kHeaderBytes = 64;
inline constexpr std::int32_t kFileNotOpened = 0x10000005;
inline constexpr std::int32_t kInstallFolderUnread = 0x01801009;
inline constexpr std::int32_t kParameterFileUnread = 0x0180100F;
inline constexpr std::int32_t kNoDefaultParameters = 0x04072002;  // a status, not a failure

// The folder and the project of a client, checked: 0, or 0x10000017 for an empty folder, a project
// name that is not one path component, or a folder that cannot be made canonical.
std::int32_t ProjectPaths(const std::string& folder, const std::string& project, std::filesystem::path& folderOut);

// The existing entry of `folder` named `name` in any letter case, else folder / name.
std::filesystem::path LadderFile(const std::filesystem::path& folder, const std::string& name);

// The default parameter data of a CPU type: its file name in "ProductDataBase/" and its size; an
// empty name when the type has none.
struct DefaultParameters {
    const char* file = nullptr;
    std::size_t size = 0;
};
DefaultParameters DefaultParametersOf(std::int32_t cpuType);
// The parameter file's name in the project database for a project type.
const char* ParameterFileName(std::int32_t projectType);
// The 64-byte project header followed by the N bytes of the type's default parameter file: 0,
// 0x01801009 when the install folder cannot be read, 0x0180100F when the file cannot be read whole,
// 0x04072002 when the type has none.
std::int32_t ReadDefaultParameters(std::int32_t cpuType, const unsigned char* header, std::vector<unsigned char>& out);

// The CPU name of a CPU type from the ladder software's "Cputype.dat", else from the middleware's
// "ProductDataBase/Cputype.esp": 0 or 0x10000005.
std::int32_t CpuNameOf(std::int32_t cpuType, std::string& name);
// From one such table (records of seven words, the fifth the CPU type in decimal, the second the
// name): 0 or 0x10000005.
std::int32_t CpuNameFromTable(const std::filesystem::path& table, std::int32_t cpuType, std::string& name);

// The lines of "Ldrw.gpj" for a CPU name; the comment blocks only for the families 0x100 and 0x600.
std::string ProjectFileText(const std::string& cpuName, std::int32_t cpuType);
// Appends them to project / "Ldrw.gpj": 0 or 0x10000005.
std::int32_t AppendProjectFile(const std::filesystem::path& projectFolder, const std::string& cpuName,
                               std::int32_t cpuType);
// The 64-byte header item of a type 1 project.
std::vector<unsigned char> ProjectHeaderItem(std::int32_t cpuType);

// The ladder software's model names of a CPU type ("ProductDataBase/LdrModels.txt").
struct LadderModel {
    std::string shortName, pcName, pcFlag, extension;
};
std::int32_t LadderModelOf(std::int32_t cpuType, LadderModel& model);

// Type 3: the header's record appended to folder / "LDRQ.DAT" and, with the model record, to
// project / "LDR.DAT". Type 2: four lines to the parent's "LDR.DAT", the title to folder /
// "LDRA.CNF", the model names and title to project / "LDRA.CNF". 0 or 0x10000005.
std::int32_t WriteType3Files(const std::filesystem::path& folder, const std::string& project,
                             const unsigned char* header, const LadderModel& model);
std::int32_t WriteType2Files(const std::filesystem::path& folder, const std::string& project,
                             const unsigned char* header, const LadderModel& model);

}  // namespace twr::plcmw::ladder
