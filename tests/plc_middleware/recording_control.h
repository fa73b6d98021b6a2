// The controls of the recording stand-in of the communication library, reached through this
// process's own handle of its file (the library the middleware loads is the same file, so the
// same copy). Header only: a test program that does not link the middleware includes it too.
#pragma once
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace twr::plcmw::test {

// The recording library's controls, reached through this process's own handle of it.
class Recording {
public:
    Recording() {
        module_ = dlopen(TWR_RECORDING_COMM, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(module_, nullptr) << dlerror();
        calls_ = reinterpret_cast<const char* (*)()>(Symbol("PlcRecordingCalls"));
        clear_ = reinterpret_cast<void (*)()>(Symbol("PlcRecordingClear"));
        setResult_ = reinterpret_cast<void (*)(std::int32_t)>(Symbol("PlcRecordingSetResult"));
        setHandle_ = reinterpret_cast<void (*)(std::uint32_t)>(Symbol("PlcRecordingSetHandle"));
        setShape_ = reinterpret_cast<void (*)(const char*, int, int)>(Symbol("PlcRecordingSetShape"));
        setEntryResult_ = reinterpret_cast<void (*)(const char*, std::int32_t)>(Symbol("PlcRecordingSetEntryResult"));
        setTwinShape_ = reinterpret_cast<void (*)(const char*, int, int, int)>(Symbol("PlcRecordingSetTwinShape"));
        setOut_ = reinterpret_cast<void (*)(const char*, int, std::int32_t)>(Symbol("PlcRecordingSetOut"));
        setOutStep_ = reinterpret_cast<void (*)(const char*, int, std::int32_t)>(Symbol("PlcRecordingSetOutStep"));
        Clear();
    }
    ~Recording() {
        if (module_) dlclose(module_);
    }
    std::string Calls() const { return calls_ ? calls_() : "(no library)"; }
    void Clear() {
        if (clear_) clear_();
    }
    void SetResult(std::int32_t code) { setResult_(code); }
    void SetHandle(std::uint32_t handle) { setHandle_(handle); }
    // What one entry answers, in place of the result for all.
    void SetEntryResult(const char* entry, std::int32_t code) { setEntryResult_(entry, code); }
    // Argument `index` of `entry` is a record whose field at `offset` is a twin reference: recorded
    // as the text it refers to, or as `count` bytes.
    void RecordTwinText(const char* entry, int index, int offset) { setTwinShape_(entry, index, offset, -1); }
    void RecordTwinBytes(const char* entry, int index, int offset, int count) {
        setTwinShape_(entry, index, offset, count);
    }
    // Argument `index` (0 the handle) of `entry` recorded as the text it points at.
    void RecordText(const char* entry, int index) { setShape_(entry, index, -1); }
    // ... or as the `count` bytes it points at.
    void RecordBytes(const char* entry, int index, int count) { setShape_(entry, index, count); }
    // Each call of `entry` writes `value` through its pointer argument `index` (0 the handle).
    void SetOut(const char* entry, int index, std::int32_t value) { setOut_(entry, index, value); }
    // ... and the value grows by `step` after each call.
    void SetOutStep(const char* entry, int index, std::int32_t step) { setOutStep_(entry, index, step); }

private:
    void* Symbol(const char* name) { return module_ ? dlsym(module_, name) : nullptr; }
    void* module_ = nullptr;
    const char* (*calls_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setResult_)(std::int32_t) = nullptr;
    void (*setHandle_)(std::uint32_t) = nullptr;
    void (*setShape_)(const char*, int, int) = nullptr;
    void (*setEntryResult_)(const char*, std::int32_t) = nullptr;
    void (*setTwinShape_)(const char*, int, int, int) = nullptr;
    void (*setOut_)(const char*, int, std::int32_t) = nullptr;
    void (*setOutStep_)(const char*, int, std::int32_t) = nullptr;
};

}  // namespace twr::plcmw::test
