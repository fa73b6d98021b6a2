// Amplifier model descriptions (data/models/*.json): the identity of one amplifier model and its
// parameter groups, diagnosis items and alarms. The simulated amplifier and the data-file
// generator read the same descriptions.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::svcomm {

// Value types reported with a parameter's value (0 is "no definition at this number").
constexpr LONG VALUE_TYPE_NONE = 0;
constexpr LONG VALUE_TYPE_DECIMAL = 1;
constexpr LONG VALUE_TYPE_HEX = 3;

struct ParameterDef {
    int number = 0;             // 1-based number within its group
    std::string symbol;
    std::string name;
    LONG valueType = VALUE_TYPE_DECIMAL;
    int decimals = 0;           // decimal parameters: digits after the point
    int digits = 4;             // hexadecimal parameters: digits shown
    int wordBits = 24;          // width of the value in raw command replies (16 or 24)
    std::string unit;
    std::int64_t initial = 0;   // raw values (decimal scaled by 10^decimals)
    std::int64_t min = 0;
    std::int64_t max = 0;
    std::vector<std::string> attributes;

    // Value text of a raw value: "-12.5" or "00AB".
    std::string Format(std::int64_t raw) const;
    // Raw value of a text (surrounding blanks allowed); nullopt when it is not a number of this kind.
    std::optional<std::int64_t> Parse(const std::string& text) const;
};

struct GroupDef {
    int number = 0;             // 0 for PA, 1 for PB, ...
    std::string name;           // "PA"
    std::string title;
    int size = 0;               // numbers 1..size; numbers without a definition are reserved
    std::vector<ParameterDef> parameters;

    const ParameterDef* Find(int number) const;
};

struct DiagnosisItem {
    int index = 0;
    std::string name;
    std::string value;
};

struct AlarmDef {
    std::string no;
    std::string name;
    std::string message;
};

struct ModelDescription {
    int type = 0;
    int subKind = 0;
    std::string generation;
    std::string amplifierType;
    std::string name;
    std::string defaultAmplifierName;
    std::string motorType;
    std::string motorId;
    std::string optionCard;
    std::string printedBoardType;
    std::string encoderVersion;
    std::string langFolder;
    std::vector<LONG> modelCode;  // 32 words
    LONG usbDriverVersion = 0;
    std::string guardWord;        // guard word of the protected parameter area
    std::vector<DiagnosisItem> diagnosis;
    std::vector<AlarmDef> alarms;
    std::vector<GroupDef> groups;

    const GroupDef* FindGroup(int number) const;
    const DiagnosisItem* FindDiagnosis(int index) const;
    const AlarmDef* FindAlarm(const std::string& no) const;
};

struct ModelError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads one description; throws ModelError naming the file and the fault.
ModelDescription LoadModelDescription(const std::filesystem::path& file);
// Every *.json description of a folder, by model type (the first file of a type wins, in name order).
std::map<int, ModelDescription> LoadModelFolder(const std::filesystem::path& folder);

// Folder of the descriptions: $TWR_MODELS_DIR; else "models" in the installation's data folder
// (the SystemFilePath installation value) when it exists; else data/models of the source tree.
std::filesystem::path ModelsFolder();

}  // namespace twr::svcomm
