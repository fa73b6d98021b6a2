// The host link end to end: the host-tool stand-in (a process) starts the program (a second
// process) against the simulated amplifier, delivers its data blocks during the program's wait
// and drives it with a script of commands.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/comm_fixture.h"

using namespace twr;

namespace {

class HostLinkProgramTest : public test::CommFixture {
protected:
    // Runs the stand-in as a host of `generation` with a description and a script; its output.
    test::ProgramResult RunHost(int generation, const std::string& script, const std::string& station = "3",
                                const std::vector<std::string>& extra = {}) {
        // A host tool installs its host-link class, which a host start creates.
        EXPECT_EQ(Register("HostLinkServer"), S_OK);
        std::ifstream sample(std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/host_zm48d.json");
        std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
        text.replace(text.find("\"station\": \"0\""), 14, "\"station\": \"" + station + "\"");
        const std::filesystem::path description = tempDir / "host system.json";
        std::ofstream(description) << text;
        const std::filesystem::path scriptFile = tempDir / "host script.txt";
        std::ofstream(scriptFile) << script;
        std::vector<std::string> args = {"60",
                                         (test::BuildDir() / "bin" / "twr_hosttool").string(),
                                         description.string(),
                                         (tempDir / "host tool").string(),
                                         "--generation",
                                         std::to_string(generation),
                                         "--script",
                                         scriptFile.string(),
                                         "--program",
                                         (test::BuildDir() / "bin" / "TWR4_608K").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return test::RunProgram("/usr/bin/timeout", args);
    }
};

// A newer host's blocks arrive while the program waits for them, and the start comes up online on
// the controller they name (the host asks with command 4 whether the link is up). The host closes
// the program while the start still runs (the station's parameter window reads the amplifier):
// the start stops and the program ends instead of showing its window again.
TEST_F(HostLinkProgramTest, NewerGenerationBlocksArriveDuringTheWaitAndTheStartComesOnline) {
    for (int generation : {1, 2}) {
        SCOPED_TRACE(generation);
        // The host waits until the parameter window is open (busy), then asks for the link.
        const test::ProgramResult r = RunHost(generation, "until 5 1\nsend 4\nsend 5\nclose\n");
        SCOPED_TRACE(r.out + r.err);
        // Each block is taken while the program waits for them: 500 answers 1, the others the
        // window's own result.
        for (const char* line : {"result 500 1", "result 501 0", "result 502 0", "result 503 0", "result 505 0"}) {
            EXPECT_NE(r.out.find(line), std::string::npos) << line;
        }
        EXPECT_NE(r.out.find("result 4 1"), std::string::npos) << "the start came up offline";
        // Busy once the start has run its course: the parameter window of station 3 is open.
        EXPECT_NE(r.out.find("result 5 1"), std::string::npos);
        EXPECT_NE(r.out.find("closed"), std::string::npos);
        EXPECT_NE(r.out.find("program ended 0"), std::string::npos) << "the program ends when the host closes it";
    }
}

// A generation-0 host: the parameters come from its svparaH.bin at the start; its commit
// (command 1) writes every listed station back and its launcher window hears of each write.
TEST_F(HostLinkProgramTest, GenerationZeroCommitWritesTheFileAndTellsTheLauncher) {
    // The host commits once the start has brought the link up.
    const test::ProgramResult r = RunHost(0, "until 4 1\nsend 1\nclose\n");
    SCOPED_TRACE(r.out + r.err);
    EXPECT_NE(r.out.find("result 1 "), std::string::npos);
    // One notice for each of the three stations' blocks, and one when the program ends.
    auto notices = [](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = text.find("to launcher"); at != std::string::npos;
             at = text.find("to launcher", at + 1)) {
            ++n;
        }
        return n;
    };
    const std::size_t closed = r.out.find("closed");
    ASSERT_NE(closed, std::string::npos);
    EXPECT_EQ(notices(r.out.substr(0, closed)), 3u);
    EXPECT_EQ(notices(r.out.substr(closed)), 1u);
    // The values went in and out unchanged: the file read back holds the words the host wrote.
    EXPECT_EQ(r.out.find("image station"), std::string::npos);
    EXPECT_NE(r.out.find("program ended 0"), std::string::npos);
}

TEST_F(HostLinkProgramTest, MissingBlockEndsTheStartAfterTheWait) {
    // Without the route block the program gives up after six seconds ("0283" stays open until
    // the host closes the program): the host waits until the message makes the program busy.
    const test::ProgramResult r = RunHost(1, "until 5 1\nclose\n", "3", {"--skip-block", "502"});
    SCOPED_TRACE(r.out + r.err);
    EXPECT_EQ(r.out.find("result 502"), std::string::npos);
    EXPECT_NE(r.out.find("result 505 0"), std::string::npos);
    EXPECT_NE(r.out.find("result 5 1"), std::string::npos);
    EXPECT_NE(r.out.find("program ended 1"), std::string::npos);
}

}  // namespace
