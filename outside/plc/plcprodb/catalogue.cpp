/*
 * Loads the JSON product catalogue into typed rows and turns a selection text into conditions on
 * its fields. LoadCatalogue fixes the field order first and stores each unit's values in that
 * order, so a field index is also the position of its value in a unit. ParseSelection builds on
 * this: it looks names up with FieldIndex and gives each condition a value of the field's own
 * type, ready to be compared with a unit's value.
 */
#include "outside/plc/plcprodb/catalogue.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

namespace twr::plc::prodb {

// Of names that differ only in letter case, the first in catalogue order wins.
int Catalogue::FieldIndex(const std::string& name) const {
    for (std::size_t k = 0; k < fields.size(); ++k)
        if (strcasecmp(fields[k].name.c_str(), name.c_str()) == 0) return static_cast<int>(k);
    return -1;
}

bool LoadCatalogue(const std::string& path, Catalogue& catalogue, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    try {
        const auto doc = nlohmann::json::parse(in);
        // Filled locally and moved out at the end, so a failed load leaves the caller's catalogue
        // as it was.
        Catalogue c;
        for (const auto& f : doc.at("fields")) {
            const std::string type = f.at("type").get<std::string>();
            if (type != "text" && type != "number") throw std::runtime_error("field type " + type);
            c.fields.push_back({f.at("name").get<std::string>(), type == "text" ? FieldType::Text : FieldType::Number});
        }
        for (const auto& u : doc.at("units")) {
            std::vector<Value> values;
            for (const auto& f : c.fields) {
                // A missing key or a value that does not convert throws, so one bad unit rejects
                // the whole file. Unlike FieldIndex, this lookup heeds letter case.
                const auto& v = u.at(f.name);
                if (f.type == FieldType::Text)
                    values.emplace_back(v.get<std::string>());
                else
                    values.emplace_back(v.get<std::int32_t>());
            }
            c.units.push_back(std::move(values));
        }
        catalogue = std::move(c);
        return true;
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
}

namespace {

// Drops spaces only; tabs and other white space stay in the text.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

ParseResult ParseSelection(const std::string& text, const Catalogue& catalogue, std::vector<Condition>& conditions) {
    conditions.clear();
    if (Trim(text).empty()) return ParseResult::Ok;
    std::size_t at = 0;
    // Remembered instead of returned at once, so a form error further on takes precedence: with no
    // field "Nope", "Nope=1;x" is Malformed, not UnknownField.
    bool unknown = false;
    for (;;) {
        const std::size_t equals = text.find('=', at);
        if (equals == std::string::npos) return ParseResult::Malformed;
        const std::string name = Trim(text.substr(at, equals - at));
        // The name runs up to the next "=", so a condition without one swallows its neighbour:
        // "a;b=1" yields the name "a;b", which the ";" gives away.
        if (name.empty() || name.find_first_of(";\"'") != std::string::npos) return ParseResult::Malformed;
        at = equals + 1;
        while (at < text.size() && text[at] == ' ') ++at;
        std::string value;
        if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
            const char quote = text[at++];
            for (;;) {
                if (at >= text.size()) return ParseResult::Malformed;  // no closing quote
                if (text[at] == quote) {
                    // A doubled quote stands for one quote and does not end the value: 'it''s'
                    // gives it's.
                    if (at + 1 < text.size() && text[at + 1] == quote) {
                        value += quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at++];
            }
            while (at < text.size() && text[at] == ' ') ++at;
            if (at < text.size() && text[at] != ';') return ParseResult::Malformed;
        } else {
            const std::size_t end = text.find(';', at);
            value = Trim(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (value.empty()) return ParseResult::Malformed;
            for (char c : value)
                if (c == '"' || c == '\'' || c == '=' || static_cast<unsigned char>(c) < 0x20)
                    return ParseResult::Malformed;
            // Both branches leave `at` on the ";" or at the end of the text, which the separator
            // check below relies on.
            at = end == std::string::npos ? text.size() : end;
        }
        Condition condition;
        condition.field = catalogue.FieldIndex(name);
        if (condition.field < 0) {
            unknown = true;
        } else if (catalogue.fields[static_cast<std::size_t>(condition.field)].type == FieldType::Number) {
            errno = 0;
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // Only a quoted value can be empty here, and strtol would read it as 0 without
            // complaint. The end pointer catches "12x", and the range check is needed where long
            // is wider than 32 bits.
            if (value.empty() || *end != '\0' || errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
                return ParseResult::Malformed;
            condition.value = static_cast<std::int32_t>(n);
        } else {
            condition.value = value;
        }
        conditions.push_back(std::move(condition));
        if (at >= text.size()) break;
        ++at;                                                  // past ";"
        if (at >= text.size()) return ParseResult::Malformed;  // a ";" with no condition after it
    }
    if (unknown) {
        // Conditions on unknown fields carry index -1, which must not reach a caller that indexes
        // units with it.
        conditions.clear();
        return ParseResult::UnknownField;
    }
    return ParseResult::Ok;
}

}  // namespace twr::plc::prodb
