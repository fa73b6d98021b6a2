// The ladder form of the code converter: a program drawn as a grid of chambers and back. The
// model's ladder has rungs of contacts in series and in parallel branches with one coil or
// instruction in the last column.
#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/plcconv/converter.h"

#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

// Chamber kinds (ucCirCode).
enum Chamber : std::uint8_t { kEmpty = 0, kLine = 1, kContact = 2, kOutput = 3 };
constexpr std::uint8_t kLinkDown = 0x01;  // ucBranch: a vertical link at the left edge down to the next row

// A rung's condition: a contact, or contacts in series or in parallel.
struct Node {
    enum Kind { kLeaf, kSeries, kParallel } kind = kLeaf;
    Instruction leaf;  // LD, LDI or a comparison
    std::int32_t step = 0;
    std::vector<Node> children;
    std::pair<int, int> key{0, 0};  // the top-left contact's row and column, orders parallel branches
    int Width() const {
        if (kind == kLeaf) return 1;
        int w = 0;
        for (const auto& c : children) w = kind == kSeries ? w + c.Width() : std::max(w, c.Width());
        return w;
    }
    int Height() const {
        if (kind == kLeaf) return 1;
        int h = 0;
        for (const auto& c : children) h = kind == kParallel ? h + c.Height() : std::max(h, c.Height());
        return h;
    }
};

Node Join(Node::Kind kind, Node a, Node b) {
    Node n;
    n.kind = kind;
    for (Node* part : {&a, &b}) {
        if (part->kind == kind)
            for (auto& c : part->children) n.children.push_back(std::move(c));
        else
            n.children.push_back(std::move(*part));
    }
    if (kind == Node::kParallel)
        std::stable_sort(n.children.begin(), n.children.end(),
                         [](const Node& x, const Node& y) { return x.key < y.key; });
    n.key = std::min(a.key, b.key);
    return n;
}

struct Rung {
    bool hasCondition = false;
    Node condition;
    Instruction output;
    std::int32_t step = 0;        // the rung's first step
    std::int32_t outputStep = 0;  // the output's step
};

// Splits a program into rungs; false with the index of the instruction the model's ladder cannot
// draw (an output without a condition of its own, a block instruction without its blocks).
bool Rungs(const Program& program, std::vector<Rung>& rungs, std::size_t& failed) {
    std::vector<Node> stack;
    std::int32_t step = 0, rungStep = 0;
    for (std::size_t i = 0; i < program.instructions.size(); ++i) {
        const Instruction& in = program.instructions[i];
        failed = i;
        const auto leaf = [&](Op op) {
            Node n;
            n.leaf = {op, in.operands};
            n.step = step;
            n.key = {static_cast<int>(i), 0};
            return n;
        };
        if (stack.empty()) rungStep = step;
        switch (in.op) {
        case Op::LD:
        case Op::LDI:
        case Op::LDEQ:
        case Op::LDLT:
        case Op::LDGT: stack.push_back(leaf(in.op)); break;
        case Op::AND:
        case Op::ANI:
        case Op::OR:
        case Op::ORI: {
            if (stack.empty()) return false;
            const bool inverted = in.op == Op::ANI || in.op == Op::ORI;
            const auto kind = in.op == Op::AND || in.op == Op::ANI ? Node::kSeries : Node::kParallel;
            stack.back() = Join(kind, std::move(stack.back()), leaf(inverted ? Op::LDI : Op::LD));
            break;
        }
        case Op::ANB:
        case Op::ORB: {
            if (stack.size() < 2) return false;
            Node b = std::move(stack.back());
            stack.pop_back();
            stack.back() =
                Join(in.op == Op::ANB ? Node::kSeries : Node::kParallel, std::move(stack.back()), std::move(b));
            break;
        }
        default: {
            Rung r;
            r.output = in;
            r.outputStep = step;
            r.step = rungStep;
            if (in.op == Op::END) {
                if (!stack.empty()) return false;
            } else {
                if (stack.size() != 1) return false;
                r.hasCondition = true;
                r.condition = std::move(stack.back());
                stack.clear();
            }
            rungs.push_back(std::move(r));
        }
        }
        step += Steps(in.op);
    }
    return stack.empty();
}

