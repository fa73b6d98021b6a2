// The byte-level interfaces of the communication object as a client meets them: TesselPc
// registered with regsvr, the own PLC libraries installed in the test's folder, CTlCommunication
// created through CoCreateInstance and opened against the PLC simulator (device memory, comments,
// file registers, memory, work devices, the motion unit, special units and field-network
// stations), or against the recording stand-in of the communication library where the exact
// arguments matter. Leaks and double frees of the task memory and the converter's texts are the
// sanitizer build's to find.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/install.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com_ptr.h"
#include "platform/registry/registry.h"
#include "plc_middleware/tesselpc_interfaces.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace {

using com::ComPtr;
namespace fs = std::filesystem;

constexpr LONG kSkipped = 0x04075003;  // the converter left a device out
constexpr std::uint32_t kUnitIo = 0x20, kFieldIo = 0x10;

// Common device memory {u32 count, per device {u8 code, u8 0, u32 number, u16 W, W x u16}}.
struct CommonBlock {
    std::vector<BYTE> bytes{0, 0, 0, 0};
    CommonBlock& Device(std::uint8_t code, std::uint32_t number, std::vector<std::uint16_t> words) {
        ++bytes[0];
        bytes.push_back(code);
        bytes.push_back(0);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<BYTE>(number >> (8 * k)));
        bytes.push_back(static_cast<BYTE>(words.size()));
        bytes.push_back(static_cast<BYTE>(words.size() >> 8));
        for (std::uint16_t w : words) {
            bytes.push_back(static_cast<BYTE>(w));
            bytes.push_back(static_cast<BYTE>(w >> 8));
        }
        return *this;
    }
    // Comments {u32 count, per comment {u8 code, u8 0, u32 number, u16 length, text}}.
    CommonBlock& Comment(std::uint8_t code, std::uint32_t number, const std::string& text) {
        ++bytes[0];
        bytes.push_back(code);
        bytes.push_back(0);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<BYTE>(number >> (8 * k)));
        bytes.push_back(static_cast<BYTE>(text.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    LONG Size() const { return static_cast<LONG>(bytes.size()); }
    BYTE* Data() { return bytes.data(); }
};

class ByteAccessTest : public TesselPcFixture {
protected:
    // The object, made once the registry names the libraries it is to load.
    void Create() { comm = TesselPcFixture::Create(); }
    // A stepped PLC of `cpuType` with every store of the model: a motion unit, a special unit and a
    // field-network master with the generic station 2 (time-out 100 ms).
    void StartPlc(std::uint32_t cpuType) {
        TesselPcFixture::StartPlc(cpuType, [](plc::PlcConfig& c) {
            c.stores.motionBytes = 256;
            c.stores.specialUnits.push_back({kUnitIo, 64});
            c.fieldStartIo = kFieldIo;
            c.fieldStations.push_back({2, "", 0, 100});
        });
    }
    void OpenPlc(std::uint32_t cpuType) {
        StartPlc(cpuType);
        Open(HostOf(plc), static_cast<std::int32_t>(cpuType));
    }
    std::vector<DWORD> Devices(LPCWSTR device, DWORD count) {
        std::vector<DWORD> values(count, 0xFFFFFFFF);
        LONG code = -1;
        EXPECT_EQ(As<ICTlDeviceAccess2>()->DeviceBlockRead(count, device, values.data(), &code), S_OK)
            << std::hex << code;
        return values;
    }

    std::u16string host16;
};

// ---- device memory, initial values, ZR

TEST_F(ByteAccessTest, DeviceMemoryInTheCommonLayoutReachesTheDeviceStore) {
    OpenPlc(0x101);
    auto memory = As<ICTlDeviceMemory>();
    CommonBlock write;
    write.Device(0x10, 0, {11, 22, 33, 44, 55});
    LONG code = -1;
    ASSERT_EQ(memory->DeviceMemoryWrite(0, u"MAIN", write.Size(), write.Data(), &code), S_OK) << std::hex << code;
    EXPECT_EQ(Devices(u"D0", 5), (std::vector<DWORD>{11, 22, 33, 44, 55}));
    CommonBlock request;
    request.Device(0x10, 0, {0, 0, 0, 0, 0});
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(memory->DeviceMemoryRead(0, u"MAIN", request.Size(), request.Data(), &size, &data, &code), S_OK);
    EXPECT_EQ(code, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), write.bytes);
    CoTaskMemFree(data);
}

