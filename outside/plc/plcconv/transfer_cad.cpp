// The code converter's CAD data: the model's CAD container, a text holding a program as an
// instruction list and its device comments, to and from a common program and a common comment
// block. The container, lines ended by a line feed:
//   CAD <CAD type> <data type>        data type 1 a program, 2 comments, 3 both
//   [PROGRAM]                          then the instruction list (data types 1 and 3)
//   [COMMENTS]                         then per comment "<device> <comment>" (data types 2 and 3)
#include <cstring>
#include <sstream>

#include "outside/plc/plcconv/converter.h"

#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

constexpr std::int32_t kMaxCad = 1 << 22;
constexpr const char* kProgramSection = "[PROGRAM]";
constexpr const char* kCommentSection = "[COMMENTS]";

bool ValidTypes(PLC_I cadType, PLC_I dataType) {
    return cadType >= 0 && cadType <= 0xFFFF && dataType >= 1 && dataType <= 3;
}

// The lines of a text ended by line feeds; false when the last line has none.
bool Lines(const std::string& text, std::vector<std::string>& lines) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

}  // namespace
}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

// The container to the common program and the common comment block, two passes with two targets;
// a part the data type leaves out has size 0.
extern "C" int32_t ChangeCADToTesselData(PLC_H h, PLC_I cadType, PLC_I dataType, PLC_I size, PLC_P cad,
                                         PLC_IP programSize, PLC_P programTarget, PLC_IP commentSize,
                                         PLC_P commentTarget, PLC_P rangeTable) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!cad || !programSize || !commentSize || size < 0 || size > kMaxCad || !ValidTypes(cadType, dataType))
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->errorOffset = 0;
    const std::string text(static_cast<const char*>(cad), static_cast<std::size_t>(size));
    std::vector<std::string> lines;
    if (!Lines(text, lines) || lines.empty() ||
        lines[0] != "CAD " + std::to_string(cadType) + " " + std::to_string(dataType))
        return PLC_CONV_INPUT;
    const bool hasProgram = dataType & 1, hasComments = dataType & 2;
    const auto fail = [&](std::size_t at, std::int32_t code) {
        in->errorOffset = static_cast<std::int32_t>(1 + at);  // the container's line, from 1
        return code;
    };
    // The sections in their order; `line` counts from 1 for the error offset.
    std::size_t line = 1;
    std::string list;
    if (hasProgram) {
        if (line >= lines.size() || lines[line] != kProgramSection) return fail(line, PLC_CONV_INPUT);
        for (++line; line < lines.size() && lines[line] != kCommentSection; ++line) list += lines[line] + "\n";
    }
    std::vector<DeviceComment> comments;
    if (hasComments) {
        if (line >= lines.size() || lines[line] != kCommentSection) return fail(line, PLC_CONV_INPUT);
        for (++line; line < lines.size(); ++line) {
            const std::string& l = lines[line];
            const std::size_t space = l.find(' ');
            const auto device = ParseDevice(l.substr(0, space));
            if (!device) return fail(line, PLC_CONV_DEVICE_KIND);
            DeviceComment c;
            c.code = static_cast<std::uint8_t>(device->code);
            c.number = device->number;
            c.text = space == std::string::npos ? std::string() : l.substr(space + 1);
            if (c.text.size() > 0xFFFF) return fail(line, PLC_CONV_INPUT);
            comments.push_back(std::move(c));
        }
    }
    if (line != lines.size()) return fail(line, PLC_CONV_INPUT);
    std::vector<std::uint8_t> program;
    if (hasProgram) {
        CommonProgram common;
        std::string error;
        if (!ParseProgram(list, common.program, error)) {
            // "line N: ...", counted in the container from its [PROGRAM] line
            return fail(1 + static_cast<std::size_t>(ErrorLine(error)), PLC_CONV_INPUT);
        }
        if (const std::int32_t code = CheckRange(*in, rangeTable, common.program)) return code;
        common.form = ListForm(common.program);
        if (!EncodeLayout(in->cpuType, common, program)) return PLC_CONV_INPUT;
    }
    const std::vector<std::uint8_t> block = hasComments ? CommonComments(comments) : std::vector<std::uint8_t>();
    if ((programTarget && *programSize < static_cast<std::int32_t>(program.size())) ||
        (commentTarget && *commentSize < static_cast<std::int32_t>(block.size())))
        return PLC_CONV_ARGUMENT;
    HandOut(program, programTarget, programSize);
    HandOut(block, commentTarget, commentSize);
    return 0;
}

// A common program and a common comment block to the container; the data type says which of the
// two it holds (the other may be absent).
extern "C" int32_t ChangeTesselToCADData(PLC_H h, PLC_I dataType, PLC_I cadType, PLC_I programSize, PLC_P program,
                                         PLC_I commentSize, PLC_P comment, PLC_IP size, PLC_P target,
                                         PLC_P rangeTable) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!size || !ValidTypes(cadType, dataType) || programSize < 0 || programSize > kMaxCad || commentSize < 0 ||
        commentSize > kMaxCad || ((dataType & 1) && !program) || ((dataType & 2) && !comment))
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    in->errorOffset = 0;
    std::string text = "CAD " + std::to_string(cadType) + " " + std::to_string(dataType) + "\n";
    if (dataType & 1) {
        CommonProgram common;
        if (!DecodeLayout(program, programSize, common)) return PLC_CONV_INPUT;
        if (const std::int32_t code = CheckRange(*in, rangeTable, common.program)) return code;
        text += std::string(kProgramSection) + "\n" + ProgramText(common.program);
    }
    if (dataType & 2) {
        std::vector<DeviceComment> comments;
        if (const std::int32_t code = ReadCommonComments(*in, static_cast<const std::uint8_t*>(comment),
                                                         static_cast<std::size_t>(commentSize), comments))
            return code;
        text += std::string(kCommentSection) + "\n";
        for (const auto& c : comments) {
            if (c.text.find_first_of("\r\n") != std::string::npos) return PLC_CONV_NOT_REPRESENTABLE;
            text +=
                DeviceText({static_cast<DeviceCode>(c.code), c.number}) + (c.text.empty() ? "" : " " + c.text) + "\n";
        }
    }
    return HandOut(std::vector<std::uint8_t>(text.begin(), text.end()), target, size);
}
