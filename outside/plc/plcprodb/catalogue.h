// The product catalogue: typed fields (texts and numbers) and the units that have them, and the
// selection's filter form.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace twr::plc::prodb {

enum class FieldType { Text, Number };

struct Field {
    std::string name;
    FieldType type = FieldType::Text;
};

using Value = std::variant<std::string, std::int32_t>;

struct Catalogue {
    std::vector<Field> fields;
    std::vector<std::vector<Value>> units;  // per unit one value per field
    // The index of a field by its name (letter case ignored), -1 when there is none.
    int FieldIndex(const std::string& name) const;
};

// Reads a catalogue; false with `error` when the file or a unit does not hold.
bool LoadCatalogue(const std::string& path, Catalogue& catalogue, std::string& error);

// One condition of a selection: the field's value equals `value` (texts compared exactly).
struct Condition {
    int field = -1;
    Value value;
};

enum class ParseResult { Ok, Malformed, UnknownField };
// The filter form: conditions "Field=Value" joined by ";" (an empty text selects everything);
// a value is plain (no ";", quote or control character, surrounding spaces dropped) or quoted
// with '"' or "'" (the quote doubled inside it). A number field's value is a decimal integer.
ParseResult ParseSelection(const std::string& text, const Catalogue& catalogue, std::vector<Condition>& conditions);

}  // namespace twr::plc::prodb