// The canonical instruction list of a condition: a block starts with its first contact, a contact
// joins with AND / OR, anything else as a block of its own with ANB / ORB.
void Emit(const Node& n, Program& out) {
    if (n.kind == Node::kLeaf) {
        out.instructions.push_back(n.leaf);
        return;
    }
    Emit(n.children[0], out);
    const bool series = n.kind == Node::kSeries;
    for (std::size_t k = 1; k < n.children.size(); ++k) {
        const Node& c = n.children[k];
        if (c.kind == Node::kLeaf && (c.leaf.op == Op::LD || c.leaf.op == Op::LDI)) {
            const bool inverted = c.leaf.op == Op::LDI;
            out.instructions.push_back(
                {series ? (inverted ? Op::ANI : Op::AND) : (inverted ? Op::ORI : Op::OR), c.leaf.operands});
        } else {
            Emit(c, out);
            out.instructions.push_back({series ? Op::ANB : Op::ORB, {}});
        }
    }
}

// The operand text of an instruction as the instruction list writes it ("X0", "T0 K10").
std::string OperandText(const Instruction& i) {
    Program one;
    one.instructions.push_back(i);
    std::string line = ProgramText(one);
    line.pop_back();  // the line feed
    const auto space = line.find(' ');
    return space == std::string::npos ? std::string() : line.substr(space + 1);
}

// The instruction of an operation and its operand text; false when they do not make one.
bool FromText(Op op, const std::string& text, Instruction& out) {
    Program one;
    std::string error;
    const std::string line = Mnemonic(op) + (text.empty() ? "" : " " + text);
    if (text.find_first_of(";\n\r") != std::string::npos || !ParseProgram(line, one, error) ||
        one.instructions.empty() || one.instructions[0].op != op)
        return false;
    out = one.instructions[0];
    return true;
}

// A drawn grid: chambers row by row and the operand texts.
struct Grid {
    int width = 0, rows = 0;
    std::vector<PlcChamberData> chambers;
    std::string text;
    PlcChamberData& At(int x, int y) { return chambers[static_cast<std::size_t>(y * width + x)]; }
    void Put(int x, int y, std::uint8_t kind, const Instruction& i, std::int32_t step) {
        PlcChamberData& c = At(x, y);
        c.ucCirCode = kind;
        c.usMcode = static_cast<std::uint16_t>(static_cast<int>(i.op) | static_cast<int>(i.operands.size()) << 8);
        c.usChamOff = static_cast<std::uint16_t>(text.size());
        c.usChamStep = static_cast<std::uint16_t>(step);
        text += OperandText(i);
        text += '\0';
    }
};

void Draw(const Node& n, Grid& g, int x, int y, int w) {
    if (n.kind == Node::kLeaf) {
        g.Put(x, y, kContact, n.leaf, n.step);
        for (int k = x + 1; k < x + w; ++k) g.At(k, y).ucCirCode = kLine;
    } else if (n.kind == Node::kSeries) {
        int at = x;
        for (const auto& c : n.children) {
            Draw(c, g, at, y, c.Width());
            at += c.Width();
        }
        for (; at < x + w; ++at) g.At(at, y).ucCirCode = kLine;
    } else {
        int at = y;
        for (std::size_t k = 0; k < n.children.size(); ++k) {
            Draw(n.children[k], g, x, at, w);
            if (k + 1 < n.children.size())
                for (int r = at; r < at + n.children[k].Height(); ++r) {
                    g.At(x, r).ucBranch |= kLinkDown;
                    g.At(x + w, r).ucBranch |= kLinkDown;
                }
            at += n.children[k].Height();
        }
    }
}

