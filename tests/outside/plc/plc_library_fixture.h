// Loads one of the own PLC libraries from the install folder the way the middleware's binders do:
// the registry's "InstallPath", the component folder and the stored file name.
#pragma once
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/install.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::plc {

// Calls an entry with every argument zero (handle 0, null pointers): a modelled entry answers its
// library's code for an invalid argument, an entry left to the weak default its "not supported".
template <typename... A>
std::int32_t CallWithZeros(std::int32_t (*entry)(A...)) {
    return entry(A{}...);
}

class PlcLibraryTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        std::string error;
        ASSERT_EQ(InstallPlcMiddleware((tempDir / "plc").string(), (test::BuildDir() / "lib").string(), &error),
                  ERROR_SUCCESS)
            << error;
    }
    // The library of a component ("ProjectDataBase", ...), loaded; null on failure (with a test failure).
    void* LoadComponent(const std::string& component, const std::string& value) {
        std::string folder, name;
        EXPECT_EQ(reg::GetString(reg::Hive::LocalMachine, kPlcCurrentVersionKey, "InstallPath", folder), ERROR_SUCCESS);
        EXPECT_EQ(reg::GetString(reg::Hive::LocalMachine, std::string(kPlcBaseKey) + "\\" + component, value, name),
                  ERROR_SUCCESS);
        const std::string path = folder + component + "/" + name;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        return library;
    }
};

}  // namespace twr::plc
