/*
 * Turns JSON descriptions of amplifier models, plus one table of common data, into the fixed-width
 * records, comma-separated tables and help pages of a data folder. The Load functions read and
 * check the descriptions and throw GenError when a rule is broken; the record builders format the
 * resulting ModelSet and CommonTables as text, and WriteDataFolder writes that text with the index
 * files that name it. Many fixed-width lines go through AppendRecord, which checks their length in
 * bytes. LoadCommonTables comes before AttachUnitPins, and both before WriteDataFolder;
 * WriteSpecialSets comes last, because it lists files it finds in the folder.
 */
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/offline_simulation.h"
#include "outside/svcomm/model_json.h"
#include "outside/svcomm/point_table.h"
#include "platform/text/code_page.h"
#include "platform/text/fixed_record.h"

namespace twr::datagen {

namespace {

using nlohmann::json;
// Field widths and record lengths are counted in bytes of this code page, by Left, Exact, Right
// and AppendRecord alike. Measuring a field in one encoding and writing it in another would shift
// the columns after it.
const text::CodePage kAnsi = text::CodePage::Windows1252;

// Reads the common table file for LoadCommonTables. A file that cannot be opened and a file that
// is not valid JSON both end as GenError with the path in front, so a caller has one exception
// type to handle.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw GenError(file.string() + ": cannot be opened");
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw GenError(file.string() + ": " + e.what());
    }
}

// A text field of a fixed-width record: cut to the width, padded with blanks (left-justified).
std::string Left(const std::string& value, int width) { return text::PadBytes(value, width, kAnsi); }
// A key or file name must fit its field whole.
// The status monitor's special items: the special setting "13" of type 22 and "15" of type 25
// name the position of the amplifier's state item, "6" of type 24 the item shown only when a
// parameter allows it, and "4" of every type the remaining travel the program operation waits
// on; the item at that position must have that role, and a model with the program operation's
// commands must have "4".
void CheckSpecialMonitorItems(const ModelSet& s) {
    // One rule of the role check: on models of this type, the special setting of this name must
    // point at a monitor item with this role.
    struct Special {
        int type;  // 0: every type
        const char* name;
        const char* role;
    };
    static constexpr Special kSpecials[] = {
        {22, "13", "stateCode"}, {25, "15", "stateCode"}, {24, "6", "gated"}, {0, "4", "remainingTravel"}};
    // A model with the program operation's commands (block "04") names the item it waits on.
    const bool programOperation = std::any_of(s.model.commands.begin(), s.model.commands.end(),
                                              [](const auto& c) { return c.key.rfind("04", 0) == 0; });
    // The role check further down looks only at settings that are present, so a missing "4" would
    // pass it unnoticed. That is why its presence is found out separately here.
    const bool hasRemainingTravel = std::any_of(s.specialSettings.begin(), s.specialSettings.end(),
                                                [](const SpecialSettingDesc& e) { return e.name == "4"; });
    if (programOperation && !hasRemainingTravel)
        throw GenError("special setting \"4\" (the remaining travel item) is missing");
    // Every special setting names an item of the list: "4" by its index from 0, the others by
    // their position from 1.
    for (const SpecialSettingDesc& e : s.specialSettings) {
        // Both counting styles are brought to a 0-based index. A setting "4" with number 5 means
        // index 5, the sixth item, while a setting "13" with number 5 means index 4, the fifth. A
        // number 0 is therefore valid for "4" but gives -1 for the others and is refused.
        const int index = e.name == "4" ? e.number : e.number - 1;
        if (index < 0 || index >= static_cast<int>(s.model.monitorItems.size()))
            throw GenError("special setting \"" + e.name + "\" names monitor item " + std::to_string(e.number) +
                           ", which the list has not");
    }
    // The second pass checks roles, which depend on the model type. A setting named "6" on a type
    // 22 model, for example, matches no row for that type and has only its range checked by the
    // loop above.
    for (const Special& k : kSpecials) {
        if (k.type != 0 && s.model.type != k.type) continue;
        for (const SpecialSettingDesc& e : s.specialSettings) {
            if (e.name != k.name) continue;
            const auto& items = s.model.monitorItems;
            // The program operation polls item "4" by its 0-based index; the monitor windows take
            // the other numbers minus 1 (the item's 1-based position).
            const int index = k.name == std::string("4") ? e.number : e.number - 1;
            if (index < 0 || index >= static_cast<int>(items.size()) ||
                items[static_cast<std::size_t>(index)].role != k.role)
                throw GenError("special setting \"" + e.name + "\" names monitor item " + std::to_string(e.number) +
                               ", which has no role \"" + k.role + "\"");
        }
    }
}

// For fields where a shortened text would name something else, such as codes, symbols and file
// names: too long a value is refused instead of cut as Left would do. The text in what goes into
// the message so that the bad entry can be found in the description.
std::string Exact(const std::string& value, int width, const std::string& what) {
    if (text::ByteLength(value, kAnsi) > width)
        throw GenError(what + " \"" + value + "\" is longer than " + std::to_string(width));
    // The length was checked above, so Left can only pad here and never cuts.
    return Left(value, width);
}
// Right-justifies a value, normally a number: "7" in width 3 becomes two blanks and "7". Too long
// a value is refused, because cutting a number would change it.
std::string Right(const std::string& value, int width) {
    const int length = text::ByteLength(value, kAnsi);
    if (length > width) throw GenError("\"" + value + "\" is longer than " + std::to_string(width));
    // The difference must not be negative, since the cast would turn it into a huge count of
    // blanks. The check above ensures that.
    return std::string(static_cast<std::size_t>(width - length), ' ') + value;
}

// One record: the fields' text, then CR LF, written in the ANSI code page.
void AppendRecord(std::string& out, const std::string& fields, int recordLength) {
    // The length is taken after the conversion to the code page, because those are the bytes a
    // reader of fixed records counts.
    const std::string bytes = text::ToCodePage(fields, kAnsi);
    // recordLength includes the CR LF, so 59 stands for 57 bytes of fields. This check also
    // catches fields built without a width of their own, such as a sub-kind of two digits in Key.
    // It comes before anything is added, so a refused record leaves the output as it was.
    if (static_cast<int>(bytes.size()) != recordLength - 2) {
        throw GenError("record of " + std::to_string(bytes.size()) + " bytes, " + std::to_string(recordLength - 2) +
                       " expected: " + fields);
    }
    out += bytes;
    out += "\r\n";
}

// Three blanks, the input half of 26 columns (2 + 1 + 3 + 2 + 10 + 8), two blanks and the output
// half of another 26 make 57; CR LF makes 59. A change to DioRecord's columns must be made here
// too.
constexpr int kDioRecordLength = 59;

// Binary mode is needed because the texts already hold CR LF; in text mode Windows would write CR
// CR LF and every record would grow by a byte. An existing file is replaced. The folder must
// exist, as opening a stream does not create it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw GenError(path.string() + ": cannot be written");
    out << bytes;
    if (!out) throw GenError(path.string() + ": write failed");
}

// The model key columns 1-9 of an index record: type, sub-kind, buffer flag, record kind.
std::string Key(int type, int subKind, int buffer) {
    // Type 21, sub-kind 3, buffer flag 0 gives "21 3 0" and three blanks: 2 + 1 + 1 + 1 + 1 + 3 =
    // 9 columns. Right refuses a type above 99. The sub-kind and the flag have no width check of
    // their own; a second digit makes the record too long and AppendRecord refuses it.
    return Right(std::to_string(type), 2) + " " + std::to_string(subKind) + " " + std::to_string(buffer) + "   ";
}

}  // namespace

// Gives the file names of a type and sub-kind without touching the disk. Names built with t are
// shared by the sub-kinds of a type, those built with ts are separate: type 21 with sub-kind 3
// gets "PrmDef21.dat" but "MoniItm21_3.dat". The code that writes a file and the code that puts
// its name into an index both ask here, which keeps the two in step. Extension units use the same
// function with their type code and sub-kind 0.
ModelFileNames FileNamesFor(int type, int subKind) {
    const std::string t = std::to_string(type);
    const std::string ts = t + "_" + std::to_string(subKind);
    ModelFileNames n;
    n.paramDef = "PrmDef" + t + ".dat";
    n.paramGroup = "PrmGrp" + t + ".dat";
    n.paramBlock = "PrmBlk" + t + ".dat";
    n.basicSettings = "PrmBase" + t + ".txt";
    n.paramWords = "PrmWrd" + t + ".dat";
    n.monitorItems = "MoniItm" + ts + ".dat";
    n.ioDisplay = "IoDisp" + ts + ".dat";
    n.specialSettings = "SpSet" + t + ".dat";
    n.inputDevices = "FuncDevI" + t + ".dat";
    n.outputDevices = "FuncDevO" + t + ".dat";
    n.difMap = "DifMap" + ts + ".dat";
    n.dofMap = "DofMap" + ts + ".dat";
    n.anaInf = "AnaInf" + ts + ".dat";
    n.graphAna = "GraphAna" + ts + ".dat";
    n.graphAnaMlt = "GraphAnaM" + ts + ".dat";
    n.commonTable = "CommTbl" + t + ".dat";
    n.pointTemplate = "PntTmp" + t + ".dat";
    n.pointRange = "PntRng" + t + ".dat";
    n.stmList = "PntStm" + t + ".dat";
    n.unitIoDisplay = "IoDispUnit" + t + ".dat";
    n.dioParams = "DioPrm" + t + ".dat";
    n.unitDioParams = "DioPrmUnit" + t + ".dat";
    n.diPinMap = "DiPin" + t + ".dat";
    n.doPinMap = "DoPin" + t + ".dat";
    n.unitDiPinMap = "DiPinUnit" + t + ".dat";
    n.unitDoPinMap = "DoPinUnit" + t + ".dat";
    n.statusBits = "CmdStt" + ts + ".dat";
    return n;
}

namespace {

// Group number (two digits) and parameter number (a blank and two digits) of a list record.
std::string DioGroupField(const svcomm::ModelDescription& model, const DeviceRange& r) {
    // GroupIndex throws for an unknown group, so the subscript is in range. What goes into the
    // record is the group's own number, not its position in the list.
    const int number = model.groups[static_cast<std::size_t>(GroupIndex(model, r.group))].number;
    if (number > 99) throw GenError("device parameter group " + r.group + ": number above 99");
    return (number < 10 ? "0" : "") + std::to_string(number);
}
// Gives the three columns of a parameter number: 7 becomes a blank and "07", 12 a blank and "12".
// Numbers outside 1 to 99 are refused because two digits cannot hold them.
std::string DioNumberField(int number) {
    if (number < 1 || number > 99)
        throw GenError("device parameter number " + std::to_string(number) + " is not 1 to 99");
    return std::string(" ") + (number < 10 ? "0" : "") + std::to_string(number);
}
// Both ends belong to the range, so 3 to 8 counts six parameters. A last number below the first
// means an empty range and counts 0, which lets callers loop over it without a special case.
int RangeCount(const DeviceRange& r) { return r.last >= r.first ? r.last - r.first + 1 : 0; }

// Positions (from 1) of the two two-digit function codes in a unit parameter's value text: its
// last four digits.
// The digits of a device parameter's value text.
int ValueWidth(const svcomm::ModelDescription& model, const DeviceRange& r, int number) {
    // The width is found by formatting the initial value and counting its characters. A parameter
    // number the group does not describe is refused, since there is nothing to measure.
    const svcomm::GroupDef& g = model.groups[static_cast<std::size_t>(GroupIndex(model, r.group))];
    const svcomm::ParameterDef* p = g.Find(number);
    if (!p) throw GenError(r.group + std::to_string(number) + ": device parameter not described");
    return static_cast<int>(p->Format(p->initial).size());
}

// Refuses a parameter of a range whose value is not as wide as the device windows read it.
void CheckWidths(const svcomm::ModelDescription& model, const DeviceRange& r, int width, const char* what) {
    // Each parameter of the range is checked, because one value of another width is enough to
    // break a reader that expects fixed digits. An empty range runs the loop no time and passes.
    for (int n = r.first; n <= r.last; ++n) {
        if (ValueWidth(model, r, n) != width)
            throw GenError("type " + std::to_string(model.type) + " " + r.group + std::to_string(n) + ": " + what +
                           " need " + std::to_string(width) + " hexadecimal digits");
    }
}

// Positions (from 1) of the two two-digit function codes in a unit parameter's value text of
// four digits.
std::pair<int, int> CodePositions(const svcomm::ModelDescription& model, const DeviceRange& r, int number) {
    // Four digits hold two codes of two digits, so the first begins at position 1 and the second
    // at position 3. Any other width would make these fixed positions wrong and is refused before
    // they are returned.
    if (ValueWidth(model, r, number) != 4)
        throw GenError(r.group + std::to_string(number) + ": unit device parameters need 4 hexadecimal digits");
    return {1, 3};
}

// One list record: input group 4-5, number 7-9, code position 10-11; output group 32-33, number
// 35-37, code position 38-39.
std::string DioRecord(const std::string& inGroup, const std::string& inNumber, const std::string& inPos,
                      const std::string& outGroup, const std::string& outNumber, const std::string& outPos,
                      const std::string& inFixed = "", const std::string& outFixed = "") {
    // Besides the columns named above, the fixed codes stand in 22-29 for the input and 50-57 for
    // the output. Empty arguments become blanks of the same width, so a record with one half
    // unused keeps the other half in its columns.
    return "   " + Left(inGroup, 2) + " " + Left(inNumber, 3) + Right(inPos, 2) + std::string(10, ' ') +
           Exact(inFixed, 8, "fixed code") + "  " + Left(outGroup, 2) + " " + Left(outNumber, 3) + Right(outPos, 2) +
           std::string(10, ' ') + Exact(outFixed, 8, "fixed code");
}

// The input or output half of a model's list records: one per pin (two per input pin on type
// 25), the k-th assignable pin naming parameter first + k of its range with its code at position
// 3, a fixed pin its fixed-code text.
struct DioHalf {
    // The fields are kept as text ready for DioRecord. A default DioHalf has four empty strings
    // and so prints as a blank half, which DioParamListFile uses for the shorter side.
    std::string group, number, position, fixed;
};
std::vector<DioHalf> DioHalves(const ModelSet& set, const std::vector<svcomm::PinDef>& pins, const DeviceRange& range,
                               int perPin, const char* side) {
    // Walks the pins in order while parameter counts how many parameters of the range are used up.
    // With perPin 2, a range 3-8 and three assignable pins, the halves name parameters 03 to 08,
    // two in a row for each pin. The result must use up the range exactly, or the description is
    // refused.
    std::vector<DioHalf> halves;
    int parameter = 0;
    bool fixedSeen = false;
    for (const svcomm::PinDef& p : pins) {
        if (p.kind == 0) {
            // The k-th assignable pin stands for the k-th parameter, and the assignable pins must
            // form one run at the start. A fixed pin between them would break that run, so an
            // assignable pin after it is refused.
            if (fixedSeen)
                throw GenError(std::string(side) + " pin " + p.designation + ": an assignable pin after a fixed one");
            for (int k = 0; k < perPin; ++k, ++parameter) {
                // Tested before the parameter is used, so that no record names a parameter behind
                // the end of the range.
                if (parameter >= RangeCount(range))
                    throw GenError(std::string(side) + " pins: more assignable pins than parameters " + range.group +
                                   std::to_string(range.first) + "-" + std::to_string(range.last));
                halves.push_back(
                    {DioGroupField(set.model, range), DioNumberField(range.first + parameter), "3", p.fixedCode});
            }
        } else {
            fixedSeen = true;
            // A fixed pin uses no parameter: group, number and position stay empty and parameter
            // does not advance.
            halves.push_back({"", "", "", p.fixedCode});
        }
    }
    // The loop stops too many pins; this catches too few. Together they make sure that each
    // parameter of the range belongs to a pin.
    if (parameter != RangeCount(range))
        throw GenError(std::string(side) + " pins: " + std::to_string(parameter) + " assignable parameters for the " +
                       std::to_string(RangeCount(range)) + " of " + range.group + std::to_string(range.first) + "-" +
                       std::to_string(range.last));
    return halves;
}

}  // namespace

// Builds the device parameter list of one model by setting the input half of row r beside the
// output half of row r. The two sides are independent, so a row says nothing about a link between
// its input pin and its output pin. Device range 0 serves the inputs and range 1 the outputs.
std::string DioParamListFile(const ModelSet& set) {
    const svcomm::PinList& pins = set.model.pins;
    // The device windows of types 20 and 23 read the assignment parameters at these widths.
    if (set.model.type == 20 || set.model.type == 23) {
        // Type 20 needs eight hexadecimal digits in an input parameter and type 23 four; the
        // outputs of both need four.
        CheckWidths(set.model, set.deviceRanges.at(0), set.model.type == 20 ? 8 : 4, "input assignment parameters");
        CheckWidths(set.model, set.deviceRanges.at(1), 4, "output assignment parameters");
    }
    // The device-file reader counts the input rows from the list's length.
    if (pins.outputs.size() > pins.inputs.size())
        throw GenError("more output pins than input pins: the list's length must be the input map's");
    // On type 25 each assignable input pin takes two parameters, so the input side can have more
    // rows than there are input pins.
    const std::vector<DioHalf> in =
        DioHalves(set, pins.inputs, set.deviceRanges.at(0), set.model.type == 25 ? 2 : 1, "input");
    const std::vector<DioHalf> out = DioHalves(set, pins.outputs, set.deviceRanges.at(1), 1, "output");
    std::string list;
    // The list is as long as the longer side. The bounds tests in the next two lines give the
    // shorter side a blank half for the remaining rows.
    for (std::size_t r = 0; r < std::max(in.size(), out.size()); ++r) {
        const DioHalf i = r < in.size() ? in[r] : DioHalf{};
        const DioHalf o = r < out.size() ? out[r] : DioHalf{};
        AppendRecord(list, DioRecord(i.group, i.number, i.position, o.group, o.number, o.position, i.fixed, o.fixed),
                     kDioRecordLength);
    }
    return list;
}