// Draws a program `width` chambers wide; false with the code and the failing step.
std::int32_t DrawProgram(const Program& program, int width, Grid& grid, std::int32_t& errorStep) {
    std::vector<Rung> rungs;
    std::size_t failed = 0;
    if (!Rungs(program, rungs, failed)) {
        errorStep = StepOf(program, failed);
        return PLC_CONV_NOT_REPRESENTABLE;
    }
    if (width < 2) return PLC_CONV_ARGUMENT;
    int rows = 0;
    for (const auto& r : rungs) {
        if (r.hasCondition && r.condition.Width() > width - 1) {
            errorStep = r.step;
            return PLC_CONV_NOT_REPRESENTABLE;
        }
        rows += r.hasCondition ? r.condition.Height() : 1;
    }
    grid.width = width;
    grid.rows = rows;
    grid.chambers.assign(static_cast<std::size_t>(width * rows + 1), PlcChamberData{});
    int y = 0;
    for (const auto& r : rungs) {
        if (r.hasCondition) Draw(r.condition, grid, 0, y, width - 1);
        grid.Put(width - 1, y, kOutput, r.output, r.outputStep);
        y += r.hasCondition ? r.condition.Height() : 1;
    }
    return 0;
}

// Union-find over the points of a rung: the left edges of its chambers.
struct Points {
    std::vector<int> parent;
    explicit Points(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int Root(int p) {
        return parent[static_cast<std::size_t>(p)] == p
                   ? p
                   : parent[static_cast<std::size_t>(p)] = Root(parent[static_cast<std::size_t>(p)]);
    }
    void Join(int a, int b) { parent[static_cast<std::size_t>(Root(a))] = Root(b); }
};

struct Edge {
    int from, to;
    Node node;
};

// Reduces the contacts of a rung between the left rail and the output to one condition by series
// and parallel steps; false when the rung is no series-parallel network (a bridge, a dead end).
bool Reduce(std::vector<Edge> edges, int source, int sink, Node& condition) {
    while (true) {
        if (edges.size() == 1 && edges[0].from == source && edges[0].to == sink) {
            condition = std::move(edges[0].node);
            return true;
        }
        bool changed = false;
        // Parallel: two contacts between the same points.
        for (std::size_t a = 0; a < edges.size() && !changed; ++a)
            for (std::size_t b = a + 1; b < edges.size() && !changed; ++b)
                if (edges[a].from == edges[b].from && edges[a].to == edges[b].to) {
                    edges[a].node = Join(Node::kParallel, std::move(edges[a].node), std::move(edges[b].node));
                    edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(b));
                    changed = true;
                }
        if (changed) continue;
        // Series: a point with exactly one contact in and one out.
        std::map<int, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>> at;
        for (std::size_t e = 0; e < edges.size(); ++e) {
            at[edges[e].to].first.push_back(e);
            at[edges[e].from].second.push_back(e);
        }
        for (const auto& [point, io] : at) {
            if (point == source || point == sink) continue;
            if (io.first.empty() || io.second.empty()) return false;  // a dead end
            if (io.first.size() == 1 && io.second.size() == 1) {
                const std::size_t in = io.first[0], out = io.second[0];
                edges[in].node = Join(Node::kSeries, std::move(edges[in].node), std::move(edges[out].node));
                edges[in].to = edges[out].to;
                edges.erase(edges.begin() + static_cast<std::ptrdiff_t>(out));
                changed = true;
                break;
            }
        }
        if (!changed) return false;
    }
}

}  // namespace

std::int64_t FirstUndrawable(const Program& program) {
    std::vector<Rung> rungs;
    std::size_t failed = 0;
    return Rungs(program, rungs, failed) ? -1 : static_cast<std::int64_t>(failed);
}

}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

namespace {

// The ladder block: {u8 cSizex, u8 cSizey, i32 text size, u32 text (twin reference), u8 cDispSize},
// then cSizex x cSizey + 1 chambers of 8 bytes, within 65,532 bytes.
constexpr std::size_t kLadderBlock = 65532;
constexpr std::size_t kLadderHead = 11;
// The reply block: {u8 cSizex (the text size's high byte after the first pass), u8 row count (its
// low byte after the first pass), u32 text target, u8 cDispSize, u32 chamber working area}; the
// working area holds 5,016 bytes.
constexpr std::size_t kChamberArea = 5016;

}  // namespace

