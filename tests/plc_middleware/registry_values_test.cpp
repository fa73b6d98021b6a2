// The middleware's registry readers over the installation the own PLC libraries lay out.
#include "plc_middleware/registry_values.h"

#include "outside/plc/model/cpu_types.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace {

using reg::Hive;

// Adds nothing of its own: it gives these tests their suite name and takes the installation and
// its folder, `install`, from the base fixture.
class RegistryValuesTest : public PlcMiddlewareTest {};

TEST_F(RegistryValuesTest, TheInstallationsValuesAreRead) {
    std::string text;
    ASSERT_EQ(ReadInstallPath(text), 0);
    EXPECT_EQ(text, install.string() + "/");
    ASSERT_EQ(ReadCommunicationName(text), 0);
    EXPECT_EQ(text, "plccomm.so");
    ASSERT_EQ(ReadSharedMemoryName(text), 0);
    EXPECT_EQ(text, "plcshmem");
    ASSERT_EQ(ReadMonitoringLoggerName(text), 0);
    EXPECT_EQ(text, "plcmonlog");
    ASSERT_EQ(ReadComponentName("Compiler", text), 0);
    EXPECT_EQ(text, "plccompiler.so");
    ASSERT_EQ(ReadComponentName("CodeGenerator", text), 0);
    EXPECT_EQ(text, "plcconv.so");

    // The supported CPUs as the installation wrote them, in order.
    const auto& cpus = plc::DefaultCpuTypes();
    // An assertion rather than an expectation, since the loop below takes each index up to the
    // list's size as a numbered entry.
    ASSERT_EQ(CountNumberedEntries(kSupportCpuKey), static_cast<int>(cpus.size()));
    for (std::size_t i = 0; i < cpus.size(); ++i) {
        std::string name;
        std::int32_t type = 0;
        ASSERT_EQ(ReadSupportCpu(static_cast<int>(i), name, type), 0);
        EXPECT_EQ(name, cpus[i].name);
        EXPECT_EQ(type, static_cast<std::int32_t>(cpus[i].type));
    }
    std::string name;
    // The 7 is a marker: the read one past the last entry must fail and leave the caller's type as
    // it was.
    std::int32_t type = 7;
    EXPECT_EQ(ReadSupportCpu(static_cast<int>(cpus.size()), name, type), kRegistryValueMissing);
    EXPECT_EQ(type, 7);
    EXPECT_EQ(CountNumberedEntries(kSupportProtocolKey), 1);
}

TEST_F(RegistryValuesTest, ANumberedListEndsAtItsFirstMissingNumber) {
    const std::string list = std::string(kCurrentVersionKey) + "\\SupportUnit";
    // 0002 is left out on purpose. Counting goes up from 0000 and stops at the first gap, so the
    // answer is 2 although three entries exist.
    for (const char* number : {"0000", "0001", "0003"})
        ASSERT_EQ(reg::SetString(Hive::LocalMachine, list + "\\" + number, "Name", number), ERROR_SUCCESS);
    EXPECT_EQ(CountNumberedEntries(list), 2);
    EXPECT_EQ(CountNumberedEntries(list + "\\none"), 0);
    RegistryKey entry;
    EXPECT_EQ(OpenNumberedEntry(list, 1, entry), 0);
    EXPECT_TRUE(entry.IsOpen());
    // The same key object is still open from the call before, so this also shows that a failed
    // open closes what the object held.
    EXPECT_EQ(OpenNumberedEntry(list, 2, entry), kRegistryValueMissing);
    EXPECT_FALSE(entry.IsOpen());
    EXPECT_EQ(OpenNumberedEntry(list, -1, entry), kRegistryValueMissing);
    // The number is decimal and padded with zeros to four digits, so 12 becomes 0012.
    EXPECT_EQ(NumberedEntryKey(list, 12), list + "\\0012");

    // A supported CPU whose "Type" is missing is not read.
    ASSERT_EQ(reg::DeleteTree(Hive::LocalMachine, kSupportCpuKey), ERROR_SUCCESS);
    // Only "Name" is written, so the read has to fail on the type alone.
    ASSERT_EQ(reg::SetString(Hive::LocalMachine, NumberedEntryKey(kSupportCpuKey, 0), "Name", "Q"), ERROR_SUCCESS);
    std::string name;
    std::int32_t type = 0;
    EXPECT_EQ(ReadSupportCpu(0, name, type), kRegistryValueMissing);
}

