// The simulated amplifier's positioning programs: the empty block of a fresh station, the blocks
// it refuses, each station's block kept in the state file across a new amplifier, and the
// control's changes to the kept block.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "outside/svcomm/amplifier.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

using Block = SimulatedAmplifier::ProgramWords;

// Program 1 of three words (SPN, MOV, STOP) from word 1, with its start byte and checksum.
Block OneProgram(LONG move = 0x06000010) {
    // Zero filling matters: unused words then add nothing to the checksum, and whole blocks can be
    // compared with ==.
    Block b{};
    b[0] = kProgramMarker;
    b[1] = 0x02000005;
    b[2] = move;
    b[3] = kProgramMarker;
    // The top byte of word 121 is the first start byte; its value 1 is the index of the word where
    // the program begins.
    b[121] = 0x01000000;
    // This comes last because the sum covers the words set above. With the default move it is 3 x
    // 0x01000000 + 0x02000005 + 0x06000010 = 0x0B000015.
    b[125] = ProgramBlockChecksum(b.data());
    return b;
}

class ProgramStoreTest : public twr::test::TwrFixture {
protected:
    // ASSERT macros need a void function. A failure leaves only this helper, and the calling test
    // runs on.
    static void Open(LinkSession& link, LONG station = 0) {
        ASSERT_EQ(link.SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(link.Open(13, CONNECT_USB), SV_OK);
        ASSERT_EQ(link.SetAccess(station), SV_OK);
    }
    static Block Read(LinkSession& link) {
        Block b{};
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(link.ProgramRead(0, kProgramBlockWords, b.data()), SV_OK);
        return b;
    }
};

TEST_F(ProgramStoreTest, FreshStationHoldsTheEmptyBlock) {
    SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
    LinkSession link(amp, nullptr);
    Open(link);
    Block expected{};
    expected[0] = kProgramMarker;
    // The marker is the only other word that is not zero, so the checksum of an empty block equals
    // the marker itself.
    expected[125] = kProgramMarker;
    EXPECT_EQ(Read(link), expected);
    EXPECT_EQ(CheckProgramBlock(expected.data()), SV_OK);
}

TEST_F(ProgramStoreTest, RefusesBlocksThatAreNotOneAndKeepsTheOldBlock) {
    SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
    LinkSession link(amp, nullptr);
    Open(link);
    const Block good = OneProgram();
    ASSERT_EQ(link.ProgramWrite(0, kProgramBlockWords, good.data()), SV_OK);
    EXPECT_EQ(Read(link), good);

    auto with = [](int index, LONG word, bool fixSum) {
        // The move word differs from the one in the good block, so a block taken by mistake would
        // show in the read that follows.
        Block b = OneProgram(0x06000020);
        b[static_cast<std::size_t>(index)] = word;
        // With the sum made right again, the changed word alone causes the refusal. Index 125
        // needs fixSum false, or this line would overwrite the change.
        if (fixSum) b[125] = ProgramBlockChecksum(b.data());
        return b;
    };
    struct Case {
        const char* what;
        Block block;
        LONG top, size, result;
    };
    const Case cases[] = {
        {"no marker", with(0, 0, true), 0, 126, SV_PROGRAM_BLOCK},
        {"start byte 121", with(122, 121, true), 0, 126, SV_PROGRAM_BLOCK},
        {"start byte 121 in bits 31-24", with(121, 0x79000000, true), 0, 126, SV_PROGRAM_BLOCK},
        {"checksum", with(125, 1, false), 0, 126, SV_PROGRAM_CHECKSUM},
        {"a word changed", with(2, 0x06000021, false), 0, 126, SV_PROGRAM_CHECKSUM},
        {"start index 1", OneProgram(0x06000020), 1, 126, SV_BAD_ARGUMENT},
        {"125 words", OneProgram(0x06000020), 0, 125, SV_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(link.ProgramWrite(c.top, c.size, c.block.data()), c.result);
        // Reading after each refusal shows that nothing of the refused block was stored.
        EXPECT_EQ(Read(link), good);
    }
    Block b{};
    EXPECT_EQ(link.ProgramRead(1, kProgramBlockWords, b.data()), SV_BAD_ARGUMENT);
    // A sum that passes 2^32 wraps; a word with bit 31 counts its whole unsigned value.
    Block wraps = OneProgram(static_cast<LONG>(0xFF000000));
    // The full sum is 0x104000005, which wraps to 0x04000005 in 32 bits.
    EXPECT_EQ(static_cast<std::uint32_t>(wraps[125]), 0x01000000u * 3 + 0x02000005u + 0xFF000000u);
    EXPECT_EQ(link.ProgramWrite(0, kProgramBlockWords, wraps.data()), SV_OK);
    // While the write status answers "...1" no block is taken.
    amp.HoldWriteStatus(true);
    // The block is valid and differs from the one now held, so only the busy status can refuse it,
    // and the next read would show a write that got through.
    EXPECT_EQ(link.ProgramWrite(0, kProgramBlockWords, good.data()), SV_PROGRAM_BUSY);
    EXPECT_EQ(Read(link), wraps);
}

TEST_F(ProgramStoreTest, StationsKeepTheirBlocksInTheStateFile) {
    const std::filesystem::path state = tempDir / "state.json";
    // The two blocks differ in their move word, so a mix-up of the stations would show.
    const Block one = OneProgram(0x06000001), two = OneProgram(0x06000002);
    {
        SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
        amp.SetStateFile(state);
        amp.AddStation(1);
        LinkSession link(amp, nullptr);
        Open(link, 1);
        ASSERT_EQ(link.ProgramWrite(0, kProgramBlockWords, one.data()), SV_OK);
        ASSERT_EQ(link.SetAccess(0), SV_OK);
        ASSERT_EQ(link.ProgramWrite(0, kProgramBlockWords, two.data()), SV_OK);
        // The offline link's block is its own and stays out of the file.
        LinkSession offline(amp, nullptr);
        ASSERT_EQ(offline.Open(13, CONNECT_OFFLINE), SV_OK);
        // Word 2 is zero although station 0 holds a move there, so the offline link does not read
        // the station's block.
        EXPECT_EQ(Read(offline)[2], 0);
        ASSERT_EQ(offline.ProgramWrite(0, kProgramBlockWords, OneProgram(0x06000003).data()), SV_OK);
        EXPECT_EQ(Read(link), two);
    }
    const nlohmann::json doc = nlohmann::json::parse(std::ifstream(state));
    // One entry for each of stations 0 and 1; a stored offline block would make a third.
    EXPECT_EQ(doc["programBlocks"].size(), 2u);
    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 20);
    next.AddStation(1);
    next.SetStateFile(state);
    LinkSession link(next, nullptr);
    Open(link, 1);
    EXPECT_EQ(Read(link), one);
    ASSERT_EQ(link.SetAccess(0), SV_OK);
    EXPECT_EQ(Read(link), two);
}

TEST_F(ProgramStoreTest, ControlChangesTheKeptBlockAndResetEmptiesIt) {
    SimulatedAmplifier amp(LoadModelFolder(dataDir / "models"), 20);
    LinkSession link(amp, nullptr);
    Open(link);
    const Block good = OneProgram();
    ASSERT_EQ(link.ProgramWrite(0, kProgramBlockWords, good.data()), SV_OK);
    // The word is changed at the amplifier, without a ProgramWrite, and the session's next read
    // must show it.
    ASSERT_EQ(amp.SetProgramWord(2, 0x06000099), SV_OK);
    Block b = Read(link);
    EXPECT_EQ(b[2], 0x06000099);
    EXPECT_EQ(CheckProgramBlock(b.data()), SV_OK);  // the checksum follows
    // Word 125 is the checksum itself, so here the given value stays and the block no longer
    // passes its check.
    ASSERT_EQ(amp.SetProgramWord(125, 7), SV_OK);
    EXPECT_EQ(CheckProgramBlock(Read(link).data()), SV_PROGRAM_CHECKSUM);
    // A block has words 0 to 125, so 126 is the first index past its end.
    EXPECT_EQ(amp.SetProgramWord(126, 0), SV_BAD_ARGUMENT);
    // A held word: every later write keeps it.
    ASSERT_EQ(amp.HoldProgramWord(3, 0x13000000), SV_OK);
    // The block sent has the marker in word 3, but the hold puts 0x13000000 there and the stored
    // checksum is made to fit it.
    ASSERT_EQ(link.ProgramWrite(0, kProgramBlockWords, good.data()), SV_OK);
    b = Read(link);
    EXPECT_EQ(b[3], 0x13000000);
    EXPECT_EQ(CheckProgramBlock(b.data()), SV_OK);
    // Index -1 ends the hold. The write after it brings the sent word 3 back.
    ASSERT_EQ(amp.HoldProgramWord(-1, 0), SV_OK);
    ASSERT_EQ(link.ProgramWrite(0, kProgramBlockWords, good.data()), SV_OK);
    EXPECT_EQ(Read(link), good);
    // A placed block is kept unchecked.
    Block damaged = good;
    // Without its marker this block would be refused by ProgramWrite with SV_PROGRAM_BLOCK.
    damaged[0] = 0;
    amp.PlacePrograms(damaged);
    EXPECT_EQ(Read(link), damaged);
    amp.Reset();
    link.Close();
    Open(link);
    EXPECT_EQ(Read(link)[0], kProgramMarker);
    // Word 1 held the first word of the program, so zero here shows that the program is gone as
    // well as the damage.
    EXPECT_EQ(Read(link)[1], 0);
}

}  // namespace
