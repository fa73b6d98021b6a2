// CPU types of the simulated PLC (data/plc/cpus.json): type number, name, family (type AND 0xF00),
// device range table, the protocol commands the type supports, whether it has the initial exchange,
// and its trace pattern.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "outside/plc/model/devices.h"

namespace twr::plc {

struct DeviceRange {
    DeviceCode code;
    std::uint8_t classification;  // the width class
    std::uint16_t count;          // at most 65,535
};

struct CpuType {
    std::uint32_t type = 0;
    std::string name;
    std::uint32_t Family() const { return type & 0xF00; }
    std::vector<DeviceRange> ranges;
    std::set<int> commands;  // protocol command numbers
    bool initialExchange = false;
    std::int32_t tracePattern = 1;
    // The extended code the CPU's identity answers ("extendedCode", none when left out).
    std::vector<std::uint16_t> extendedCode;
    // The count of a device kind; 0 when the type has none.
    std::uint32_t Count(DeviceCode code) const;
};

// Reads a CPU type table; throws std::runtime_error naming the fault.
std::vector<CpuType> LoadCpuTypes(const std::string& path);
// The table the simulator and the installation use: $TWR_PLC_CPUS, else the installed data folder
// beside the running program ("../share/twr/data/plc/cpus.json"), else the source tree's.
std::string DefaultCpuTypesPath();
// The PLC data folder (cpus.json, products.json, the samples): the installed data folder beside
// the running program or library ("../share/twr/data/plc"), else the source tree's.
std::string PlcDataFolder();
const std::vector<CpuType>& DefaultCpuTypes();
const CpuType* FindCpuType(const std::vector<CpuType>& types, std::uint32_t type);

}  // namespace twr::plc
