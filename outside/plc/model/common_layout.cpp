#include "outside/plc/model/common_layout.h"

#include <cstring>

namespace twr::plc {
namespace {

void CommonLayoutPut16(std::vector<std::uint8_t>& b, std::size_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

bool EncodeLayout(std::uint32_t cpuType, const CommonProgram& program, std::vector<std::uint8_t>& bytes) {
    if (program.comment.size() > kMaxComment || program.setValues.size() > kMaxSetValues) return false;
    bytes.assign(kLayoutHeader, 0xFF);
    bytes[0] = 64;
    bytes[1] = 0;
    bytes[2] = 34;  // the title item: its length and kind
    bytes[3] = 1;
    std::memset(bytes.data() + 4, ' ', 32);
    bytes[36] = 4;  // the CPU type item
    bytes[37] = 2;
    bytes[38] = static_cast<std::uint8_t>(cpuType);
    bytes[39] = static_cast<std::uint8_t>(cpuType >> 8);
    bytes[40] = 3;  // the program type item
    bytes[41] = 3;
    bytes[42] = program.programType;
    if (program.hasRange) {  // the step-range item of a part
        bytes[43] = 10;
        bytes[44] = 4;
        for (int k = 0; k < 4; ++k) {
            bytes[45 + k] = static_cast<std::uint8_t>(program.firstStep >> (8 * k));
            bytes[49 + k] = static_cast<std::uint8_t>(program.stepCount >> (8 * k));
        }
    }
    std::vector<std::uint8_t> block = {program.form, 0};
    CommonLayoutPut16(block, program.comment.size());
    block.insert(block.end(), program.comment.begin(), program.comment.end());
    CommonLayoutPut16(block, program.setValues.size());
    for (const auto& v : program.setValues) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        block.insert(block.end(), p, p + sizeof v);
    }
    for (const PlcDeviceName* d : {&program.timerSetDevice, &program.counterSetDevice}) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(d);
        block.insert(block.end(), p, p + sizeof *d);
    }
    if (program.section.size() > 0xFFFF) return false;
    CommonLayoutPut16(block, program.section.size());
    block.insert(block.end(), program.section.begin(), program.section.end());
    if (block.size() > 0xFFFF) return false;
    CommonLayoutPut16(bytes, block.size());
    bytes.insert(bytes.end(), block.begin(), block.end());
    const auto stream = EncodeStream(program.program);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return true;
}

bool DecodeLayout(const void* data, std::int64_t size, CommonProgram& program, bool whole) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < static_cast<std::int64_t>(kLayoutHeader + 2) || bytes[0] != 64 || bytes[1] != 0) return false;
    const std::size_t total = static_cast<std::size_t>(size);
    // The CPU type and program type items where their lengths put them.
    const std::size_t typeAt = 2 + bytes[2] + 2;
    if (typeAt >= kLayoutHeader || typeAt + bytes[typeAt - 2] >= kLayoutHeader) return false;
    const std::size_t length = bytes[kLayoutHeader] | static_cast<std::size_t>(bytes[kLayoutHeader + 1]) << 8;
    if (total - kLayoutHeader - 2 < length) return false;
    const std::uint8_t* block = bytes + kLayoutHeader + 2;
    std::size_t at = 0;
    const auto need = [&](std::size_t n) { return length - at >= n; };
    const auto get16 = [&]() {
        const std::size_t v = block[at] | static_cast<std::size_t>(block[at + 1]) << 8;
        at += 2;
        return v;
    };
    CommonProgram p;
    p.programType = bytes[typeAt + bytes[typeAt - 2]];
    // The items from byte 2 on, each {u8 length, u8 kind, ...}, end at a length 0 or 0xFF.
    for (std::size_t item = 2; item + 1 < kLayoutHeader && bytes[item] != 0 && bytes[item] != 0xFF;
         item += bytes[item]) {
        if (item + bytes[item] > kLayoutHeader) return false;
        if (bytes[item + 1] == 4 && bytes[item] == 10) {
            const auto get32 = [&](std::size_t at) {
                return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                       static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                       static_cast<std::uint32_t>(bytes[at + 3]) << 24;
            };
            p.hasRange = true;
            p.firstStep = get32(item + 2);
            p.stepCount = get32(item + 6);
        }
    }
    if (!need(4)) return false;
    p.form = block[0];
    at = 2;
    const std::size_t comment = get16();
    if (comment > kMaxComment || !need(comment + 2)) return false;
    p.comment.assign(reinterpret_cast<const char*>(block + at), comment);
    at += comment;
    const std::size_t values = get16();
    if (values > kMaxSetValues || !need(values * 6 + 12 + 2)) return false;
    p.setValues.resize(values);
    if (values) std::memcpy(p.setValues.data(), block + at, values * 6);
    at += values * 6;
    std::memcpy(&p.timerSetDevice, block + at, 6);
    std::memcpy(&p.counterSetDevice, block + at + 6, 6);
    at += 12;
    const std::size_t section = get16();
    if (!need(section) || length - at != section) return false;
    p.section.assign(block + at, block + at + section);
    const std::size_t code = kLayoutHeader + 2 + length;
    if (!DecodeStream(bytes + code, total - code, p.program) ||
        (whole && !p.hasRange && (p.program.instructions.empty() || p.program.instructions.back().op != Op::END)))
        return false;
    program = std::move(p);
    return true;
}

}  // namespace twr::plc