// Writes one record per pin, in pin order, for an amplifier connector or an extension unit. A pin
// list longer than the window's rows is refused, as is a label array the window does not have.
std::string PinMapFile(const std::vector<svcomm::PinDef>& pins, bool unit, bool inputs) {
    // The label arrays of the window that shows the pins of kinds 1 and 2.
    static const std::vector<std::string> kAmplifierArrays{"Label18", "Label22", "Label19", "Label21", "Label12"};
    static const std::vector<std::string> kUnitArrays{"Label22", "Label21", "Label12", "Label8"};
    // Row limits: 12 for either side of a unit, 10 for amplifier inputs and 7 for amplifier
    // outputs.
    const std::size_t most = unit ? 12 : (inputs ? 10 : 7);
    const std::string side = std::string(unit ? "unit " : "") + (inputs ? "input" : "output");
    if (pins.size() > most)
        throw GenError(side + " pins: " + std::to_string(pins.size()) + ", the windows have " + std::to_string(most) +
                       " rows");
    const std::vector<std::string>& arrays = unit ? kUnitArrays : kAmplifierArrays;
    std::string map;
    for (const svcomm::PinDef& p : pins) {
        // Pins of kinds 1 and 2 carry a label array and an index in it. For the other kinds both
        // fields are left blank, whatever the description holds, and the array name is not
        // checked.
        const bool further = p.kind == 1 || p.kind == 2;
        if (further && std::find(arrays.begin(), arrays.end(), p.labelArray) == arrays.end())
            throw GenError(side + " pin " + p.designation + ": label array \"" + p.labelArray +
                           "\" is not one of its window");
        // 16 columns of designation, 5 blanks, 2 of kind, 8 of array name and 3 of index make 34,
        // and CR LF makes 36.
        AppendRecord(map,
                     Exact(p.designation, 16, "pin designation") + std::string(5, ' ') +
                         Right(std::to_string(p.kind), 2) + Left(further ? p.labelArray : "", 8) +
                         Right(further ? std::to_string(p.labelIndex) : "", 3),
                     36);
    }
    return map;
}

// Writes one record per device function. The inputs flag decides whether the automatic-selection
// columns are filled: for outputs they stay blank and the order check does not apply.
std::string DeviceFunctionFile(const std::vector<svcomm::IoFunctionDef>& functions, bool inputs) {
    std::string file;
    int selection = 0;
    for (const svcomm::IoFunctionDef& f : functions) {
        // Three commas separate four symbols. An empty symbol still needs its comma, as otherwise
        // the later symbols would move one place forward.
        if (std::count(f.symbols.begin(), f.symbols.end(), ',') != 3)
            throw GenError("function " + f.code + ": symbol list \"" + f.symbols + "\" needs exactly three commas");
        // Rows with a selection number must not go down: 1, 1, 0, 2 is accepted, 2, 1 is refused.
        // Rows with 0 take no part in the order and leave the last number as it was.
        if (inputs && f.selection != 0) {
            if (f.selection < selection)
                throw GenError("input function " + f.code + ": rows out of automatic-selection order");
            selection = f.selection;
        }
        const bool sel = inputs && f.selection != 0;
        // 23 + 37 + 3 + 3 + 3 + 1 + 1 columns make 71, and CR LF makes 73. The name is cut
        // silently at 37 by Left.
        AppendRecord(file,
                     Left(f.symbols, 23) + Left(f.name, 37) + Left(f.code, 3) +
                         Left(sel ? std::to_string(f.selection) : "", 3) + Left(sel ? std::to_string(f.bit) : "", 3) +
                         " " + Left(f.displayClass, 1),
                     73);
    }
    return file;
}

// Makes sure that the pin map of a unit and the unit parameter list have the same number of rows.
// Each unit parameter holds two function codes, so a range of three parameters needs six
// assignable pins.
void CheckUnitPins(const UnitDesc& unit, const std::vector<ModelSet>& sets) {
    // A unit without pins, or a run without models, gives nothing to compare and passes.
    if (sets.empty() || (unit.pins.inputs.empty() && unit.pins.outputs.empty())) return;
    // The unit's rows are counted over its assignable pins, two per parameter of its ranges.
    const auto assignable = [](const std::vector<svcomm::PinDef>& pins) {
        return static_cast<int>(
            std::count_if(pins.begin(), pins.end(), [](const svcomm::PinDef& p) { return p.kind == 0; }));
    };
    // Looking at the first model is enough because UnitDioParamListFile refuses models whose
    // ranges 3 and 4 differ. WriteDataFolder builds that list before it gets here.
    const DeviceRange& in = sets.front().deviceRanges.at(3);
    const DeviceRange& out = sets.front().deviceRanges.at(4);
    if (assignable(unit.pins.inputs) != 2 * RangeCount(in) || assignable(unit.pins.outputs) != 2 * RangeCount(out))
        throw GenError("unit " + unit.optionCard + ": its assignable pins do not fill the unit parameters, two each");
}

// Lists the parameters that switch inputs on by bit, one record per parameter and model, with a
// function code for each of 16 bits. A parameter the model does not describe is refused.
std::string DiOnFuncFile(const std::vector<ModelSet>& sets) {
    std::string file;
    for (const ModelSet& s : sets) {
        for (const InputEnableDesc& e : s.inputEnables) {
            const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, e.group))];
            if (!g.Find(e.number))
                throw GenError("input enable parameter " + e.group + std::to_string(e.number) + " not described");
            if (e.bitCodes.size() > 16) throw GenError("input enable parameter: more than 16 bits");
            std::string bits;
            // Bits the description leaves out get "00", so that there are 16 codes in each record.
            // Each takes two characters and a blank, 48 columns in total; with the 16 columns
            // before them and CR LF the record has 66.
            for (std::size_t b = 0; b < 16; ++b)
                bits += Exact(b < e.bitCodes.size() ? e.bitCodes[b] : "00", 2, "bit function code") + " ";
            AppendRecord(file,
                         Right(std::to_string(s.model.type), 2) + std::string(6, ' ') +
                             Right(std::to_string(g.number), 2) + " " + Right(std::to_string(e.number), 2) + "   " +
                             bits,
                         66);
        }
    }
    return file;
}

// Writes a diagnosis pin table with one record per row of the table, in its order.
std::string DiagnosisPinFile(const std::vector<svcomm::DiagnosisPinRecord>& table) {
    std::string file;
    for (const svcomm::DiagnosisPinRecord& r : table) {
        // A row without an input or output name is written blank, without its bit number. It still
        // takes a record, so the rows after it keep their place.
        const bool named = !r.input.empty() || !r.output.empty();
        AppendRecord(file,
                     Right(named ? std::to_string(r.bit) : "", 2) + std::string(7, ' ') +
                         Exact(r.input, 10, "diagnosis input name") + std::string(8, ' ') +
                         Exact(r.output, 10, "diagnosis output name"),
                     39);
    }
    return file;
}

// Writes the status window layout as a heading record per word followed by one record per bit.
// Headings begin with "#" and bits with "$", which is how the two kinds of record can be told
// apart.
std::string StatusBitFile(const std::vector<svcomm::StatusWordDef>& words) {
    std::string file;
    // Words 0-3 form the X half and words 6-9 the R half; words 4 and 5 are passed over. A model
    // with fewer words gets the columns it has.
    for (std::size_t w : {0u, 1u, 2u, 3u, 6u, 7u, 8u, 9u}) {
        if (w >= words.size()) continue;
        const svcomm::StatusWordDef& word = words[w];
        const char half = w < 4 ? 'X' : 'R';
        if (word.title.empty() || word.title[0] != half)
            throw GenError("status word " + std::to_string(w + 1) + ": its title must begin with " + half);
        // The columns count from 1 in each half: word 0 becomes X1 and word 3 X4, word 6 becomes
        // R1 (6 - 5) and word 9 R4.
        const int column = static_cast<int>(w < 4 ? w + 1 : w - 5);
        AppendRecord(file, Left(std::string("#") + half + std::to_string(column), 6) + Exact(word.title, 16, "title"),
                     24);
        // The number of rows follows the highest bit used below 16. A word with bits 0 and 5 gets
        // six rows, and rows 1 to 4 hold "$" alone with a blank name, which keeps each bit at the
        // row of its number.
        int rows = 0;
        for (const svcomm::StatusBitDef& b : word.bits)
            if (b.bit < 16) rows = std::max(rows, b.bit + 1);
        for (int r = 0; r < rows; ++r) {
            std::string key = "$", name;
            for (const svcomm::StatusBitDef& b : word.bits) {
                if (b.bit != r) continue;
                // Several definitions may share a bit. Their keys are joined after the "$", while
                // the name is that of the last one. The key field has 6 columns, so at most five
                // key characters fit.
                key += b.key;
                name = b.name;
            }
            AppendRecord(file, Exact(key, 6, "status key") + Exact(name, 16, "status name"), 24);
        }
    }
    return file;
}

// The diagnosis pin files exist once for the whole data folder, so the models must agree on them.
// The result is a reference into the caller's first set, or to a static empty table when there is
// none; it must not be used after sets is gone or changed.
const svcomm::DiagnosisPinTables& SharedDiagnosisPins(const std::vector<ModelSet>& sets) {
    static const svcomm::DiagnosisPinTables none;
    if (sets.empty()) return none;
    for (const ModelSet& s : sets) {
        if (!(s.model.diagnosisPins == sets.front().model.diagnosisPins))
            throw GenError("the diagnosisPins of type " + std::to_string(s.model.type) + " differ from those of type " +
                           std::to_string(sets.front().model.type) + ": the diagnosis pin tables are shared");
    }
    return sets.front().model.diagnosisPins;
}

// Builds the one device parameter list that serves the extension unit on each model, and refuses
// models that disagree about the unit's ranges. Without models it is empty.
std::string UnitDioParamListFile(const std::vector<ModelSet>& sets) {
    if (sets.empty()) return {};
    const ModelSet& first = sets.front();
    for (const ModelSet& s : sets) {
        // Ranges 3 and 4 are the unit's inputs and outputs; the amplifier's own ranges 0 to 2 may
        // differ between types.
        for (std::size_t r = 3; r < 5; ++r) {
            const DeviceRange& a = s.deviceRanges.at(r);
            const DeviceRange& b = first.deviceRanges.at(r);
            if (a.group != b.group || a.first != b.first || a.last != b.last) {
                throw GenError("type " + std::to_string(s.model.type) +
                               ": the extension unit's device ranges differ from type " +
                               std::to_string(first.model.type));
            }
        }
    }
    const DeviceRange& in = first.deviceRanges[3];
    const DeviceRange& out = first.deviceRanges[4];
    std::string list;
    // Runs over the longer range. hasIn and hasOut leave the other side blank once its parameters
    // are used up.
    for (int k = 0; k < std::max(RangeCount(in), RangeCount(out)); ++k) {
        const bool hasIn = k < RangeCount(in);
        const bool hasOut = k < RangeCount(out);
        // CodePositions is asked only for a parameter that exists, because it throws for one that
        // is not described. The zero pair in the other case is never printed.
        const auto inPos = hasIn ? CodePositions(first.model, in, in.first + k) : std::pair<int, int>{};
        const auto outPos = hasOut ? CodePositions(first.model, out, out.first + k) : std::pair<int, int>{};
        // Each parameter gives two records, one per function code in it. A range of six parameters
        // makes twelve records with code positions 1, 3, 1, 3 and so on.
        for (int half = 0; half < 2; ++half) {
            const int ip = half ? inPos.second : inPos.first;
            const int op = half ? outPos.second : outPos.first;
            AppendRecord(
                list,
                DioRecord(hasIn ? DioGroupField(first.model, in) : "", hasIn ? DioNumberField(in.first + k) : "",
                          hasIn ? std::to_string(ip) : "", hasOut ? DioGroupField(first.model, out) : "",
                          hasOut ? DioNumberField(out.first + k) : "", hasOut ? std::to_string(op) : ""),
                kDioRecordLength);
        }
    }
    return list;
}

// Returns the position of a group in the model's list, counted from 0, which is not its group
// number. It never returns a value for an unknown name but throws, so callers use the result as a
// subscript without a test, and LoadModelSet calls it just to check a name.
int GroupIndex(const svcomm::ModelDescription& model, const std::string& name) {
    for (std::size_t i = 0; i < model.groups.size(); ++i) {
        if (model.groups[i].name == name) return static_cast<int>(i);
    }
    throw GenError("type " + std::to_string(model.type) + ": no group " + name);
}

// Makes one entry for every number from 1 to the size of each group, including numbers without a
// parameter. Others rely on this: the entry of parameter n lies at the sum of the sizes of the
// earlier groups plus n - 1. Leaving out unused numbers would shift the help texts and the start
// positions in the group file.
std::vector<DefinitionText> DefinitionRecords(const svcomm::ModelDescription& model) {
    std::vector<DefinitionText> records;
    for (const svcomm::GroupDef& g : model.groups) {
        for (int number = 1; number <= g.size; ++number) {
            DefinitionText d;
            // Numbers below 10 get a leading zero, so group PA and number 9 give "PA09".
            const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
            d.symbol = g.name + two;
            if (const svcomm::ParameterDef* p = g.Find(number)) {
                d.abbrev = p->symbol;
                d.name = p->name;
                d.unit = p->unit;
                // Hexadecimal parameters are marked with an "h", once behind the whole range and
                // once behind the value, as in "0000-FFFFh". Format supplies the digits, so the
                // limits appear as wide as the value.
                if (p->valueType == svcomm::VALUE_TYPE_HEX) {
                    d.range = p->Format(p->min) + "-" + p->Format(p->max) + "h";
                    d.value = p->Format(p->initial) + "h";
                } else {
                    d.range = p->Format(p->min) + "-" + p->Format(p->max);
                    d.value = p->Format(p->initial);
                }
            } else {
                // A number without a parameter is kept for the maker's use.
                d.name = "For manufacturer setting";
                d.range = "0000-0000h";
                d.value = "0000h";
            }
            records.push_back(std::move(d));
        }
    }
    return records;
}

// The slot of a kind in the host station tables: 1 type 21/0, 2 type 22, 3 type 21/1, 4 type
// 21/2, 5 type 24, 6 type 21/3; 0 for the kinds outside them.
int MultiAxisSlot(int type, int subKind) {
    // The 0 for kinds outside the tables has two uses in LoadModelSet: it becomes part of their
    // default codes, and it exempts them from CheckMultiAxisCodes.
    if (type == 22) return 2;
    if (type == 24) return 5;
    if (type != 21) return 0;
    switch (subKind) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 4;
    case 3: return 6;
    default: return 0;
    }
}

// A host writes its kind code as one byte (a decimal number 1 to 255); a board answers four
// characters beginning with "0".
void CheckMultiAxisCodes(const KindEntry& k) {
    const std::string& h = k.hostCode;
    // At most three characters, all decimal digits, must be known before std::stoi runs below. An
    // empty or non-numeric text would make it throw its own exception instead of GenError. "256"
    // passes this test and is then refused by the range.
    const bool digits = !h.empty() && h.size() <= 3 && h.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::stoi(h) < 1 || std::stoi(h) > 255) {
        throw GenError("host code \"" + h + "\" is not a number 1 to 255");
    }
    if (k.boardCode.size() != 4 || k.boardCode[0] != '0') {
        throw GenError("board code \"" + k.boardCode + "\" is not four characters beginning with \"0\"");
    }
}

namespace {

// The torque limits TLP and TLN are in % of the rated torque: their ranges reach the motor's
// maximum torque, to the last decimal the parameter shows.
void CheckTorqueLimitRanges(const svcomm::ModelDescription& model) {
    // The highest torque the motor can give, in percent of its rated torque. It is the value the
    // upper limits of the two parameters are compared with.
    const double ceiling = kinemath::servo::MaxTorquePercent(model.motor.ratedTorque, model.motor.maxTorque);
    for (const svcomm::GroupDef& g : model.groups) {
        for (const svcomm::ParameterDef& p : g.parameters) {
            if (p.symbol != "TLP" && p.symbol != "TLN") continue;
            // The limits are stored as whole numbers without the point. With one decimal the unit
            // is 0.1, and a stored 3500 means 350.0 %.
            const double unit = std::pow(10.0, -p.decimals);
            const double max = static_cast<double>(p.max) * unit;
            // The limit must lie within one display step below the ceiling. With a ceiling of
            // 350.05 % and a step of 0.1, 350.0 passes, 349.9 is too low and 350.1 too high. The
            // 1e-9 keeps a limit equal to the ceiling from failing through floating-point
            // rounding.
            if (max > ceiling + 1e-9 || max <= ceiling - unit)
                throw GenError(p.symbol + ": the range ends at " + p.Format(p.max) +
                               " %, not at the maximum torque in % of the rated torque");
        }
    }
}

}  // namespace

