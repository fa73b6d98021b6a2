// Inside the compiler: its instances and the task-memory hand-out shared by the compile, link and
// address entries.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/model/program.h"

namespace twr::plc::compiler {

// A compiled unit: its source, its code (without END) and the steps of its labels.
struct Unit {
    std::string name;
    std::string source;
    Program code;
    std::map<std::string, std::int32_t> labels;
};

// A linked program: its units in order with their first steps, and the whole program with END.
struct Linked {
    std::string name;
    std::vector<std::string> units;
    std::vector<std::int32_t> firstSteps;
    Program program;
};

struct Progress {
    std::int32_t severity = 0;
    std::int32_t result = 0;
    std::int32_t line = 0;
    std::string unit;
    std::int32_t step = -1;
    std::string message;
    std::string program;
    std::string sourceLine;
};

struct Instance {
    std::mutex lock;
    std::string folder;  // the compiler folder given to ObjectNew
    bool initialised = false;
    std::string projectFolder;  // ChangeInit's folder ("" for none): its state file "compiler.tcs"
    std::uint32_t cpuType = 0;
    bool session = false;
    std::int32_t lastCodeSize = 0;
    std::map<std::string, Unit> units;
    std::map<std::string, Linked> programs;
    std::vector<Progress> progress;
    bool converter = false;
};

std::shared_ptr<Instance> Find(PLC_H handle);

// A text in task memory (the client frees it with CoTaskMemFree); null when out of memory.
char* TaskText(const std::string& text);
// Bytes in task memory; null when out of memory or empty.
std::uint8_t* TaskBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace twr::plc::compiler
