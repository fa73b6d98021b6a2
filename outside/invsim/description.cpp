/*
 * Turns a JSON file into a checked InverterDescription: LoadInverterDescription opens and parses
 * the file, and Parse fills the structure section by section. Parameters come first, because the
 * communication and drive sections refer to parameters by number and those numbers are looked up
 * in the map just built. A fault found on the way ends the load with an exception, so the caller
 * gets a complete description or none. Many keys are optional and fall back to defaults, but the
 * parameter list, the drive numbers and the parameter-clear types must be present.
 */
#include "outside/invsim/description.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace twr::invsim {

namespace {

using nlohmann::json;

// An absent key gives 0, so a caller cannot tell "not given" from a word of "0". A key that is
// present must be a JSON string; a bare number raises a json exception.
std::uint16_t Word(const json& j, const char* key) {
    if (!j.contains(key)) return 0;
    const std::string text = j.at(key).get<std::string>();
    // Checked before std::stoul, which by itself would accept leading blanks, a sign or "0x" and
    // would stop quietly at the first bad character. Four digits at most also keep the result
    // within 0xFFFF, so the cast below drops nothing.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        throw std::runtime_error(std::string("\"") + key + "\" must be up to four hexadecimal digits");
    return static_cast<std::uint16_t>(std::stoul(text, nullptr, 16));
}

int Number(const json& j, const char* key, int fallback) { return j.contains(key) ? j.at(key).get<int>() : fallback; }

// The match is exact, including case. An unknown name stops the load instead of falling back to a
// default quantity.
MonitorQuantity QuantityOf(const std::string& name) {
    static const std::map<std::string, MonitorQuantity> names = {{"outputFrequency", MonitorQuantity::OutputFrequency},
                                                                 {"outputCurrent", MonitorQuantity::OutputCurrent},
                                                                 {"outputVoltage", MonitorQuantity::OutputVoltage},
                                                                 {"setFrequency", MonitorQuantity::SetFrequency},
                                                                 {"inputTerminals", MonitorQuantity::InputTerminals},
                                                                 {"outputTerminals", MonitorQuantity::OutputTerminals},
                                                                 {"faultCode", MonitorQuantity::FaultCode}};
    const auto it = names.find(name);
    if (it == names.end()) throw std::runtime_error("unknown monitor quantity \"" + name + "\"");
    return it->second;
}

// The result serves as a cross-check: the kind stored for a parameter comes from KindOfNumber, and
// a name in the file can confirm it but not change it.
ParameterKind KindOfName(const std::string& name) {
    static const std::map<std::string, ParameterKind> names = {{"plain", ParameterKind::Plain},
                                                               {"programStep", ParameterKind::ProgramStep},
                                                               {"stepTimeUnit", ParameterKind::StepTimeUnit},
                                                               {"meterCalibration", ParameterKind::MeterCalibration},
                                                               {"analogCalibration", ParameterKind::AnalogCalibration}};
    const auto it = names.find(name);
    if (it == names.end()) throw std::runtime_error("unknown parameter kind \"" + name + "\"");
    return it->second;
}

void ReadParameters(const json& list, InverterDescription& d) {
    for (const json& p : list) {
        // An entry describes either one "number" or a span "from" - "to" that shares the same
        // attributes; when "number" is present the span keys are ignored. Single numbers become a
        // span of one, so the loop below handles both forms.
        const int from = p.contains("number") ? p.at("number").get<int>() : p.at("from").get<int>();
        const int to = p.contains("number") ? from : p.at("to").get<int>();
        if (from < 0 || to > 999 || from > to) throw std::runtime_error("parameter numbers must lie in 0-999");
        for (int n = from; n <= to; ++n) {
            ParameterSpec s;
            s.number = n;
            s.kind = KindOfNumber(n);
            // Tested for each number of a span, so a span with a "kind" must stay within that
            // kind: 201 to 231 as "programStep" passes up to 230 and fails at 231, which is the
            // step time unit.
            if (p.contains("kind") && KindOfName(p.at("kind").get<std::string>()) != s.kind)
                throw std::runtime_error("parameter " + std::to_string(n) + " is not of the kind its number gives");
            s.min = p.value("min", 0u);
            s.max = p.value("max", 0xFFFFFFu);
            // Falls back to the minimum, not to 0, so that an entry giving a range of 60 to 120
            // and no initial value starts at 60 and passes the range test below.
            s.initial = p.value("initial", s.min);
            s.decimals = p.value("decimals", 0);
            s.unit = p.value("unit", 0);
            s.group = p.value("group", 0);
            s.stoppedOnly = p.value("stoppedOnly", false);
            s.protectedLevel = p.value("protected", 0);
            s.analogInput = p.value("input", 0);
            s.initialPoint = p.value("initialPoint", 0u);
            // The limit 0xFFFFFF is the largest six-digit hexadecimal value. The fields are
            // unsigned, so a -1 in the file arrives as 0xFFFFFFFF and is refused here too.
            if (s.max > 0xFFFFFF || s.min > s.max || s.initial < s.min || s.initial > s.max)
                throw std::runtime_error("parameter " + std::to_string(n) +
                                         ": range or initial value out of 6 digits or order");
            if (s.decimals < 0 || s.decimals > 7 || s.unit < 0 || s.unit > 31)
                throw std::runtime_error("parameter " + std::to_string(n) + ": decimals 0-7 and unit 0-31");
            if (s.protectedLevel != 0 && s.protectedLevel != 2 && s.protectedLevel != 3)
                throw std::runtime_error("parameter " + std::to_string(n) + ": \"protected\" is 0, 2 or 3");
            // Replaces the whole specification when the number was described before. A broad span
            // can therefore come first and a later entry override single numbers in it, but the
            // later entry inherits nothing: keys it omits return to the defaults above.
            d.parameters[n] = s;
        }
    }
}

// A negative number means "not assigned" and passes, so a caller for which the setting is
// mandatory has to test for that itself. The parameter map must already be filled.
void RequireParameter(const InverterDescription& d, int number, const char* what) {
    if (number >= 0 && d.Parameter(number) == nullptr)
        throw std::runtime_error(std::string(what) + " names parameter " + std::to_string(number) +
                                 ", which is not described");
}

InverterDescription Parse(const json& j) {
    InverterDescription d;
    d.model = j.value("model", std::string());
    ReadParameters(j.at("parameters"), d);
    if (j.contains("communication")) {
        const json& c = j.at("communication");
        // Filled by position, so the order must follow the members of CommunicationParameters; a
        // swapped pair would still compile, as they are all int. The same holds for the drive
        // numbers and refusal codes below.
        d.communication = {Number(c, "station", -1),   Number(c, "rate", -1),     Number(c, "dataBits", -1),
                           Number(c, "parity", -1),    Number(c, "stopBits", -1), Number(c, "wait", -1),
                           Number(c, "terminator", -1)};
    }
    // The first entry spells out std::pair because the element type of the list is deduced from
    // it; the plain braces after it could not supply one. Settings left at -1 pass.
    for (const auto& [what, number] : {std::pair{"communication station", d.communication.station},
                                       {"communication rate", d.communication.rate},
                                       {"communication dataBits", d.communication.dataBits},
                                       {"communication parity", d.communication.parity},
                                       {"communication stopBits", d.communication.stopBits},
                                       {"communication wait", d.communication.wait},
                                       {"communication terminator", d.communication.terminator}})
        RequireParameter(d, number, what);
    const json& dr = j.at("drive");
    d.drive = {Number(dr, "maxFrequency", -1),       Number(dr, "minFrequency", -1),
               Number(dr, "accelerationTime", -1),   Number(dr, "decelerationTime", -1),
               Number(dr, "referenceFrequency", -1), Number(dr, "baseFrequency", -1),
               Number(dr, "ratedVoltage", -1),       Number(dr, "ratedCurrent", -1)};
    for (const auto& [what, number] : {std::pair{"drive maxFrequency", d.drive.maxFrequency},
                                       {"drive minFrequency", d.drive.minFrequency},
                                       {"drive accelerationTime", d.drive.accelerationTime},
                                       {"drive decelerationTime", d.drive.decelerationTime},
                                       {"drive referenceFrequency", d.drive.referenceFrequency},
                                       {"drive baseFrequency", d.drive.baseFrequency},
                                       {"drive ratedVoltage", d.drive.ratedVoltage},
                                       {"drive ratedCurrent", d.drive.ratedCurrent}}) {
        // Unlike the communication settings, each drive number is mandatory. This test has to come
        // before RequireParameter, which lets -1 through.
        if (number < 0) throw std::runtime_error(std::string(what) + " is missing");
        RequireParameter(d, number, what);
    }
    if (j.contains("load")) {
        const json& l = j.at("load");
        // Each default is the value the structure already holds, so a "load" section may change
        // one figure and leave the others as they are.
        d.load.noLoadCurrent = l.value("noLoadCurrent", d.load.noLoadCurrent);
        d.load.accelerationCurrent = l.value("accelerationCurrent", d.load.accelerationCurrent);
        d.load.tripCurrent = l.value("tripCurrent", d.load.tripCurrent);
        d.load.overcurrentCode = l.value("overcurrentCode", d.load.overcurrentCode);
    }
    for (const json& m : j.value("monitors", json::array())) {
        MonitorSpec s{m.at("type").get<int>(), QuantityOf(m.at("quantity").get<std::string>()), m.value("unit", 0),
                      m.value("decimals", 0)};
        if (s.type < 0 || s.type > 255) throw std::runtime_error("monitor types lie in 0-255");
        // File order is kept, and a type listed twice is stored twice.
        d.monitors.push_back(s);
    }
    d.autoTuningStatus = j.value("autoTuningStatus", 0);
    for (const json& g : j.value("functionGroups", json::array())) {
        const int group = g.at("group").get<int>();
        if (group < 0 || group > 63) throw std::runtime_error("function groups lie in 0-63");
        // The group comes into being with its first parameter, so an empty list leaves no entry in
        // the map. Listing a group twice merges both lists, and a repeated number counts once.
        for (const json& n : g.at("parameters")) d.functionGroups[group].insert(n.get<int>());
    }
    d.eepromWords = j.value("eepromWords", d.eepromWords);
    // The upper limit of 65536 words makes the last address 0xFFFF, the highest that sixteen bits
    // can hold.
    if (d.eepromWords < 0 || d.eepromWords > 0x10000) throw std::runtime_error("\"eepromWords\" lies in 0-65536");
    if (j.contains("refusals")) {
        const json& r = j.at("refusals");
        // Codes missing from the section take the same defaults as RefusalCodes. The key
        // "protected" fills the member protect, since the former is a reserved word in C++.
        d.refusals = {Number(r, "sum", 1),        Number(r, "format", 2), Number(r, "commandNotFound", 4),
                      Number(r, "dataRange", 10), Number(r, "mode", 11),  Number(r, "protected", 12)};
        for (int code : {d.refusals.sum, d.refusals.format, d.refusals.commandNotFound, d.refusals.dataRange,
                         d.refusals.mode, d.refusals.protect})
            if (code < 0 || code > 15) throw std::runtime_error("refusal codes lie in 0-15");
    }
    d.stepTimeUnitCode = j.value("stepTimeUnitCode", 0);
    d.analogMonitorExtra = j.value("analogMonitorExtra", false);
    d.analogInputs = j.value("analogInputs", 1);
    d.analogUnitCode = j.value("analogUnitCode", 0);
    // The position in the list is the clear type, which is why exactly three entries are demanded
    // even if one resets nothing. Such an entry still needs "groups", as an empty list, whereas a
    // missing "word" is read as 0.
    const json& clear = j.at("paramClear");
    if (!clear.is_array() || clear.size() != 3) throw std::runtime_error("\"paramClear\" lists the three clear types");
    for (std::size_t t = 0; t < 3; ++t) {
        d.paramClearWords[t] = Word(clear[t], "word");
        for (const json& g : clear[t].at("groups")) d.clearGroups[t].insert(g.get<int>());
    }
    if (j.contains("netParamClearWords")) {
        const json& w = j.at("netParamClearWords");
        // Read from an object with the keys "0" and "1", one per type; a key left out gives 0.
        d.netParamClearWords = {Word(w, "0"), Word(w, "1")};
    }
    d.resetWord = Word(j, "resetWord");
    d.errorHistoryResetWord = Word(j, "errorHistoryResetWord");
    if (j.contains("level2")) {
        d.level2Command = Word(j.at("level2"), "command");
        d.level2Word = Word(j.at("level2"), "word");
    }
    if (j.contains("level3")) {
        d.level3Command = Word(j.at("level3"), "command");
        d.level3Word = Word(j.at("level3"), "word");
    }
    if (j.contains("bufferingWords")) {
        d.bufferingStartWord = Word(j.at("bufferingWords"), "start");
        d.bufferingStopWord = Word(j.at("bufferingWords"), "stop");
    }
    if (j.contains("usb")) {
        d.usbVendorId = Word(j.at("usb"), "vendorId");
        d.usbProductId = Word(j.at("usb"), "productId");
        d.usbIdentity = j.at("usb").value("identity", std::string());
        d.usbUnknownCommandCode = j.at("usb").value("unknownCommandCode", 1);
    }
    // Placed after the "usb" section so that the model name steps in both when the section is
    // absent and when it gives no identity.
    if (d.usbIdentity.empty()) d.usbIdentity = d.model;
    d.modelCode = j.value("modelCode", 0);
    d.capacityCode = j.value("capacityCode", 0);
    d.voltageCode = j.value("voltageCode", 0);
    d.version = j.value("version", std::string());
    const std::string region = j.value("region", std::string("A"));
    // The size counts bytes, so a letter that takes two bytes in UTF-8 is refused as well as an
    // empty text. The same applies to "subNumber".
    if (region.size() != 1) throw std::runtime_error("\"region\" is one character");
    d.region = region[0];
    d.optionTexts = j.value("optionTexts", std::vector<std::string>());
    const std::string subNumber = j.value("subNumber", std::string("0"));
    if (subNumber.size() != 1) throw std::runtime_error("\"subNumber\" is one character");
    d.subNumber = subNumber[0];
    return d;
}

}  // namespace