// The fully closed loop's lists: twelve parameters of the model, each in its own box 0-11, and
// nine monitor items, items 0-4 and 8 naming special settings of the model, 5-7 diagnosis items.
FullyClosedDesc ReadFullyClosed(const json& o, const ModelSet& s) {
    // Reads the lists of the fully closed loop and, when given, those of its "re" variant. The
    // model's groups, commands and special settings must be loaded before, since each entry is
    // checked against them. The record writers rely on these checks and look parameters up without
    // testing the result.
    FullyClosedDesc d;
    std::vector<bool> boxes(12, false);
    for (const json& p : o.at("parameters")) {
        FullyClosedParamDesc e{p.at("group").get<std::string>(), p.at("number").get<int>(), p.at("box").get<int>()};
        const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, e.group))];
        if (!g.Find(e.number))
            throw GenError("fullyClosed: parameter " + e.group + std::to_string(e.number) + " is not described");
        // The range is tested first so that the subscript is valid. Every box that passes is then
        // marked as used.
        if (e.box < 0 || e.box > 11 || boxes[static_cast<std::size_t>(e.box)])
            throw GenError("fullyClosed: box " + std::to_string(e.box) + " is not one of 0-11 or is given twice");
        // The list file has one hexadecimal digit for the group, so 15 ("F") is the highest number
        // that fits.
        if (g.number > 15) throw GenError("fullyClosed: group " + e.group + " has no one-digit number");
        boxes[static_cast<std::size_t>(e.box)] = true;
        d.parameters.push_back(e);
    }
    // Twelve entries, none outside 0-11 and none twice, mean that every box is filled exactly
    // once.
    if (d.parameters.size() != 12) throw GenError("fullyClosed: twelve parameters are needed");
    for (const json& m : o.at("monitor")) {
        FullyClosedMonitorDesc e;
        e.name = m.at("name").get<std::string>();
        e.unit = m.value("unit", "");
        e.special = m.value("special", "");
        // A missing diagnosis number becomes 0, which is outside 1-99. For the items that need one
        // the check below therefore also catches an entry where it was forgotten.
        e.diagnosis = m.value("diagnosis", 0);
        e.clearLock = m.value("clearLock", false);
        d.monitor.push_back(e);
    }
    if (d.monitor.size() != 9) throw GenError("fullyClosed: nine monitor items are needed");
    for (std::size_t i = 0; i < d.monitor.size(); ++i) {
        const FullyClosedMonitorDesc& e = d.monitor[i];
        // Items 0-4 and 8 take their value from a special setting and must name one that exists;
        // items 5, 6 and 7 must give a diagnosis number.
        const bool status = i <= 4 || i == 8;
        if (status) {
            const bool defined = std::any_of(s.specialSettings.begin(), s.specialSettings.end(),
                                             [&](const SpecialSettingDesc& x) { return x.name == e.special; });
            if (!defined)
                throw GenError("fullyClosed: monitor item " + std::to_string(i) + " names no special setting \"" +
                               e.special + "\"");
        } else if (e.diagnosis < 1 || e.diagnosis > 99) {
            throw GenError("fullyClosed: monitor item " + std::to_string(i) + " needs a diagnosis number 1-99");
        }
    }
    // The variant is optional. Without it both of its lists stay empty, and WriteDataFolder takes
    // an empty reParameters as the sign that the type has no such files.
    if (o.contains("re")) {
        const json& r = o.at("re");
        std::vector<bool> reBoxes(12, false), extras(2, false);
        std::vector<FullyClosedParamDesc> boxed, extra(2);
        for (const json& p : r.at("parameters")) {
            const bool isExtra = p.contains("extra");
            // For an extra parameter the box field holds its place in the extra dialog, 0 or 1,
            // instead of a box number.
            FullyClosedParamDesc e{p.at("group").get<std::string>(), p.at("number").get<int>(),
                                   isExtra ? p.at("extra").get<int>() : p.at("box").get<int>()};
            const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, e.group))];
            if (!g.Find(e.number))
                throw GenError("fullyClosed re: parameter " + e.group + std::to_string(e.number) + " is not described");
            if (g.number > 15) throw GenError("fullyClosed re: group " + e.group + " has no one-digit number");
            // Boxes and extra places are counted apart, so box 0 and extra 0 can both be used. The
            // size of the chosen list also sets the upper limit, 12 or 2.
            std::vector<bool>& used = isExtra ? extras : reBoxes;
            if (e.box < 0 || e.box >= static_cast<int>(used.size()) || used[static_cast<std::size_t>(e.box)])
                throw GenError("fullyClosed re: box " + std::to_string(e.box) + " is out of range or given twice");
            used[static_cast<std::size_t>(e.box)] = true;
            if (isExtra)
                extra[static_cast<std::size_t>(e.box)] = e;
            else
                boxed.push_back(e);
        }
        // The extra list has two elements from the start, so its size proves nothing; the marks in
        // extras show whether both were really given.
        if (boxed.size() != 12 || !extras[0] || !extras[1])
            throw GenError("fullyClosed re: twelve parameters and the two extra ones are needed");
        // The extra settings dialog reads its two by the raw command whose entry names them.
        for (const svcomm::CommandEntry& c : s.model.commands) {
            // The comparison applies when the model has a command with this role. Both parameters
            // must match in the same order, because the command's answer gives them by position.
            if (c.role != "closedLoopExtraRead") continue;
            if (c.parameters.size() != 2) throw GenError("fullyClosed re: the extra read command names two parameters");
            for (std::size_t i = 0; i < 2; ++i)
                if (c.parameters[i].first != extra[i].group || c.parameters[i].second != extra[i].number)
                    throw GenError("fullyClosed re: extra parameter " + std::to_string(i) +
                                   " is not the one the extra read command names");
        }
        // List entry k is shown in box k; the extra dialog's two come last.
        std::sort(boxed.begin(), boxed.end(), [](const auto& a, const auto& b) { return a.box < b.box; });
        d.reParameters = boxed;
        // The result has fourteen entries: boxes 0 to 11 in order, then extra 0 and extra 1.
        // Position matters here, as the entries at the end are known as the extra ones by their
        // place.
        d.reParameters.insert(d.reParameters.end(), extra.begin(), extra.end());
        for (const json& m : r.at("monitor")) {
            FullyClosedMonitorDesc e;
            e.name = m.at("name").get<std::string>();
            e.unit = m.value("unit", "");
            e.special = m.value("special", "");
            e.diagnosis = m.value("diagnosis", 0);
            d.reMonitor.push_back(e);
        }
        if (d.reMonitor.size() < 3 || d.reMonitor.size() > 6)
            throw GenError("fullyClosed re: three to six monitor items are needed");
        for (std::size_t i = 0; i < d.reMonitor.size(); ++i) {
            const FullyClosedMonitorDesc& e = d.reMonitor[i];
            // In this list the first three items name special settings and the remaining ones, up
            // to three, are diagnosis items.
            if (i < 3) {
                const bool defined = std::any_of(s.specialSettings.begin(), s.specialSettings.end(),
                                                 [&](const SpecialSettingDesc& x) { return x.name == e.special; });
                if (!defined)
                    throw GenError("fullyClosed re: monitor item " + std::to_string(i) +
                                   " names no special setting \"" + e.special + "\"");
            } else if (e.diagnosis < 1 || e.diagnosis > 99) {
                throw GenError("fullyClosed re: monitor item " + std::to_string(i) + " needs a diagnosis number 1-99");
            }
        }
    }
    return d;
}

// Loads one description, first as a typed model and then again as JSON for the parts that are read
// here. The order of the steps matters: the group list is final before anything refers to a group,
// and the special settings are read before the two checks that look names up in them. Errors of
// the model loader and of the JSON library leave here as GenError.
ModelSet LoadModelSet(const std::filesystem::path& file) {
    ModelSet s;
    try {
        s.model = svcomm::LoadModelDescription(file);
    } catch (const svcomm::ModelError& e) {
        throw GenError(e.what());
    }
    // A setting the amplifier keeps beside its groups goes into no group, block or definition file.
    std::erase_if(s.model.groups, [](const svcomm::GroupDef& g) { return g.unlisted; });
    // Runs on the groups that remain after the unlisted ones were dropped.
    CheckTorqueLimitRanges(s.model);
    json j;
    try {
        j = svcomm::ReadDescriptionJson(file);
    } catch (const svcomm::ModelError& e) {
        throw GenError(e.what());
    }
    const std::string where = file.string() + ": ";
    try {
        const json& id = j.at("identity");
        const json kind = j.value("kind", json::object());
        // The model itself becomes the first kind, so kinds is never empty. Other functions use
        // kinds.front() for the sub-kind in file names without a test.
        KindEntry first;
        first.subKind = s.model.subKind;
        first.name = kind.value("name", s.model.amplifierType);
        first.stationLabel = kind.value("stationLabel", s.model.amplifierType);
        first.boardCode = kind.value("boardCode", "");
        first.hostCode = kind.value("hostCode", "");
        s.kinds.push_back(first);
        // A variant takes over the name and the station label of the first kind when it gives
        // none. The two codes are not taken over: they stay empty and get their defaults from the
        // variant's own slot below.
        for (const json& v : j.value("variants", json::array())) {
            KindEntry k;
            k.subKind = v.at("subKind").get<int>();
            k.name = v.value("name", first.name);
            k.stationLabel = v.value("stationLabel", first.stationLabel);
            k.boardCode = v.value("boardCode", "");
            k.hostCode = v.value("hostCode", "");
            for (const KindEntry& e : s.kinds) {
                // The sub-kind is part of file names and index keys. Two kinds with the same one
                // would write over each other's files.
                if (e.subKind == k.subKind) throw GenError("sub-kind " + std::to_string(k.subKind) + " repeated");
            }
            s.kinds.push_back(k);
        }
        for (KindEntry& k : s.kinds) {
            // A kind of the host station tables defaults to its slot number as the host's code and
            // "0N00" as the board's; other kinds have none ("0", "0000").
            const int slot = MultiAxisSlot(s.model.type, k.subKind);
            // Type 21 with sub-kind 1 has slot 3 and gets board code "0300" and host code "3".
            // Outside the tables the slot is 0 and the codes become "0000" and "0".
            if (k.boardCode.empty()) k.boardCode = "0" + std::to_string(slot) + "00";
            if (k.hostCode.empty()) k.hostCode = std::to_string(slot);
            // Checked after the defaults are filled in. Kinds with slot 0 must be left out,
            // because their host code "0" would fail the range 1 to 255.
            if (slot != 0) CheckMultiAxisCodes(k);
        }
        (void)id;
        // One index record is written for each kind and each flag. Without the key there is the
        // single flag 0; an empty list would leave the model out of those index files.
        s.bufferFlags = j.value("bufferFlags", std::vector<int>{0});
        // The code of the block that carries the group count has three characters on type 25 and
        // four on the others, as has the default block below.
        const std::string countCode = s.model.type == 25 ? "ABC" : "ABCD";
        for (const json& b : j.value("blocks", json::array())) {
            BlockDesc d;
            d.code = b.at("code").get<std::string>();
            d.offered = b.value("offered", false);
            d.groups = b.at("groups").get<std::vector<std::string>>();
            s.blocks.push_back(d);
        }
        if (s.blocks.empty()) {
            // Without a block list: the group-count block, then one offered block of every group.
            BlockDesc all{countCode, false, {}};
            for (const auto& g : s.model.groups) all.groups.push_back(g.name);
            s.blocks.push_back(all);
            // The offered block repeats the group list of the first one, so a model without a
            // block list lets the user reach every group.
            s.blocks.push_back({s.model.type == 25 ? "00B" : "000B", true, all.groups});
        }
        if (s.blocks.size() > 18) throw GenError("more than 18 blocks");
        // A list given in the description must contain the count block as well; the generated list
        // above always does.
        if (std::none_of(s.blocks.begin(), s.blocks.end(), [&](const BlockDesc& b) { return b.code == countCode; })) {
            throw GenError("no block \"" + countCode + "\" with the group count");
        }
        // The default is the second block, because in a generated list the first is the count
        // block, which is not offered. A list with a single block falls back to that one.
        s.defaultBlock = j.value("defaultBlock", s.blocks.size() > 1 ? s.blocks[1].code : s.blocks[0].code);
        for (const json& r : j.value("deviceParams", json::array())) {
            s.deviceRanges.push_back(
                {r.at("group").get<std::string>(), r.at("first").get<int>(), r.at("last").get<int>()});
        }
        // The loader converts every range of types 20-25 to numbers: all five must be given.
        if (s.deviceRanges.size() != 5) throw GenError("deviceParams needs 5 ranges");
        // The type test lets "ioFunctions" be something other than an object, in which case there
        // are no input enables here.
        if (j.contains("ioFunctions") && j.at("ioFunctions").is_object()) {
            for (const json& e : j.at("ioFunctions").value("inputEnables", json::array())) {
                s.inputEnables.push_back({e.at("group").get<std::string>(), e.at("number").get<int>(),
                                          e.at("bits").get<std::vector<std::string>>()});
            }
        }
        if (j.contains("pointTable")) {
            const json& p = j.at("pointTable");
            // These defaults belong to a "pointTable" section that leaves keys out. Without the
            // section the values that ModelSet starts with stay in place.
            s.pointTable.points = p.value("points", 8);
            s.pointTable.columns = p.value("columns", 7);
            s.pointTable.stmGroup = p.value("stmGroup", "0");
            s.pointTable.stmNumber = p.value("stmNumber", "1");
        }
        for (const json& e : j.value("specialSettings", json::array())) {
            s.specialSettings.push_back(
                {e.at("number").get<int>(), e.at("name").get<std::string>(), e.value("text", "")});
        }
        // Needs both the monitor items of the model and the special settings just read, so it
        // cannot move further up.
        CheckSpecialMonitorItems(s);
        if (j.contains("fullyClosed")) s.fullyClosed = ReadFullyClosed(j.at("fullyClosed"), s);
        // Stays unset without the key, and the model then gets no record of its own in the wait
        // time file, where the default record comes first.
        if (j.contains("waitTime")) s.waitTime = j.at("waitTime").get<int>();
        if (j.contains("basicSettings")) {
            const json& lists = j.at("basicSettings");
            // The file has no headings, so the lists are known by their position alone and exactly
            // 14 are required.
            if (!lists.is_array() || lists.size() != 14) throw GenError("basicSettings needs 14 lists");
            for (const json& list : lists) {
                std::vector<std::pair<std::string, std::string>> items;
                for (const json& item : list) {
                    const std::string code = item.at(0).get<std::string>();
                    const std::string text = item.at(1).get<std::string>();
                    // The cast is needed because std::isxdigit is undefined for negative values,
                    // which a plain char can have for characters above 127.
                    if (code.size() != 2 || !std::all_of(code.begin(), code.end(), [](char c) {
                            return std::isxdigit(static_cast<unsigned char>(c));
                        })) {
                        throw GenError("basicSettings code \"" + code + "\" is not two hexadecimal digits");
                    }
                    // Each item is written as one line of a fixed block of 20. A line break inside
                    // a text would push the rest of the file down, and an empty text could not be
                    // told from a code alone.
                    if (text.empty() || text.find_first_of("\r\n") != std::string::npos)
                        throw GenError("basicSettings text must be one non-empty line");
                    items.emplace_back(code, text);
                }
                if (items.size() > 20) throw GenError("a basicSettings list holds at most 20 items");
                s.basicLists.push_back(std::move(items));
            }
            // The control-mode editor writes the list position as the code: list 1 counts from 0.
            for (std::size_t k = 0; k < s.basicLists[1].size(); ++k) {
                // The codes are hexadecimal, so the eleventh item, at position 10, must have "0A"
                // and not "10". std::stoi cannot fail here because the digits were checked when
                // the list was read. Index 1 is the second of the 14 lists.
                if (std::stoi(s.basicLists[1][k].first, nullptr, 16) != static_cast<int>(k)) {
                    throw GenError("basicSettings list 1 must have the codes 00, 01, 02 ... in order");
                }
            }
        }
        std::vector<int> bits = j.value("testSignalBits", std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
        if (bits.size() != 11) throw GenError("testSignalBits needs 11 numbers");
        // The size test above protects this copy, whose target takes exactly the 11 numbers that
        // WriteDataFolder prints.
        std::copy(bits.begin(), bits.end(), s.testSignalBits.begin());
        for (const BlockDesc& b : s.blocks) {
            // Called for its exception alone; the index is dropped. After this loop and the next
            // one, each group named by a block or a device range is known to exist. A group
            // dropped above as unlisted counts as missing.
            for (const std::string& g : b.groups) GroupIndex(s.model, g);
        }
        for (const DeviceRange& r : s.deviceRanges) GroupIndex(s.model, r.group);
    } catch (const json::exception& e) {
        throw GenError(where + e.what());
    } catch (const GenError& e) {
        // Errors thrown by the checks inside the block do not know the file. Its path is put in
        // front here, so that messages of both kinds begin alike.
        throw GenError(where + e.what());
    }
    return s;
}

bool SameBlocks(const std::vector<BlockDesc>& a, const std::vector<BlockDesc>& b) {
    // The order of the blocks counts, not just their contents. Passing both ends makes lists of
    // different lengths unequal instead of reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BlockDesc& x, const BlockDesc& y) {
        return x.code == y.code && x.offered == y.offered && x.groups == y.groups;
    });
}