extern "C" int32_t ChangeLDToPcode2(PLC_H h, PLC_I kind, PLC_P block, PLC_IP size, PLC_P target, PLC_WP errorPtr, PLC_I,
                                    PLC_P rangeTable) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (kind != 1 || !block || !size) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto* b = static_cast<const std::uint8_t*>(block);
    const int width = b[0], rows = b[1];
    std::int32_t textSize;
    std::uint32_t textRef;
    std::memcpy(&textSize, b + 2, 4);
    std::memcpy(&textRef, b + 6, 4);
    const auto* text = static_cast<const char*>(PlcTwinRefGet(textRef));
    const std::size_t chambers = static_cast<std::size_t>(width) * rows + 1;
    if (width < 2 || textSize < 0 || textSize > 0xFFFF || (textSize > 0 && !text) ||
        kLadderHead + 8 * chambers > kLadderBlock)
        return PLC_CONV_ARGUMENT;
    std::vector<PlcChamberData> grid(chambers);
    std::memcpy(grid.data(), b + kLadderHead, 8 * chambers);
    const auto cell = [&](int x, int y) -> const PlcChamberData& {
        return grid[static_cast<std::size_t>(y * width + x)];
    };
    Program program;
    const auto fail = [&](std::int32_t code) {
        in->errorOffset = program.TotalSteps();
        if (errorPtr) *errorPtr = static_cast<std::uint16_t>(in->errorOffset);
        return code;
    };
    // The instruction of a chamber from its M-code and operand text.
    const auto instruction = [&](const PlcChamberData& c, Instruction& out) {
        if (c.usChamOff >= textSize) return false;
        const std::size_t length = strnlen(text + c.usChamOff, static_cast<std::size_t>(textSize - c.usChamOff));
        if (c.usChamOff + length >= static_cast<std::size_t>(textSize)) return false;  // no terminator
        return FromText(static_cast<Op>(c.usMcode & 0xFF), std::string(text + c.usChamOff, length), out);
    };
    // Rows before the first output must be empty.
    int y0 = 0;
    while (y0 < rows && cell(width - 1, y0).ucCirCode != kOutput) {
        for (int x = 0; x < width; ++x)
            if (cell(x, y0).ucCirCode != kEmpty || cell(x, y0).ucBranch) return fail(PLC_CONV_NOT_REPRESENTABLE);
        ++y0;
    }
    while (y0 < rows) {
        int y1 = y0 + 1;
        while (y1 < rows && cell(width - 1, y1).ucCirCode != kOutput) ++y1;
        Instruction output;
        if (!instruction(cell(width - 1, y0), output) || IsCondition(output.op)) return fail(PLC_CONV_INPUT);
        const int n = (y1 - y0) * width;
        Points points(static_cast<std::size_t>(n));
        const auto point = [&](int x, int y) { return (y - y0) * width + x; };
        std::vector<Edge> edges;
        for (int y = y0; y < y1; ++y) {
            points.Join(point(0, y), point(0, y0));  // the left rail
            for (int x = 0; x < width; ++x) {
                const PlcChamberData& c = cell(x, y);
                if (c.ucBranch & kLinkDown) {
                    if (y + 1 >= y1) return fail(PLC_CONV_NOT_REPRESENTABLE);
                    points.Join(point(x, y), point(x, y + 1));
                }
                if (x == width - 1) {
                    if (y != y0 && c.ucCirCode != kEmpty) return fail(PLC_CONV_NOT_REPRESENTABLE);
                    continue;
                }
                if (c.ucCirCode == kLine) {
                    points.Join(point(x, y), point(x + 1, y));
                } else if (c.ucCirCode == kContact) {
                    Edge e{point(x, y), point(x + 1, y), {}};
                    if (!instruction(c, e.node.leaf) || !IsCondition(e.node.leaf.op) ||
                        (e.node.leaf.op != Op::LD && e.node.leaf.op != Op::LDI && e.node.leaf.op != Op::LDEQ &&
                         e.node.leaf.op != Op::LDLT && e.node.leaf.op != Op::LDGT))
                        return fail(PLC_CONV_INPUT);
                    e.node.key = {y, x};
                    edges.push_back(std::move(e));
                } else if (c.ucCirCode != kEmpty) {
                    return fail(PLC_CONV_NOT_REPRESENTABLE);
                }
            }
        }
        for (auto& e : edges) {
            e.from = points.Root(e.from);
            e.to = points.Root(e.to);
            if (e.from == e.to) return fail(PLC_CONV_NOT_REPRESENTABLE);  // a contact shorted by links
        }
        if (edges.empty()) {
            if (output.op != Op::END) return fail(PLC_CONV_NOT_REPRESENTABLE);
        } else {
            Node condition;
            if (output.op == Op::END) return fail(PLC_CONV_NOT_REPRESENTABLE);  // END takes no condition
            if (!Reduce(std::move(edges), points.Root(point(0, y0)), points.Root(point(width - 1, y0)), condition))
                return fail(PLC_CONV_NOT_REPRESENTABLE);
            Emit(condition, program);
        }
        program.instructions.push_back(output);
        if (output.op == Op::END) break;
        y0 = y1;
    }
    if (program.instructions.empty() || program.instructions.back().op != Op::END)
        program.instructions.push_back({Op::END, {}});
    const std::int64_t outside = FirstOutsideRange(rangeTable, program);
    if (outside == -2) return PLC_CONV_ARGUMENT;
    if (outside >= 0) {
        program.instructions.resize(static_cast<std::size_t>(outside));
        return fail(PLC_CONV_OUT_OF_RANGE);
    }
    CommonProgram layout;
    layout.form = kFormLadder;
    layout.program = std::move(program);
    std::vector<std::uint8_t> bytes;
    if (!EncodeLayout(in->cpuType, layout, bytes)) return PLC_CONV_INPUT;
    return HandOut(bytes, target, size);
}

