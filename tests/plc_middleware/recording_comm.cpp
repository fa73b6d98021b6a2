// A recording stand-in for the communication library, for the binder's tests: it exports every
// entry of the library's table under its name except GeneralControllerDataSendReceive (so a
// library that lacks an entry can be shown), and records each call as a line "Name(arg,...)".
// Every entry answers the result the test set for it, else the result set for all; ObjectNew
// answers the handle the test set. An argument the test gave a shape is recorded as the text or the
// bytes it points at, as they were at the call; a record's field that holds a twin reference is
// recorded as the text or bytes the reference stands for. An out-value the test set for an argument
// is written through its pointer after the call is recorded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>

#include <cstring>
#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"

#define REC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::mutex lock;
std::string calls;
std::int32_t result = 0;
std::uint32_t handle = 0x51;
// How an argument word of an entry is recorded: -1 as the ANSI text it points at, n > 0 as the n
// bytes it points at (hex); otherwise as its value.
std::map<std::string, std::map<int, int>> shapes;
// Results of single entries.
std::map<std::string, std::int32_t> entryResults;
// A record argument whose 4-byte field at `offset` is a twin reference, recorded as the text
// (bytes -1) or the bytes it refers to.
struct TwinShape {
    int offset;
    int bytes;
};
std::map<std::string, std::map<int, TwinShape>> twinShapes;
// 32-bit values written through the pointer arguments of an entry, by argument index.
std::map<std::string, std::map<int, std::int32_t>> outs;
// What each call adds to an out-value after writing it (a value that grows from call to call).
std::map<std::string, std::map<int, std::int32_t>> outSteps;

std::string Shown(const void* p, int shape) {
    if (p == nullptr) return "null";
    if (shape == -1) return "\"" + std::string(static_cast<const char*>(p)) + "\"";
    std::string hex;
    char buffer[4];
    for (int i = 0; i < shape; ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<const unsigned char*>(p)[i]);
        hex += buffer;
    }
    return hex;
}

template <typename F>
struct ArgsOf;
template <typename... A>
struct ArgsOf<std::int32_t (*)(A...)> {
    using type = std::tuple<A...>;
};
template <typename F, std::size_t I>
using ArgOf = std::tuple_element_t<I, typename ArgsOf<F>::type>;

template <typename T>
std::string Text(const char* name, int index, const T& value) {
    char buffer[48];
    if constexpr (std::is_same_v<T, PlcTransientPath>) {
        std::snprintf(buffer, sizeof buffer, "path%u", static_cast<unsigned>(value.kind));
    } else if constexpr (std::is_pointer_v<T> || std::is_same_v<T, PLC_X>) {
        const void* p = reinterpret_cast<const void*>(value);
        if (const auto twin = twinShapes.find(name); twin != twinShapes.end() && twin->second.count(index)) {
            const TwinShape t = twin->second.at(index);
            if (p == nullptr) return "null";
            std::uint32_t reference = 0;
            std::memcpy(&reference, static_cast<const unsigned char*>(p) + t.offset, sizeof reference);
            return Shown(PlcTwinRefGet(reference), t.bytes);
        }
        const auto entry = shapes.find(name);
        const int shape = entry == shapes.end() || !entry->second.count(index) ? 0 : entry->second.at(index);
        if (p == nullptr && (shape != 0 || std::is_pointer_v<T>)) return "null";
        if (shape == -1) return "\"" + std::string(static_cast<const char*>(p)) + "\"";
        if (shape > 0) {
            std::string hex;
            for (int i = 0; i < shape; ++i) {
                std::snprintf(buffer, sizeof buffer, "%02x", static_cast<const unsigned char*>(p)[i]);
                hex += buffer;
            }
            return hex;
        }
        if constexpr (std::is_same_v<T, PLC_X>) {
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
        } else {
            std::snprintf(buffer, sizeof buffer, "%p", p);
        }
    } else {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    }
    return buffer;
}

template <typename T>
void Out(const char* name, int index, const T& value) {
    // A pointer argument, or an untyped word the test names as one (it set an out-value for it).
    if constexpr ((std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>>) || std::is_same_v<T, PLC_X>) {
        void* target = reinterpret_cast<void*>(value);
        const auto entry = outs.find(name);
        if (target == nullptr || entry == outs.end()) return;
        if (const auto out = entry->second.find(index); out != entry->second.end()) {
            std::memcpy(target, &out->second, sizeof out->second);
            if (const auto step = outSteps.find(name); step != outSteps.end() && step->second.count(index))
                out->second += step->second.at(index);
        }
    }
}