std::vector<ModelSet> LoadModelSets(const std::filesystem::path& folder) {
    // Loads every ".json" file of the folder and returns the sets in ascending type number. A
    // missing folder ends in an exception of the filesystem library, unlike in LoadSpecialSets.
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory order is not specified. Sorting makes the run repeatable, for example in which of
    // two files with the same type is reported as the second.
    std::sort(files.begin(), files.end());
    std::map<int, ModelSet> byType;
    for (const auto& f : files) {
        ModelSet s = LoadModelSet(f);
        const int type = s.model.type;
        // Tested before the insertion because emplace would keep the first entry and drop the
        // second without a word.
        if (byType.count(type)) throw GenError(f.string() + ": a second description of type " + std::to_string(type));
        byType.emplace(type, std::move(s));
    }
    // The multi-axis parameter window reads the block setting of every station of a system through
    // the block list of the model in use: the kinds of one system must share it.
    const ModelSet* first = nullptr;
    // The first of these types that is present serves as the model for the others. Comparing each
    // with that one is enough, since equality carries over.
    for (const int type : {21, 22, 24}) {
        const auto found = byType.find(type);
        if (found == byType.end()) continue;
        if (!first) {
            first = &found->second;
            continue;
        }
        if (!SameBlocks(first->blocks, found->second.blocks)) {
            throw GenError("the block list of type " + std::to_string(type) + " differs from that of type " +
                           std::to_string(first->model.type) + " (the multi-axis kinds share one block list)");
        }
    }
    std::vector<ModelSet> sets;
    // Moving empties the sets in the map, so this has to come after the comparison above, which
    // still points into it. The ascending order decides which set is sets.front(), the one that
    // the shared tables are taken from.
    for (auto& [type, s] : byType) sets.push_back(std::move(s));
    return sets;
}

void AttachUnitPins(CommonTables& common, const std::filesystem::path& unitsFolder) {
    // Adds the pins and monitor items from the unit descriptions to the units of the common table,
    // matched by type code. It has to run before WriteDataFolder, which reads both for the unit
    // files.
    std::map<int, svcomm::UnitDescription> units;
    try {
        units = svcomm::LoadUnitFolder(unitsFolder);
    } catch (const svcomm::ModelError& e) {
        throw GenError(e.what());
    }
    for (UnitDesc& u : common.units) {
        const auto it = units.find(u.typeCode);
        // A unit without a description keeps its empty lists, which leads to empty pin maps and no
        // displayed monitor items instead of an error.
        if (it == units.end()) continue;
        // Both sources name the option card. A difference means that the type code has joined two
        // different units, so it is refused before anything is copied.
        if (it->second.optionCard != u.optionCard)
            throw GenError("unit type " + std::to_string(u.typeCode) + ": option card \"" + it->second.optionCard +
                           "\" is \"" + u.optionCard + "\" in the unit table");
        u.pins = it->second.pins;
        u.monitorItems = it->second.monitorItems;
    }
}

// Reads the data that does not belong to a single model. The keys "units" and "bauds" must be
// there, while the other sections may be missing and then leave their tables empty or at a
// default.
CommonTables LoadCommonTables(const std::filesystem::path& file) {
    const json j = ReadJson(file);
    CommonTables c;
    try {
        // The pins and monitor items, the last two members, start empty and are filled by
        // AttachUnitPins.
        for (const json& u : j.at("units")) {
            c.units.push_back({u.at("number").get<int>(),
                               u.at("typeCode").get<int>(),
                               u.value("optionCard", ""),
                               u.value("displayName", ""),
                               u.value("furtherCards", std::vector<std::string>{}),
                               {},
                               {}});
        }
        for (const json& b : j.at("bauds")) c.bauds.emplace_back(b.at("index").get<int>(), b.at("rate").get<int>());
        for (const json& w : j.value("wordSubstitutions", json::array())) {
            c.wordSubstitutions.emplace_back(w.at("from").get<std::string>(), w.at("to").get<std::string>());
        }
        c.defaultWaitTime = j.value("defaultWaitTime", 5);
        for (const json& m : j.value("motors", json::array())) {
            c.motors.push_back({m.at("name").get<std::string>(), m.at("ratedTorque").get<double>(),
                                m.at("maxTorquePercent").get<double>(), m.at("inertia").get<double>(),
                                m.at("pulsesPerRev").get<int>(), m.at("ratedSpeed").get<double>(),
                                m.at("maxSpeed").get<double>()});
        }
        for (const json& m : j.value("functionDisplayItems", json::array())) {
            svcomm::MonitorItemDef item;
            item.code = m.at("code").get<std::string>();
            item.name = m.at("name").get<std::string>();
            item.unit = m.value("unit", "");
            c.functionDisplayItems.push_back(std::move(item));
        }
        for (const json& l : j.value("seriesLists", json::array())) {
            SeriesList list{l.at("file").get<std::string>(), {}};
            // Each row names one item and its parameter in both model families, "a" and "b", each
            // as a pair of group name and number. The names are turned into group numbers later,
            // by SeriesListRecords, when the models are known.
            for (const json& r : l.at("rows")) {
                list.rows.push_back({r.at("item").get<std::string>(), r.at("a").at(0).get<std::string>(),
                                     r.at("a").at(1).get<int>(), r.at("b").at(0).get<std::string>(),
                                     r.at("b").at(1).get<int>()});
            }
            c.seriesLists.push_back(std::move(list));
        }
        if (j.contains("olderSeries")) {
            const json& o = j.at("olderSeries");
            const json& leading = o.at("leadingRecords");
            // at() refuses a section with fewer than two leading records, so the conversion table
            // always begins with both.
            c.olderSeries.leadingRecords = {leading.at(0).get<std::string>(), leading.at(1).get<std::string>()};
            // Parameters and conversion rows are plain arrays whose values are known by position.
            // A row that is too short throws at the first missing place.
            for (const json& p : o.at("parameters")) {
                c.olderSeries.parameters.push_back({p.at(0).get<std::string>(), p.at(1).get<std::string>(),
                                                    p.at(2).get<std::string>(), p.at(3).get<std::string>(),
                                                    p.at(4).get<std::string>()});
            }
            for (const json& r : o.at("conversion")) {
                c.olderSeries.conversion.push_back({r.at(0).get<std::string>(), r.at(1).get<std::string>(),
                                                    r.at(2).get<std::string>(), r.at(3).get<std::string>()});
            }
        }
        if (j.contains("classNames")) {
            // A list in the file replaces the names the structure starts with. Without the clear
            // the two lists would be mixed.
            c.classNames.clear();
            for (const json& n : j.at("classNames"))
                c.classNames.emplace_back(n.at("value").get<int>(), n.at("name").get<std::string>());
        }
    } catch (const json::exception& e) {
        throw GenError(file.string() + ": " + e.what());
    }
    return c;
}

namespace {

// Writes the files that depend on one model alone. WriteDataFolder calls it for the data folder
// and WriteSpecialSets for the folder of a special set, so what is written here ends up in both
// places.
void WriteModelFiles(const ModelSet& s, const std::filesystem::path& dir) {
    const svcomm::ModelDescription& m = s.model;
    const ModelFileNames n = FileNamesFor(m.type, s.kinds.front().subKind);

    // Parameter definitions, groups and blocks.
    std::string def;
    for (const DefinitionText& d : DefinitionRecords(m)) {
        // 6 + 10 + 60 + 15 + 21 + 10 columns make 122, and CR LF makes 124. The abbreviation and
        // the name may be cut; symbol, unit, range and value must fit, since a shortened range or
        // value would read as a different one.
        AppendRecord(def,
                     Exact(d.symbol, 6, "symbol") + Left(d.abbrev, 10) + Left(d.name, 60) + Exact(d.unit, 15, "unit") +
                         Exact(d.range, 21, "range") + Exact(d.value, 10, "initial value"),
                     124);
    }
    WriteFile(dir / n.paramDef, def);

    if (m.groups.size() > 12) throw GenError("type " + std::to_string(m.type) + ": more than 12 groups");
    std::string groups;
    // Gives each group the number of its first record in the definition file, counted from 1.
    // Groups of 50, 64 and 20 parameters start at 1, 51 and 115. This holds because
    // DefinitionRecords writes g.size records per group, gaps included.
    int start = 1;
    for (const svcomm::GroupDef& g : m.groups) {
        AppendRecord(groups,
                     Exact(std::to_string(g.number), 2, "group number") + " " + Exact(g.name, 2, "group name") +
                         Left(std::to_string(start), 4) + Left(std::to_string(g.size), 4) + Left(g.title, 25),
                     40);
        start += g.size;
    }
    WriteFile(dir / n.paramGroup, groups);

    std::string blocks;
    for (const BlockDesc& b : s.blocks) {
        // Each reference takes two characters and the field has 22, so eleven groups fit.
        if (b.groups.size() > 11) throw GenError("block " + b.code + ": more than 11 groups");
        std::string refs;
        for (const std::string& g : b.groups) {
            static const char* hex = "0123456789ABCDEF";
            // The reference is the position of the group in the list, from 0, as two hexadecimal
            // digits. The eleventh group has index 10 and is written "0A".
            const int index = GroupIndex(m, g);
            refs += std::string{hex[index / 16], hex[index % 16]};
        }
        AppendRecord(blocks,
                     Exact(b.code, 4, "block code") + " " + (b.offered ? "1" : "0") + " " +
                         Right(std::to_string(b.groups.size()), 2) + Left(refs, 22),
                     33);
    }
    WriteFile(dir / n.paramBlock, blocks);
    WriteFile(dir / n.monitorItems, MonitorItemRecords(m));
    WriteFile(dir / n.ioDisplay, IoDisplaySlotRecords(m));

    // Host word table: one 23-byte record per definition record, in the same order. A decimal
    // parameter's word is a number with its decimal places, signed when its minimum is negative;
    // hexadecimal and reserved parameters carry their word as it is. A word has 16 bits: a
    // parameter whose range does not fit them with all its decimals keeps as many as fit.
    std::string words;
    for (const svcomm::GroupDef& g : m.groups) {
        for (int number = 1; number <= g.size; ++number) {
            const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
            const svcomm::ParameterDef* p = g.Find(number);
            // A number without a parameter counts as not decimal. The tests of p->min and
            // p->symbol below depend on this or test p themselves, so the null pointer is never
            // followed.
            const bool decimal = p && p->valueType != svcomm::VALUE_TYPE_HEX;
            if (decimal && (p->decimals < 0 || p->decimals > 9)) {
                throw GenError(g.name + two + ": decimals must be 0 to 9 for the host word table");
            }
            int places = decimal ? p->decimals : 0;
            if (decimal) {
                const bool negative = p->min < 0;
                std::int64_t low = p->min, high = p->max;
                // One place is dropped at a time and both limits are divided by ten along with it.
                // A range of 0 to 100000 with two places does not fit 65535; with one place the
                // limit is 10000 and the loop ends. A negative minimum switches to the signed
                // limits, and at 0 places the loop stops in any case.
                while (places > 0 && (negative ? (low < -32768 || high > 32767) : high > 65535)) {
                    --places;
                    low /= 10;
                    high /= 10;
                }
            }
            AppendRecord(words,
                         Exact(g.name + two, 4, "word symbol") + " " + (decimal ? "1" : "0") + " " +
                             std::to_string(places) + " " + (decimal && p->min < 0 ? "1" : "0") + " " +
                             Left(p ? p->symbol : "", 10),
                         23);
        }
    }
    // AppendRecord makes each record exactly 23 bytes, so this division gives their number.
    if (words.size() / 23 > 357) throw GenError("type " + std::to_string(m.type) + ": more than 357 host words");
    WriteFile(dir / n.paramWords, words);

    // Named settings of the model: twelve items an entry, the number and its name first.
    std::string special;
    for (const SpecialSettingDesc& e : s.specialSettings) {
        // The number, the name and the quoted text are three of the twelve items; the loop adds
        // nine zeros for the others. These lines vary in length and therefore do not go through
        // AppendRecord.
        special += std::to_string(e.number) + "," + e.name + ",\"" + e.text + "\"";
        for (int i = 3; i < 12; ++i) special += ",0";
        special += "\r\n";
    }
    WriteFile(dir / n.specialSettings, text::ToCodePage(special, kAnsi));

    // The basic-settings list file: 14 columns of 20 lines, "code text" or an empty line.
    if (!s.basicLists.empty()) {
        std::string basic;
        for (const auto& list : s.basicLists) {
            for (std::size_t r = 0; r < 20; ++r) {
                if (r < list.size()) basic += list[r].first + " " + list[r].second;
                basic += "\r\n";
            }
        }
        WriteFile(dir / n.basicSettings, text::ToCodePage(basic, kAnsi));
    }

    // Point-table template, the ranges of its columns and the position scales.
    std::string points;
    // The number of columns includes the position, which has a wider field of its own. Seven
    // columns therefore mean one field of 12 and six of 7, and with the 4 columns of the point
    // number the line has 58 characters. The width depends on the model, so no fixed record length
    // is checked.
    for (int p = 1; p <= s.pointTable.points; ++p) {
        std::string line = Right(std::to_string(p), 4) + Right(svcomm::PointTemplatePosition(p), 12);
        for (int c = 0; c < s.pointTable.columns - 1; ++c)
            line += Right(svcomm::kPointTemplateColumns[static_cast<std::size_t>(c)], 7);
        points += line + "\r\n";
    }
    WriteFile(dir / n.pointTemplate, points);
    std::string ranges;
    for (int c = 0; c < s.pointTable.columns; ++c) {
        // Unlike the template loop above, this one runs over all columns, with the position as the
        // first of them.
        const auto [min, max] = svcomm::kPointColumnRanges[static_cast<std::size_t>(c)];
        AppendRecord(ranges, "  " + Left(std::to_string(min), 10) + Left(std::to_string(max), 10), 24);
    }
    WriteFile(dir / n.pointRange, ranges);
    std::string stm;
    // The field for the code is one column wide without padding. A code of two digits would make
    // the record too long and be refused.
    for (const auto& [label, code] : svcomm::kPointScales)
        AppendRecord(stm, "  " + Left(label, 9) + std::to_string(code), 14);
    WriteFile(dir / n.stmList, stm);
}

// Text for an HTML page: the characters that mark up are written as entities.
std::string Html(const std::string& value) {
    // Works byte by byte. That is fine for UTF-8 text, since the bytes of its longer characters
    // never equal one of the four ASCII characters replaced here.
    std::string out;
    for (char c : value) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string Topic(int number, const std::string& heading, const std::string& body) {
    // The heading is plain text and is escaped here. The body goes in as it is, so callers must
    // hand over finished markup and pass inserted values through Html themselves. The number
    // becomes the anchor name by which a topic is opened.
    return "<h2><a name=\"" + std::to_string(number) + "\"></a>" + Html(heading) + "</h2>\n" + body + "\n";
}

// Per parameter number 1-64, the parameters of that number of every group, for the types whose
// multi-axis rows open the topic of the row's number (type 24); empty for the other types.
std::map<int, std::string> RowTopics(const ModelSet& set, const std::vector<DefinitionText>& records) {
    std::map<int, std::string> topics;
    if (set.model.type != 24) return topics;
    // Index of the group's first entry in records, which holds one entry for each number of each
    // group in order.
    std::size_t first = 0;
    for (const svcomm::GroupDef& group : set.model.groups) {
        // Numbers above 64 get no row topic, but they still take entries in records.
        for (int number = 1; number <= group.size && number <= 64; ++number) {
            const DefinitionText& d = records[first + static_cast<std::size_t>(number - 1)];
            topics[number] += "<p>" + Html(d.symbol) + " " + Html(d.name) +
                              (d.abbrev.empty() ? "" : " (" + Html(d.abbrev) + ")") +
                              ". Setting range: " + Html(d.range) + (d.unit.empty() ? "" : " " + Html(d.unit)) +
                              ". Initial value: " + Html(d.value) + ".</p>\n";
        }
        // Steps over the whole group and not just the 64 numbers used. After a group of 70
        // parameters the next one begins at entry 70.
        first += static_cast<std::size_t>(group.size);
    }
    return topics;
}

// The help index and one help page per amplifier type: the main window's topic (10), the topics
// of the parameter list (80), the test-operation selector (90), the system settings (210), the
// JOG, positioning and motor-less operation windows (260, 262, 264), the multi-axis system list
// (248), the parameter setting window (254), the parameter file conversion (255), the multi-axis parameter window
// (256), the parameter copy window (258), the parameter help topic (400), a topic per parameter of the groups
// with their own topics and, on the page of type 24, a topic per parameter number (1-64).
void WriteHelpFiles(const std::vector<ModelSet>& sets, const std::filesystem::path& dir) {
    // Collects the index rows of all types; the file is written once, after the loop. The pages of
    // the kinds of a type are the same, so several rows name one file.
    std::string index;
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        const std::string file = HelpFileName(m.type);
        for (const KindEntry& k : s.kinds) {
            for (int buffer : s.bufferFlags)
                AppendRecord(index, Key(m.type, k.subKind, buffer) + Exact(file, 20, "help file"), 31);
        }
        const std::string model = m.amplifierType;
        // The page declares UTF-8 and is written without a conversion, unlike the record files,
        // which are in the ANSI code page.
        std::string page =
            "<html>\n<head><meta charset=\"utf-8\"><title>" + Html(model) + " help</title></head>\n<body>\n";
        const std::vector<DefinitionText> records = DefinitionRecords(m);
        // The parameters numbered alike share a topic where the multi-axis window opens a row's
        // topic by its number alone; a number a window topic has too joins that topic, so that
        // every anchor of the page is found once.
        std::map<int, std::string> rowTopics = RowTopics(s, records);
        // Adds a topic to the page and, if the number also has a row topic, appends that text and
        // removes it from the map. On type 24 topics 10 and 30 are such numbers. Without the erase
        // the last loop would write the same anchor again.
        const auto topic = [&](int number, const std::string& heading, const std::string& text) {
            std::string extra;
            if (const auto row = rowTopics.find(number); row != rowTopics.end()) {
                extra = "\n" + row->second;
                rowTopics.erase(row);
            }
            page += Topic(number, heading, text + extra);
        };
        topic(10, model + ": the main window",
              "<p>The main window holds the menus, the tool bar and the project tree. Choose a window from "
              "the menus to read, change and write the amplifier's parameters, watch its monitor values "
              "or run its test operations. Double-click a parameter in the parameter setting window to "
              "read about it here.</p>");
        // The windows' own topics, as the Help menu opens them for the active window.
        topic(30, "New project",
              "<p>A project keeps the parameters, the device settings and, for the models with point "
              "tables and programs, those tables in one folder. Enter the location (the folder that "
              "holds the project folder, from the root), the project name (the name of the project "
              "folder) and a project label, or choose the location with the browse button. OK asks "
              "before it creates the folder or replaces a project already in it, writes the files with "
              "the model's initial values, closes the other windows and opens the new project.</p>");
        topic(80, "Parameter list",
              "<p>The parameter list shows every parameter of the amplifier with its value, range and "
              "unit. Print it or save it with the File menu.</p>");
        topic(90, "Test operation",
              "<p>Choose a test operation: JOG, positioning, motor-less operation, forced output, program "
              "operation or step feed. The selector closes and opens the window of the operation. An "
              "operation the amplifier model does not offer cannot be chosen.</p>");
        topic(260, "JOG operation",
              "<p>The amplifier is switched into JOG test operation while the window is open. Enter "
              "the motor speed and the time constant, then hold a direction button down to turn the "
              "motor and release it to stop (hold mode), or click a direction button to start and "
              "Stop to stop (click mode). Shift checks the input-signal option.</p>\n"
              "<p>On the amplifiers with stroke-end inputs (the models of types 21, 22 and 24) the "
              "stroke-end check box is set and locked; press Ctrl+Shift+F12 while the direction "
              "buttons can be used to unlock it.</p>");
        topic(262, "Positioning operation",
              "<p>The amplifier is switched into positioning test operation while the window is open. "
              "Enter the motor speed, the time constant and the travel distance in pulses, then click "
              "a direction button: the motor moves by the travel and stops. Stop halts a move; Resume "
              "moves the rest and Clear drops it. Shift checks the input-signal option.</p>\n"
              "<p>With the repeat option the window repeats the move in the chosen pattern, with the "
              "dwell time between moves, the given number of times or without end. A pattern starts "
              "with its own direction button.</p>\n"
              "<p>On the amplifiers with stroke-end inputs (the models of types 21, 22 and 24) the "
              "stroke-end check box and the travel unit are set and locked; press Ctrl+Shift+F12 while "
              "the direction buttons can be used to unlock them.</p>");
        topic(258, "Parameter copy",
              "<p>The parameter copy reads every parameter of the connected amplifier into a copy file "
              "(*.prc) and writes such a file into another amplifier of the same model. Open a copy file "
              "to write it, or read the amplifier and save it first. Before a write the window offers to "
              "save the amplifier's present parameters, so that they can be written back. A file of "
              "another model, or one holding a value outside its parameter's range, is not written.</p>\n"
              "<p>Tick the option text to write a text of four characters (0-9, A-F, \"-\" and blanks) "
              "with the parameters.</p>");
        topic(253, "Amplifier diagnosis",
              "<p>The amplifier checks its own input and output signals. Fit the diagnosis cable as "
              "the start screen shows, confirm, and press Start in the diagnosis window: the amplifier "
              "switches into its diagnosis mode and marks each pin good or bad. The mode stays on "
              "until the amplifier leaves it by itself. After a result, press Ctrl+Win+K to see the "
              "state of each pin.</p>");
        topic(264, "Motor-less operation",
              "<p>Start switches the amplifier into motor-less operation: it runs its loops without "
              "a motor, following the controller's command ideally. The operation stays on after the "
              "window closes, until the amplifier is switched off and on; the other test operations "
              "cannot start meanwhile.</p>");
        topic(210, "System settings",
              "<p>Choose the amplifier model, the connection and the station here. The settings are "
              "saved and the program connects again when you accept them.</p>");
        topic(248, "Multi-axis system list",
              "<p>The list shows each station of the system with its amplifier model and state.</p>");
        topic(254, "Parameter setting window",
              "<p>Read the parameters from the amplifier, change them on the group tabs and write them "
              "back. The block tab chooses which groups can be changed.</p>");
        topic(255, "Parameter file conversion",
              "<p>Converts a parameter file of the older amplifier generation into a parameter file of "
              "the selected model. Choose the source file and the destination, then Convert: the "
              "destination holds every parameter of the model, the converted ones with the values "
              "carried across and the others with their initial values. The result window lists the "
              "source parameters (grey when not converted) and the parameters written. A conversion "
              "that fails leaves an earlier destination file as it was.</p>");
        topic(256, "Multi-axis parameter window",
              "<p>The parameters of every axis of the system side by side: one column per axis, one tab "
              "per parameter group of the block in use. A cell shows a value where the axis's own "
              "parameter block opens the group; moving to another axis column shows the names, units "
              "and ranges of that axis's amplifier kind. Type a value into a cell to change it: a value "
              "outside the parameter's format or range is refused and the tab stays until it is "
              "corrected. Double-click a parameter's row to read about it. Initial values resets the "
              "current axis to the initial values of its kind, keeping its parameter block; Copy copies "
              "the values of one axis to another axis of the same kind. OK saves the values into the "
              "host's station files, Cancel discards the changes.</p>");
        topic(400, "Parameter setting window",
              "<p>Each tab lists one parameter group. Click a value to change it, then write the changed "
              "parameters to the amplifier. Values outside the range shown are refused. The parameter "
              "block tab selects which groups can be changed.</p>");
        topic(600, "Status display",
              "<p>The status display shows the amplifier's monitor values and refreshes them while the "
              "program is online. Clear resets the cumulative and peak values.</p>");
        topic(602, "Status display of the controller station",
              "<p>Station 0 shows the values of the controller station; its values cannot be "
              "cleared.</p>");
        topic(500, "I/O function display",
              "<p>The I/O function display shows the state of every input and output pin of the "
              "amplifier's connector, lit while the signal is ON, with the functions the device "
              "assignment gives each pin in each control mode; the mode the amplifier runs is marked. "
              "Clear resets the cumulative values shown.</p>");
        topic(215, "I/O function display (Help menu)",
              "<p>Opens the description of the I/O function display: pin states, assigned functions, "
              "monitor values and the analog command inputs.</p>");
        topic(216, "Extension unit I/O display",
              "<p>With an extension I/O unit attached, the extension unit I/O display shows the unit's "
              "input and output signals live, lit while ON: the fixed names its selection parameter "
              "chooses, the functions the device assignment gives the other signals and five monitor "
              "values. With a special data set in use the option card display shows the "
              "unit's signals by name with the card type.</p>");
        std::size_t first = 0;
        for (std::size_t g = 0; g < m.groups.size(); ++g) {
            const svcomm::GroupDef& group = m.groups[g];
            // Groups for which HelpTopicBase has no number range return 0 and the loop below is
            // skipped. With base 2100, parameter 9 gets topic 2109.
            const int base = HelpTopicBase(s, static_cast<int>(g));
            for (int number = 1; base != 0 && number <= group.size; ++number) {
                const DefinitionText& d = records[first + static_cast<std::size_t>(number - 1)];
                std::string body =
                    "<p>" + Html(d.name) + (d.abbrev.empty() ? "" : " (" + Html(d.abbrev) + ")") + ".</p>\n";
                body += "<p>Setting range: " + Html(d.range) + (d.unit.empty() ? "" : " " + Html(d.unit)) +
                        ". Initial value: " + Html(d.value) + ".</p>";
                topic(base + number, d.symbol + " " + d.name, body);
            }
            // Must also happen for groups without topics, or the following groups would show the
            // texts of other parameters.
            first += static_cast<std::size_t>(group.size);
        }
        // What is left are the numbers that no window topic has claimed. The map is empty for
        // types other than 24.
        for (const auto& [number, text] : rowTopics)
            page += Topic(number, "Parameters numbered " + std::to_string(number), text);
        page += "</body>\n</html>\n";
        WriteFile(dir / file, page);
    }
    WriteFile(dir / "syshelp.idx", index);
}

}  // namespace

