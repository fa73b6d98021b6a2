// The code converter binding against a recording converter in its two modules.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "plc_middleware/converter_binding.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace {

// The controls of one recording module, reached through this process's handle of its file.
class RecordingConverter {
public:
    explicit RecordingConverter(const char* file) {
        module_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(module_, nullptr) << dlerror();
        calls_ = reinterpret_cast<const char* (*)()>(dlsym(module_, "PlcRecConvCalls"));
        clear_ = reinterpret_cast<void (*)()>(dlsym(module_, "PlcRecConvClear"));
        setOpen_ = reinterpret_cast<void (*)(std::int32_t)>(dlsym(module_, "PlcRecConvSetOpenResult"));
        Clear();
        SetOpenResult(0);
    }
    ~RecordingConverter() {
        if (module_) dlclose(module_);
    }
    std::string Calls() const { return calls_(); }
    void Clear() { clear_(); }
    void SetOpenResult(std::int32_t r) { setOpen_(r); }

private:
    void* module_ = nullptr;
    const char* (*calls_)() = nullptr;
    void (*clear_)() = nullptr;
    void (*setOpen_)(std::int32_t) = nullptr;
};

class ConverterBindingTest : public PlcMiddlewareTest {
protected:
    void SetUp() override {
        PlcMiddlewareTest::SetUp();
        ASSERT_EQ(SetText(Component("CodeGenerator"), "CodeGeneratorName", "recconv.so"), ERROR_SUCCESS);
        Place(TWR_RECORDING_CONV, install / "CodeGenerator" / "recconv2.so");
        Place(TWR_RECORDING_CONV_KD, install / "CodeGenerator" / "recconvKD2.so");
    }
    static void Place(const char* file, const std::filesystem::path& at) {
        std::error_code ec;
        std::filesystem::create_directories(at.parent_path(), ec);
        std::filesystem::remove(at, ec);
        std::filesystem::create_symlink(file, at, ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    RecordingConverter general{TWR_RECORDING_CONV};
    RecordingConverter kd{TWR_RECORDING_CONV_KD};
};

TEST_F(ConverterBindingTest, WithoutALibraryNameEveryEntryAnswersNotLoaded) {
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, Component("CodeGenerator"), "CodeGeneratorName"),
              ERROR_SUCCESS);
    ConverterBinding binding;
    EXPECT_FALSE(binding.GeneralLoaded());
    EXPECT_FALSE(binding.KdLoaded());
    std::int32_t offset = 0;
    EXPECT_EQ(binding.Close(), PLC_CONV_NOT_LOADED);
    EXPECT_EQ(binding.Open(0x101, 0), PLC_CONV_NOT_LOADED);
    EXPECT_EQ(binding.GetErrorOffset(&offset), PLC_CONV_NOT_LOADED);
    EXPECT_EQ(binding.OpenTransLDR(0x201, 0, 1), PLC_CONV_NOT_LOADED);
    EXPECT_EQ(binding.OpenedType(), 0);
}

TEST_F(ConverterBindingTest, CloseBeforeAnyOpenCallsNothing) {
    ConverterBinding binding;
    ASSERT_TRUE(binding.GeneralLoaded());
    ASSERT_TRUE(binding.KdLoaded());
    general.Clear();
    kd.Clear();
    EXPECT_EQ(binding.Close(), PLC_CONV_NOT_LOADED);
    EXPECT_EQ(general.Calls() + kd.Calls(), "");
}