// The kind depends on the number alone. The borders are inclusive: 230 is a program step, 231 the
// time unit and 232 plain again. Numbers outside 0-999 are not rejected here but come out as
// plain; ReadParameters checks the range before it asks.
ParameterKind KindOfNumber(int number) {
    if (number >= 201 && number <= 230) return ParameterKind::ProgramStep;
    if (number == 231) return ParameterKind::StepTimeUnit;
    if (number == 900 || number == 901) return ParameterKind::MeterCalibration;
    if (number >= 902 && number <= 939) return ParameterKind::AnalogCalibration;
    return ParameterKind::Plain;
}

// Returns null for a number that is not described, and looks it up without adding an entry. The
// pointer refers into this description's own map, so it must not outlive the description or the
// removal of that entry.
const ParameterSpec* InverterDescription::Parameter(int number) const {
    const auto it = parameters.find(number);
    return it == parameters.end() ? nullptr : &it->second;
}

InverterDescription LoadInverterDescription(const std::string& path) {
    std::ifstream in(path);
    // Thrown outside the try block, so the path appears once in the message and is not put in
    // front a second time.
    if (!in) throw std::runtime_error("cannot read " + path);
    try {
        return Parse(json::parse(in));
    } catch (const json::exception& e) {
        // The library's exceptions do not derive from std::runtime_error, hence two handlers. Both
        // rethrow as std::runtime_error with the path in front, so a caller can catch one type for
        // syntax errors, missing keys and failed checks alike.
        throw std::runtime_error(path + ": " + e.what());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// The folder comes from a macro and is fixed at compile time; nothing checks here that it exists
// at run time.
std::string SourceInverterDescriptionDir() { return TWR_SOURCE_INVERTERS_DIR; }

}  // namespace twr::invsim