std::string HelpFileName(int type) { return "help" + std::to_string(type) + ".htm"; }

// Returns the number that the topics of a group's parameters are counted from, or 0 when the group
// has none. groupIndex is the position in the model's group list. Which later groups have topics
// depends on the type and, for type 21, on the sub-kinds.
int HelpTopicBase(const ModelSet& set, int groupIndex) {
    const int type = set.model.type;
    // True when one of the set's kinds has a wanted sub-kind. There is one help page per type, so
    // a single matching kind is enough for the whole page.
    auto hasSubKind = [&](std::initializer_list<int> wanted) {
        for (const KindEntry& k : set.kinds) {
            for (int w : wanted) {
                if (k.subKind == w) return true;
            }
        }
        return false;
    };
    // The first four groups get 2000, 2100, 2200 and 2300 on every type. The steps of 100 keep the
    // numbers apart as long as a group has at most 99 parameters.
    if (groupIndex >= 0 && groupIndex <= 3) return 2000 + 100 * groupIndex;
    if (groupIndex == 4 && ((type == 21 && hasSubKind({1})) || type == 25)) return 2400;
    if (groupIndex == 9 && type == 23) return 2500;
    if (groupIndex == 10 && type == 21 && hasSubKind({2, 3})) return 2600;
    return 0;
}

std::string SeriesListRecords(const SeriesList& list, const std::vector<ModelSet>& sets) {
    // The group number of a named group on every model of a family; a missing parameter, an
    // empty range or a group numbered differently by two models of the family is refused.
    const auto resolve = [&](bool familyA, const std::string& group, int number, const std::string& item) {
        // Holds the group number found on the first model of the family, with which the later
        // models are compared.
        std::optional<int> groupNumber;
        for (const ModelSet& s : sets) {
            const int type = s.model.type;
            const bool inA = type == 20 || type == 23 || type == 25;
            const bool inB = type == 21 || type == 22 || type == 24;
            // Types 20, 23 and 25 form family A, types 21, 22 and 24 family B. A model outside the
            // asked family is skipped.
            if (familyA ? !inA : !inB) continue;
            const std::string where = list.file + " item " + item + ": type " + std::to_string(type) + " ";
            const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, group))];
            const svcomm::ParameterDef* p = g.Find(number);
            if (!p) throw GenError(where + "has no parameter " + group + std::to_string(number));
            if (p->max < p->min) throw GenError(where + "gives " + group + std::to_string(number) + " no range");
            // The list has a single column for the group number of a family. It can be right for
            // all its models only if they number the group alike.
            if (groupNumber && *groupNumber != g.number)
                throw GenError(where + "numbers group " + group + " differently");
            groupNumber = g.number;
        }
        // Without a model of the family there is nothing to look up, and the row is written with
        // group number 0.
        return groupNumber.value_or(0);
    };
    std::string out;
    for (const SeriesListRow& r : list.rows) {
        const int groupA = resolve(true, r.groupA, r.numberA, r.item);
        const int groupB = resolve(false, r.groupB, r.numberB, r.item);
        AppendRecord(out,
                     Left(r.item, 6) + " " + Right(std::to_string(groupA), 2) + Right(std::to_string(r.numberA), 4) +
                         " " + Right(std::to_string(groupB), 2) + Right(std::to_string(r.numberB), 4),
                     22);
    }
    return out;
}

// A number as the shortest text that reads back to it, with "." whatever the locale.
// A number in plain decimal form with "." (never an exponent: 100000, not 1e+05), as short as
// reads back to the same value.
static std::string DotNumber(double value) {
    // Fixed notation writes large values out in full, and the largest double has 309 digits before
    // the point, hence the big buffer.
    char buf[400];
    // Adding 0.0 turns a negative zero into a plain one, so that no "-0" gets into the files.
    // std::to_chars does not follow the locale, so the decimal point is always ".".
    const auto r = std::to_chars(buf, buf + sizeof buf, value + 0.0, std::chars_format::fixed);
    if (r.ec != std::errc()) throw GenError("a number too large for the signal files");
    return std::string(buf, r.ptr);
}

static std::string Hex2(int value) {
    static const char* hex = "0123456789ABCDEF";
    // Shows the low eight bits as two digits: 26 becomes "1A". Higher bits are dropped without an
    // error.
    return std::string{hex[(value >> 4) & 15], hex[value & 15]};
}

// A digital signal map: 9-byte records by list position (name, decimal code), blank records
// where the list has none.
static std::string DigitalMap(const std::vector<svcomm::DigitalSignal>& list) {
    std::string out;
    // Position of the record to be written next. With signals at positions 0 and 3 the output is a
    // record, two blank ones and a record. This works for a list in ascending position, since
    // records once written cannot be moved apart.
    int next = 0;
    for (const svcomm::DigitalSignal& d : list) {
        for (; next < d.position; ++next) AppendRecord(out, std::string(7, ' '), 9);
        // An entry with neither a name nor a source takes its place but is written blank, like a
        // gap.
        if (d.name.empty() && d.source.empty()) {
            AppendRecord(out, std::string(7, ' '), 9);
        } else {
            // Checked first because the field has two digits and the leading zero below is added
            // just for codes under 10.
            if (d.code < 0 || d.code > 99) throw GenError("digital signal " + d.name + ": code beyond two digits");
            AppendRecord(
                out, Exact(d.name, 5, "digital signal name") + (d.code < 10 ? "0" : "") + std::to_string(d.code), 9);
        }
        ++next;
    }
    return out;
}

// The analog signals in ascending code.
static std::vector<svcomm::AnalogSignal> AnalogByCode(const svcomm::ModelDescription& m) {
    // Sorts a copy, so the model keeps its own order. The three analog signal files all take their
    // order from here and so agree line by line.
    std::vector<svcomm::AnalogSignal> list = m.analogSignals;
    std::sort(list.begin(), list.end(), [](const auto& x, const auto& y) { return x.code < y.code; });
    return list;
}

std::string OffGsChannelFile() {
    // One trace of the simulation: its code, the two texts shown for it, the unit and the scale
    // per division.
    struct Channel {
        int code;
        const char* text;
        const char* name;
        const char* unit;
        double scale;
    };
    // The meanings and units of the off-line simulation's trace codes.
    const Channel channels[] = {
        {kinemath::kOffChannelMotorSpeed, "Motor speed [r/min]", "Motor speed", "r/min", 1000},
        {kinemath::kOffChannelTorque, "Motor torque [%]", "Torque", "%", 100},
        {kinemath::kOffChannelDroop, "Droop pulses [pulse]", "Droop", "pulse", 100},
        {kinemath::kOffChannelCommandSpeed, "Command speed [r/min]", "Command speed", "r/min", 1000},
        {kinemath::kOffChannelTorqueCommand, "Torque command [%]", "Torque command", "%", 100},
        {kinemath::kOffChannelModelSpeed, "Model speed [r/min]", "Model speed", "r/min", 1000},
    };
    std::string out;
    for (const Channel& c : channels) {
        // Has the same columns as the records of AnalogInfo: 2 + 1 + 34 + 20 + 6 + 6 = 69, and 71
        // with CR LF.
        AppendRecord(out,
                     Hex2(c.code) + " " + Exact(c.text, 34, "channel text") + Exact(c.name, 20, "channel name") +
                         Exact(c.unit, 6, "unit") + Exact(DotNumber(c.scale), 6, "scale per division"),
                     71);
    }
    return out;
}

// The analog information file: 71-byte records (code, name, caption, unit, default Y scale).
static std::string AnalogInfo(const svcomm::ModelDescription& m) {
    std::string out;
    for (const svcomm::AnalogSignal& a : AnalogByCode(m)) {
        // An "@" in a caption stands for a line break and takes two characters once it is
        // expanded. The file keeps the "@", but the limit of 20 applies to the expanded text: a
        // caption of 20 characters with one "@" comes to 21 and is refused.
        std::string expanded;
        for (char c : a.caption) expanded += c == '@' ? std::string("\r\n") : std::string(1, c);
        if (expanded.size() > 20)
            throw GenError("analog signal " + a.name + ": caption longer than 20 with its line break");
        AppendRecord(out,
                     Hex2(a.code) + " " + Exact(a.name, 34, "analog signal name") + Exact(a.caption, 20, "caption") +
                         Exact(a.unit, 6, "unit") + Exact(DotNumber(a.yScale), 6, "default Y scale"),
                     71);
    }
    return out;
}

// The signal text file: per code its level list, Y-scale list (TAB separated) and level factor.
static std::string SignalTexts(const svcomm::ModelDescription& m) {
    auto join = [](const std::vector<double>& values, const std::string& what, const std::string& name) {
        // An empty list would leave a line with nothing behind the code, so it is refused here
        // with the name of the signal.
        if (values.empty()) throw GenError("analog signal " + name + ": no " + what);
        std::string t;
        for (double v : values) t += (t.empty() ? "" : "\t") + DotNumber(v);
        return t;
    };
    std::string out;
    for (const svcomm::AnalogSignal& a : AnalogByCode(m)) {
        // Each signal gives three lines with the same code in front. They differ by their order
        // alone: levels, Y scales, level factor.
        const std::string key = Hex2(a.code) + " ";
        out += key + join(a.levels, "trigger levels", a.name) + "\r\n";
        out += key + join(a.yScales, "Y scales", a.name) + "\r\n";
        out += key + DotNumber(a.levelFactor) + "\r\n";
    }
    return out;
}