TEST_F(ByteAccessTest, ADeviceBeyondTheRangeTableIsLeftOutOfAReadAndStopsAWrite) {
    OpenPlc(0x101);
    auto memory = As<ICTlDeviceMemory>();
    plc->Set(plc::DeviceCode::D, 0, 1234);
    CommonBlock request;
    request.Device(0x10, 0, {0}).Device(0x10, 40000, {0});  // the type has 32768 data registers
    LONG size = 0, code = -1;
    BYTE* data = nullptr;
    ASSERT_EQ(memory->DeviceMemoryRead(0, u"MAIN", request.Size(), request.Data(), &size, &data, &code), S_OK);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), CommonBlock().Device(0x10, 0, {1234}).bytes);
    CoTaskMemFree(data);

    CommonBlock write;
    write.Device(0x10, 0, {99}).Device(0x10, 40000, {99});
    EXPECT_EQ(memory->DeviceMemoryWrite(0, u"MAIN", write.Size(), write.Data(), &code), E_FAIL);
    EXPECT_EQ(code, kSkipped);
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 0), 1234);  // nothing written
}

TEST_F(ByteAccessTest, AFailingOrEmptyConversionReleasesEverything) {
    OpenPlc(0x101);
    auto memory = As<ICTlDeviceMemory>();
    LONG size = 7, code = -1;
    BYTE* data = reinterpret_cast<BYTE*>(1);
    // A count the block cannot hold: the converter's own code, nothing handed out.
    CommonBlock broken;
    broken.Device(0x10, 0, {1, 2});
    broken.bytes[0] = 5;
    EXPECT_EQ(memory->DeviceMemoryRead(0, u"MAIN", broken.Size(), broken.Data(), &size, &data, &code), E_FAIL);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, kSkipped);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 7);
    // Every device left out: a buffer of 0 bytes is an allocation that failed.
    CommonBlock beyond;
    beyond.Device(0x10, 40000, {0});
    EXPECT_EQ(memory->DeviceMemoryRead(0, u"MAIN", beyond.Size(), beyond.Data(), &size, &data, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
    // A device code the converter does not know stops a write before the library.
    CommonBlock unknown;
    unknown.Device(0x10, 0, {1}).Device(0x7F, 0, {1});
    EXPECT_EQ(memory->DeviceMemoryWrite(0, u"MAIN", unknown.Size(), unknown.Data(), &code), E_FAIL);
    EXPECT_NE(code, 0);
    EXPECT_EQ(plc->Get(plc::DeviceCode::D, 0), 0);
}

TEST_F(ByteAccessTest, ZRWordsOfTheCurrentFileRegisterAreTheZRDevices) {
    OpenPlc(0x101);
    auto memory = As<ICTlDeviceMemory>();
    WORD three[3] = {0x1111, 0x2222, 0x3333};
    LONG code = -1;
    ASSERT_EQ(memory->ZRWrite(0, u"ZR", 100, 3, three, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Devices(u"ZR100", 3), (std::vector<DWORD>{0x1111, 0x2222, 0x3333}));
    plc->Set(plc::DeviceCode::ZR, 109, 0x9999);
    WORD ten[10] = {};
    LONG read = 0;
    ASSERT_EQ(memory->ZRRead(0, u"ZR", 100, 10, &read, ten, &code), S_OK);
    EXPECT_EQ(read, 10);
    EXPECT_EQ(ten[0], 0x1111);
    EXPECT_EQ(ten[2], 0x3333);
    EXPECT_EQ(ten[3], 0);
    EXPECT_EQ(ten[9], 0x9999);
    // Beyond the file register, and a file the drive does not hold.
    EXPECT_EQ(memory->ZRRead(0, u"ZR", 65530, 10, &read, ten, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    EXPECT_EQ(memory->ZRRead(0, u"OTHER", 0, 1, &read, ten, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    // A search of kind 3 asks for the file's size.
    EXPECT_EQ(memory->DeviceMemorySearch(3, 0, u"ZR", &code), S_OK);
    EXPECT_EQ(memory->DeviceMemorySearch(3, 0, u"OTHER", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    // Another file-register file is a file of the drive: made by its first write, longer by a write
    // that ends beyond it, never one that starts beyond its end.
    ASSERT_EQ(memory->ZRWrite(0, u"OTHER", 0, 3, three, &code), S_OK);
    ASSERT_EQ(memory->ZRWrite(0, u"OTHER", 2, 2, three, &code), S_OK);
    EXPECT_EQ(memory->ZRWrite(0, u"OTHER", 5, 1, three, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    ASSERT_EQ(memory->ZRRead(0, u"OTHER", 0, 4, &read, ten, &code), S_OK);
    EXPECT_EQ(std::vector<WORD>(ten, ten + 4), (std::vector<WORD>{0x1111, 0x2222, 0x1111, 0x2222}));
    EXPECT_EQ(memory->ZRRead(0, u"OTHER", 3, 2, &read, ten, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    {
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        std::vector<std::uint8_t> file;
        ASSERT_TRUE(plc->Stores().File(0, "OTHER", 10, file));
        EXPECT_EQ(file.size(), 8u);
    }
}

TEST_F(ByteAccessTest, DeviceInitialValuesAreKeptPerDriveAndFile) {
    OpenPlc(0x101);
    auto memory = As<ICTlDeviceMemory>();
    BYTE values[5] = {1, 2, 3, 4, 5};
    LONG code = -1, size = 0;
    BYTE* data = nullptr;
    EXPECT_EQ(memory->DeviceMemorySearch(2, 1, u"INIT", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    ASSERT_EQ(memory->DeviceInitialWrite(1, u"INIT", 5, values, &code), S_OK) << std::hex << code;
    EXPECT_EQ(memory->DeviceMemorySearch(2, 1, u"INIT", &code), S_OK);
    ASSERT_EQ(memory->DeviceInitialRead(1, u"INIT", &size, &data, &code), S_OK);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(values, values + 5));
    CoTaskMemFree(data);
    EXPECT_EQ(memory->DeviceInitialRead(2, u"INIT", &size, &data, &code), E_FAIL);  // another drive
    EXPECT_EQ(data, nullptr);
}

TEST_F(ByteAccessTest, DeviceMemorySearchKinds) {
    OpenPlc(0x101);
    auto memory = As<ICTlDeviceMemory>();
    struct Case {
        LONG kind;
        LPCWSTR file;
        HRESULT hr;
        LONG code;
    } cases[] = {
        {1, u"F", E_FAIL, 0x10000001},    {1, nullptr, E_FAIL, 0x10000001}, {4, u"F", E_FAIL, 0x10000020},
        {0, nullptr, E_FAIL, 0x10000020}, {2, nullptr, E_POINTER, -1},      {3, nullptr, E_POINTER, -1},
    };
    for (const Case& c : cases) {
        LONG code = -1;
        EXPECT_EQ(memory->DeviceMemorySearch(c.kind, 0, c.file, &code), c.hr) << c.kind;
        EXPECT_EQ(code, c.code) << c.kind;
    }
    EXPECT_EQ(memory->DeviceMemorySearch(1, 0, u"F", nullptr), E_POINTER);
    LONG code = -1;
    ASSERT_EQ(comm->Close(&code), S_OK);
    EXPECT_EQ(memory->DeviceMemorySearch(1, 0, nullptr, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
}

// ---- comments

TEST_F(ByteAccessTest, CommentsGoToThePlcInItsLayoutAndComeBackInTheCommonOne) {
    OpenPlc(0x101);
    auto comments = As<ICTlComment>();
    CommonBlock block;
    block.Comment(0x10, 5, "feed rate").Comment(0x03, 100, "door closed");
    LONG code = -1;
    EXPECT_EQ(comments->CommentSearch(3, u"COMMENT", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    ASSERT_EQ(comments->CommentWrite(3, u"COMMENT", block.Size(), block.Data(), &code), S_OK) << std::hex << code;
    {
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        const std::vector<std::uint8_t>* stored = plc->Stores().Comments(3, "COMMENT");
        ASSERT_NE(stored, nullptr);
        // the comment area {u16 drive, u16 count, ...}, not the common block
        ASSERT_GE(stored->size(), 4u);
        EXPECT_EQ((*stored)[0], 3);
        EXPECT_EQ((*stored)[2], 2);
        EXPECT_NE(*stored, std::vector<std::uint8_t>(block.bytes.begin(), block.bytes.end()));
    }
    EXPECT_EQ(comments->CommentSearch(3, u"COMMENT", &code), S_OK);
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(comments->CommentRead(3, u"COMMENT", &size, &data, &code), S_OK) << std::hex << code;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::vector<BYTE>(data, data + size), block.bytes);
    CoTaskMemFree(data);
    // A comment longer than the PLC's is refused by the converter; nothing reaches the PLC.
    CommonBlock tooLong;
    tooLong.Comment(0x10, 1, std::string(40, 'x'));
    EXPECT_EQ(comments->CommentWrite(3, u"OTHER", tooLong.Size(), tooLong.Data(), &code), E_FAIL);
    EXPECT_EQ(comments->CommentSearch(3, u"OTHER", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
}

// ---- memory and work devices

TEST_F(ByteAccessTest, RawMemoryAndWorkDevices) {
    OpenPlc(0x41);
    auto memory = As<ICTlMemory>();
    BYTE bytes[6] = {9, 8, 7, 6, 5, 4};
    LONG code = -1, size = 0;
    ASSERT_EQ(memory->MemoryWrite(0x100, 6, bytes, &code), S_OK) << std::hex << code;
    BYTE back[6] = {};
    ASSERT_EQ(memory->MemoryRead(0x100, 6, &size, back, &code), S_OK);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::memcmp(back, bytes, 6), 0);
    // Outside the model's raw memory: the range code, and the size is the one asked for.
    EXPECT_EQ(memory->MemoryRead(0x3FFE, 6, &size, back, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(memory->MemoryWrite(0x4000, 1, bytes, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);

    WORD words[5] = {10, 20, 30, 40, 50};
    ASSERT_EQ(memory->WorkDeviceWrite(2, 0, 5, words, &code), S_OK) << std::hex << code;
    WORD* data = nullptr;
    ASSERT_EQ(memory->WorkDeviceRead(2, 0, &size, &data, &code), S_OK) << std::hex << code;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(std::vector<WORD>(data, data + size), std::vector<WORD>(words, words + 5));
    CoTaskMemFree(data);
    ASSERT_EQ(memory->WorkDeviceRead(2, 3, &size, &data, &code), S_OK);  // from an offset
    EXPECT_EQ(size, 2);
    EXPECT_EQ(data[0], 40);
    CoTaskMemFree(data);
    EXPECT_EQ(memory->WorkDeviceRead(2, 6, &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(memory->WorkDeviceWrite(9, 0, 5, words, &code), E_FAIL);  // no such information number
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
}

// ---- motion data

TEST_F(ByteAccessTest, TheMotionUnitWritesAndReadsBackByItsRequestLayout) {
    OpenPlc(0x41);
    auto motion = As<ICTlMotion>();
    // write 16 bytes at 8: {1, 0, u16 8, u16 16, data}
    std::vector<BYTE> write = {1, 0, 8, 0, 16, 0};
    for (BYTE b = 0; b < 16; ++b) write.push_back(static_cast<BYTE>(0xA0 + b));
    LONG code = -1, size = 0;
    ASSERT_EQ(motion->WriteMotion(static_cast<LONG>(write.size()), write.data(), &code), S_OK) << std::hex << code;
    BYTE answer[64] = {};
    ASSERT_EQ(motion->ReadMotion(64, &size, answer, &code), S_OK);
    EXPECT_EQ(size, 4);  // {status 0, length 16}
    EXPECT_EQ(answer[0], 0);
    EXPECT_EQ(answer[2], 16);
    // read them back: {2, 0, u16 8, u16 16}, the answer {status, length, data} is 20 bytes
    BYTE read[6] = {2, 0, 8, 0, 16, 0};
    ASSERT_EQ(motion->WriteMotion(6, read, &code), S_OK);
    ASSERT_EQ(motion->ReadMotion(64, &size, answer, &code), S_OK);
    ASSERT_EQ(size, 20);
    EXPECT_EQ(std::vector<BYTE>(answer + 4, answer + 20), std::vector<BYTE>(write.begin() + 6, write.end()));
    // A room of 8 for the 20-byte answer: 8 bytes, and the size is the room's.
    ASSERT_EQ(motion->WriteMotion(6, read, &code), S_OK);
    BYTE small[8] = {};
    ASSERT_EQ(motion->ReadMotion(8, &size, small, &code), S_OK);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(small[4], 0xA0);
    BYTE room[12] = {};
    ASSERT_EQ(motion->MotionDataSendReceive(6, read, 12, &size, room, &code), S_OK);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(room[11], 0xA7);
    // outside the data area: the unit's status 2
    BYTE outside[6] = {2, 0, 0xFF, 0, 16, 0};
    ASSERT_EQ(motion->MotionDataSendReceive(6, outside, 64, &size, answer, &code), S_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(answer[0], 2);
    EXPECT_EQ(motion->ReadMotion(0, &size, answer, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
}

// ---- special units

TEST_F(ByteAccessTest, SpecialUnitBufferMemoryAndCommands) {
    OpenPlc(0x41);
    auto unit = As<ICTlSpecialUnit2>();
    BYTE bytes[6] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};
    LONG code = -1, size = 0;
    ASSERT_EQ(unit->BufferMemoryWrite(kUnitIo, 10, 6, bytes, &code), S_OK) << std::hex << code;
    {
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        EXPECT_EQ(plc->Stores().BufferWord(kUnitIo, 11), 0x5678);
    }
    BYTE back[8] = {};
    ASSERT_EQ(unit->BufferMemoryRead(kUnitIo, 10, 7, &size, back, &code), S_OK);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(std::memcmp(back, bytes, 6), 0);
    EXPECT_EQ(back[6], 0);  // 3 words asked
    EXPECT_EQ(unit->BufferMemoryRead(kUnitIo, 62, 8, &size, back, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    EXPECT_EQ(unit->BufferMemoryRead(0x30, 0, 2, &size, back, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_STATION);

    BYTE request[5] = {'H', 'E', 'L', 'L', 'O'};
    BYTE answer[64] = {};
    ASSERT_EQ(unit->CommandSendReceive(kUnitIo, 0x0301, 5, request, 64, &size, answer, &code), S_OK);
    ASSERT_EQ(size, 9);
    EXPECT_EQ(std::vector<BYTE>(answer, answer + 9), (std::vector<BYTE>{0, 0, 0x01, 0x03, 'H', 'E', 'L', 'L', 'O'}));
    ASSERT_EQ(unit->CommandSendReceive(kUnitIo, 0x0301, 5, request, 6, &size, answer, &code), S_OK);
    EXPECT_EQ(size, 6);  // never more than the room
}

// ---- field-network access procedures on a generic station

TEST_F(ByteAccessTest, AnAccessProcedureOnAGenericStationRunsOnTheScans) {
    OpenPlc(0x41);
    auto unit = As<ICTlSpecialUnit2>();
    {
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        plc->Field()->Generic(2)->Write(2, 0, 777);  // RWw0, which RWr0 follows
    }
    // RY5 := 1, wait RX5 = 1, read RWr0
    tagSTIDEVNAME steps[3] = {{1, 1, 5, 1}, {2, 0, 5, 1}, {0, 3, 0, 0}};
    LONG code = -1, state = 0, value = 0, count = 0;
    tagSTIACCESSPROCEDURERESULT* results = reinterpret_cast<tagSTIACCESSPROCEDURERESULT*>(1);
    ASSERT_EQ(unit->AccessProcedureExecuteFieldNet(kFieldIo, 2, 0, 100, 3, steps, &code), S_OK) << std::hex << code;
    ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(kFieldIo, 2, 0, &state, &value, &count, &results, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(results, nullptr);
    // One step per scan: RY5 written (RX5 follows at the next scan's start), the wait met, the read.
    for (LONG done = 1; done <= 2; ++done) {
        plc->StepClock(10);
        ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(kFieldIo, 2, 0, &state, &value, &count, &results, &code),
                  S_OK);
        EXPECT_EQ(state, done);
        EXPECT_EQ(results, nullptr);
    }
    plc->StepClock(10);
    ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(kFieldIo, 2, 0, &state, &value, &count, &results, &code), S_OK);
    EXPECT_EQ(state, -1);
    ASSERT_EQ(count, 1);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results[0].wValue2, 777);
    CoTaskMemFree(results);
}

TEST_F(ByteAccessTest, AFrozenStationFailsItsWaitAndTheExecuteRefusesWhatItCannotRun) {
    OpenPlc(0x41);
    auto unit = As<ICTlSpecialUnit2>();
    // the simulator's control, as a person or a script uses it
    EXPECT_EQ(simulator->Control("field plc1 2 freeze on"), "ok");
    EXPECT_EQ(simulator->Control("field plc1 2 state"), "ok station 2 start-io 16 generic frozen");
    tagSTIDEVNAME steps[2] = {{1, 1, 5, 1}, {2, 0, 5, 1}};
    LONG code = -1, state = 0, value = 0, count = 0;
    tagSTIACCESSPROCEDURERESULT* results = nullptr;
    ASSERT_EQ(unit->AccessProcedureExecuteFieldNet(kFieldIo, 2, 0, 100, 2, steps, &code), S_OK);
    EXPECT_EQ(simulator->Control("scans plc1 5"), "ok");
    ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(kFieldIo, 2, 0, &state, &value, &count, &results, &code), S_OK);
    EXPECT_EQ(state, 1);  // still waiting within the time-out
    EXPECT_EQ(simulator->Control("scans plc1 10"), "ok");
    EXPECT_EQ(unit->AccessProcedureResultReadFieldNet(kFieldIo, 2, 0, &state, &value, &count, &results, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_PROCEDURE_FAILED);
    EXPECT_EQ(results, nullptr);

    LONG maximum = 0;
    ASSERT_EQ(unit->GetAccessProcedureMaxCountFieldNet(&maximum, &code), S_OK);
    std::vector<tagSTIDEVNAME> many(static_cast<std::size_t>(maximum) + 1, tagSTIDEVNAME{0, 3, 0, 0});
    EXPECT_EQ(unit->AccessProcedureExecuteFieldNet(kFieldIo, 2, 0, 100, maximum + 1, many.data(), &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_RANGE_EXCEEDED);
    EXPECT_EQ(unit->AccessProcedureExecuteFieldNet(kFieldIo, 5, 0, 100, 1, many.data(), &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_STATION);
}

// ---- the sample PLCs that scripts/run --devices serves

TEST_F(ByteAccessTest, TheSamplePlcsOfferTheirUnitsStationAndFileRegister) {
    ASSERT_NO_FATAL_FAILURE(StartSamplePlcs());
    plc::SimulatedPlc* second = simulator->Find("plc2");
    ASSERT_NE(second, nullptr);
    Open("127.0.0.1:" + std::to_string(plc->Port()), 0x41);
    auto unit = As<ICTlSpecialUnit2>();
    LONG code = -1, size = 0;
    BYTE bytes[4] = {1, 2, 3, 4}, back[4] = {};
    ASSERT_EQ(unit->BufferMemoryWrite(32, 0, 4, bytes, &code), S_OK) << std::hex << code;
    ASSERT_EQ(unit->BufferMemoryRead(32, 0, 4, &size, back, &code), S_OK);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    BYTE answer[16] = {};
    ASSERT_EQ(unit->CommandSendReceive(32, 32, 4, bytes, 16, &size, answer, &code), S_OK);
    EXPECT_EQ(size, 8);
    BYTE read[6] = {2, 0, 0, 0, 4, 0};
    ASSERT_EQ(As<ICTlMotion>()->MotionDataSendReceive(6, read, 16, &size, answer, &code), S_OK) << std::hex << code;
    EXPECT_EQ(size, 8);
    tagSTIDEVNAME steps[2] = {{1, 1, 0, 1}, {2, 0, 0, 1}};
    ASSERT_EQ(unit->AccessProcedureExecuteFieldNet(0, 2, 0, 100, 2, steps, &code), S_OK) << std::hex << code;
    plc->StepClock(30);
    LONG state = 0, value = 0, count = 0;
    tagSTIACCESSPROCEDURERESULT* results = nullptr;
    ASSERT_EQ(unit->AccessProcedureResultReadFieldNet(0, 2, 0, &state, &value, &count, &results, &code), S_OK);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(results, nullptr);  // no read step
    ASSERT_EQ(comm->Close(&code), S_OK);
    comm.Reset();

    Open("127.0.0.1:" + std::to_string(second->Port()), 0x101);
    WORD words[2] = {5, 6};
    ASSERT_EQ(As<ICTlDeviceMemory>()->ZRWrite(0, u"ZR", 7, 2, words, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Devices(u"ZR7", 2), (std::vector<DWORD>{5, 6}));
}

TEST_F(ByteAccessTest, AClientProcessReachesTheSamplePlcsOnTheirRealClock) {
    simulator = std::make_unique<plc::Simulator>();
    for (const plc::PlcConfig& c : plc::LoadSimulatorConfig(TWR_SOURCE_PLC_DATA_DIR "/sample.json")) {
        std::string error;
        ASSERT_TRUE(simulator->Add(c, error)) << error;
    }
    simulator->StartClock();
    const auto at = [&](const char* name) { return "127.0.0.1:" + std::to_string(simulator->Find(name)->Port()); };
    auto run = twr::test::RunProgram(TWR_BYTE_CLIENT, {at("plc1"), at("plc2")});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out,
              "open 0\ndevmem-write 0\ndevmem-read 0\ncomment-write 0\ncomment-read 0\nbuffer-write 0\n"
              "buffer-read 0\ncommand 0\nmotion-write 0\nmotion-read 0\nprocedure 0\nresult 0\nclose 0\nopen 0\n"
              "zr-write 0\nzr-device 0\nclose 0\n");
    EXPECT_EQ(simulator->Find("plc1")->Get(plc::DeviceCode::D, 104), 5);
}

// ---- the exact arguments, against the recording library

class ByteAccessArgumentsTest : public ByteAccessTest {
protected:
    void SetUp() override {
        ByteAccessTest::SetUp();
        UseRecordingLibraries(false);
        recording = std::make_unique<Recording>();
        Create();
        host16 = u"127.0.0.1";
        tagSTIECMOPEN r{};
        r.lCpuType = 0xFFFF;
        r.lProtocolType = kNetwork;
        r.lpcwszHostAddress = host16.c_str();
        LONG code = -1;
        ASSERT_EQ(comm->Open(&r, &code), S_OK);
        recording->Clear();
    }
    void TearDown() override {
        comm.Reset();
        recording.reset();
        ByteAccessTest::TearDown();
    }
    std::unique_ptr<Recording> recording;
};

TEST_F(ByteAccessArgumentsTest, OffsetsSizesAndWordCountsReachTheLibrary) {
    recording->RecordText("FilePartsRead", 2);
    recording->RecordText("FilePartsWrite", 2);
    auto memory = As<ICTlDeviceMemory>();
    auto unit = As<ICTlSpecialUnit2>();
    WORD words[10] = {};
    LONG code = -1, size = 0;
    EXPECT_EQ(memory->ZRWrite(1, u"REG", 100, 3, words, &code), S_OK);
    EXPECT_EQ(memory->ZRRead(1, u"REG", 100, 10, &size, words, &code), S_OK);
    BYTE bytes[8] = {};
    EXPECT_EQ(unit->BufferMemoryRead(0x20, 4, 7, &size, bytes, &code), S_OK);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(unit->BufferMemoryWrite(0x20, 4, 5, bytes, &code), S_OK);
    const std::string calls = recording->Calls();
    EXPECT_NE(calls.find("FilePartsWrite(81,1,\"REG\",10,200,6,"), std::string::npos) << calls;
    EXPECT_NE(calls.find("FilePartsRead(81,1,\"REG\",10,200,20,"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SpecialUnitDataRead(81,32,4,3,"), std::string::npos) << calls;
    EXPECT_NE(calls.find("SpecialUnitDataWrite(81,32,4,2,"), std::string::npos) << calls;
    // A word count whose byte count does not fit 32 bits is refused before the library.
    recording->Clear();
    EXPECT_EQ(memory->ZRRead(1, u"REG", 0x40000000, 1, &size, words, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000017);
    EXPECT_EQ(recording->Calls(), "");
}

}  // namespace
}  // namespace twr::plcmw::test
