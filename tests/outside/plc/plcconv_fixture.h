// The code converter's two builds, loaded from the install folder the way the converter binding
// loads them ("CodeGenerator/", the stored name with "2" and "KD2" inserted), and the helpers the
// converter's tests share.
#pragma once
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/install.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/model/machine.h"
#include "outside/plc/plcconv/plcconv.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::plc {

// Two shared libraries with the same entry points are installed into a temporary folder, opened
// with dlopen and bound by name into two tables of function pointers, with one converter object
// made from each. SetUp must install before it loads, and a test must call Open with a CPU type
// before the conversion helpers work. Those helpers use the general build and call an entry twice:
// a first pass without a target reports the size, a second fills a buffer of that size. Pointers
// that travel inside byte blocks go through Ref, and TearDown drops them.
struct Conv {
#define PLC_CONV_ENTRY(name, words, args) PlcConv_##name##_Fn name = nullptr;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
};

class PlcConvTest : public test::TwrFixture {
protected:
    // The base SetUp goes first because the install writes under tempDir. After a fatal failure
    // here gtest skips the test body but still runs TearDown.
    void SetUp() override {
        test::TwrFixture::SetUp();
        std::string error;
        ASSERT_EQ(InstallPlcMiddleware((tempDir / "plc").string(), (test::BuildDir() / "lib").string(), &error),
                  ERROR_SUCCESS)
            << error;
        Load("2", general, generalHandle);
        Load("KD2", kd, kdHandle);
    }
    void TearDown() override {
        // A handle of 0 means SetUp never got as far as making the object, and then ObjectDelete
        // may be a null pointer too.
        if (generalHandle) general.ObjectDelete(generalHandle);
        if (kdHandle) kd.ObjectDelete(kdHandle);
        for (auto r : refs) PlcTwinRefDrop(r);
        test::TwrFixture::TearDown();
    }
    std::uint32_t Ref(const void* p) {
        // The blocks have four bytes for a pointer, so a number stands in for it. The memory must
        // neither move nor be freed while the number is in use: register a vector after its last
        // growth.
        refs.push_back(PlcTwinRefPut(p));
        return refs.back();
    }
    // An instruction list as P-code of the general build, in two passes.
    std::vector<std::uint8_t> Pcode(const std::string& list, std::uint8_t* kind = nullptr) {
        std::int32_t size = 0;
        std::uint8_t found = 0;
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_EQ(general.ChangeILToPcode(generalHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, nullptr,
                                          &size, &found, nullptr),
                  0)
            << list;
        std::vector<std::uint8_t> pcode(static_cast<std::size_t>(size));
        EXPECT_EQ(general.ChangeILToPcode(generalHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0,
                                          pcode.data(), &size, &found, nullptr),
                  0);
        if (kind) *kind = found;
        return pcode;
    }
    std::string List(const std::vector<std::uint8_t>& pcode) {
        std::int32_t size = static_cast<std::int32_t>(pcode.size()), textSize = 0;
        EXPECT_EQ(
            general.ChangePToILcode(generalHandle, const_cast<std::uint8_t*>(pcode.data()), &size, nullptr, &textSize),
            0);
        std::string text(static_cast<std::size_t>(textSize), '\0');
        EXPECT_EQ(general.ChangePToILcode(generalHandle, const_cast<std::uint8_t*>(pcode.data()), &size, text.data(),
                                          &textSize),
                  0);
        // The reported text size counts the terminating zero, which would otherwise stay in the
        // string and break comparisons.
        text.pop_back();
        return text;
    }
    // A ladder drawn `width` chambers wide: the reply block's two passes.
    struct Ladder {
        int width = 0, rows = 0;
        std::string text;
        // Row after row, `width` chambers each, then one closing chamber with ucCirCode 0. Row r,
        // column c is at r * width + c.
        std::vector<PlcChamberData> chambers;
    };
    std::int32_t Draw(const std::vector<std::uint8_t>& pcode, int width, Ladder& ladder) {
        std::uint8_t reply[11] = {};
        // Byte 0 carries the width in. The first pass answers the text size in bytes 0 and 1, high
        // byte first (1 and 44 mean 300), and the second answers columns and rows there.
        reply[0] = static_cast<std::uint8_t>(width);
        std::int32_t size = static_cast<std::int32_t>(pcode.size()), one = 1;
        auto* code = const_cast<std::uint8_t*>(pcode.data());
        if (const auto r = general.ChangePToLDcode(generalHandle, &size, code, &one, reply, size + 32, 0)) return r;
        ladder.width = width;
        ladder.text.assign(static_cast<std::size_t>(reply[0] * 256 + reply[1]), '\0');
        // Room for 627 chambers of 8 bytes, whatever the ladder needs; the resize below cuts it to
        // the drawn part.
        ladder.chambers.assign(5016 / 8, PlcChamberData{});
        const std::uint32_t text = Ref(ladder.text.data()), area = Ref(ladder.chambers.data());
        std::memcpy(reply + 2, &text, 4);
        std::memcpy(reply + 7, &area, 4);
        if (const auto r = general.ChangePToLDcode(generalHandle, &size, code, &one, reply, size + 32, 0)) return r;
        EXPECT_EQ(reply[0], width);
        ladder.rows = reply[1];
        EXPECT_EQ(ladder.chambers[static_cast<std::size_t>(width * ladder.rows)].ucCirCode, 0);
        // The closing chamber is kept because Code copies it into its block: 10 columns and 6 rows
        // leave 61 chambers.
        ladder.chambers.resize(static_cast<std::size_t>(width * ladder.rows + 1));
        return 0;
    }
    // The ladder block {cSizex, cSizey, text size, text, cDispSize, chambers} back to P-code.
    std::int32_t Code(const Ladder& ladder, std::vector<std::uint8_t>& pcode, std::uint16_t& errorPtr) {
        std::vector<std::uint8_t> block(65532, 0);
        block[0] = static_cast<std::uint8_t>(ladder.width);
        block[1] = static_cast<std::uint8_t>(ladder.rows);
        const auto textSize = static_cast<std::int32_t>(ladder.text.size());
        const std::uint32_t text = Ref(ladder.text.data());
        std::memcpy(block.data() + 2, &textSize, 4);
        std::memcpy(block.data() + 6, &text, 4);
        // Byte 10, cDispSize, stays 0, so the chambers start at the odd offset 11 and have to be
        // copied bytewise.
        std::memcpy(block.data() + 11, ladder.chambers.data(), 8 * ladder.chambers.size());
        std::int32_t size = 0;
        if (const auto r =
                general.ChangeLDToPcode2(generalHandle, 1, block.data(), &size, nullptr, &errorPtr, 0, nullptr))
            return r;
        pcode.assign(static_cast<std::size_t>(size) + 4, 0xEE);
        if (const auto r =
                general.ChangeLDToPcode2(generalHandle, 1, block.data(), &size, pcode.data(), &errorPtr, 0, nullptr))
            return r;
        EXPECT_EQ(pcode[static_cast<std::size_t>(size)], 0xEE);  // nothing past the reported size
        pcode.resize(static_cast<std::size_t>(size));
        return 0;
    }
    // The code loaded through the simulator's control (as its instruction-list text) and run: the
    // value of D0 after three rising edges of X0, as the control answers it.
    std::string CountedEdges(const std::vector<std::uint8_t>& pcode) {
        const std::string file = (tempDir / "converted.il").string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the simulator opens it.
        std::ofstream(file) << List(pcode);
        Simulator simulator;
        PlcConfig config;
        config.name = "conv1";
        config.stepped = true;
        std::string error;
        if (!simulator.Add(config, error)) return error;
        for (const std::string& line : {"load conv1 " + file, std::string("run conv1")})
            if (const std::string answer = simulator.Control(line); answer.rfind("ok", 0) != 0) return answer;
        // A failing answer is returned as the result, so the caller's comparison with "ok 3" shows
        // what went wrong.
        for (int k = 0; k < 3; ++k)
            for (const char* line : {"input conv1 X0 1", "step conv1 20", "input conv1 X0 0", "step conv1 20"})
                if (const std::string answer = simulator.Control(line); answer != "ok") return answer;
        return simulator.Control("get conv1 D0");
    }
    std::vector<std::uint32_t> refs;
    void Load(const std::string& insert, Conv& conv, PLC_H& handle) {
        std::string folder, name;
        ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, kPlcCurrentVersionKey, "InstallPath", folder), ERROR_SUCCESS);
        ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, std::string(kPlcBaseKey) + "\\CodeGenerator",
                                 "CodeGeneratorName", name),
                  ERROR_SUCCESS);
        // The insert goes before the first dot, so "a.so" becomes "a2.so". The stored name must
        // contain a dot, as inserting at npos throws.
        name.insert(name.find('.'), insert);
        const std::string path = folder + "CodeGenerator/" + name;
        // Both builds export the same names; RTLD_LOCAL keeps one from serving the other's
        // lookups. The library is not closed again, so the pointers stay valid.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
#define PLC_CONV_ENTRY(entry, words, args) conv.entry = reinterpret_cast<PlcConv_##entry##_Fn>(dlsym(library, #entry));
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
        handle = static_cast<PLC_H>(conv.ObjectNew());
        ASSERT_NE(handle, 0u);
    }
    Conv general, kd;
    PLC_H generalHandle = 0, kdHandle = 0;
};

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    // A file that cannot be opened gives an empty string, not an error.
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace twr::plc
