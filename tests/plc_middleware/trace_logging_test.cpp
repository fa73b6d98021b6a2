// The trace and data-logging interfaces of the communication object as a client meets them: a
// sampling trace set up in the common layout on the simulated PLC, run over its scans, triggered
// and its sampled device values read back; the status latch's snapshot and the program trace's
// scans; a data logging whose file the PLC filled; and the exact arguments against the recording
// libraries. Task memory handed out is freed here; leaks are the sanitizer build's to find.
#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/model/devices.h"
#include "recording_control.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace trace_logging_test {

using com::ComPtr;

constexpr std::uint32_t kTracePlc = 0x101;  // trace pattern 2, has ZR
constexpr std::int32_t kRecordingHandle = 0x51;

void Put16(std::vector<BYTE>& b, std::uint32_t v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
std::uint32_t Get16(const BYTE* b) { return b[0] | static_cast<std::uint32_t>(b[1]) << 8; }
std::uint32_t Get32(const BYTE* b) { return Get16(b) | Get16(b + 2) << 16; }

// A condition header {u16 samples, u16 after the trigger, u16 n, n x {u8 code, u8 0, u32 number,
// u16 words}} of one device block.
std::vector<BYTE> ConditionHeader(std::uint32_t samples, std::uint32_t after, int code, std::uint32_t number,
                                  std::uint32_t words) {
    std::vector<BYTE> h;
    Put16(h, samples);
    Put16(h, after);
    Put16(h, code < 0 ? 0 : 1);
    if (code >= 0) {
        h.push_back(static_cast<BYTE>(code));
        h.push_back(0);
        Put32(h, number);
        Put16(h, words);
    }
    return h;
}
// The common layout the client works in: {u16 e, the header up to e, u16 L, L body bytes}.
std::vector<BYTE> Common(const std::vector<BYTE>& header) {
    std::vector<BYTE> c;
    Put16(c, static_cast<std::uint32_t>(2 + header.size()));
    c.insert(c.end(), header.begin(), header.end());
    Put16(c, 0);
    return c;
}
// The PLC's trace block of a condition: {u8 1, u8 kind, u16 pattern, u16 H, u16 0, u32 0, header}.
std::vector<BYTE> PlcCondition(int kind, std::uint32_t pattern, const std::vector<BYTE>& header) {
    std::vector<BYTE> b = {1, static_cast<BYTE>(kind)};
    Put16(b, pattern);
    Put16(b, static_cast<std::uint32_t>(header.size()));
    Put16(b, 0);
    Put32(b, 0);
    b.insert(b.end(), header.begin(), header.end());
    return b;
}

class TraceLoggingTest : public TesselPcFixture {
protected:
    std::vector<BYTE> Take(BYTE* data, LONG size) {
        std::vector<BYTE> bytes;
        if (data) bytes.assign(data, data + size);
        CoTaskMemFree(data);
        return bytes;
    }
    void Scan() { plc->StepClock(plc->Config().scanMs); }
    tagSTITRACESTATUS Status(ICTlSamplingTrace* t) {
        tagSTITRACESTATUS s{-1, -1, -1};
        LONG code = -1;
        EXPECT_EQ(t->GetSamplingTraceStatus(&s, &code), S_OK) << std::hex << code;
        return s;
    }
};

TEST_F(TraceLoggingTest, SamplingTraceSamplesTheDevicesOfItsConditionScanByScan) {
    OpenPlc(kTracePlc);
    auto trace = As<ICTlSamplingTrace>();
    const std::vector<BYTE> header = ConditionHeader(10, 0, 0x10, 0, 2);  // D0-D1, 10 samples
    std::vector<BYTE> common = Common(header);
    LONG code = -1;
    ASSERT_EQ(trace->SamplingTraceConditionWrite(1, u"TR1", static_cast<LONG>(common.size()), common.data(), &code),
              S_OK)
        << std::hex << code;
    // Read back as it was written; the PLC holds its own layout with the CPU type's pattern (the
    // general trace passes it through), which the converter only takes with the session's pattern.
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(trace->SamplingTraceConditionRead(1, u"TR1", &size, &data, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Take(data, size), common);
    auto general = As<ICTlTrace>();
    ASSERT_EQ(general->TraceConditionRead(1, u"TR1", 1, &size, &data, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Take(data, size), PlcCondition(1, 2, header));
    EXPECT_EQ(trace->SamplingTraceSearch(1, u"TR1", &code), S_OK);
    EXPECT_EQ(trace->SamplingTraceSearch(1, u"NONE", &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);

    ASSERT_EQ(trace->SamplingTraceRegist(1, u"TR1", 0, &code), S_OK) << std::hex << code;
    ASSERT_EQ(trace->SamplingTraceRun(&code), S_OK) << std::hex << code;
    for (int i = 0; i < 12; ++i) {
        plc->Set(plc::DeviceCode::D, 0, 100 + i);
        plc->Set(plc::DeviceCode::D, 1, 7);
        Scan();
    }
    tagSTITRACESTATUS s = Status(trace.Get());
    EXPECT_EQ(s.lRunStatus, 2);
    EXPECT_EQ(s.lTotalSize, 10);  // the last 10 samples are kept
    EXPECT_EQ(s.lTriggerSize, 0);
    // Not finished yet: the model's code.
    EXPECT_EQ(trace->SamplingTraceResultRead(1, u"TR1", &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_TRACE_NOT_FINISHED);
    EXPECT_EQ(data, nullptr);

    ASSERT_EQ(trace->SamplingTraceTriggerOn(&code), S_OK) << std::hex << code;
    s = Status(trace.Get());
    EXPECT_EQ(s.lRunStatus, 4);
    EXPECT_EQ(s.lTriggerSize, 1);
    ASSERT_EQ(trace->SamplingTraceResultRead(1, u"TR1", &size, &data, &code), S_OK) << std::hex << code;
    const std::vector<BYTE> result = Take(data, size);
    // {u16 e, header, u16 L, sample block {u16 W, u16 0, u32 N, N x W}}.
    ASSERT_GE(result.size(), 2u + header.size() + 2 + 8);
    ASSERT_EQ(Get16(result.data()), 2 + header.size());
    const BYTE* body = result.data() + 2 + header.size() + 2;
    EXPECT_EQ(Get16(body), 4u);
    ASSERT_EQ(Get32(body + 4), 10u);
    ASSERT_EQ(result.size(), 2 + header.size() + 2 + 8 + 40);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Get16(body + 8 + 4 * i), 102u + i) << i;  // D0 of the last ten scans, in order
        EXPECT_EQ(Get16(body + 8 + 4 * i + 2), 7u);
    }
    // The trigger of a trace that does not run is refused.
    EXPECT_EQ(trace->SamplingTraceTriggerOn(&code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_TRACE_STATE);
}

TEST_F(TraceLoggingTest, StatusLatchAndProgramTraceRecordWhatThePlcDid) {
    OpenPlc(kTracePlc);
    std::string error;
    ASSERT_TRUE(plc->LoadProgram("LD SM400\nINC D3\nEND\n", error)) << error;  // 4 steps
    LONG code = -1, size = 0;
    BYTE* data = nullptr;
    // Status latch: one snapshot at the trigger.
    auto latch = As<ICTlStatusLatch>();
    std::vector<BYTE> common = Common(ConditionHeader(1, 0, 0x10, 3, 1));
    ASSERT_EQ(latch->StatusLatchConditionWrite(0, u"SL", static_cast<LONG>(common.size()), common.data(), &code), S_OK)
        << std::hex << code;
    ASSERT_EQ(latch->StatusLatchRegist(0, u"SL", 2, &code), S_OK) << std::hex << code;  // registered and run
    for (int i = 0; i < 5; ++i) Scan();
    const auto d3 = plc->Get(plc::DeviceCode::D, 3);
    ASSERT_EQ(latch->StatusLatchTriggerOn(&code), S_OK) << std::hex << code;
    ASSERT_EQ(latch->StatusLatchResultRead(0, u"SL", &size, &data, &code), S_OK) << std::hex << code;
    std::vector<BYTE> result = Take(data, size);
    ASSERT_EQ(result.size(), 2u + 14 + 2 + 8 + 2);
    EXPECT_EQ(Get32(result.data() + 18 + 4), 1u);
    EXPECT_EQ(static_cast<std::int64_t>(Get16(result.data() + 18 + 8)), d3);

    // Program trace: the PLC's layout passed through; per scan {scan, first step, last step}.
    auto program = As<ICTlProgramTrace>();
    std::vector<BYTE> condition = PlcCondition(4, 0, ConditionHeader(3, 1, -1, 0, 0));
    ASSERT_EQ(
        program->ProgramTraceConditionWrite(0, u"PT", static_cast<LONG>(condition.size()), condition.data(), &code),
        S_OK)
        << std::hex << code;
    ASSERT_EQ(program->ProgramTraceRegist(0, u"PT", 0, &code), S_OK);
    ASSERT_EQ(program->ProgramTraceRun(&code), S_OK);
    for (int i = 0; i < 4; ++i) Scan();
    ASSERT_EQ(program->ProgramTraceTriggerOn(&code), S_OK);
    Scan();  // the one sample after the trigger
    ASSERT_EQ(program->ProgramTraceResultRead(0, u"PT", &size, &data, &code), S_OK) << std::hex << code;
    result = Take(data, size);
    ASSERT_EQ(result.size(), 12u + 6 + 8 + 3 * 12);
    const BYTE* samples = result.data() + 12 + 6 + 8;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Get32(samples + 12 * i), 3u + i);  // scans 3, 4, 5
        EXPECT_EQ(Get32(samples + 12 * i + 4), 0u);
        EXPECT_EQ(Get32(samples + 12 * i + 8), 3u);
    }
    // Every kind's status: the SFC trace and the general trace have none registered.
    tagSTITRACESTATUS s{};
    EXPECT_EQ(As<ICTlSfcTrace>()->GetSfcTraceStatus(&s, &code), S_OK);
    EXPECT_EQ(s.lRunStatus, 0);
    EXPECT_EQ(As<ICTlTrace>()->GetTraceStatus(&s, &code), S_OK);
    EXPECT_EQ(s.lRunStatus, 0);
    EXPECT_EQ(As<ICTlTrace>()->TraceRun(&code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_TRACE_NOT_REGISTERED);
    EXPECT_EQ(program->GetProgramTraceStatus(&s, &code), S_OK);
    EXPECT_EQ(s.lRunStatus, 4);
    EXPECT_EQ(s.lTotalSize, 3);
}

TEST_F(TraceLoggingTest, DataLoggingAppendsTheSampledDevicesToItsFile) {
    OpenPlc(kTracePlc);
    auto logging = As<ICTlDataLogging>();
    // A setting {u16 mode 0, u16 0, u16 1, D5 one word}.
    std::vector<BYTE> setting;
    Put16(setting, 0);
    Put16(setting, 0);
    Put16(setting, 1);
    setting.push_back(0x10);
    setting.push_back(0);
    Put32(setting, 5);
    Put16(setting, 1);
    tagSTIDATALOGGINGFILE files[11] = {};
    std::u16string name = u"LOG1";
    files[0] = {name.data(), static_cast<LONG>(setting.size()), setting.data()};
    SHORT written = -1, registered = -1;
    LONG results[11], code = -1;
    ASSERT_EQ(logging->DataLoggingParameterWrite(1, 0, 0, 0, files, &written, results, &code), S_OK)
        << std::hex << code;
    EXPECT_EQ(written, 1);
    ASSERT_EQ(logging->DataLoggingRegist(0, 1, &registered, results, &code), S_OK) << std::hex << code;
    EXPECT_EQ(registered, 1);
    ASSERT_EQ(logging->DataLoggingRun(1, &code), S_OK) << std::hex << code;
    for (int v : {7, 8, 9}) {
        plc->Set(plc::DeviceCode::D, 5, v);
        Scan();
    }
    ASSERT_EQ(logging->DataLoggingStop(1, &code), S_OK) << std::hex << code;
    Scan();  // stopped: nothing more
    LONG size = 0;
    BYTE* data = nullptr;
    ASSERT_EQ(logging->DataLoggingFileRead(1, u"LOG1", &size, &data, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Take(data, size), (std::vector<BYTE>{7, 0, 8, 0, 9, 0}));
    // The same file through the file interface, as a file of type 10.
    ASSERT_EQ(As<ICTlFile6>()->FileRead(1, u"LOG1", 10, &size, &data, &code), S_OK) << std::hex << code;
    EXPECT_EQ(Take(data, size).size(), 6u);

    // A registered setting is not replaced; a released one is. A setting naming the current file
    // register is refused and nothing is written.
    ASSERT_EQ(logging->DataLoggingParameterWrite(1, 2, 0, 0, files, &written, results, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_LOGGING_STATE);
    ASSERT_EQ(logging->DataLoggingFree(2, 0, &registered, results, &code), S_OK) << std::hex << code;
    std::u16string zr = u"ZR";
    files[1] = {zr.data(), static_cast<LONG>(setting.size()), setting.data()};
    ASSERT_EQ(logging->DataLoggingParameterWrite(0, 2, 0, 0, files, &written, results, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_LOGGING_FILE_REGISTER);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], PLC_COMM_LOGGING_FILE_REGISTER);
    // Deleted with its file.
    LPCWSTR names[11] = {u"LOG1"};
    ASSERT_EQ(logging->DataLoggingParameterDelete(1, 2, 0, 0, names, &written, results, &code), S_OK)
        << std::hex << code;
    EXPECT_EQ(written, 1);
    EXPECT_EQ(logging->DataLoggingFileRead(1, u"LOG1", &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, PLC_COMM_NO_FILE);
    EXPECT_EQ(data, nullptr);
}

// The recording libraries, where the exact arguments matter.
class TraceRecordingTest : public TraceLoggingTest {
protected:
    // `pattern`: the trace pattern the recording library's TracePatternGet answers at Open.
    void OpenRecording(bool converter, std::int32_t pattern = 1) {
        UseRecordingLibraries(converter);
        recording.SetOut("TracePatternGet", 1, pattern);
        Open("127.0.0.1", static_cast<std::int32_t>(kTracePlc));
        recording.Clear();
    }
    bool Called(const std::string& call) { return recording.Calls().find(call) != std::string::npos; }
    Recording recording;
};

TEST_F(TraceRecordingTest, EntriesTakeTheirArgumentsInTheirOrder) {
    OpenRecording(false);
    LONG code = -1, size = -1;
    BYTE* data = reinterpret_cast<BYTE*>(&size);
    // A PLC size of 0: out of memory where the data is converted, an empty block where it passes.
    EXPECT_EQ(As<ICTlSamplingTrace>()->SamplingTraceConditionRead(1, u"F", &size, &data, &code), E_OUTOFMEMORY);
    EXPECT_EQ(code, 0x10000011);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(As<ICTlProgramTrace>()->ProgramTraceConditionRead(1, u"F", &size, &data, &code), S_OK);
    EXPECT_EQ(size, 0);
    EXPECT_NE(data, nullptr);
    CoTaskMemFree(data);
    data = nullptr;

    struct Case {
        const char* what;
        std::function<HRESULT()> call;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"free", [&] { return As<ICTlSamplingTrace>()->SamplingTraceFree(2, &code); },
         "SamplingTraceRegist(81,2,0,null)"},
        {"regist", [&] { return As<ICTlStatusLatch>()->StatusLatchRegist(3, u"S", 0, &code); },
         "StatusLatchTraceRegist(81,1,3,"},
        {"stop", [&] { return As<ICTlSfcTrace>()->SfcTraceStop(&code); }, "SfcTraceRun(81,0)"},
        {"run", [&] { return As<ICTlProgramTrace>()->ProgramTraceRun(&code); }, "ProgramTraceRun(81,1)"},
        {"general read", [&] { return As<ICTlTrace>()->TraceConditionRead(4, u"G", 3, &size, &data, &code); },
         "TraceDataRead2(81,3,4,"},
        {"general write",
         [&] {
             BYTE b[2] = {1, 2};
             return As<ICTlTrace>()->TraceConditionWrite(4, u"G", 2, 2, b, &code);
         },
         "TraceDataWrite2(81,2,4,"},
        {"general regist", [&] { return As<ICTlTrace>()->TraceRegist(4, u"G", 3, 2, &code); },
         "TraceRegist2(81,3,3,4,"},
        {"general free", [&] { return As<ICTlTrace>()->TraceFree(3, 1, &code); }, "TraceRegist2(81,3,-1,0,null)"},
        {"general search", [&] { return As<ICTlTrace>()->TraceSearch(4, u"G", 1, &code); }, "TraceDataRead2(81,1,4,"},
        {"general result", [&] { return As<ICTlTrace>()->TraceResultRead(4, u"G", 1, &size, &data, &code); },
         "TraceResultRead2(81,1,4,"},
    };
    for (const Case& c : cases) {
        recording.Clear();
        c.call();
        CoTaskMemFree(data);
        data = nullptr;
        EXPECT_TRUE(Called(c.expected)) << c.what << ": " << recording.Calls();
    }

    // The status record is filled from the reply whatever the library answered.
    recording.SetEntryResult("SamplingTraceStatusRead", 0x01808099);
    tagSTITRACESTATUS s{7, 7, 7};
    EXPECT_EQ(As<ICTlSamplingTrace>()->GetSamplingTraceStatus(&s, &code), E_FAIL);
    EXPECT_EQ(code, 0x01808099);
    EXPECT_EQ(s.lRunStatus, 0);
    EXPECT_EQ(s.lTotalSize, 0);
    EXPECT_EQ(s.lTriggerSize, 0);
}

TEST_F(TraceRecordingTest, SfcTraceSearchAndResultReadAreSlotsTenAndEleven) {
    OpenRecording(false);
    auto sfc = As<ICTlSfcTrace>();
    void** slots = *reinterpret_cast<void***>(sfc.Get());
    LONG code = -1, size = 0;
    BYTE* data = nullptr;
    using Search = HRESULT (*)(ICTlSfcTrace*, LONG, LPCWSTR, LONG*);
    using Result = HRESULT (*)(ICTlSfcTrace*, LONG, LPCWSTR, LONG*, BYTE**, LONG*);
    recording.Clear();
    reinterpret_cast<Search>(slots[10])(sfc.Get(), 2, u"S", &code);
    EXPECT_TRUE(Called("SfcTraceDataRead(81,2,")) << recording.Calls();
    recording.Clear();
    recording.SetOut("SfcTraceResultRead", 3, 0);
    reinterpret_cast<Result>(slots[11])(sfc.Get(), 2, u"S", &size, &data, &code);
    EXPECT_TRUE(Called("SfcTraceResultRead(81,2,")) << recording.Calls();
    CoTaskMemFree(data);
}

TEST_F(TraceRecordingTest, AFailingSecondConversionFreesTheClientBlock) {
    OpenRecording(true, 5);
    void* module = dlopen(TWR_RECORDING_CONV, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    auto setResult = reinterpret_cast<void (*)(std::int32_t)>(dlsym(module, "PlcRecConvSetStraResult"));
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(module, "PlcRecConvCalls"));
    auto clear = reinterpret_cast<void (*)()>(dlsym(module, "PlcRecConvClear"));
    ASSERT_TRUE(setResult && calls && clear);
    clear();
    setResult(0x04070001);
    recording.SetOut("SamplingTraceResultRead", 3, 16);
    LONG code = -1, size = 0;
    BYTE* data = nullptr;
    EXPECT_EQ(As<ICTlSamplingTrace>()->SamplingTraceResultRead(1, u"R", &size, &data, &code), E_FAIL);
    EXPECT_EQ(code, 0x04070001);
    EXPECT_EQ(data, nullptr);
    // The session's trace pattern (the one Open read) first, then the PLC block and its size.
    const std::string got = calls();
    EXPECT_NE(got.find("ChangeCPUStraToCommon(5,16,null)"), std::string::npos) << got;
    EXPECT_NE(got.find("ChangeCPUStraToCommon(5,16,buffer)"), std::string::npos) << got;
    clear();
    dlclose(module);
}

TEST_F(TraceRecordingTest, DataLoggingFlagsNamesAndRunEntries) {
    OpenRecording(false);
    auto logging = As<ICTlDataLogging>();
    tagSTIDATALOGGINGFILE files[11] = {};
    SHORT d = 0;
    LONG results[11] = {}, code = -1;
    recording.RecordBytes("DataLoggingParameterWrite", 5, 11 * 12);
    logging->DataLoggingParameterWrite(1, 2, 3, 4, files, &d, results, &code);
    // 11 null names (and no data): 11 zero entries.
    EXPECT_TRUE(Called("DataLoggingParameterWrite(81,1,1,3,4," + std::string(11 * 12 * 2, '0') + ","))
        << recording.Calls();
    recording.Clear();
    logging->DataLoggingParameterWrite(1, 1, 3, 4, files, &d, results, &code);
    EXPECT_TRUE(Called("DataLoggingParameterWrite(81,1,-1,3,4,")) << recording.Calls();
    recording.Clear();
    logging->DataLoggingFree(2, 5, &d, results, &code);
    logging->DataLoggingFree(1, 5, &d, results, &code);
    logging->DataLoggingRegist(6, 5, &d, results, &code);
    EXPECT_TRUE(Called("DataLoggingRegist(81,2,0,5,")) << recording.Calls();
    EXPECT_TRUE(Called("DataLoggingRegist(81,-1,0,5,")) << recording.Calls();
    EXPECT_TRUE(Called("DataLoggingRegist(81,1,6,5,")) << recording.Calls();
    recording.Clear();
    logging->DataLoggingRun(3, &code);
    logging->DataLoggingStop(3, &code);
    logging->DataLoggingTriggerOn(3, &code);
    EXPECT_EQ(recording.Calls(), "DataLoggingRun(81,1,3)\nDataLoggingRun(81,0,3)\nDataLoggingTriggerOn(81,3)\n");
    recording.Clear();
    LONG size = 0;
    BYTE* data = nullptr;
    recording.RecordText("FileRead", 2);
    ASSERT_EQ(logging->DataLoggingFileRead(2, u"LOG", &size, &data, &code), S_OK);
    EXPECT_TRUE(Called("FileRead(81,2,\"LOG\",10,")) << recording.Calls();
    CoTaskMemFree(data);
    // The names array is required; null names pass as null.
    EXPECT_EQ(logging->DataLoggingParameterDelete(1, 0, 0, 0, nullptr, &d, results, &code), E_POINTER);
    LPCWSTR names[11] = {};
    names[3] = u"X";
    recording.Clear();
    logging->DataLoggingParameterDelete(1, 2, 0, 0, names, &d, results, &code);
    EXPECT_TRUE(Called("DataLoggingParameterDelete(81,1,1,0,0,")) << recording.Calls();
    // Closed: nothing reaches the library.
    comm->Close(&code);
    recording.Clear();
    EXPECT_EQ(logging->DataLoggingRun(1, &code), E_FAIL);
    EXPECT_EQ(code, 0x10000012);
    EXPECT_EQ(recording.Calls(), "");
}

}  // namespace trace_logging_test
}  // namespace twr::plcmw::test
