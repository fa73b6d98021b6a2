// The configuration data object through the registry against the own product database and the
// catalogue of the installation.
#include <fstream>
#include <string>
#include <vector>

#include "platform/com/oleauto.h"
#include "tesselpc_fixture.h"

namespace twr::plcmw::test {
namespace configuration_data_test {

constexpr LONG kEndOfSelection = 0x03020008;
constexpr LONG kDataBaseMissing = 0x03000004;

class ConfigurationDataTest : public TesselPcFixture {
protected:
    void TearDown() override {
        data.Reset();
        TesselPcFixture::TearDown();
    }
    void Make() {
        ASSERT_EQ(CoCreateInstance(com::MakeGuid("{8FF152E6-FBEE-11D4-9D48-00E0292A4FBB}"), nullptr,
                                   CLSCTX_INPROC_SERVER, ICTlConfigurationData::kIid, data.OutVoid()),
                  S_OK);
    }
    // The installation's catalogue replaced by `json`.
    void UseCatalogue(const std::string& json) {
        const auto file = install / "ProductDataBase" / "products.json";
        std::filesystem::remove(file);
        std::ofstream(file) << json;
    }
    struct Selection {
        LONG records = -1, count = -1;
        std::vector<std::string> names;
        std::vector<LONG> types;
        bool arrays = false;
    };
    Selection Extract(const char16_t* selection) {
        Selection s;
        char** names = nullptr;
        LONG* types = nullptr;
        LONG rc = -1;
        EXPECT_EQ(data->Extract(selection, &s.records, &s.count, &names, &types, &rc), S_OK) << std::hex << rc;
        s.arrays = names != nullptr && types != nullptr;
        for (LONG i = 0; s.arrays && i < s.count; ++i) {
            s.names.emplace_back(names[i]);
            s.types.push_back(types[i]);
            CoTaskMemFree(names[i]);
        }
        CoTaskMemFree(names);
        CoTaskMemFree(types);
        return s;
    }
    // The first field of the next record as text ("" when the read fails, with its code in `rc`).
    std::u16string ReadModel(LONG count, LONG& rc) {
        std::vector<VARIANT> values(static_cast<std::size_t>(count));
        for (auto& v : values) VariantInit(&v);
        std::u16string model;
        if (SUCCEEDED(data->GetData(count, reinterpret_cast<BYTE*>(values.data()), &rc)) && values[0].vt == VT_BSTR)
            model = reinterpret_cast<const char16_t*>(values[0].bstrVal);
        for (auto& v : values) VariantClear(&v);
        return model;
    }

    com::ComPtr<ICTlConfigurationData> data;
};

TEST_F(ConfigurationDataTest, ASelectionIsReadRecordByRecordAndASortStartsItAgain) {
    Make();
    LONG rc = -1;
    ASSERT_EQ(data->Open(u"en", u"ours", u"CPU", &rc), S_OK) << std::hex << rc;
    const Selection s = Extract(u"");
    EXPECT_EQ(s.records, 3);
    ASSERT_EQ(s.count, 7);
    EXPECT_EQ(s.names,
              (std::vector<std::string>{"Model", "Class", "Maker", "Language", "Description", "Points", "Steps"}));
    EXPECT_EQ(s.types[0], VT_BSTR);
    EXPECT_EQ(s.types[5], VT_I4);
    EXPECT_EQ(ReadModel(7, rc), u"PX-C41");
    EXPECT_EQ(ReadModel(7, rc), u"PX-C101");
    ASSERT_EQ(data->Sort(u"Steps", 1, &rc), S_OK);
    EXPECT_EQ(ReadModel(7, rc), u"PX-C201");  // the first record again, of the sorted selection
    EXPECT_EQ(ReadModel(7, rc), u"PX-C101");
    EXPECT_EQ(ReadModel(7, rc), u"PX-C41");
    EXPECT_EQ(ReadModel(7, rc), u"");
    EXPECT_EQ(rc, kEndOfSelection);
    EXPECT_EQ(data->Sort(u"Weight", 0, &rc), E_FAIL);  // no such field: the library's code
    EXPECT_NE(rc, 0);
    EXPECT_EQ(data->Close(&rc), S_OK);
    std::vector<VARIANT> one(1);
    VariantInit(&one[0]);
    EXPECT_EQ(data->GetData(-1, reinterpret_cast<BYTE*>(one.data()), &rc), E_FAIL);
    EXPECT_EQ(rc, 0x10000017);
}

TEST_F(ConfigurationDataTest, AShortRecordBufferGetsItsCountAndASelectionWithoutFieldsGivesEmptyArrays) {
    UseCatalogue(R"({"fields": [{"name": "Model", "type": "text"}, {"name": "A", "type": "text"},
                      {"name": "B", "type": "text"}, {"name": "C", "type": "number"}, {"name": "D", "type": "text"}],
                     "units": [{"Model": "M1", "A": "a", "B": "b", "C": 3, "D": "d"}]})");
    Make();
    LONG rc = -1;
    ASSERT_EQ(data->Open(u"", u"", u"", &rc), S_OK) << std::hex << rc;
    ASSERT_EQ(Extract(u"").count, 5);
    // Two VARIANTs of room for a record of five fields: two values moved, the rest cleared.
    std::vector<VARIANT> two(2);
    for (auto& v : two) VariantInit(&v);
    ASSERT_EQ(data->GetData(2, reinterpret_cast<BYTE*>(two.data()), &rc), S_OK);
    ASSERT_EQ(two[0].vt, VT_BSTR);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(two[0].bstrVal)), u"M1");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(two[1].bstrVal)), u"a");
    for (auto& v : two) VariantClear(&v);
    data.Reset();
    UseCatalogue(R"({"fields": [], "units": []})");
    Make();
    ASSERT_EQ(data->Open(u"", u"", u"", &rc), S_OK);
    const Selection none = Extract(u"");
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(none.records, 0);
    EXPECT_TRUE(none.arrays);
}

TEST_F(ConfigurationDataTest, WithoutTheProductDataBaseEveryMethodAnswersItsNotLoadedCode) {
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, std::string(kBase) + "\\ProductDataBase", "ProductDataBaseName",
                             "absent.so"),
              ERROR_SUCCESS);
    Make();
    LONG rc = -1, records = 0, count = 0;
    char** names = nullptr;
    LONG* types = nullptr;
    std::vector<VARIANT> values(3);
    for (auto& v : values) VariantInit(&v);
    const auto missing = [&](HRESULT hr) {
        EXPECT_EQ(hr, E_FAIL);
        EXPECT_EQ(rc, kDataBaseMissing);
        rc = -1;
    };
    missing(data->Open(u"en", u"ours", u"CPU", &rc));
    missing(data->Extract(u"", &records, &count, &names, &types, &rc));
    EXPECT_EQ(names, nullptr);
    missing(data->Sort(u"Model", 0, &rc));
    missing(data->GetData(3, reinterpret_cast<BYTE*>(values.data()), &rc));
    missing(data->Close(&rc));
}

}  // namespace configuration_data_test
}  // namespace twr::plcmw::test
