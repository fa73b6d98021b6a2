// The computer-link request frame, its sum check and the refusal code of an answer.
#include <gtest/gtest.h>

#include "inverter/link_frame.h"

namespace twr::inverter {
namespace {

// Builds request frames, takes sums and decodes refusals, comparing them with texts written out by
// hand. The sum leaves out the leading ENQ: 01E10 adds up to 107h and is sent as 07.
const std::string kEnqText(1, kEnq);

TEST(LinkFrameTest, RequestsCarryTheWaitDigitCommandAndTerminatorAsAsked) {
    struct Case {
        const char* what;
        bool extended;
        const char* command;
        int wait;
        const char* data;
        int crLf;
        std::string frame;
    } cases[] = {
        {"the sum example", false, "E1", 0, "", 1, kEnqText + "01E10" + "07\r"},
        {"no wait digit", false, "E1", -1, "", 0, kEnqText + "01E1" + "D7"},
        {"wait 10 is the digit A", false, "E1", 10, "", 0, kEnqText + "01E1A" + "18"},
        {"an extended command with CR LF", true, "0007", 0, "", 2, kEnqText + "0100070" + "58\r\n"},
        {"data is copied and summed", false, "ED", 5, "0123", 1, kEnqText + "01ED50123" + "E5\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildLinkFrame(c.extended, "01", c.command, c.wait, c.data, c.crLf), c.frame) << c.what;
    // A 2-character request takes only 2 characters of a longer command text.
    EXPECT_EQ(BuildLinkFrame(false, "01", "E1XX", 0, "", 1), BuildLinkFrame(false, "01", "E1", 0, "", 1));
}

// The result is two hex digits of the total modulo 256, so two bytes of 80h give 00. Signed bytes
// would break the last case.
TEST(LinkFrameTest, TheSumKeepsTheLowByteWithALeadingZero) {
    EXPECT_EQ(LinkChecksum("01E10"), "07");
    EXPECT_EQ(LinkChecksum(""), "00");
    EXPECT_EQ(LinkChecksum(std::string(2, '\x80')), "00");  // 100h
    EXPECT_EQ(LinkChecksum(std::string(1, '\xFF')), "FF");  // bytes count unsigned
}

// The code follows the two station characters, as one hex digit or, extended, two: 6410 gives 16,
// and B or 0B is 11, reported as 26. A missing or non-hex digit gives -1, which no refusal can be
// mistaken for.
TEST(LinkFrameTest, RefusalCodesReadOneOrTwoDigitsAndReport11As26) {
    const std::string nak(1, kNak);
    struct Case {
        std::string answer;
        bool extended;
        int code;
    } cases[] = {
        {nak + "00B\r", false, 26}, {nak + "003\r", false, 3},  {nak + "640B\r", true, 26}, {nak + "6410\r", true, 16},
        {nak + "00", false, -1},    {nak + "00G\r", false, -1}, {nak + "640\r", true, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(RefusalCode(c.answer, c.extended), c.code) << c.answer;
}

}  // namespace
}  // namespace twr::inverter