// Writes the monitor item list of a model, or of any description that has items: WriteDataFolder
// also uses it for the further display items. The order is kept because special settings and slot
// files refer to an item by its position.
std::string MonitorItemRecords(const svcomm::ModelDescription& model) {
    std::string out;
    for (const svcomm::MonitorItemDef& item : model.monitorItems) {
        AppendRecord(out,
                     Exact(item.code, 3, "monitor item code") + Left(item.name, 35) + Left(item.unit, 6) +
                         (item.notCountedAtEnd ? "1" : "0"),
                     47);
    }
    return out;
}

// The I/O function display's slot file: one 10-byte record for every monitor item, in the item
// file's order: three blanks, the item code, the display slot (blank: not shown), CR LF.
std::string IoDisplaySlotRecords(const svcomm::ModelDescription& model) {
    std::string out;
    for (const svcomm::MonitorItemDef& item : model.monitorItems) {
        // Slot 0 means that the item is not shown and is written as two blanks. The record itself
        // must stay, since rows are matched with the item file by position.
        AppendRecord(out,
                     "   " + Exact(item.code, 3, "monitor item code") +
                         Right(item.ioSlot == 0 ? std::string() : std::to_string(item.ioSlot), 2),
                     10);
    }
    return out;
}

// Writes the slot file of an extension unit against the monitor item list that the models share.
// The unit names its items by code, and each must stand at the same place on every model, because
// one file serves them all.
std::string UnitIoDisplaySlotRecords(const UnitDesc& unit, const std::vector<ModelSet>& sets) {
    if (sets.empty()) throw GenError("unit " + unit.optionCard + ": no model gives the monitor item list");
    const std::vector<svcomm::MonitorItemDef>& list = sets.front().model.monitorItems;
    // One slot for each item of the first model's list. Those the unit does not name keep 0 and
    // come out blank.
    std::vector<int> slots(list.size(), 0);
    for (const svcomm::UnitMonitorItem& item : unit.monitorItems) {
        const auto at = std::find_if(list.begin(), list.end(),
                                     [&](const svcomm::MonitorItemDef& d) { return d.code == item.code; });
        if (at == list.end())
            throw GenError("unit " + unit.optionCard + ": monitor item " + item.code + " not in the models' list");
        const std::size_t place = static_cast<std::size_t>(at - list.begin());
        for (const ModelSet& s : sets) {
            const auto& other = s.model.monitorItems;
            // The length is compared first, so that a shorter list is never read beyond its end.
            if (place >= other.size() || other[place].code != item.code)
                throw GenError("unit " + unit.optionCard + ": monitor item " + item.code + " at place " +
                               std::to_string(place + 1) + " holds another item on type " +
                               std::to_string(s.model.type));
        }
        slots[place] = item.slot;
    }
    // One row per place every model's list has: the unit display reads the rows against the
    // item list of the model in use, which must hold at least as many items.
    std::size_t common = list.size();
    // Cutting the rows to the shortest list loses none of the unit's items: the check above has
    // already made sure that each of their places exists on all models.
    for (const ModelSet& s : sets) common = std::min(common, s.model.monitorItems.size());
    std::string out;
    for (std::size_t m = 0; m < common; ++m) {
        AppendRecord(out,
                     "   " + Exact(list[m].code, 3, "monitor item code") +
                         Right(slots[m] == 0 ? std::string() : std::to_string(slots[m]), 2),
                     10);
    }
    return out;
}

// Writes the two fixed names of each fixed pin at the start of a unit's pin list.
std::string FixedNameRecords(const std::vector<svcomm::PinDef>& pins) {
    std::string out;
    for (const svcomm::PinDef& p : pins) {
        // Ends at the first assignable pin. A fixed pin that comes after one gets no record and
        // needs no names.
        if (p.kind == 0) break;
        if (p.fixedName1.empty() || p.fixedName2.empty())
            throw GenError("unit pin " + p.designation + ": a leading fixed pin without its two fixed names");
        AppendRecord(out, Left(p.fixedName1, 10) + Left(p.fixedName2, 10), 22);
    }
    return out;
}

// The analog definition file: 73-byte records (code, A, B, C, D).
static std::string AnalogDefinitions(const svcomm::ModelDescription& m) {
    std::string out;
    for (const svcomm::AnalogSignal& a : AnalogByCode(m)) {
        // Exact refuses a number that has too many digits for its column. Cutting it would still
        // give a valid number, but a different one.
        AppendRecord(out,
                     Hex2(a.code) + " " + Exact(DotNumber(a.a), 26, "value A") + " " +
                         Exact(DotNumber(a.b), 15, "value B") + " " + Exact(DotNumber(a.c), 12, "value C") + " " +
                         Exact(DotNumber(a.d), 12, "value D"),
                     73);
    }
    return out;
}

// The model's communication command table: 21-byte records, the key ("6101") then the command
// code and data number ("cc dd") from the sixth character on.
static std::string CommandTable(const svcomm::ModelDescription& m) {
    std::string out;
    for (const svcomm::CommandEntry& c : m.commands)
        AppendRecord(out,
                     Exact(c.key, 4, "command key") + " " + Exact(c.command, 2, "command code") + " " +
                         Exact(c.dataNo, 2, "data number") + std::string(9, ' '),
                     21);
    return out;
}

namespace servo = kinemath::servo;

namespace {

// The motors of the motor constant file in its order, each name once.
std::vector<MotorCatalogueEntry> MotorList(const std::vector<ModelSet>& sets, const CommonTables& common) {
    std::vector<MotorCatalogueEntry> motors;
    // Adds a motor unless its name is empty or already known. The first entry of a name wins, so
    // later data for the same motor is ignored.
    auto add = [&](const MotorCatalogueEntry& m) {
        if (m.name.empty()) return;
        for (const MotorCatalogueEntry& known : motors) {
            if (known.name == m.name) return;
        }
        motors.push_back(m);
    };
    // The common list goes first. Its values therefore take precedence over those of a model that
    // uses the same motor.
    for (const MotorCatalogueEntry& m : common.motors) add(m);
    for (const ModelSet& s : sets) {
        const svcomm::PlantMotor& p = s.model.motor;
        // Converts the model's motor data to the units of the catalogue: the maximum torque
        // becomes a percentage of the rated torque, and the inertia is divided by the unit of the
        // file.
        add({s.model.motorType, p.ratedTorque, servo::MaxTorquePercent(p.ratedTorque, p.maxTorque),
             p.inertia / servo::kMotCnstInertiaUnit, p.pulsesPerRev, p.ratedSpeed, p.maxSpeed});
    }
    return motors;
}

// A number in the file's form ("." as the point, no exponent) in at most `width` characters,
// with as many significant digits as fit (up to 10).
std::string MotorNumber(double value, int width) {
    // Starts with 10 digits and takes one away until the text fits. For 1234.5678 in 6 columns, 10
    // digits give 9 characters and 6 digits give "1234.57", still 7; 5 digits give "1234.6", which
    // fits.
    for (int digits = 10; digits >= 1; --digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        const std::string text = buffer;
        // The test for an "e" keeps exponents out. It also means that a whole part that is too
        // long is refused and not rounded: 123456 in 5 columns would only get shorter as
        // 1.2346e+05.
        if (text.find('e') == std::string::npos && static_cast<int>(text.size()) <= width) return Left(text, width);
    }
    throw GenError("motor constant " + std::to_string(value) + " does not fit " + std::to_string(width) + " columns");
}

// Puts a field into its 1-based columns first..last of a line of blanks.
void PutColumns(std::string& line, servo::MotorConstantColumns at, const std::string& field) {
    // Replaces exactly as many characters as the field has, so the columns behind it do not move.
    // The field must already be padded to its full width, as Exact and MotorNumber do.
    line.replace(static_cast<std::size_t>(at.first - 1), field.size(), field);
}

}  // namespace

// Writes the motor constants in fixed columns, one line per motor. Lines are filled in place
// instead of being joined from fields, so a column can be written without regard to its
// neighbours.
std::string MotorConstantFile(const std::vector<ModelSet>& sets, const CommonTables& common) {
    constexpr servo::MotorConstantColumns kName{1, 13}, kUnused1{30, 38}, kUnused2{40, 48}, kUnused3{50, 58},
        kUnused4{70, 78}, kRatedSpeed{100, 105}, kMaxSpeed{106, 111};
    auto width = [](servo::MotorConstantColumns c) { return c.last - c.first + 1; };
    std::string out;
    for (const MotorCatalogueEntry& m : MotorList(sets, common)) {
        // The last field ends at the end of the line, so kMaxSpeed.last is also the length of the
        // blank line.
        std::string line(static_cast<std::size_t>(kMaxSpeed.last), ' ');
        PutColumns(line, kName, Exact(m.name, width(kName), "motor name"));
        PutColumns(line, servo::kMotCnstRatedTorque, MotorNumber(m.ratedTorque, width(servo::kMotCnstRatedTorque)));
        PutColumns(line, servo::kMotCnstMaxTorquePercent,
                   MotorNumber(m.maxTorquePercent, width(servo::kMotCnstMaxTorquePercent)));
        // The columns without a value of their own get a zero and are not left blank, so that each
        // still holds a number.
        for (servo::MotorConstantColumns unused : {kUnused1, kUnused2, kUnused3, kUnused4})
            PutColumns(line, unused, MotorNumber(0, width(unused)));
        PutColumns(line, servo::kMotCnstInertia, MotorNumber(m.inertia, width(servo::kMotCnstInertia)));
        PutColumns(line, servo::kMotCnstPulsesPerRev, MotorNumber(m.pulsesPerRev, width(servo::kMotCnstPulsesPerRev)));
        PutColumns(line, servo::kMotCnstRatedTorqueAgain,
                   MotorNumber(m.ratedTorque, width(servo::kMotCnstRatedTorqueAgain)));
        PutColumns(line, kRatedSpeed, MotorNumber(m.ratedSpeed, width(kRatedSpeed)));
        PutColumns(line, kMaxSpeed, MotorNumber(m.maxSpeed, width(kMaxSpeed)));
        out += line + "\r\n";
    }
    return out;
}

std::string MotorIndexFile(const std::vector<ModelSet>& sets, const CommonTables& common) {
    // The names come from the same MotorList as the constants file, so line n of both files is the
    // same motor.
    std::string out;
    for (const MotorCatalogueEntry& m : MotorList(sets, common)) out += m.name + "\r\n";
    return out;
}

std::string MotorSeriesIndexFile(const std::vector<ModelSet>& sets, const CommonTables& common) {
    std::string out;
    for (const MotorCatalogueEntry& m : MotorList(sets, common)) {
        // The series is the text in front of the first digit: "AB-C13" gives "AB-C". For a name
        // without digits find_first_of returns npos and substr takes the whole name.
        const std::size_t digit = m.name.find_first_of("0123456789");
        const std::string series = m.name.substr(0, digit);
        out += Exact(m.name, 30, "motor name") + Exact(series, 15, "motor series") + "\r\n";
    }
    return out;
}

namespace {

// A table whose codes are not their positions would make the dialog write wrong codes.
void CheckChoiceCodes(std::span<const servo::NotchChoice> table, std::size_t limit, const char* what) {
    // The limit is the number of codes that fit the column of the file: 10 for one decimal digit,
    // 256 for two hexadecimal ones.
    if (table.empty() || table.size() > limit) throw GenError(std::string(what) + ": no room for the table's codes");
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k].code != static_cast<int>(k))
            throw GenError(std::string(what) + ": code " + std::to_string(table[k].code) + " at position " +
                           std::to_string(k));
}

std::string Padded(std::string text, std::size_t width) {
    // Refuses a text that is too long, then fills it with blanks. It counts the bytes of the
    // string as they are, which is enough for the numbers and short units used here.
    if (text.size() > width) throw GenError("choice text too long: " + text);
    text.resize(width, ' ');
    return text;
}

// A value with one decimal, without it when whole.
std::string Decimal1(double value) {
    // Rounds to one decimal: 8.5 gives "8.5" and 40 gives "40.0", which is cut to "40" below.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
}

}  // namespace

std::string NotchDepthChoiceFile(std::span<const servo::NotchChoice> table) {
    // Must come before the records are made: std::to_string puts the code in front of fixed
    // columns, and a code of two digits would shift them.
    CheckChoiceCodes(table, 10, "notch depth table");
    std::string out;
    for (const servo::NotchChoice& c : table)
        out += std::to_string(c.code) + " " + Padded(Decimal1(c.value) + "dB", 16) + "\r\n";
    return out;
}

std::string NotchFrequencyChoiceFile(std::span<const servo::NotchChoice> table) {
    CheckChoiceCodes(table, 256, "notch frequency table");
    std::string out;
    for (const servo::NotchChoice& c : table) {
        char code[8], whole[16];
        std::snprintf(code, sizeof code, "%02X", static_cast<unsigned>(c.code));
        // The rounded whole number follows the readable text in a field of its own, so the value
        // can be read without taking the text apart. It is there for the "Off" entry too.
        std::snprintf(whole, sizeof whole, "%4ld", std::lround(c.value));
        // From the threshold on, a value stands for a notch that is switched off and is shown as a
        // word. Padding to 10 columns keeps the number behind it in place.
        const std::string text = c.value >= servo::kCodedNotchOffHz ? "Off" : Decimal1(c.value) + "Hz";
        out += std::string(code) + " " + Padded(text, 10) + "  " + Padded(whole, 4) + "\r\n";
    }
    return out;
}

std::string MotorTorqueTableFile(const std::vector<ModelSet>& sets) {
    // Prints up to six decimals and strips the zeros at the end: "3.500000" becomes "3.5" and
    // "100.000000" becomes "100.", then "100". The point stops the stripping, so zeros before it
    // are kept. A tiny negative value ends as "-0" and is written as "0".
    const auto number = [](double v) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6f", v);
        std::string text = buffer;
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text == "-0" ? std::string("0") : text;
    };
    std::vector<std::string> names;
    std::string out;
    for (const ModelSet& s : sets) {
        std::string name = s.model.motorType;
        // A comma or a quote in the name would break the comma-separated line. Such a motor is
        // left out without an error, as is a model without a motor name.
        if (name.empty() || name.find(',') != std::string::npos || name.find('"') != std::string::npos) continue;
        // The name is changed before the search for duplicates, so two motors whose names differ
        // just in this prefix give one row. The model that comes first supplies the values.
        if (name.compare(0, 5, "MT-PA") == 0) name = "MT-PB" + name.substr(5);
        if (std::find(names.begin(), names.end(), name) != names.end()) continue;
        names.push_back(name);
        const svcomm::PlantMotor& m = s.model.motor;
        // The order of the values is the order of the columns in the file. The row flag is turned
        // into a double so that it can share the array, and number prints it without decimals.
        const double values[19] = {m.ratedOutput,
                                   m.ratedCurrent,
                                   servo::MaxTorquePercent(m.ratedTorque, m.maxTorque),
                                   m.noLoadCurrent,
                                   m.ratedSpeed,
                                   m.maxSpeed,
                                   m.ratedTorque,
                                   m.maxTorque,
                                   m.ratedTorqueAtMaxSpeed,
                                   m.maxTorqueAtMaxSpeed,
                                   m.bendSpeed,
                                   m.bend1Speed,
                                   m.bend2Speed,
                                   m.bend2Torque,
                                   m.bend3Speed,
                                   m.bend3Torque,
                                   m.extraMaxTorqueAtMaxSpeed,
                                   m.extraBendSpeed,
                                   static_cast<double>(m.rowFlag)};
        std::string line = "\"" + name + "\"";
        for (double v : values) line += "," + number(v);
        out += line + "\r\n";
    }
    return out;
}

// Writes the definition file of the older series. The parameter number has 6 columns here, but
// just 3 in the conversion table and the sample file, so a longer number is refused there.
std::string OlderSeriesDefFile(const OlderSeriesDesc& series) {
    std::string out;
    for (const OlderSeriesParam& p : series.parameters) {
        AppendRecord(out,
                     Exact(p.number, 6, "older parameter number") + Exact(p.name, 29, "older parameter name") +
                         std::string(15, ' ') + Exact(p.range, 13, "older parameter range") +
                         Exact(p.initial, 6, "older initial value"),
                     71);
    }
    return out;
}

std::string ConversionTableFile(const OlderSeriesDesc& series, const std::vector<ModelSet>& sets) {
    // The symbols of the parameters the models define (a number kept for the maker is none).
    auto defined = [&](const std::string& symbol) {
        for (const ModelSet& s : sets) {
            for (const svcomm::GroupDef& g : s.model.groups) {
                for (int number = 1; number <= g.size; ++number) {
                    const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
                    // Symbols are compared in the form with two digits, such as "PA09". The Find
                    // call leaves out numbers that lie within the size of a group but have no
                    // parameter.
                    if (g.name + two == symbol && g.Find(number)) return true;
                }
            }
        }
        return false;
    };
    std::string out;
    // The leading records are copied as they are, padded to 22 columns, and must come before the
    // first conversion row.
    for (const std::string& leading : series.leadingRecords)
        AppendRecord(out, Exact(leading, 22, "leading record"), 24);
    for (const ConversionRow& r : series.conversion) {
        // Both ends of a row are checked: the source must be a parameter of the older series and
        // the target must exist on at least one model. It does not have to exist on all of them.
        bool known = false;
        for (const OlderSeriesParam& p : series.parameters) known = known || p.number == r.sourceNumber;
        if (!known) throw GenError("conversion row: the older series has no parameter " + r.sourceNumber);
        if (!defined(r.symbol)) throw GenError("conversion row: no model defines " + r.symbol);
        AppendRecord(out,
                     Exact(r.sourceNumber, 3, "source number") + "   " + Exact(r.sourcePositions, 2, "positions") +
                         "    " + Exact(r.symbol, 4, "symbol") + "    " + Exact(r.positions, 2, "positions"),
                     24);
    }
    return out;
}