// Each case rewrites or deletes the same value, then reads it through ReadCommunicationName, so no
// case depends on what the one before it left.
TEST_F(RegistryValuesTest, ValuesThatCannotBeReadGiveTheRegistryCode) {
    const std::string key = std::string(kBaseKey) + "\\Communication";
    struct Case {
        const char* what;
        reg::Value value;  // type REG_NONE with `remove`: no value at all
        bool remove;
        std::int32_t code;
        // The text a successful read must give; null means the text stored in `value`, which
        // spares the 255-character case a second copy.
        const char* text;
    };
    const auto sz = [](const std::string& text) {
        reg::Value v;
        v.type = REG_SZ;
        v.text = text;
        return v;
    };
    reg::Value emptyBinary;
    emptyBinary.type = REG_BINARY;
    reg::Value emptyDword;
    emptyDword.type = REG_DWORD;
    // Gives the value a type but no data at all, which is different from a stored zero of four
    // bytes.
    emptyDword.noData = true;
    reg::Value bytes;
    bytes.type = REG_BINARY;
    bytes.binary = {'a', 'b', 'c'};
    // The limit is 256 bytes with the terminator: 255 characters take exactly 256 and are read,
    // 256 characters take 257 and are refused. The three bytes of "abc" carry no terminator and
    // must still come back as a text of three characters.
    const Case cases[] = {
        {"missing value", {}, true, kRegistryValueMissing, ""},
        {"binary of size 0", emptyBinary, false, kRegistryValueMissing, ""},
        {"dword of size 0", emptyDword, false, kRegistryValueMissing, ""},
        {"300 characters", sz(std::string(300, 'x')), false, kRegistryValueMissing, ""},
        {"256 characters: no room for the terminator", sz(std::string(256, 'x')), false, kRegistryValueMissing, ""},
        {"255 characters", sz(std::string(255, 'y')), false, 0, nullptr},
        {"stored type not checked", bytes, false, 0, "abc"},
        {"empty text (its terminator only)", sz(""), false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.remove) {
            reg::DeleteValue(Hive::LocalMachine, key, "CommunicationName");
        } else {
            ASSERT_EQ(reg::SetValue(Hive::LocalMachine, key, "CommunicationName", c.value), ERROR_SUCCESS);
        }
        // A marker that a failed read must leave in place, so a caller's default survives a
        // missing value.
        std::string text = "before";
        EXPECT_EQ(ReadCommunicationName(text), c.code);
        if (c.code != 0) {
            EXPECT_EQ(text, "before");
        } else {
            EXPECT_EQ(text, c.text ? std::string(c.text) : c.value.text);
        }
    }
    // A missing key, and a 300-byte install folder.
    ASSERT_EQ(reg::DeleteTree(Hive::LocalMachine, key), ERROR_SUCCESS);
    std::string text;
    EXPECT_EQ(ReadCommunicationName(text), kRegistryValueMissing);
    // The slash and 299 letters make 300 characters, over the room for a path just as for a name.
    ASSERT_EQ(reg::SetString(Hive::LocalMachine, kCurrentVersionKey, "InstallPath", "/" + std::string(299, 'p')),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadInstallPath(text), kRegistryValueMissing);
}

TEST_F(RegistryValuesTest, ThirtyTwoBitValuesAndReadingAnew) {
    const std::string key = std::string(kCurrentVersionKey) + "\\Test";
    std::int32_t value = 0;
    // The top bit is set, so the signed result is negative, -2147483583; the comparison shows that
    // the bits pass through unchanged.
    ASSERT_EQ(reg::SetDword(Hive::LocalMachine, key, "Type", 0x80000041u), ERROR_SUCCESS);
    ASSERT_EQ(ReadRegistryDword(key, "Type", value), 0);
    EXPECT_EQ(value, static_cast<std::int32_t>(0x80000041u));
    // Read anew at every use.
    ASSERT_EQ(reg::SetDword(Hive::LocalMachine, key, "Type", 5), ERROR_SUCCESS);
    ASSERT_EQ(ReadRegistryDword(key, "Type", value), 0);
    EXPECT_EQ(value, 5);
    // The stored type is not checked: four bytes are read as they stand; more do not fit.
    ASSERT_EQ(reg::SetBinary(Hive::LocalMachine, key, "Type", {1, 2, 3, 4}), ERROR_SUCCESS);
    ASSERT_EQ(ReadRegistryDword(key, "Type", value), 0);
    // The first byte is the lowest one, so 1, 2, 3, 4 reads as 0x04030201.
    EXPECT_EQ(value, 0x04030201);
    ASSERT_EQ(reg::SetBinary(Hive::LocalMachine, key, "Type", {1, 2, 3, 4, 5}), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegistryDword(key, "Type", value), kRegistryValueMissing);
    ASSERT_EQ(reg::SetBinary(Hive::LocalMachine, key, "Type", {}), ERROR_SUCCESS);
    EXPECT_EQ(ReadRegistryDword(key, "Type", value), kRegistryValueMissing);
    EXPECT_EQ(ReadRegistryDword(key, "None", value), kRegistryValueMissing);
    // Still the value of the last good read: the five-byte, the empty and the missing value each
    // failed without touching it.
    EXPECT_EQ(value, 0x04030201);
}

}  // namespace
}  // namespace twr::plcmw::test
