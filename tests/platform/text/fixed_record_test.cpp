#include <gtest/gtest.h>

#include "platform/text/fixed_record.h"

using namespace twr::text;

namespace {

constexpr CodePage Jp = CodePage::Cp932;

TEST(FixedRecord, ByteCutsNeverSplitADoubleByteCharacter) {
    // "aパラb": a(1) パ(2) ラ(2) b(1) = bytes 1, 2-3, 4-5, 6.
    const std::string t = "aパラb";
    EXPECT_EQ(ByteLength(t, Jp), 6);
    EXPECT_EQ(ByteLength(t, CodePage::Windows1252), 4);  // each unmappable character is one "?"
    struct Case {
        int start, count;
        std::string want;
    };
    const Case cases[] = {
        {1, 1, "a"},   {1, 2, "a"},     // パ would need byte 3
        {1, 3, "aパ"}, {1, 99, t},      {2, 2, "パ"},
        {3, 2, ""},    // starts on the second byte of パ, ends on the first of ラ
        {3, 4, "ラb"}, {6, 1, "b"},     {7, 1, ""},
        {4, -1, "ラb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidBytes(t, c.start, c.count, Jp), c.want) << c.start << "," << c.count;
    EXPECT_EQ(LeftBytes(t, 4, Jp), "aパ");
    EXPECT_EQ(LeftBytes(t, 5, Jp), "aパラ");
}

TEST(FixedRecord, PadsToExactByteWidth) {
    EXPECT_EQ(PadBytes("ab", 5, Jp), "ab   ");
    EXPECT_EQ(PadBytes("パラメ", 5, Jp), "パラ ");  // メ does not fit: cut, then one blank
    EXPECT_EQ(ByteLength(PadBytes("パラメ", 5, Jp), Jp), 5);
    EXPECT_EQ(PadBytes("abcdef", 3, Jp), "abc");
}

TEST(FixedRecord, FieldsAtBytePositions) {
    // A 20-byte record: number (1-4), blank, name (6-15), unit (16-20).
    std::string record;
    SetRecordField(record, 1, 4, "0101", Jp);
    SetRecordField(record, 6, 10, "位置ゲイン", Jp);  // exactly 10 bytes
    SetRecordField(record, 16, 5, "rad/s", Jp);
    ASSERT_EQ(record.size(), 20u);
    EXPECT_EQ(record[4], ' ');
    EXPECT_EQ(RecordField(record, 1, 4, Jp), "0101");
    EXPECT_EQ(RecordField(record, 6, 10, Jp), "位置ゲイン");
    EXPECT_EQ(RecordField(record, 16, 5, Jp), "rad/s");

    // A longer name is cut at a whole character and padded; the next field is untouched.
    SetRecordField(record, 6, 10, "速度積分時定数", Jp);
    EXPECT_EQ(RecordField(record, 6, 10, Jp), "速度積分時");
    SetRecordField(record, 6, 10, "速度積分時a定", Jp);
    EXPECT_EQ(RecordField(record, 6, 10, Jp), "速度積分時");
    SetRecordField(record, 6, 10, "a速度積分時", Jp);
    EXPECT_EQ(RecordField(record, 6, 10, Jp), "a速度積分 ");
    EXPECT_EQ(RecordField(record, 16, 5, Jp), "rad/s");

    // A field beyond a short record is short or empty.
    EXPECT_EQ(RecordField("abc", 2, 5, Jp), "bc");
    EXPECT_EQ(RecordField("abc", 9, 5, Jp), "");
}

}  // namespace
