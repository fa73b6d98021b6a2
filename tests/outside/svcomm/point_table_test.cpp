// The simulated amplifier's point table: each station's own table, kept in the state file across
// a new amplifier, and the refusals of its operations.
#include <gtest/gtest.h>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

// Each test drives the point table from both ends: a LinkSession stages, writes, reads and fetches
// cells, while the amplifier object sets values directly, behind the session. Cell texts pass
// through two separate steps each way, staging then PointWrite, and a block read then a fetch from
// that block. The USB settings come before Open, and SetAccess then picks the station that the
// later calls reach.
class PointTableTest : public twr::test::TwrFixture {
protected:
    std::string Read(LinkSession& link, LONG type, LONG point, LONG* bits = nullptr) {
        std::string text;
        // The fetch below answers from the block last read, so without this read it would give old
        // values or SV_POINT_NOT_READ.
        EXPECT_EQ(link.PointRead2(type, point, 1), SV_OK);
        // On success the return value carries the cell's warning bits, so it is handed out through
        // bits and not compared with SV_OK.
        const LONG r = link.PointGetBlockData(type, point, text);
        if (bits) *bits = r;
        return text;
    }
    static LONG Write(LinkSession& link, LONG type, LONG point, const std::string& text) {
        // A refused text ends here, before PointWrite, so the caller gets the staging error.
        if (LONG r = link.PointSetBlockData(type, point, text); r != SV_OK) return r;
        return link.PointWrite();
    }
};

TEST_F(PointTableTest, StationsKeepTablesOfTheirOwnInTheStateFile) {
    const std::filesystem::path state = tempDir / "state.json";
    {
        SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
        amp.SetStateFile(state);
        amp.AddStation(1);
        LinkSession link(amp, nullptr);
        ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
        ASSERT_EQ(link.SetAccess(1), SV_OK);
        ASSERT_EQ(Write(link, 1, 3, "-12.5"), SV_OK);
        ASSERT_EQ(Write(link, 8, 3, "42"), SV_OK);
        EXPECT_EQ(Read(link, 1, 3), "-12.500");
        ASSERT_EQ(link.SetAccess(0), SV_OK);
        EXPECT_EQ(Read(link, 1, 3), "300.000");  // station 0 holds the template still
    }
    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
    // The station is added before the state file is set, the reverse of the first amplifier, so
    // both orders must restore station 1.
    next.AddStation(1);
    next.SetStateFile(state);
    LinkSession link(next, nullptr);
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
    ASSERT_EQ(link.SetAccess(1), SV_OK);
    EXPECT_EQ(Read(link, 1, 3), "-12.500");
    EXPECT_EQ(Read(link, 8, 3), "42");
    ASSERT_EQ(link.SetAccess(0), SV_OK);
    EXPECT_EQ(Read(link, 1, 3), "300.000");
}

TEST_F(PointTableTest, RefusesBadTextsAndUnreadBlocks) {
    SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
    LinkSession link(amp, nullptr);
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
    std::string text;
    // Nothing has been read in this session yet, so there is no block to fetch from.
    EXPECT_EQ(link.PointGetBlockData(1, 1, text), SV_POINT_NOT_READ);
    struct Case {
        LONG type, point;
        const char* text;
        LONG result;
    };
    for (const Case& c :
         {Case{1, 1, "12,5", SV_POINT_FORMAT}, Case{1, 1, "1.2.3", SV_POINT_FORMAT}, Case{8, 1, "1.5", SV_POINT_FORMAT},
          Case{8, 1, "65536", SV_POINT_RANGE}, Case{1, 1, "1000000", SV_POINT_RANGE}, Case{1, 9, "1", SV_BAD_ARGUMENT},
          Case{16384, 1, "1", SV_BAD_ARGUMENT}}) {
        SCOPED_TRACE(c.text);
        // The refusal comes at staging, before any PointWrite. 65536 is a well-formed whole number
        // and so fails on range, while 1.5 fails on format because type 8 takes no decimals.
        EXPECT_EQ(link.PointSetBlockData(c.type, c.point, c.text), c.result);
    }
    // A staged cell cleared with index -1 is not written.
    ASSERT_EQ(link.PointSetBlockData(16, 2, "7"), SV_OK);
    ASSERT_EQ(link.PointSetBlockData(16, -1, ""), SV_OK);
    // With the staged cell dropped, the write still answers SV_OK.
    ASSERT_EQ(link.PointWrite(), SV_OK);
    EXPECT_EQ(Read(link, 16, 2), "100");
    // A block read keeps the values of its read.
    ASSERT_EQ(link.PointRead(443), SV_OK);
    ASSERT_EQ(amp.SetPointText(2, 3, "9"), SV_OK);
    ASSERT_EQ(link.PointGetBlockData(16, 2, text), SV_OK);
    EXPECT_EQ(text, "100");
    // 443 is 1+2+8+16+32+128+256, so bit 4 is not in it; adding it gives 447, and the whole read
    // is refused.
    EXPECT_EQ(link.PointRead(443 | 4), SV_BAD_ARGUMENT);
}

TEST_F(PointTableTest, ScaleParameterSetsTheDecimalsAndResetGivesTheTemplate) {
    SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
    LinkSession link(amp, nullptr);
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
    ASSERT_EQ(amp.PokeValue(0, 1, "1002"), SV_OK);  // list index 2: one decimal
    // The same digits show as 100.000 under the template's three decimals: the scale moves the
    // decimal point and leaves the digits alone.
    EXPECT_EQ(Read(link, 1, 1), "10000.0");
    ASSERT_EQ(Write(link, 1, 1, "2.25"), SV_OK);  // rounded to the scale
    EXPECT_EQ(Read(link, 1, 1), "2.3");
    amp.SetPointWarningBits(1, 1, 1);
    LONG bits = 0;
    Read(link, 1, 1, &bits);
    EXPECT_EQ(bits, 1);
    amp.Reset();
    // The session is closed and opened again, so the values below come over a new connection after
    // the reset.
    link.Close();
    ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
    EXPECT_EQ(Read(link, 1, 1, &bits), "100.000");
    EXPECT_EQ(bits, 0);
}

}  // namespace