template <typename... A>
std::int32_t Record(const char* name, const A&... args) {
    std::lock_guard<std::mutex> guard(lock);
    std::string line = name;
    line += '(';
    int index = 0;
    (void)index;
    ((line += (index == 0 ? "" : ","), line += Text(name, index, args), ++index), ...);
    line += ")\n";
    calls += line;
    index = 0;
    ((Out(name, index, args), ++index), ...);
    const auto own = entryResults.find(name);
    return own == entryResults.end() ? result : own->second;
}

// Out-values given to a process the test does not reach (a helper program that loads this file):
// $TWR_RECORDING_OUTS, "Entry:index=value" entries separated by ";", read when the file is loaded
// (after the tables above are made).
void ReadOutsFromEnvironment() {
    const char* text = std::getenv("TWR_RECORDING_OUTS");
    if (text == nullptr) return;
    std::string all = text;
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find(';', at);
        if (end == std::string::npos) end = all.size();
        const std::string item = all.substr(at, end - at);
        const std::size_t colon = item.find(':'), equals = item.find('=');
        if (colon != std::string::npos && equals != std::string::npos && colon < equals)
            outs[item.substr(0, colon)][std::atoi(item.substr(colon + 1, equals - colon - 1).c_str())] =
                static_cast<std::int32_t>(std::strtol(item.substr(equals + 1).c_str(), nullptr, 0));
        at = end + 1;
    }
}
struct OutsFromEnvironment {
    OutsFromEnvironment() { ReadOutsFromEnvironment(); }
} outsFromEnvironment;

}  // namespace

// What the tests control and read.
REC_EXPORT const char* PlcRecordingCalls() {
    static std::string copy;
    std::lock_guard<std::mutex> guard(lock);
    copy = calls;
    return copy.c_str();
}
REC_EXPORT void PlcRecordingClear() {
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
    result = 0;
    handle = 0x51;
    shapes.clear();
    entryResults.clear();
    twinShapes.clear();
    outs.clear();
    outSteps.clear();
}
// After each call of `entry` has written its out-value `index`, that value grows by `step`.
REC_EXPORT void PlcRecordingSetOutStep(const char* entry, int index, std::int32_t step) {
    std::lock_guard<std::mutex> guard(lock);
    outSteps[entry][index] = step;
}
// After a call of `entry` is recorded, `value` is written through its pointer argument `index`.
REC_EXPORT void PlcRecordingSetOut(const char* entry, int index, std::int32_t value) {
    std::lock_guard<std::mutex> guard(lock);
    outs[entry][index] = value;
}
REC_EXPORT void PlcRecordingSetEntryResult(const char* entry, std::int32_t code) {
    std::lock_guard<std::mutex> guard(lock);
    entryResults[entry] = code;
}
// Argument `index` of `entry` is a record whose field at `offset` is a twin reference: recorded as
// the text (bytes -1) or the `bytes` bytes it refers to.
REC_EXPORT void PlcRecordingSetTwinShape(const char* entry, int index, int offset, int bytes) {
    std::lock_guard<std::mutex> guard(lock);
    twinShapes[entry][index] = {offset, bytes};
}
// Argument `index` (0: the handle) of `entry` is recorded as a text (bytes -1) or as `bytes` bytes.
REC_EXPORT void PlcRecordingSetShape(const char* entry, int index, int bytes) {
    std::lock_guard<std::mutex> guard(lock);
    shapes[entry][index] = bytes;
}
REC_EXPORT void PlcRecordingSetResult(std::int32_t code) {
    std::lock_guard<std::mutex> guard(lock);
    result = code;
}
REC_EXPORT void PlcRecordingSetHandle(std::uint32_t value) {
    std::lock_guard<std::mutex> guard(lock);
    handle = value;
}

REC_EXPORT std::int32_t ObjectNew(void) {
    Record("ObjectNew");
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<std::int32_t>(handle);
}

