// Self-registration of the automation server builds.
#include <gtest/gtest.h>

#include "platform/registry/registry.h"
#include "servo_server/tssvaut.h"
#include "tests/servo_server/server_fixture.h"

using namespace twr;
using reg::Hive;

namespace {

class RegistrationTest : public test::ServerFixture {
protected:
    static std::string Value(const std::string& key, const std::string& name = "") {
        std::string v = "<missing>";
        reg::GetString(Hive::ClassesRoot, key, name, v);
        return v;
    }
    static std::vector<std::string> SubKeys(const std::string& key) {
        std::vector<std::string> names;
        reg::EnumSubKeys(Hive::ClassesRoot, key, names);
        std::sort(names.begin(), names.end());
        return names;
    }
    static CLSID FromProgId(const char16_t* progId) {
        CLSID c{};
        EXPECT_EQ(CLSIDFromProgID(progId, &c), S_OK);
        return c;
    }
};

const std::string kClassKey = "CLSID\\{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}";
const std::string kAppIdKey = "AppID\\{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}";
const std::string kClsid = "{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}";

TEST_F(RegistrationTest, CurrentBuildWritesItsClassKeys) {
    ASSERT_EQ(Register("TsSvAut297"), S_OK);
    struct Entry { std::string key, name, value; };
    const Entry entries[] = {
        {"TsSvAut.DispTsSvCommunication.13", "", "DispTsSvCommunication Class"},
        {"TsSvAut.DispTsSvCommunication.13\\CLSID", "", kClsid},
        {"TsSvAut.DispTsSvCommunication", "", "DispTsSvCommunication Class"},
        {"TsSvAut.DispTsSvCommunication\\CLSID", "", kClsid},
        {"TsSvAut.DispTsSvCommunication\\CurVer", "", "TsSvAut.DispTsSvCommunication.13"},
        {kClassKey, "", "DispTsSvCommunication Class"},
        {kClassKey, "AppID", kClsid},
        {kClassKey + "\\ProgID", "", "TsSvAut.DispTsSvCommunication.13"},
        {kClassKey + "\\VersionIndependentProgID", "", "TsSvAut.DispTsSvCommunication"},
        {kClassKey + "\\InprocServer32", "", LibraryPath("TsSvAut297")},
        {kClassKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClassKey + "\\TypeLib", "", "{8B33F8DE-0176-4ffd-ABCB-D4D3259C0912}"},
        {kAppIdKey, "", "DispTsSvCommunication Class"},
        {kAppIdKey, "DllSurrogate", ""},
    };
    for (const auto& e : entries) EXPECT_EQ(Value(e.key, e.name), e.value) << e.key << " " << e.name;
    EXPECT_EQ(SubKeys(kClassKey), (std::vector<std::string>{"InprocServer32", "ProgID", "Programmable", "TypeLib",
                                                            "VersionIndependentProgID"}));
    EXPECT_TRUE(reg::KeyExists(Hive::ClassesRoot, "TypeLib\\{8B33F8DE-0176-4FFD-ABCB-D4D3259C0912}\\1.0"));

    // Registering again starts the class key afresh.
    ASSERT_EQ(reg::CreateKey(Hive::ClassesRoot, kClassKey + "\\Stale"), ERROR_SUCCESS);
    ASSERT_EQ(Register("TsSvAut297"), S_OK);
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, kClassKey + "\\Stale"));

    ASSERT_EQ(Unregister("TsSvAut297"), S_OK);
    for (const char* gone : {"TsSvAut.DispTsSvCommunication.13", "TsSvAut.DispTsSvCommunication"})
        EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, gone)) << gone;
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, kClassKey));
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, kAppIdKey));
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "TypeLib\\{8B33F8DE-0176-4FFD-ABCB-D4D3259C0912}\\1.0"));
    EXPECT_TRUE(reg::KeyExists(Hive::ClassesRoot, "CLSID"));
    EXPECT_TRUE(reg::KeyExists(Hive::ClassesRoot, "AppID"));
}

TEST_F(RegistrationTest, EachBuildRegistersItsOwnIdentities) {
    struct Case { const char* library; const servo::BuildIdentity& build; const char16_t* progId; };
    const Case cases[] = {{"TsSvAut294", servo::Build294, u"TsSvAut.DispTsSvCommunication.10"},
                          {"TsSvAut295", servo::Build295, u"TsSvAut.DispTsSvCommunication.11"},
                          {"TsSvAut296", servo::Build296, u"TsSvAut.DispTsSvCommunication.12"},
                          {"TsSvAut297", servo::Build297, u"TsSvAut.DispTsSvCommunication.13"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        ASSERT_EQ(Register(c.library), S_OK);
        EXPECT_EQ(FromProgId(c.progId), c.build.clsid);
        EXPECT_EQ(FromProgId(u"TsSvAut.DispTsSvCommunication"), c.build.clsid);
        const std::string key = "CLSID\\" + com::GuidToString(c.build.clsid);
        EXPECT_EQ(Value(key + "\\TypeLib"), c.build.typeLibText);
        EXPECT_EQ(Value(key + "\\InprocServer32"), LibraryPath(c.library));
        EXPECT_EQ(Value("TypeLib\\" + com::GuidToString(c.build.libid) + "\\1.0"), c.build.typeLibDoc);
    }
}

TEST_F(RegistrationTest, LastRegisteredBuildOwnsVersionIndependentProgId) {
    ASSERT_EQ(Register("TsSvAut297"), S_OK);
    ASSERT_EQ(Register("TsSvAut294"), S_OK);
    EXPECT_EQ(FromProgId(u"TsSvAut.DispTsSvCommunication"), servo::Build294.clsid);
    EXPECT_EQ(Value("TsSvAut.DispTsSvCommunication\\CurVer"), "TsSvAut.DispTsSvCommunication.10");
    EXPECT_EQ(FromProgId(u"TsSvAut.DispTsSvCommunication.13"), servo::Build297.clsid);
    EXPECT_EQ(FromProgId(u"TsSvAut.DispTsSvCommunication.10"), servo::Build294.clsid);
    EXPECT_EQ(Value("CLSID\\{711BB13F-448F-4081-AC03-5BD01401AC15}\\TypeLib"),
              "{50CAA969-59C9-4a76-9151-78185E85FB9D}");

    // Unregistering the build that no longer owns it leaves the other's ProgID alone.
    ASSERT_EQ(Unregister("TsSvAut297"), S_OK);
    EXPECT_EQ(FromProgId(u"TsSvAut.DispTsSvCommunication"), servo::Build294.clsid);
    ASSERT_EQ(Unregister("TsSvAut294"), S_OK);
    EXPECT_FALSE(reg::KeyExists(Hive::ClassesRoot, "TsSvAut.DispTsSvCommunication"));
}

}  // namespace