TEST_F(ConverterBindingTest, TheFamilyChoosesTheModuleAndEveryEntryFollowsIt) {
    auto binding = std::make_unique<ConverterBinding>();
    std::int32_t offset = 0;
    const struct {
        std::int32_t type;
        bool kd;
    } steps[] = {{0x101, false}, {0x201, true}, {0x101, false}, {0x104, false}, {0x101, false}};
    for (const auto& step : steps) {
        general.Clear();
        kd.Clear();
        ASSERT_EQ(binding->Open(step.type, 0), 0);
        EXPECT_EQ(binding->GetErrorOffset(&offset), 0);
        EXPECT_EQ(binding->KdCurrent(), step.kd);
        const std::string instance = step.kd ? "8192" : "4096";
        const std::string module = step.kd ? "KD" : "G";
        EXPECT_EQ((step.kd ? kd : general).Calls(),
                  module + ":Open(" + instance + "," + std::to_string(step.type) + ");" + module + ":GetErrorOffset;")
            << step.type;
        EXPECT_EQ((step.kd ? general : kd).Calls(), "") << step.type;
        EXPECT_EQ(binding->OpenedType(), step.type);
    }
    general.Clear();
    kd.Clear();
    binding.reset();  // Close on the module chosen last, then both instances deleted
    EXPECT_EQ(general.Calls(), "G:Close;G:ObjectDelete;");
    EXPECT_EQ(kd.Calls(), "KD:ObjectDelete;");
}

TEST_F(ConverterBindingTest, AFailedOpenKeepsTheOpenedTypeAndNothingIsCalledOnTheWrongModule) {
    ConverterBinding binding;
    ASSERT_EQ(binding.Open(0x101, 0), 0);
    general.SetOpenResult(0x04001234);
    EXPECT_EQ(binding.Open(0x105, 0), 0x04001234);
    EXPECT_EQ(binding.OpenedType(), 0x101);
    general.SetOpenResult(0);

    // a failed open of the other family, then the first family again: every call on its own module
    kd.SetOpenResult(0x04005678);
    EXPECT_EQ(binding.Open(0x201, 0), 0x04005678);
    EXPECT_EQ(binding.OpenedType(), 0x101);
    general.Clear();
    kd.Clear();
    std::int32_t offset = 0;
    ASSERT_EQ(binding.Open(0x101, 0), 0);
    EXPECT_EQ(binding.GetErrorOffset(&offset), 0);
    EXPECT_EQ(general.Calls(), "G:Open(4096,257);G:GetErrorOffset;");
    EXPECT_EQ(kd.Calls(), "");
}

TEST_F(ConverterBindingTest, AnEntryTheModuleDoesNotExportAnswersNotLoadedAndIsNotCalled) {
    ConverterBinding binding;
    ASSERT_EQ(binding.Open(0x201, 0), 0);
    kd.Clear();
    std::int32_t size = 0;
    EXPECT_EQ(binding.GetStepSize(0, nullptr, &size), PLC_CONV_NOT_LOADED);
    EXPECT_EQ(kd.Calls(), "");
    ASSERT_EQ(binding.Open(0x101, 0), 0);
    EXPECT_EQ(binding.GetStepSize(0, nullptr, &size), 0);  // the general module has it
}

TEST_F(ConverterBindingTest, TheKdModuleComesFromTheCodeServerFolderOnlyWhenTheRegistrySaysSo) {
    const std::filesystem::path other = install / "CodeServer" / "CodeGenerator" / "Rlease" / "recconvKD2.so";
    Place(TWR_RECORDING_CONV_KD, other);
    // a file named tlcd in the current folder changes nothing
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(tempDir);
    std::ofstream(tempDir / "tlcd") << "x";
    {
        ConverterBinding binding;
        EXPECT_EQ(binding.KdPath(), (install / "CodeGenerator" / "recconvKD2.so").string());
    }
    ASSERT_EQ(reg::SetDword(reg::Hive::LocalMachine, Component("CodeGenerator"), "UseCodeServerFolder", 1),
              ERROR_SUCCESS);
    {
        ConverterBinding binding;
        EXPECT_EQ(binding.KdPath(), other.string());
        EXPECT_TRUE(binding.GeneralLoaded());
        ASSERT_EQ(binding.Open(0x101, 0), 0);
        EXPECT_EQ(general.Calls().find("G:Open"), general.Calls().rfind("G:Open"));
    }
    std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace twr::plcmw::test