// The entries, with the argument lists of the table: the count of a list picks its parameters.
#define REC_COUNT(...) REC_COUNT_(__VA_ARGS__, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
#define REC_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, N, ...) N
#define REC_PARAMS_1(F) ArgOf<F, 0> a0
#define REC_PARAMS_2(F) REC_PARAMS_1(F), ArgOf<F, 1> a1
#define REC_PARAMS_3(F) REC_PARAMS_2(F), ArgOf<F, 2> a2
#define REC_PARAMS_4(F) REC_PARAMS_3(F), ArgOf<F, 3> a3
#define REC_PARAMS_5(F) REC_PARAMS_4(F), ArgOf<F, 4> a4
#define REC_PARAMS_6(F) REC_PARAMS_5(F), ArgOf<F, 5> a5
#define REC_PARAMS_7(F) REC_PARAMS_6(F), ArgOf<F, 6> a6
#define REC_PARAMS_8(F) REC_PARAMS_7(F), ArgOf<F, 7> a7
#define REC_PARAMS_9(F) REC_PARAMS_8(F), ArgOf<F, 8> a8
#define REC_PARAMS_10(F) REC_PARAMS_9(F), ArgOf<F, 9> a9
#define REC_PARAMS_11(F) REC_PARAMS_10(F), ArgOf<F, 10> a10
#define REC_PARAMS_12(F) REC_PARAMS_11(F), ArgOf<F, 11> a11
#define REC_PARAMS_13(F) REC_PARAMS_12(F), ArgOf<F, 12> a12
#define REC_PARAMS_14(F) REC_PARAMS_13(F), ArgOf<F, 13> a13
#define REC_PARAMS_15(F) REC_PARAMS_14(F), ArgOf<F, 14> a14
#define REC_PARAMS_16(F) REC_PARAMS_15(F), ArgOf<F, 15> a15
#define REC_PARAMS_17(F) REC_PARAMS_16(F), ArgOf<F, 16> a16
#define REC_PARAMS_18(F) REC_PARAMS_17(F), ArgOf<F, 17> a17
#define REC_PARAMS_19(F) REC_PARAMS_18(F), ArgOf<F, 18> a18
#define REC_PARAMS_20(F) REC_PARAMS_19(F), ArgOf<F, 19> a19
#define REC_NAMES_1 a0
#define REC_NAMES_2 REC_NAMES_1, a1
#define REC_NAMES_3 REC_NAMES_2, a2
#define REC_NAMES_4 REC_NAMES_3, a3
#define REC_NAMES_5 REC_NAMES_4, a4
#define REC_NAMES_6 REC_NAMES_5, a5
#define REC_NAMES_7 REC_NAMES_6, a6
#define REC_NAMES_8 REC_NAMES_7, a7
#define REC_NAMES_9 REC_NAMES_8, a8
#define REC_NAMES_10 REC_NAMES_9, a9
#define REC_NAMES_11 REC_NAMES_10, a10
#define REC_NAMES_12 REC_NAMES_11, a11
#define REC_NAMES_13 REC_NAMES_12, a12
#define REC_NAMES_14 REC_NAMES_13, a13
#define REC_NAMES_15 REC_NAMES_14, a14
#define REC_NAMES_16 REC_NAMES_15, a15
#define REC_NAMES_17 REC_NAMES_16, a16
#define REC_NAMES_18 REC_NAMES_17, a17
#define REC_NAMES_19 REC_NAMES_18, a18
#define REC_NAMES_20 REC_NAMES_19, a19
#define REC_CAT(a, b) REC_CAT_(a, b)
#define REC_CAT_(a, b) a##b
#define REC_SECOND(a, b, ...) b
#define REC_PROBE(...) REC_SECOND(__VA_ARGS__, 0, ~)
#define REC_SKIP_ObjectNew ~, 1
#define REC_SKIP_GeneralControllerDataSendReceive ~, 1
#define REC_IF_0(...) __VA_ARGS__
#define REC_IF_1(...)
#define REC_ENTRY(name, n)                                                       \
    REC_EXPORT std::int32_t name(REC_CAT(REC_PARAMS_, n)(PlcComm_##name##_Fn)) { \
        return Record(#name, REC_CAT(REC_NAMES_, n));                            \
    }
#define PLC_COMM_ENTRY(name, words, args) REC_CAT(REC_IF_, REC_PROBE(REC_SKIP_##name))(REC_ENTRY(name, REC_COUNT args))
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
