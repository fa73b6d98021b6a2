// A client process of the server TesselPc: creates the communication object through the registry
// (CoCreateInstance), opens it to a PLC on the model's loopback network and runs one device step,
// answering one line: "ok" and the values, or "error" and the step's code in hexadecimal.
//   plc_device_client HOST CPU-TYPE read DEVICE COUNT        a block read
//   plc_device_client HOST CPU-TYPE write DEVICE VALUE...     a block write
//   plc_device_client HOST CPU-TYPE random-read DEVICE...     a random read
//   plc_device_client HOST CPU-TYPE random-write DEVICE=VALUE...
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "plc_middleware/tesselpc_interfaces.h"

namespace {

int Fail(const char* what, LONG code) {
    std::printf("error %s 0x%08x\n", what, static_cast<unsigned>(code));
    return 1;
}

std::u16string Wide(const std::string& text) { return twr::com::Utf8ToUtf16(text); }

int Run(int argc, char** argv) {
    using twr::com::ComPtr;
    ComPtr<ICTlCommunication10> comm;
    if (FAILED(CoCreateInstance(twr::com::MakeGuid("{D57365C6-ED60-4B95-A4BF-51A8441F3895}"), nullptr,
                                CLSCTX_INPROC_SERVER, ICTlCommunication10::kIid, comm.OutVoid())))
        return Fail("create", 0);
    const std::u16string host = Wide(argv[1]);
    tagSTIECMOPEN open{};
    open.lCpuType = static_cast<LONG>(std::strtol(argv[2], nullptr, 0));
    open.lProtocolType = 100;  // the model's loopback network
    open.lTimeOut = 5000;
    open.lpcwszHostAddress = host.c_str();
    LONG code = -1;
    if (FAILED(comm->Open(&open, &code))) return Fail("open", code);
    ComPtr<ICTlDeviceAccess2> devices = comm.As<ICTlDeviceAccess2>();
    if (!devices.Get()) return Fail("interface", 0);
    const std::string step = argv[3];
    std::vector<std::u16string> names;
    std::vector<LPCWSTR> pointers;
    std::vector<DWORD> values;
    HRESULT hr = E_FAIL;
    if ((step == "read" && argc == 6) || (step == "write" && argc >= 6)) {
        names.push_back(Wide(argv[4]));
        if (step == "read") {
            values.assign(std::strtoul(argv[5], nullptr, 0), 0);
            hr = devices->DeviceBlockRead(static_cast<DWORD>(values.size()), names[0].c_str(), values.data(), &code);
        } else {
            for (int k = 5; k < argc; ++k) values.push_back(static_cast<DWORD>(std::strtoul(argv[k], nullptr, 0)));
            hr = devices->DeviceBlockWrite(static_cast<DWORD>(values.size()), names[0].c_str(), values.data(), &code);
            values.clear();
        }
    } else if ((step == "random-read" || step == "random-write") && argc >= 5) {
        for (int k = 4; k < argc; ++k) {
            std::string device = argv[k];
            if (step == "random-write") {
                const auto equals = device.find('=');
                if (equals == std::string::npos) return Fail("argument", 0);
                values.push_back(static_cast<DWORD>(std::strtoul(device.c_str() + equals + 1, nullptr, 0)));
                device.erase(equals);
            }
            names.push_back(Wide(device));
        }
        for (const auto& n : names) pointers.push_back(n.c_str());
        const auto count = static_cast<DWORD>(names.size());
        if (step == "random-read") {
            values.assign(count, 0);
            LONG condition = 0, stepResult = 0;
            hr = devices->DeviceRandomRead(count, pointers.data(), 0, &condition, &stepResult, values.data(), &code);
        } else {
            hr = devices->DeviceRandomWrite(count, pointers.data(), values.data(), &code);
            values.clear();
        }
    } else {
        return Fail("argument", 0);
    }
    if (FAILED(hr)) return Fail(step.c_str(), code);
    std::string line = "ok";
    for (const DWORD v : values) line += " " + std::to_string(v);
    std::printf("%s\n", line.c_str());
    comm->Close(&code);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: plc_device_client HOST CPU-TYPE STEP ARGUMENTS...\n");
        return 2;
    }
    if (FAILED(CoInitialize(nullptr))) return 1;
    const int status = Run(argc, argv);
    CoFreeUnusedLibraries();
    CoUninitialize();
    return status;
}