// Writes a parameter file of the older series with the sample value of each parameter, in the
// order of the definitions.
std::string OlderSampleFile(const OlderSeriesDesc& series) {
    std::string out;
    for (const OlderSeriesParam& p : series.parameters) {
        AppendRecord(out,
                     Exact(p.number, 3, "older parameter number") + Exact(p.name, 29, "older parameter name") +
                         Exact(p.sample, 8, "sample value") + std::string(15, ' ') +
                         Exact(p.range, 13, "older parameter range"),
                     70);
    }
    return out;
}

// Computes the two tables of the velocity-loop window as text. One has a row for each response
// level from 1 on, the other a row for each step of the load-inertia ratio up to maxGd2.
// WriteDataFolder passes the largest values that any model allows.
VloopGainTableFiles VloopGainTables(int levels, double maxGd2) {
    if (levels < 32)
        throw GenError("svresptbl.dat: the level stepping reaches 32, the table only " + std::to_string(levels));
    // The row number grows with the logarithm of 1 + ratio. A ratio of 0 gives row 0, and a ratio
    // of 99 gives 63.5 x 2 = 127, so the table has the rows 0 to 127.
    const long lastRow = std::lround(63.5 * std::log10(1 + maxGd2));
    VloopGainTableFiles out;
    long largestR = 0;
    for (int level = 1; level <= levels; ++level) {
        const long r = servo::SvRespTableEntry(level);
        // Kept for the overflow check below: if the largest entry passes with a gain, the smaller
        // ones do too.
        largestR = std::max(largestR, r);
        out.resp += std::to_string(r) + "\r\n";
    }
    constexpr long long kLimit = 2147483647;
    for (long j = 0; j <= lastRow; ++j) {
        const long vg2 = servo::SvGainVg2TableEntry(static_cast<int>(j));
        const long vic = servo::kSvGainVicTableEntry;
        // The operands are widened before they are multiplied. Where long has 32 bits the product
        // would otherwise overflow before it could be compared with the limit.
        if (static_cast<long long>(largestR) * vg2 > kLimit || static_cast<long long>(largestR) * vic > kLimit)
            throw GenError("svgaintbl.dat: row " + std::to_string(j) + " needs more than 32 bits");
        // A row has nine values: the first gain once and the second one eight times.
        std::string line = std::to_string(vic);
        for (int k = 0; k < 8; ++k) line += "," + std::to_string(vg2);
        out.gain += line + "\r\n";
    }
    return out;
}

std::string FullyClosedParamListName(int type) { return "fcpara" + std::to_string(type) + ".dat"; }
std::string FullyClosedMonitorListName(int type) { return "fcmoni" + std::to_string(type) + ".dat"; }

namespace {

// Serves both the normal and the "re" list, which have the same columns. The list must come from
// ReadFullyClosed: the result of Find is used without a null test and the group number as a
// subscript into 16 digits, and both are checked there.
std::string ClosedLoopParamRecords(const ModelSet& set, const std::vector<FullyClosedParamDesc>& list) {
    std::string out;
    for (const FullyClosedParamDesc& p : list) {
        const svcomm::GroupDef& g = set.model.groups[static_cast<std::size_t>(GroupIndex(set.model, p.group))];
        std::string symbol = g.Find(p.number)->symbol;
        // Marks in the form of "*" are part of some symbols in the model but not of this file.
        std::erase(symbol, '*');
        static const char* kHex = "0123456789ABCDEF";
        // symbol, number, group name, blank, write flag "0", blank, group digit, blank, box.
        AppendRecord(out,
                     Left(symbol, 7) + Right(std::to_string(p.number), 3) + Left(p.group, 6) + " 0 " +
                         std::string(1, kHex[g.number]) + " " + Left("Text1", 7) + Left(std::to_string(p.box), 2),
                     32);
    }
    return out;
}

std::string ClosedLoopMonitorRecords(const std::vector<FullyClosedMonitorDesc>& list) {
    std::string out;
    int i = 0;
    for (const FullyClosedMonitorDesc& m : list) {
        // An entry with a special setting is written with the kind "ST" and that name; one without
        // is written as "DG" with its diagnosis number. If both are given, the special setting
        // wins.
        const std::string item =
            m.special.empty() ? Right(std::to_string(m.diagnosis), 2) : Exact(m.special, 2, "special setting name");
        AppendRecord(out,
                     Left(Right(std::to_string(i), 2), 3) + Exact(m.name, 50, "monitor item name") +
                         Exact(m.unit, 16, "monitor item unit") + "  " + " " + (m.special.empty() ? "DG" : "ST") + " " +
                         (m.clearLock ? "1" : "0") + " " + "  " + " " + item,
                     84);
        ++i;
    }
    return out;
}

}  // namespace

// set.fullyClosed must be filled, since it is read without a test. WriteDataFolder looks for a set
// that has it before it calls this or one of the three similar functions.
std::string FullyClosedParamList(const ModelSet& set) {
    return ClosedLoopParamRecords(set, set.fullyClosed->parameters);
}
std::string FullyClosedMonitorList(const ModelSet& set) { return ClosedLoopMonitorRecords(set.fullyClosed->monitor); }

std::string ReFullyClosedParamListName(int type) { return "repara" + std::to_string(type) + ".dat"; }
std::string ReFullyClosedMonitorListName(int type) { return "remoni" + std::to_string(type) + ".dat"; }
// Gives fourteen records for a list with the extra parameters, in which the last two show 0 and 1
// in the box column again.
std::string ReFullyClosedParamList(const ModelSet& set) {
    return ClosedLoopParamRecords(set, set.fullyClosed->reParameters);
}
std::string ReFullyClosedMonitorList(const ModelSet& set) {
    return ClosedLoopMonitorRecords(set.fullyClosed->reMonitor);
}

std::string FullyClosedPulseChoices() {
    // One kind of load-side encoder per value of the selection word's digit 2.
    static const char* kKinds[16] = {"ABZ-phase",    "Serial 2W",    "Serial 4W",    "ABS linear",
                                     "INC linear",   "ABS rotary",   "INC rotary",   "Sin/cos 1Vpp",
                                     "Resolver",     "SSI",          "Serial ABS-H", "Serial INC-H",
                                     "Magnetic ABS", "Magnetic INC", "Optical ABS",  "Optical INC"};
    std::string out;
    // The position in the array is the code, so an entry cannot be moved without changing its
    // meaning.
    for (int code = 0; code < 16; ++code)
        AppendRecord(out, Left(std::to_string(code), 4) + Exact(kKinds[code], 12, "encoder kind"), 18);
    return out;
}

std::string FullyClosedAlarmChoices() {
    static const char* kModes[4] = {"No check", "Speed deviation", "Position deviation", "Speed and position"};
    std::string out;
    // As with the encoder kinds, the code is the position in the array, here 0 to 3.
    for (int code = 0; code < 4; ++code)
        AppendRecord(out, Left(std::to_string(code), 4) + Exact(kModes[code], 26, "detection mode"), 32);
    return out;
}

// Writes the whole data folder, which must already exist. Files of a model are written inside the
// loop over the sets, while the index files that cover all models are collected in strings and
// written afterwards. An exception stops the run at once and leaves the files written so far, so a
// folder from a failed run is incomplete.
void WriteDataFolder(const std::vector<ModelSet>& sets, const CommonTables& common, const std::filesystem::path& dir) {
    WriteFile(dir / "MOTTRQ.DAT", MotorTorqueTableFile(sets));
    if (!common.olderSeries.parameters.empty()) {
        WriteFile(dir / "parKBa00.dat", OlderSeriesDefFile(common.olderSeries));
        WriteFile(dir / "PrCnvKAKC.dat", ConversionTableFile(common.olderSeries, sets));
        // A stream does not create folders, so this one has to be made before the sample file is
        // written.
        std::filesystem::create_directories(dir / "samples");
        WriteFile(dir / "samples" / "older.prm", OlderSampleFile(common.olderSeries));
    }
    WriteFile(dir / "MotCnst.dat", MotorConstantFile(sets, common));
    // A description that holds nothing but the further items, so that MonitorItemRecords can
    // format them in the same layout as a model's own.
    svcomm::ModelDescription further;
    further.monitorItems = common.functionDisplayItems;
    WriteFile(dir / "DidoFuncMoni.dat", MonitorItemRecords(further));
    WriteFile(dir / "motidx.dat", MotorIndexFile(sets, common));
    WriteFile(dir / "MotIndexForADGS.dat", MotorSeriesIndexFile(sets, common));
    // The linear form's simulation writes the same traces in the same units.
    WriteFile(dir / "ANAINF2OffGs.Dat", OffGsChannelFile());
    WriteFile(dir / "ANAINF2OffGsLin.Dat", OffGsChannelFile());
    WriteFile(dir / "tunNHFdB.dat", NotchDepthChoiceFile(servo::kCodedNotchDepthDb));
    // The depths of notches 1 and 2, which the notch filter dialog lists and the auto tuning
    // window shows: the same codes, the same records.
    WriteFile(dir / "tunNHDb.dat", NotchDepthChoiceFile(servo::kCodedNotchDepthDb));
    WriteFile(dir / "tunNHFf.dat", NotchFrequencyChoiceFile(servo::kCodedNotchFrequencyHz));
    WriteFile(dir / "tunNHFf_KD.dat", NotchFrequencyChoiceFile(servo::kCodedNotchFrequencyHzFine));
    for (const SeriesList& list : common.seriesLists) WriteFile(dir / list.file, SeriesListRecords(list, sets));
    {
        // The velocity-loop window's gain tables reach every level (PA9) and load-inertia ratio
        // (PB6) a shipped model admits.
        int levels = 32;
        double maxGd2 = 0;
        for (const ModelSet& s : sets) {
            const svcomm::ModelDescription& m = s.model;
            // Each model must have the groups PA and PB, or GroupIndex throws. The parameters
            // themselves may be missing and then have no influence on the size of the tables.
            if (const svcomm::ParameterDef* p = m.groups[static_cast<std::size_t>(GroupIndex(m, "PA"))].Find(9))
                levels = std::max(levels, static_cast<int>(p->max));
            if (const svcomm::ParameterDef* p = m.groups[static_cast<std::size_t>(GroupIndex(m, "PB"))].Find(6))
                maxGd2 = std::max(maxGd2, static_cast<double>(p->max) / std::pow(10.0, p->decimals));
        }
        const VloopGainTableFiles tables = VloopGainTables(levels, maxGd2);
        WriteFile(dir / "svresptbl.dat", tables.resp);
        WriteFile(dir / "svgaintbl.dat", tables.gain);
    }
    std::string kinds, multiKinds, paramIdx, monitorIdx, funcDevI, funcDevO, dioIdx, dioMapIdx, difMap, dofMap, anaInf,
        graphAna, graphAnaMlt, commFile, rdTime, pointIdx, analogCounts, statusIdx;
    // Sets the length of the files in which the record number is the type.
    int highestType = 0;
    for (const ModelSet& s : sets) {
        const svcomm::ModelDescription& m = s.model;
        highestType = std::max(highestType, m.type);
        WriteModelFiles(s, dir);
        // Used for the names that depend on the type alone. Names that contain the sub-kind are
        // taken from n in the loop over the kinds.
        const ModelFileNames shared = FileNamesFor(m.type, s.kinds.front().subKind);
        WriteFile(dir / shared.dioParams, DioParamListFile(s));
        WriteFile(dir / shared.diPinMap, PinMapFile(m.pins.inputs, false, true));
        WriteFile(dir / shared.doPinMap, PinMapFile(m.pins.outputs, false, false));
        WriteFile(dir / shared.inputDevices, DeviceFunctionFile(m.inputFunctions, true));
        WriteFile(dir / shared.outputDevices, DeviceFunctionFile(m.outputFunctions, false));
        commFile += Right(std::to_string(m.type), 2) + " " + shared.commonTable + "\r\n";
        WriteFile(dir / shared.commonTable, CommandTable(m));
        for (const KindEntry& k : s.kinds) {
            const std::string typeSub = Right(std::to_string(m.type), 2) + " " + std::to_string(k.subKind);
            AppendRecord(kinds, typeSub + " " + Left(k.name, 24) + Left(k.stationLabel, 24), 55);
            AppendRecord(multiKinds,
                         typeSub + "  " + Exact(k.boardCode, 4, "board code") + " " + Exact(k.hostCode, 4, "host code"),
                         17);
            ModelFileNames n = FileNamesFor(m.type, k.subKind);
            // The graph's monitor signal files of this sub-kind.
            WriteFile(dir / n.difMap, DigitalMap(m.digitalList1));
            WriteFile(dir / n.dofMap, DigitalMap(m.digitalList2));
            WriteFile(dir / n.anaInf, AnalogInfo(m));
            WriteFile(dir / n.graphAna, SignalTexts(m));
            WriteFile(dir / n.graphAnaMlt, AnalogDefinitions(m));
            // The status window's bit layout: type, sub-kind, the file name in 23 characters.
            WriteFile(dir / n.statusBits, StatusBitFile(m.statusWords));
            AppendRecord(statusIdx, typeSub + "   " + Exact(n.statusBits, 23, "status layout file"), 32);
            AppendRecord(analogCounts, typeSub + " " + Right(std::to_string(m.analogSignals.size()), 4), 11);
            // Index files with the full key need one record per kind and flag: three kinds with
            // two flags give six records in each.
            for (int buffer : s.bufferFlags) {
                const std::string key = Key(m.type, k.subKind, buffer);
                AppendRecord(paramIdx,
                             key + Left(shared.paramDef, 20) + Left(shared.paramGroup, 20) +
                                 Left(shared.paramBlock, 20) + Left(shared.basicSettings, 20) +
                                 Left(shared.paramWords, 20),
                             111);
                // Three names follow the key here: the item file, the slot file and the special
                // settings, in 20, 24 and 25 columns.
                AppendRecord(monitorIdx,
                             key + Left(n.monitorItems, 20) + Left(n.ioDisplay, 24) + Left(shared.specialSettings, 25),
                             80);
                AppendRecord(funcDevI, key + Left(shared.inputDevices, 20), 31);
                AppendRecord(funcDevO, key + Left(shared.outputDevices, 20), 31);
                AppendRecord(dioIdx, key + Left(shared.dioParams, 20), 31);
                AppendRecord(dioMapIdx, key + Left(shared.diPinMap, 20) + Left(shared.doPinMap, 20), 51);
                AppendRecord(difMap, key + Left(n.difMap, 20), 31);
                AppendRecord(dofMap, key + Left(n.dofMap, 20), 31);
                AppendRecord(anaInf, key + " " + Left(n.anaInf, 30), 42);
                AppendRecord(graphAna, key + " " + Left(n.graphAna, 30), 42);
                AppendRecord(graphAnaMlt, key + " " + Left(n.graphAnaMlt, 30), 42);
            }
            // Written for models with a time of their own; the others are covered by the default
            // record that is put in front of rdTime below.
            if (s.waitTime) {
                AppendRecord(rdTime,
                             Right(std::to_string(m.type), 2) + " " + std::to_string(k.subKind) + "   " +
                                 Right(std::to_string(*s.waitTime), 2),
                             11);
            }
            // Comma-separated with quoted texts, so there is no fixed length to check. It has one
            // line per kind and does not depend on the buffer flag.
            pointIdx += std::to_string(m.type) + "," + std::to_string(k.subKind) + "," +
                        std::to_string(s.pointTable.points) + "," + std::to_string(s.pointTable.columns) + ",\"" +
                        s.pointTable.stmGroup + "\",\"" + s.pointTable.stmNumber + "\",\"" + shared.pointTemplate +
                        "\",\"" + shared.pointRange + "\",\"" + shared.stmList + "\"\r\n";
        }
    }
    WriteFile(dir / "kindsdsp.dat", kinds);
    // The fully closed loop window's index files: record n names the lists of type n (blank for a
    // type without the function).
    {
        std::string paraIdx, moniIdx, reParaIdx, reMoniIdx;
        // Starts at 1 and leaves no number out, because the record number is the type. A type
        // without lists gets 18 blanks and CR LF.
        for (int type = 1; type <= highestType; ++type) {
            const auto it = std::find_if(sets.begin(), sets.end(), [&](const ModelSet& s) {
                return s.model.type == type && s.model.special == 0 && s.fullyClosed;
            });
            // The variant's lists are dealt with first, since the branch below leaves the loop
            // body early for a type without the function. The test for end() has to stand before
            // the iterator is used.
            if (it != sets.end() && !it->fullyClosed->reParameters.empty()) {
                AppendRecord(reParaIdx, Exact(ReFullyClosedParamListName(type), 18, "list name"), 20);
                AppendRecord(reMoniIdx, Exact(ReFullyClosedMonitorListName(type), 18, "list name"), 20);
                WriteFile(dir / ReFullyClosedParamListName(type), ReFullyClosedParamList(*it));
                WriteFile(dir / ReFullyClosedMonitorListName(type), ReFullyClosedMonitorList(*it));
            } else {
                AppendRecord(reParaIdx, Left("", 18), 20);
                AppendRecord(reMoniIdx, Left("", 18), 20);
            }
            if (it == sets.end()) {
                AppendRecord(paraIdx, Left("", 18), 20);
                AppendRecord(moniIdx, Left("", 18), 20);
                continue;
            }
            AppendRecord(paraIdx, Exact(FullyClosedParamListName(type), 18, "list name"), 20);
            AppendRecord(moniIdx, Exact(FullyClosedMonitorListName(type), 18, "list name"), 20);
            WriteFile(dir / FullyClosedParamListName(type), FullyClosedParamList(*it));
            WriteFile(dir / FullyClosedMonitorListName(type), FullyClosedMonitorList(*it));
        }
        WriteFile(dir / "fcppara.idx", paraIdx);
        WriteFile(dir / "fcmonitor.idx", moniIdx);
        WriteFile(dir / "reppara.idx", reParaIdx);
        WriteFile(dir / "remonitor.idx", reMoniIdx);
        WriteFile(dir / "fctpls.dat", FullyClosedPulseChoices());
        WriteFile(dir / "fctal42.dat", FullyClosedAlarmChoices());
    }
    // Amplifier classes: one record per model row and class value it offers.
    std::string classes;
    for (const ModelSet& s : sets) {
        for (const KindEntry& k : s.kinds) {
            for (int buffer : s.bufferFlags) {
                std::string name;
                for (const auto& [value, text] : common.classNames) {
                    // The search goes on after a match, so the last name given for a value counts.
                    // A value without a name leaves the field blank.
                    if (value == buffer) name = text;
                }
                AppendRecord(classes,
                             Right(std::to_string(s.model.type), 2) + " " + std::to_string(k.subKind) + " " +
                                 Exact(std::to_string(buffer), 1, "class value") + " " + Left(name, 22),
                             31);
            }
        }
    }
    WriteFile(dir / "clsdisp.dat", classes);
    WriteFile(dir / "MltKindCd.dat", multiKinds);
    WriteFile(dir / "paramet.idx", paramIdx);
    WriteFile(dir / "monitor.idx", monitorIdx);
    WriteFile(dir / "funcdevi.idx", funcDevI);
    WriteFile(dir / "funcdevo.idx", funcDevO);
    WriteFile(dir / "didopr.idx", dioIdx);
    WriteFile(dir / "diomap.idx", dioMapIdx);
    WriteFile(dir / "DiOnFunc.dat", DiOnFuncFile(sets));
    // Throws if the models disagree about the diagnosis pins. The reference points into sets,
    // which lives longer than this function.
    const svcomm::DiagnosisPinTables& diagnosisPins = SharedDiagnosisPins(sets);
    WriteFile(dir / "AmpChkPin.dat", DiagnosisPinFile(diagnosisPins.run));
    WriteFile(dir / "AmpChkDetl.dat", DiagnosisPinFile(diagnosisPins.detail));
    WriteFile(dir / "difmap.idx", difMap);
    WriteFile(dir / "dofmap.idx", dofMap);
    WriteFile(dir / "ANAINF2.idx", anaInf);
    WriteFile(dir / "GraphAna.idx", graphAna);
    WriteFile(dir / "GraphAnaMlt.idx", graphAnaMlt);
    WriteFile(dir / "ANAINF2Num.dat", analogCounts);
    WriteFile(dir / "commfile.idx", commFile);
    WriteFile(dir / "PointTbl.idx", pointIdx);
    WriteFile(dir / "CmdStt.idx", statusIdx);
    // The default wait time first, so that a model's own record wins.
    WriteFile(dir / "RdTime.dat", [&] {
        std::string all;
        // "** 0" takes the place of type and sub-kind in this record. Its 7 characters and 2
        // columns for the time make 9, and CR LF makes 11, like the records of the models.
        AppendRecord(all, "** 0   " + Right(std::to_string(common.defaultWaitTime), 2), 11);
        return all + rdTime;
    }());

    // Device-assignment parameters: one column group per amplifier type 20-25.
    std::string funcDev;
    static const char* kRangeLabels[5] = {"Input devices", "Output devices", "Auto selection", "Unit inputs",
                                          "Unit outputs"};
    // Ten records for five ranges: entry / 2 picks the range, and an odd entry gives its last
    // number instead of the first. Entry 5 is the end of range 2, the automatic selection.
    for (int entry = 0; entry < 10; ++entry) {
        std::string record = Left(std::string(kRangeLabels[entry / 2]) + (entry % 2 ? " end" : " start"), 16);
        for (int type = 20; type <= 25; ++type) {
            // These blanks stay for a type without a model, so each type keeps its nine columns.
            // 16 + 6 x 9 = 70, and CR LF makes 72.
            std::string groupChar = " ", number = "  ";
            for (const ModelSet& s : sets) {
                if (s.model.type != type || s.deviceRanges.empty()) continue;
                const DeviceRange& r = s.deviceRanges[static_cast<std::size_t>(entry / 2)];
                const svcomm::GroupDef& g = s.model.groups[static_cast<std::size_t>(GroupIndex(s.model, r.group))];
                // There is one column for the group, so a group number of two digits is refused.
                groupChar = Exact(std::to_string(g.number), 1, "device parameter group");
                number = Right(std::to_string(entry % 2 ? r.last : r.first), 2);
            }
            record += "     " + groupChar + " " + number;
        }
        AppendRecord(funcDev, record, 72);
    }
    WriteFile(dir / "ParaFuncDev.dat", funcDev);

    // Extension units.
    std::string units, unitMonitor, unitDioIdx, unitMapIdx;
    // Built once, because each unit gets the same list. Making it here also checks that the models
    // agree about the unit ranges, on which CheckUnitPins relies.
    const std::string unitDioList = UnitDioParamListFile(sets);
    for (const UnitDesc& u : common.units) {
        // The number of further cards counts all of them, but the record has room for the name of
        // the first one.
        AppendRecord(units,
                     Right(std::to_string(u.number), 2) + "  " + Right(std::to_string(u.typeCode), 2) + "    " +
                         Left(u.optionCard, 20) + " " + Left(u.displayName, 20) + " " +
                         Right(std::to_string(u.furtherCards.size()), 2) + " " +
                         Left(u.furtherCards.empty() ? "" : u.furtherCards.front(), 20),
                     77);
        // A unit with type code 0 appears in the unit list and gets no files or index records of
        // its own.
        if (u.typeCode != 0) {
            // Has the columns of monitor.idx, with just the slot file filled in.
            AppendRecord(unitMonitor,
                         Key(u.typeCode, 0, 0) + Left("", 20) + Left(FileNamesFor(u.typeCode, 0).unitIoDisplay, 24) +
                             Left("", 25),
                         80);
            WriteFile(dir / FileNamesFor(u.typeCode, 0).unitIoDisplay, UnitIoDisplaySlotRecords(u, sets));
            // The extension-unit display reads the fixed names of the I/O extension unit.
            if (u.typeCode == 1) {
                WriteFile(dir / "devifixd0100.dat", FixedNameRecords(u.pins.inputs));
                WriteFile(dir / "devofixd0100.dat", FixedNameRecords(u.pins.outputs));
            }
            const std::string listName = FileNamesFor(u.typeCode, 0).unitDioParams;
            // Units with the same type code have the same file names. Looking for the name in the
            // index built so far writes the index records and the files once, for the first such
            // unit.
            if (unitDioIdx.find(listName) == std::string::npos) {
                AppendRecord(unitDioIdx, Key(u.typeCode, 0, 0) + Left(listName, 20), 31);
                WriteFile(dir / listName, unitDioList);
                const ModelFileNames n = FileNamesFor(u.typeCode, 0);
                CheckUnitPins(u, sets);
                AppendRecord(unitMapIdx, Key(u.typeCode, 0, 0) + Left(n.unitDiPinMap, 20) + Left(n.unitDoPinMap, 20),
                             51);
                WriteFile(dir / n.unitDiPinMap, PinMapFile(u.pins.inputs, true, true));
                WriteFile(dir / n.unitDoPinMap, PinMapFile(u.pins.outputs, true, false));
            }
        }
    }
    WriteFile(dir / "UnitTypeLst.dat", units);
    WriteFile(dir / "MONIUNT.idx", unitMonitor);
    WriteFile(dir / "didoprunt.idx", unitDioIdx);
    WriteFile(dir / "diomapUNT.idx", unitMapIdx);

    std::string words;
    // Both words may be cut to 26 columns by Left; the baud rates below are refused when they do
    // not fit.
    for (const auto& [from, to] : common.wordSubstitutions) {
        AppendRecord(words, Left(from, 26) + Left(to, 26), 54);
    }
    WriteFile(dir / "ChgLNRWd.dat", words);

    std::string bauds;
    for (const auto& [index, rate] : common.bauds) {
        AppendRecord(bauds, Right(std::to_string(index), 3) + " " + Right(std::to_string(rate), 8), 14);
    }
    WriteFile(dir / "bolatdsp.dat", bauds);

    // Test-signal bit numbers, record number = amplifier type; types without a description get 0.
    std::string bits;
    for (int type = 1; type <= highestType; ++type) {
        std::string record;
        // Stays null for a type number without a model. Its record is filled with zeros, so that
        // the types behind it keep their record numbers.
        const ModelSet* found = nullptr;
        for (const ModelSet& s : sets) {
            if (s.model.type == type) found = &s;
        }
        for (int i = 0; i < 11; ++i)
            record += Right(std::to_string(found ? found->testSignalBits[static_cast<std::size_t>(i)] : 0), 3);
        AppendRecord(bits, record, 35);
    }
    WriteFile(dir / "bitpos.dat", bits);

    WriteHelpFiles(sets, dir);
}