extern "C" int32_t ChangePToLDcode(PLC_H h, PLC_IP size, PLC_P pcode, PLC_IP kind, PLC_P reply, PLC_I, PLC_I) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!size || !pcode || !kind || *kind != 1 || !reply) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    auto* r = static_cast<std::uint8_t*>(reply);
    std::uint32_t textRef, areaRef;
    std::memcpy(&textRef, r + 2, 4);
    std::memcpy(&areaRef, r + 7, 4);
    void* text = PlcTwinRefGet(textRef);
    void* area = PlcTwinRefGet(areaRef);
    if ((textRef && !text) || (areaRef && !area)) return PLC_CONV_ARGUMENT;
    // The second pass finds the width in the instance: the first pass wrote the text size over it.
    const int width = text && in->pendingLadderWidth ? in->pendingLadderWidth : r[0];
    CommonProgram program;
    if (!DecodeLayout(pcode, *size, program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    Grid grid;
    std::int32_t step = 0;
    if (const std::int32_t code = DrawProgram(program.program, width, grid, step)) {
        in->errorOffset = step;
        return code;
    }
    if (grid.text.size() > 0xFFFF || grid.rows > 0xFF || 8 * grid.chambers.size() > kChamberArea)
        return PLC_CONV_CAPACITY;
    if (!text) {
        r[0] = static_cast<std::uint8_t>(grid.text.size() >> 8);
        r[1] = static_cast<std::uint8_t>(grid.text.size());
        in->pendingLadderWidth = width;
        return 0;
    }
    if (!area) return PLC_CONV_ARGUMENT;
    std::memcpy(text, grid.text.data(), grid.text.size());
    std::memcpy(area, grid.chambers.data(), 8 * grid.chambers.size());
    r[0] = static_cast<std::uint8_t>(width);
    r[1] = static_cast<std::uint8_t>(grid.rows);
    in->pendingLadderWidth = 0;
    return 0;
}
