// The JSON text of a model description file. A special variant names in
// "special"."base" the standard description it changes (relative to its own file); its JSON is that
// description with the variant's "identity" fields, its parameter "changes" and its other top-level
// fields applied, and its "special" object kept.
#pragma once
#include <filesystem>

#include <nlohmann/json.hpp>

#include "outside/svcomm/model.h"

namespace twr::svcomm {

// Throws ModelError naming the file and the fault.
nlohmann::json ReadDescriptionJson(const std::filesystem::path& file);

// The pins of a "pins" object ({"inputs": [...], "outputs": [...]}); throws ModelError.
PinList ReadPinList(const nlohmann::json& pins);
// The diagnosis pin tables of a "diagnosisPins" object ({"run": [...], "detail": [...]}); throws
// ModelError.
DiagnosisPinTables ReadDiagnosisPins(const nlohmann::json& tables);
// The "statusWords" of a description (model.h), their output sources checked against `pins`.
std::vector<StatusWordDef> ReadStatusWords(const nlohmann::json& words, const PinList& pins);

}  // namespace twr::svcomm
