// The product database "plcprodb.so" through its entries, loaded from the install folder with the
// catalogue the installation placed beside it.
#include <filesystem>
#include <string>
#include <vector>

#include "outside/plc/plcprodb/plcprodb.h"
#include "platform/com/oleauto.h"
#include "platform/text/utf.h"
#include "plc_library_fixture.h"

namespace twr::plc {
namespace {

struct ProDb {
#define PLC_PRODB_ENTRY(name, words, args) PlcProDb_##name##_Fn name = nullptr;
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
};

class PlcProDbTest : public PlcLibraryTest {
protected:
    void SetUp() override {
        PlcLibraryTest::SetUp();
        void* library = LoadComponent("ProductDataBase", "ProductDataBaseName");
        ASSERT_NE(library, nullptr);
#define PLC_PRODB_ENTRY(entry, words, args) db.entry = reinterpret_cast<PlcProDb_##entry##_Fn>(dlsym(library, #entry));
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
        handle = static_cast<PLC_H>(db.ObjectNew());
        ASSERT_NE(handle, 0u);
    }
    void TearDown() override {
        if (handle) db.ObjectDelete(handle);
        PlcLibraryTest::TearDown();
    }
    std::int32_t Extract(const std::u16string& selection, std::int32_t& count) {
        info = PlcFieldInformation{};
        info.callerWord = 0x5A5A;
        return db.DBExtract(handle, selection.c_str(), &count, &info);
    }
    // Every record from the first to the end code, one text per record: the fields joined by "|".
    std::vector<std::string> ReadAll() {
        std::vector<std::string> records;
        const std::size_t n = static_cast<std::size_t>(info.fieldCount);
        for (bool first = true;; first = false) {
            std::vector<VARIANT> values(n + 1);
            for (auto& v : values) VariantInit(&v);
            const std::int32_t r = first ? db.DBReadFirst(handle, values.data()) : db.DBReadNext(handle, values.data());
            if (r != 0) {
                EXPECT_EQ(r, PLC_PRODB_END);
                break;
            }
            std::string record;
            for (std::size_t k = 0; k < n; ++k) {
                if (k) record += "|";
                EXPECT_EQ(values[k].vt, info.fieldTypes[k]);
                if (values[k].vt == VT_BSTR)
                    record += text::Utf16ToUtf8(reinterpret_cast<const char16_t*>(values[k].bstrVal));
                else if (values[k].vt == VT_I4)
                    record += std::to_string(values[k].lVal);
            }
            EXPECT_EQ(values[n].vt, VT_EMPTY);  // exactly the field count
            for (auto& v : values) VariantClear(&v);
            records.push_back(record);
        }
        return records;
    }
    // The fields named in a record's text.
    std::vector<std::string> Column(const std::vector<std::string>& records, const std::string& field) {
        int at = -1;
        for (int k = 0; k < info.fieldCount; ++k)
            if (field == info.fieldNames[k]) at = k;
        std::vector<std::string> column;
        for (const auto& r : records) {
            std::size_t from = 0;
            for (int k = 0; k < at; ++k) from = r.find('|', from) + 1;
            column.push_back(r.substr(from, r.find('|', from) - from));
        }
        return column;
    }
    ProDb db;
    PLC_H handle = 0;
    PlcFieldInformation info{};
};

TEST_F(PlcProDbTest, EveryEntryIsModelled) {
#define PLC_PRODB_ENTRY(entry, words, args)                               \
    if (std::string(#entry) != "ObjectNew") {                             \
        EXPECT_EQ(CallWithZeros(db.entry), PLC_PRODB_ARGUMENT) << #entry; \
    }
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY
}

TEST_F(PlcProDbTest, MissingCatalogueIsACode) {
    std::filesystem::remove(tempDir / "plc" / "ProductDataBase" / "products.json");
    EXPECT_EQ(db.DBOpen(handle, u"", u"", u""), PLC_PRODB_CATALOGUE);
    std::int32_t count = 0;
    EXPECT_EQ(Extract(u"", count), PLC_PRODB_NOT_OPEN);
}

TEST_F(PlcProDbTest, SelectsSortsAndReadsVariants) {
    ASSERT_EQ(db.DBOpen(handle, u"en", u"", u""), 0);
    std::int32_t count = 0;
    ASSERT_EQ(Extract(u"Class=CPU;Maker=ours", count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info.callerWord, 0x5A5A);
    ASSERT_EQ(info.fieldCount, 7);
    EXPECT_STREQ(info.fieldNames[0], "Model");
    EXPECT_EQ(info.fieldTypes[0], VT_BSTR);
    EXPECT_STREQ(info.fieldNames[5], "Points");
    EXPECT_EQ(info.fieldTypes[5], VT_I4);
    ASSERT_EQ(db.DBSort(handle, u"Model", 1), 0);
    const auto records = ReadAll();
    EXPECT_EQ(Column(records, "Model"), (std::vector<std::string>{"PX-C41", "PX-C201", "PX-C101"}));
    EXPECT_EQ(Column(records, "Points"), (std::vector<std::string>{"256", "4096", "1024"}));
    // Sorted by a number field, ascending; the read starts again at the first record.
    ASSERT_EQ(db.DBSort(handle, u"points", 0), 0);
    EXPECT_EQ(Column(ReadAll(), "Model"), (std::vector<std::string>{"PX-C41", "PX-C101", "PX-C201"}));
    EXPECT_EQ(db.DBSort(handle, u"Colour", 0), PLC_PRODB_FIELD);
    EXPECT_EQ(db.DBSort(handle, u"Model", 2), PLC_PRODB_ARGUMENT);
    EXPECT_EQ(db.DBFieldInformationRelease(handle, &info), 0);
    EXPECT_EQ(info.fieldNames, nullptr);
    EXPECT_EQ(db.DBFieldInformationRelease(handle, &info), PLC_PRODB_ARGUMENT);
    EXPECT_EQ(db.DBClose(handle), 0);
    EXPECT_EQ(Extract(u"", count), PLC_PRODB_NOT_OPEN);
}

TEST_F(PlcProDbTest, OpenNarrowsTheCatalogue) {
    const struct {
        const char16_t *language, *maker, *unitClass, *selection;
        std::int32_t count;
    } cases[] = {
        {u"", u"", u"", u"", 11},
        {u"de", nullptr, nullptr, u"", 2},
        {u"en", u"partner", u"", u"", 2},
        {u"EN", u"ours", u"Input", u"", 2},
        {u"", u"", u"", u"Points=16", 3},
        {u"", u"", u"", u"Model = \"PX-C41\"", 2},
        {u"", u"", u"", u"Description='16 DC inputs'", 1},
        {u"", u"", u"", u"Description=\"Partner \"\"x\"\"\"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::Utf16ToUtf8(c.selection));
        ASSERT_EQ(db.DBOpen(handle, c.language, c.maker, c.unitClass), 0);
        std::int32_t count = -1;
        ASSERT_EQ(Extract(c.selection, count), 0);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(ReadAll().size(), static_cast<std::size_t>(c.count));
        EXPECT_EQ(db.DBFieldInformationRelease(handle, &info), 0);
    }
}

TEST_F(PlcProDbTest, BadSelectionsAreCodesAndChangeNothing) {
    ASSERT_EQ(db.DBOpen(handle, u"en", u"ours", u"CPU"), 0);
    std::int32_t count = 0;
    const struct {
        const char16_t* selection;
        std::int32_t code;
    } cases[] = {{u"x'; DROP", PLC_PRODB_SELECTION},     {u"Model=", PLC_PRODB_SELECTION},
                 {u"Unknown=1", PLC_PRODB_FIELD},        {u"Points=many", PLC_PRODB_SELECTION},
                 {u"Model=\"open", PLC_PRODB_SELECTION}, {u"Class=CPU;", PLC_PRODB_SELECTION},
                 {u"=CPU", PLC_PRODB_SELECTION}};
    for (const auto& c : cases) {
        SCOPED_TRACE(text::Utf16ToUtf8(c.selection));
        count = -1;
        EXPECT_EQ(Extract(c.selection, count), c.code);
        EXPECT_EQ(count, -1);
    }
    std::vector<VARIANT> values(7);
    EXPECT_EQ(db.DBReadFirst(handle, values.data()), PLC_PRODB_NO_SELECTION);
    ASSERT_EQ(Extract(u"", count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ReadAll().size(), 3u);
    EXPECT_EQ(db.DBFieldInformationRelease(handle, &info), 0);
}

}  // namespace
}  // namespace twr::plc
