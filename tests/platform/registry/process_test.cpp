// The store shared by several processes and threads: no write lost, nothing committed lost when
// a writer is killed.
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::reg {
namespace {

using StoreSharingTest = twr::test::TwrFixture;

std::string Name(int writer, int i) { return "W" + std::to_string(writer) + "_" + std::to_string(i); }

// The store passes SQLite's own consistency check.
std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

TEST_F(StoreSharingTest, FourProcessesWritingAtOnceLoseNoWrite) {
    constexpr int Writers = 4;
    constexpr int Count = 100;
    // The parent's connection is open before the fork: the children must not use it.
    ASSERT_EQ(SetString(Hive::LocalMachine, "Software\\Shared", "Parent", "p"), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < Count; ++i) {
                // One key shared by all, one key of each writer, and a key created and dropped.
                if (SetString(Hive::LocalMachine, "Software\\Shared", Name(w, i), Name(w, i)) != ERROR_SUCCESS) ++failures;
                if (SetDword(Hive::LocalMachine, "Software\\Own" + std::to_string(w), "N" + std::to_string(i),
                             static_cast<DWORD>(i)) != ERROR_SUCCESS)
                    ++failures;
                if (CreateKey(Hive::LocalMachine, "Software\\Temp" + std::to_string(w) + "\\X") != ERROR_SUCCESS ||
                    DeleteTree(Hive::LocalMachine, "Software\\Temp" + std::to_string(w)) != ERROR_SUCCESS)
                    ++failures;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a failed write";
    }
    std::vector<std::pair<std::string, Value>> values;
    ASSERT_EQ(EnumValues(Hive::LocalMachine, "Software\\Shared", values), ERROR_SUCCESS);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(Writers * Count + 1));
    for (int w = 0; w < Writers; ++w) {
        for (int i = 0; i < Count; ++i) {
            std::string text;
            ASSERT_EQ(GetString(Hive::LocalMachine, "Software\\Shared", Name(w, i), text), ERROR_SUCCESS) << Name(w, i);
            EXPECT_EQ(text, Name(w, i));
            DWORD d = 0;
            ASSERT_EQ(GetDword(Hive::LocalMachine, "Software\\Own" + std::to_string(w), "N" + std::to_string(i), d),
                      ERROR_SUCCESS);
            EXPECT_EQ(d, static_cast<DWORD>(i));
        }
        EXPECT_FALSE(KeyExists(Hive::LocalMachine, "Software\\Temp" + std::to_string(w)));
    }
}

TEST_F(StoreSharingTest, ProcessesCreatingANewStoreTogetherAllSucceed) {
    constexpr int Writers = 8;
    for (int round = 0; round < 5; ++round) {
        std::filesystem::path fresh = tempDir / ("fresh" + std::to_string(round)) / "registry.db";
        setenv("TWR_REGISTRY", fresh.c_str(), 1);
        std::vector<pid_t> children;
        for (int w = 0; w < Writers; ++w) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) _exit(SetDword(Hive::CurrentUser, "Software\\Fresh", Name(w, 0), 1) == ERROR_SUCCESS ? 0 : 1);
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        std::vector<std::pair<std::string, Value>> values;
        ASSERT_EQ(EnumValues(Hive::CurrentUser, "Software\\Fresh", values), ERROR_SUCCESS);
        EXPECT_EQ(values.size(), static_cast<std::size_t>(Writers));
    }
}

TEST_F(StoreSharingTest, AWriterKilledMidWayLeavesEveryCommittedValueAndAUsableStore) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        for (int i = 0;; ++i) {
            // Each write is a subtree of values; only once it has returned is it reported.
            std::vector<ValueWrite> batch;
            for (int k = 0; k < 5; ++k) {
                Value v;
                v.type = REG_SZ;
                v.text = std::string(200, static_cast<char>('a' + k)) + std::to_string(i);
                batch.push_back({Hive::CurrentUser, "Software\\Killed\\K" + std::to_string(i), "V" + std::to_string(k), v});
            }
            if (SetValues(batch) != ERROR_SUCCESS) _exit(2);
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
    }
    close(fds[1]);
    int reported = -1, got = 0;
    while (got < 150 && read(fds[0], &reported, sizeof reported) == sizeof reported) ++got;
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own";
    while (read(fds[0], &reported, sizeof reported) == sizeof reported) {
    }
    close(fds[0]);
    ASSERT_GE(reported, 149);

    EXPECT_EQ(IntegrityCheck(registryFile.string()), "ok");
    for (int i = 0; i <= reported; ++i) {
        std::vector<std::pair<std::string, Value>> values;
        ASSERT_EQ(EnumValues(Hive::CurrentUser, "Software\\Killed\\K" + std::to_string(i), values), ERROR_SUCCESS) << i;
        ASSERT_EQ(values.size(), 5u) << i;
        EXPECT_EQ(values[4].second.text, std::string(200, 'e') + std::to_string(i));
    }
    // A write the child had begun is there whole or not at all.
    std::vector<std::pair<std::string, Value>> last;
    LONG r = EnumValues(Hive::CurrentUser, "Software\\Killed\\K" + std::to_string(reported + 1), last);
    EXPECT_TRUE(r == ERROR_FILE_NOT_FOUND || (r == ERROR_SUCCESS && last.size() == 5u));
    // Nobody holds a lock any more: writing goes on at once.
    EXPECT_EQ(SetString(Hive::CurrentUser, "Software\\Killed", "After", "x"), ERROR_SUCCESS);
}

TEST_F(StoreSharingTest, ThreadsOfOneProcessShareTheConnection) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                if (SetString(Hive::LocalMachine, "Software\\Threads", Name(t, i), "x") != ERROR_SUCCESS) ++failures;
                std::string text;
                if (GetString(Hive::LocalMachine, "Software\\Threads", Name(t, i), text) != ERROR_SUCCESS) ++failures;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    std::vector<std::pair<std::string, Value>> values;
    ASSERT_EQ(EnumValues(Hive::LocalMachine, "Software\\Threads", values), ERROR_SUCCESS);
    EXPECT_EQ(values.size(), 200u);
}

}  // namespace
}  // namespace twr::reg
