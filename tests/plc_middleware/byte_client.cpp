// A client process of the registered server TesselPc: creates the communication object through
// CoCreateInstance and reaches a PLC's stores through it, one line a step ("devmem 0", ...; a
// failing step shows its code in hexadecimal, a step whose data did not come back "mismatch", and
// the run ends with status 1).
//   plc_byte_client HOST [ZR-HOST]
// HOST is a PLC of CPU type 0x41 with the special unit at start I/O 32, the motion unit and the
// generic field-network station 2 at start I/O 0 (the sample "plc1"); ZR-HOST a PLC of type 0x101
// whose current file register is drive 0, file "ZR" (the sample "plc2").
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "plc_middleware/tesselpc_interfaces.h"

namespace {

using twr::com::ComPtr;
using namespace twr::plcmw;

const CLSID kCommunicationClsid = twr::com::MakeGuid("{D57365C6-ED60-4B95-A4BF-51A8441F3895}");

bool Step(const char* what, HRESULT hr, LONG code, bool same = true) {
    if (hr != S_OK)
        std::printf("%s 0x%08x\n", what, static_cast<unsigned>(code));
    else if (!same)
        std::printf("%s mismatch\n", what);
    else
        std::printf("%s 0\n", what);
    return hr == S_OK && same;
}

ComPtr<ICTlCommunication10> OpenTo(const char* host, std::int32_t cpuType) {
    ComPtr<ICTlCommunication10> comm;
    if (CoCreateInstance(kCommunicationClsid, nullptr, CLSCTX_INPROC_SERVER, ICTlCommunication10::kIid,
                         comm.OutVoid()) != S_OK) {
        std::printf("create failed\n");
        return {};
    }
    const std::u16string text = twr::com::Utf8ToUtf16(host);
    tagSTIECMOPEN open{};
    open.lCpuType = cpuType;
    open.lProtocolType = 100;  // the model's loopback network
    open.lTimeOut = 3000;
    open.lpcwszHostAddress = text.c_str();
    LONG code = -1;
    if (!Step("open", comm->Open(&open, &code), code)) return {};
    return comm;
}

bool FirstPlc(const char* host) {
    ComPtr<ICTlCommunication10> comm = OpenTo(host, 0x41);
    if (!comm) return false;
    LONG code = -1, size = 0;
    // D100-D104 (the sample program keeps D0) in the common layout {u32 count, {u8 code, u8 0,
    // u32 number, u16 words, words}}
    std::vector<BYTE> block = {1, 0, 0, 0, 0x10, 0, 100, 0, 0, 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
    auto memory = comm.As<ICTlDeviceMemory>();
    BYTE* data = nullptr;
    if (!Step("devmem-write", memory->DeviceMemoryWrite(0, u"MAIN", 22, block.data(), &code), code)) return false;
    HRESULT hr = memory->DeviceMemoryRead(0, u"MAIN", 22, block.data(), &size, &data, &code);
    const bool sameMemory = data != nullptr && std::vector<BYTE>(data, data + size) == block;
    CoTaskMemFree(data);
    if (!Step("devmem-read", hr, code, sameMemory)) return false;

    std::vector<BYTE> comments = {1, 0, 0, 0, 0x10, 0, 5, 0, 0, 0, 4, 0, 'f', 'e', 'e', 'd'};
    auto comment = comm.As<ICTlComment>();
    if (!Step("comment-write", comment->CommentWrite(0, u"COMMENT", 16, comments.data(), &code), code)) return false;
    hr = comment->CommentRead(0, u"COMMENT", &size, &data, &code);
    const bool sameComments = data != nullptr && std::vector<BYTE>(data, data + size) == comments;
    CoTaskMemFree(data);
    if (!Step("comment-read", hr, code, sameComments)) return false;

    auto unit = comm.As<ICTlSpecialUnit2>();
    BYTE words[4] = {1, 2, 3, 4}, back[4] = {};
    if (!Step("buffer-write", unit->BufferMemoryWrite(32, 0, 4, words, &code), code)) return false;
    hr = unit->BufferMemoryRead(32, 0, 4, &size, back, &code);
    if (!Step("buffer-read", hr, code, std::memcmp(back, words, 4) == 0)) return false;
    BYTE answer[16] = {};
    hr = unit->CommandSendReceive(32, 32, 4, words, 16, &size, answer, &code);
    if (!Step("command", hr, code, size == 8 && std::memcmp(answer + 4, words, 4) == 0)) return false;

    auto motion = comm.As<ICTlMotion>();
    BYTE write[8] = {1, 0, 0, 0, 2, 0, 0x5A, 0xA5}, read[6] = {2, 0, 0, 0, 2, 0};
    if (!Step("motion-write", motion->WriteMotion(8, write, &code), code)) return false;
    hr = motion->MotionDataSendReceive(6, read, 16, &size, answer, &code);
    if (!Step("motion-read", hr, code, size == 6 && answer[4] == 0x5A && answer[5] == 0xA5)) return false;

    // RY3 := 1, wait RX3 = 1, read RWr0 of the generic station 2, polled until it finished
    tagSTIDEVNAME steps[3] = {{1, 1, 3, 1}, {2, 0, 3, 1}, {0, 3, 0, 0}};
    if (!Step("procedure", unit->AccessProcedureExecuteFieldNet(0, 2, 0, 100, 3, steps, &code), code)) return false;
    LONG state = 0, value = 0, count = 0;
    tagSTIACCESSPROCEDURERESULT* results = nullptr;
    for (int poll = 0; poll < 200; ++poll) {
        hr = unit->AccessProcedureResultReadFieldNet(0, 2, 0, &state, &value, &count, &results, &code);
        if (hr != S_OK || state == -1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    CoTaskMemFree(results);
    if (!Step("result", hr, code, state == -1 && count == 1)) return false;
    return Step("close", comm->Close(&code), code);
}

bool FileRegisterPlc(const char* host) {
    ComPtr<ICTlCommunication10> comm = OpenTo(host, 0x101);
    if (!comm) return false;
    LONG code = -1;
    WORD words[3] = {7, 8, 9};
    if (!Step("zr-write", comm.As<ICTlDeviceMemory>()->ZRWrite(0, u"ZR", 20, 3, words, &code), code)) return false;
    DWORD values[3] = {};
    const HRESULT hr = comm.As<ICTlDeviceAccess2>()->DeviceBlockRead(3, u"ZR20", values, &code);
    if (!Step("zr-device", hr, code, values[0] == 7 && values[1] == 8 && values[2] == 9)) return false;
    return Step("close", comm->Close(&code), code);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plc_byte_client HOST [ZR-HOST]\n");
        return 2;
    }
    if (CoInitialize(nullptr) != S_OK) return 1;
    bool ok = FirstPlc(argv[1]);
    if (ok && argc > 2) ok = FileRegisterPlc(argv[2]);
    CoFreeUnusedLibraries();
    CoUninitialize();
    return ok ? 0 : 1;
}
