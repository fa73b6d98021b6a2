/*
 * Gives each test its own temporary world and lets tests run other programs with their output
 * captured. SetUp resets the linked libraries' state, then makes a folder with a data copy, a log
 * folder and private places for the registry, window messages and named objects. Environment
 * variables publish those places, so programs started through RunProgram share them. TearDown
 * withdraws the variables and deletes the folder.
 */
#include "support/twr_fixture.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/state/state_resets.h"
#ifdef TWR_HAVE_INSTALLATION
#include "platform/registry/registry.h"
#endif

namespace twr::test {

// The environment variable wins over the path compiled in.
std::filesystem::path BuildDir() {
    if (const char* b = std::getenv("TWR_BUILD_DIR")) return b;
    return TWR_BINARY_DIR;
}

// Output goes to files rather than pipes, so a program that writes a lot cannot block while the
// parent waits. If the folder or the fork fails, or a signal ends the program, exitCode keeps its
// initial value.
ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    ProgramResult result;
    std::string tmpl = (std::filesystem::temp_directory_path() / "twr-run-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return result;
    std::filesystem::path dir = tmpl;
    std::string outFile = (dir / "out").string();
    std::string errFile = (dir / "err").string();
    std::vector<std::string> argvText;
    argvText.push_back(program.string());
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers refer to the strings in argvText, which must not change from here until
    // execv.
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Text still buffered at the fork would be copied into the child and written a second time
    // when freopen flushes there.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and static destructors inherited from the parent; 127 is
        // the shell's code for a command that could not be run.
        if (!std::freopen(outFile.c_str(), "w", stdout) || !std::freopen(errFile.c_str(), "w", stderr)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        // A signal can interrupt the wait before the child ends, so only that error is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        auto slurp = [](const std::string& file) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            return ss.str();
        };
        result.out = slurp(outFile);
        result.err = slurp(errFile);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}

void TwrFixture::SetUp() {
    // Every library the program links that keeps state puts it back to a fresh process's first
    // (the registry store among them, before the test's own registry is named).
    state::RunStateResets();
    std::string tmpl = (std::filesystem::temp_directory_path() / "twr-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    tempDir = tmpl;
    registryFile = tempDir / "registry.db";
    setenv("TWR_REGISTRY", registryFile.c_str(), 1);
    dataDir = tempDir / "data";
    // Tests work on a copy, so changes to data files never reach the source tree.
    std::filesystem::copy(TWR_SOURCE_DATA_DIR, dataDir, std::filesystem::copy_options::recursive);
    logDir = tempDir / "log";
    std::filesystem::create_directories(logDir);
    // The windows a test registers for window messages are its own: a private folder per test.
    const std::filesystem::path windowFolder = tempDir / "window messages";
    std::filesystem::create_directory(windowFolder);
    std::filesystem::permissions(windowFolder, std::filesystem::perms::owner_all);
    setenv("TWR_WINMSG_DIR", windowFolder.c_str(), 1);
    // So are its named objects (mutexes, semaphores, mappings); a program it starts inherits both.
    namedDir = tempDir / "named objects";
    std::filesystem::create_directory(namedDir);
    std::filesystem::permissions(namedDir, std::filesystem::perms::owner_all);
    setenv("TWR_NAMED_DIR", namedDir.c_str(), 1);
#ifdef TWR_HAVE_INSTALLATION
    installation = twr::install::InstallationSettings{};
    installation.dataFolder = dataDir.string();
    installation.logFolder = logDir.string();
    installation.userCorp = "Test Corp";
    installation.userName = "Test User";
    // Comes after TWR_REGISTRY is set, so the values land in this test's registry.
    ASSERT_EQ(twr::install::WriteInstallation(installation), 0) << "installation values not written";
#endif
}

void TwrFixture::TearDown() {
#ifdef TWR_HAVE_INSTALLATION
    // The store is closed before its file is deleted with the folder below.
    twr::reg::CloseStore();
#endif
    unsetenv("TWR_REGISTRY");
    unsetenv("TWR_WINMSG_DIR");
    unsetenv("TWR_NAMED_DIR");
    // With an error code, a folder that is already gone or cannot be removed does not throw out of
    // the clean-up.
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}

}  // namespace twr::test