// Loads the descriptions of special models. Each goes through LoadModelSet and must pass the same
// checks as a normal model before its "special" section is read.
std::vector<SpecialSetDesc> LoadSpecialSets(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error code form does not throw. A folder that does not exist gives no entries, and the
    // result is an empty list, which WriteSpecialSets accepts.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<SpecialSetDesc> sets;
    for (const auto& f : files) {
        SpecialSetDesc d;
        d.set = LoadModelSet(f);
        // Without the section this is an empty object. The first at() below then throws, so a
        // description without it is refused with the file name.
        const json special = svcomm::ReadDescriptionJson(f).value("special", json::object());
        try {
            d.number = special.at("number").get<int>();
            d.modelName = special.at("modelName").get<std::string>();
            // The code falls back on the name, which must therefore be read first.
            d.modelCode = special.value("modelCode", d.modelName);
            d.folder = special.at("folder").get<std::string>();
            d.version = special.value("version", "");
        } catch (const json::exception& e) {
            throw GenError(f.string() + ": special: " + e.what());
        }
        if (d.number <= 0 || d.number > 9999) throw GenError(f.string() + ": special number out of 1..9999");
        // The folder lies inside the data folder, as a relative path with "\\" separators.
        if (d.folder.empty() || d.folder.find(':') != std::string::npos || d.folder.front() == '\\' ||
            d.folder.find("..") != std::string::npos)
            throw GenError(f.string() + ": special folder must be a relative path inside the data folder");
        sets.push_back(std::move(d));
    }
    return sets;
}

// Gives each special set a folder of its own and adds it to a catalogue and to a list of needed
// files. dir must be the folder that WriteDataFolder has filled, since the list is made from the
// files found there.
void WriteSpecialSets(const std::vector<SpecialSetDesc>& specials, const std::filesystem::path& dir) {
    // Without special sets neither of the two files is written.
    if (specials.empty()) return;
    std::string catalogue, setFiles;
    for (const SpecialSetDesc& d : specials) {
        const svcomm::ModelDescription& m = d.set.model;
        // The first kind stands for the set here; further kinds get no catalogue line.
        const int subKind = d.set.kinds.front().subKind;
        auto quoted = [](const std::string& t) { return "\"" + t + "\""; };
        catalogue += std::to_string(m.type) + "," + std::to_string(subKind) + "," + quoted(d.modelName) + "," +
                     std::to_string(d.number) + "," + quoted(d.modelCode) + ",,,,,,,,,,," + quoted(d.folder) + "\r\n";
        // The catalogue keeps the backslashes of the description. The path used here gets forward
        // slashes, which std::filesystem takes as separators on every platform.
        std::string relative = d.folder;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path folder = dir / relative;
        std::filesystem::create_directories(folder);
        // The set's own files: the model files of its type written from the variant.
        WriteModelFiles(d.set, folder);
        WriteFile(folder / "VERSION_TOKU.dat",
                  text::ToCodePage(std::to_string(d.number) + " " + d.modelName + "\r\n" + d.version + "\r\n", kAnsi));
        // The data-folder files the model needs besides: every generated file of its type and
        // sub-kind that the set does not bring itself.
        const ModelFileNames n = FileNamesFor(m.type, subKind);
        std::vector<std::string> names;
        for (const std::string* name :
             {&n.paramDef,     &n.paramGroup,    &n.paramBlock,      &n.basicSettings, &n.paramWords,
              &n.monitorItems, &n.ioDisplay,     &n.specialSettings, &n.inputDevices,  &n.outputDevices,
              &n.difMap,       &n.dofMap,        &n.anaInf,          &n.graphAna,      &n.graphAnaMlt,
              &n.commonTable,  &n.pointTemplate, &n.pointRange,      &n.stmList,       &n.dioParams}) {
            if (name->empty() || std::find(names.begin(), names.end(), *name) != names.end()) continue;
            // A file that was not written for this type, such as the basic settings of a model
            // without those lists, is left out, so the list names nothing that is missing.
            if (std::filesystem::exists(dir / *name)) names.push_back(*name);
        }
        // The names repeat for each buffer flag, as the flag is part of the key.
        for (int buffer : d.set.bufferFlags) {
            for (const std::string& name : names) {
                AppendRecord(setFiles,
                             Right(std::to_string(m.type), 2) + " " + std::to_string(subKind) + " " +
                                 std::to_string(buffer) + "    " + Left(name, 30),
                             42);
            }
        }
    }
    WriteFile(dir / "KINDSDSP_TOKU.dat", text::ToCodePage(catalogue, kAnsi));
    WriteFile(dir / "SpFile.idx", setFiles);
}

namespace {

// A screen-text line number: two digits, or a letter for the tens past 99; -1 when it is neither.
int ScreenTextLineNumber(const std::string& key) {
    const char tens = key[2], ones = key[3];
    if (!std::isdigit(static_cast<unsigned char>(ones))) return -1;
    if (std::isdigit(static_cast<unsigned char>(tens))) return (tens - '0') * 10 + (ones - '0');
    if (tens >= 'A' && tens <= 'Z') return (tens - 'A' + 10) * 10 + (ones - '0');
    return -1;
}

std::string ScreenTextKey(const std::string& block, int number) {
    // The reverse of ScreenTextLineNumber, used for the message: 99 gives "99", 100 gives "A0" and
    // 103 gives "A3".
    const int tens = number / 10;
    const char t = static_cast<char>(tens < 10 ? '0' + tens : 'A' + (tens - 10));
    return block + t + static_cast<char>('0' + number % 10);
}

}  // namespace

void CheckScreenTextBlocks(const std::string& fileText, const std::string& fileName) {
    // Checks that the lines of each block are numbered 1, 2, 3 and so on without a gap or a
    // repeat. The empty start value matches no key, so the first line of a file has to be number
    // 1.
    std::string block;
    int previous = 0;
    int lineNo = 0;
    std::size_t at = 0;
    while (at < fileText.size()) {
        std::size_t end = fileText.find('\n', at);
        // Takes the rest of the text as the last line when the file does not end with a line feed.
        if (end == std::string::npos) end = fileText.size();
        std::string line = fileText.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line too short for a key is passed over and does not disturb the numbering. It has
        // been counted in lineNo already, so the messages name the right line.
        if (line.size() < 4) continue;
        const std::string key = line.substr(0, 4);
        const int number = ScreenTextLineNumber(key);
        if (number < 0)
            throw GenError(fileName + " line " + std::to_string(lineNo) + ": \"" + key + "\" has no line number");
        const bool sameBlock = key.compare(0, 2, block) == 0;
        // A change of block starts again at 1. Only the line before is remembered, so a block that
        // comes back after another one is also expected to begin at 1.
        const int expected = sameBlock ? previous + 1 : 1;
        if (number != expected)
            throw GenError(fileName + " line " + std::to_string(lineNo) + ": \"" + key + "\" where \"" +
                           ScreenTextKey(key.substr(0, 2), expected) +
                           "\" belongs (a form counts its block's lines: the rest would shift)");
        block = key.substr(0, 2);
        previous = number;
    }
}

// Runs CheckScreenTextBlocks over each file named in the index of the folder and stops at the
// first error.
void CheckScreenTextFiles(const std::filesystem::path& folder) {
    std::ifstream index(folder / "dispchr.idx", std::ios::binary);
    // A folder without the index has no screen texts to check, which is not an error. A file that
    // the index names must exist, however.
    if (!index) return;
    for (std::string record; std::getline(index, record);) {
        if (!record.empty() && record.back() == '\r') record.pop_back();
        // The file name starts at the eighth character, so a shorter record has none. This also
        // keeps substr below from starting behind the end of the text.
        if (record.size() < 8) continue;
        std::string name = record.substr(7, 23);
        // For a field of blanks find_last_not_of returns npos, and adding 1 wraps to 0. The whole
        // name is then erased and the record is skipped by the next line.
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.empty()) continue;
        std::ifstream in(folder / name, std::ios::binary);
        if (!in) throw GenError("screen-text file " + name + " named in dispchr.idx is missing");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CheckScreenTextBlocks(text, name);
    }
}

}  // namespace twr::datagen
