// The registry store: one SQLite database shared by every process.
//
// Tables:
//   reg_keys(hive, lpath, name, lparent)  one row per key; lpath is the full key path folded to
//                                          lower case (the identity), name the last component as
//                                          it was created, lparent the folded parent path.
//   reg_values(hive, lpath, lname, name, type, data, seq)
//                                          one row per value; data holds the value's bytes (strings
//                                          as UTF-8, dwords as 4 little-endian bytes, multi-strings
//                                          as each string followed by a NUL); seq orders a key's
//                                          values as they were created (0 in stores made before it
//                                          was kept: those values come first, by name).
// The hive root is the path "" and always exists without a row.
#include "platform/registry/registry.h"

#include <sqlite3.h>

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include "platform/state/state_resets.h"

namespace twr::reg {
namespace {

constexpr int BusyTimeoutMs = 15000;
constexpr std::size_t MaxKeyNameLength = 255;  // one component
constexpr std::size_t MaxValueNameLength = 16383;

// ---------------------------------------------------------------------------------------------
// Names

std::string Fold(const std::string& s) {
    std::string r = s;
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
}

// A key path split into its components: trailing backslashes are dropped; a leading backslash,
// an empty component, a NUL or an over-long component is refused.
bool SplitKey(const std::string& key, std::vector<std::string>& parts) {
    parts.clear();
    std::string k = key;
    while (!k.empty() && k.back() == '\\') k.pop_back();
    if (k.empty()) return key.empty();  // "" is the hive root; "\\" alone is refused
    if (k.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t pos = k.find('\\', start);
        std::string part = k.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        if (part.empty() || part.size() > MaxKeyNameLength) return false;
        parts.push_back(part);
        if (pos == std::string::npos) break;
        start = pos + 1;
    }
    return true;
}

std::string Join(const std::vector<std::string>& parts, std::size_t count) {
    std::string r;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) r += '\\';
        r += parts[i];
    }
    return r;
}

bool ValidValueName(const std::string& name) {
    return name.size() <= MaxValueNameLength && name.find('\0') == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Value encoding

// A string or multi-string of no bytes at all (not even its terminator) is kept as the one byte
// 0xFF, which no UTF-8 text is.
constexpr BYTE kNoStringData = 0xFF;

bool Encode(const Value& v, std::vector<BYTE>& out) {
    out.clear();
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        if (v.noData) {
            out.push_back(kNoStringData);
            return true;
        }
        out.assign(v.text.begin(), v.text.end());
        return true;
    case REG_DWORD:
        if (v.noData) return true;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>((v.dword >> (8 * i)) & 0xFF));
        return true;
    case REG_MULTI_SZ:
        if (v.noData) {
            out.push_back(kNoStringData);
            return true;
        }
        // An empty string would end the list for every reader, and a NUL would split an entry:
        // both are refused, as the system's own tools do. A list of one empty string alone is
        // kept as a single NUL.
        if (v.multi.size() == 1 && v.multi[0].empty()) {
            out.push_back(0);
            return true;
        }
        for (const std::string& s : v.multi) {
            if (s.empty() || s.find('\0') != std::string::npos) return false;
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
        return true;
    default: out = v.binary; return true;
    }
}

Value Decode(DWORD type, const BYTE* data, std::size_t size) {
    Value v;
    v.type = type;
    if ((type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) && size == 1 && data[0] == kNoStringData) {
        v.noData = true;
        return v;
    }
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: v.text.assign(reinterpret_cast<const char*>(data), size); break;
    case REG_DWORD:
        v.noData = size == 0;
        for (std::size_t i = 0; i < 4 && i < size; ++i) v.dword |= static_cast<DWORD>(data[i]) << (8 * i);
        break;
    case REG_MULTI_SZ: {
        if (size == 1 && data[0] == 0) {
            v.multi.emplace_back();
            break;
        }
        std::string cur;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 0) {
                if (cur.empty()) break;
                v.multi.push_back(cur);
                cur.clear();
            } else {
                cur += static_cast<char>(data[i]);
            }
        }
        if (!cur.empty()) v.multi.push_back(cur);
        break;
    }
    default:
        if (size) v.binary.assign(data, data + size);
        break;
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// The connection: one per process, reopened when the store path changes or after a fork.

std::mutex storeMutex;
sqlite3* storeDb = nullptr;
std::string storeDbPath;
pid_t storePid = 0;

void CloseLocked();

// Around fork(): no call is half-way through the store, and the connection is closed first, so
// the child inherits no SQLite state at all (SQLite must not be used across a fork); both sides
// open again on their next call.
void BeforeFork() {
    storeMutex.lock();
    CloseLocked();
}
void AfterFork() { storeMutex.unlock(); }
const bool forkHandlersInstalled = [] {
    pthread_atfork(BeforeFork, AfterFork, AfterFork);
    return true;
}();

LONG MapError(int rc, LONG otherwise) {
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return ERROR_SUCCESS;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return ERROR_BADDB;
    case SQLITE_CANTOPEN: return ERROR_CANTOPEN;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return otherwise;
    }
}

void CloseLocked() {
    // A connection inherited without the fork handlers (a raw clone) belongs to the parent: it
    // is left alone, as closing it here could disturb the parent's file locks.
    if (storeDb && storePid == getpid()) sqlite3_close_v2(storeDb);
    storeDb = nullptr;
    storeDbPath.clear();
    storePid = 0;
}

bool MakeParentFolders(const std::string& path) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::filesystem::create_directories(parent, ec);
    // Another process may create the same folders at the same moment, which some library
    // versions report as a failure: what counts is that the folder is there.
    return !ec || std::filesystem::is_directory(parent);
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// A prepared statement that finalizes itself.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Ok() const { return rc_ == SQLITE_OK; }
    int PrepareResult() const { return rc_; }
    Stmt& Bind(int i, int v) {
        sqlite3_bind_int(s_, i, v);
        return *this;
    }
    Stmt& Bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& BindBlob(int i, const std::vector<BYTE>& v) {
        sqlite3_bind_blob(s_, i, v.empty() ? "" : static_cast<const void*>(v.data()), static_cast<int>(v.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return sqlite3_step(s_); }
    std::string Text(int col) {
        const unsigned char* t = sqlite3_column_text(s_, col);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s_, col)) : std::string();
    }
    int Int(int col) { return sqlite3_column_int(s_, col); }
    Value ValueAt(int typeCol, int dataCol) {
        const void* b = sqlite3_column_blob(s_, dataCol);
        int n = sqlite3_column_bytes(s_, dataCol);
        return Decode(static_cast<DWORD>(sqlite3_column_int64(s_, typeCol)), static_cast<const BYTE*>(b),
                      b ? static_cast<std::size_t>(n) : 0);
    }

private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// Sets up a fresh connection: WAL journal and the tables. Returns an SQLite result code.
int PrepareConnection(sqlite3* h) {
    sqlite3_busy_timeout(h, BusyTimeoutMs);
    sqlite3_extended_result_codes(h, 0);
    // WAL lets readers run beside a writer; with synchronous=NORMAL every commit survives the
    // death of any process (a power cut may lose the last commits, as with the system's own
    // registry, which also writes lazily).
    int rc = Exec(h, "PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = Exec(h, "PRAGMA synchronous=NORMAL");
    bool haveTables = false;
    if (rc == SQLITE_OK) {
        Stmt check(h, "SELECT count(*) FROM sqlite_master WHERE name IN ('reg_keys', 'reg_values')");
        rc = check.Ok() ? check.Step() : check.PrepareResult();
        if (rc == SQLITE_ROW) {
            haveTables = check.Int(0) == 2;
            rc = SQLITE_OK;
        }
    }
    if (rc == SQLITE_OK && !haveTables) {
        rc = Exec(h,
                  "BEGIN IMMEDIATE;"
                  "CREATE TABLE IF NOT EXISTS reg_keys("
                  " hive INTEGER NOT NULL, lpath TEXT NOT NULL, name TEXT NOT NULL,"
                  " lparent TEXT NOT NULL, PRIMARY KEY(hive, lpath)) WITHOUT ROWID;"
                  "CREATE INDEX IF NOT EXISTS reg_keys_parent ON reg_keys(hive, lparent);"
                  "CREATE TABLE IF NOT EXISTS reg_values("
                  " hive INTEGER NOT NULL, lpath TEXT NOT NULL, lname TEXT NOT NULL,"
                  " name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
                  " seq INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(hive, lpath, lname)) WITHOUT ROWID;"
                  "COMMIT;");
        if (rc != SQLITE_OK) Exec(h, "ROLLBACK");
    } else if (rc == SQLITE_OK) {
        // A store made before values kept their creation order gains the column once.
        Stmt col(h, "SELECT count(*) FROM pragma_table_info('reg_values') WHERE name='seq'");
        rc = col.Ok() ? col.Step() : col.PrepareResult();
        if (rc == SQLITE_ROW) {
            const bool haveSeq = col.Int(0) == 1;
            rc = SQLITE_OK;
            if (!haveSeq && Exec(h, "ALTER TABLE reg_values ADD COLUMN seq INTEGER NOT NULL DEFAULT 0") != SQLITE_OK) {
                // Another process may have added it meanwhile.
                Stmt again(h, "SELECT count(*) FROM pragma_table_info('reg_values') WHERE name='seq'");
                rc = again.Ok() ? again.Step() : again.PrepareResult();
                rc = rc == SQLITE_ROW && again.Int(0) == 1 ? SQLITE_OK : SQLITE_ERROR;
            }
        }
    }
    return rc;
}

// Opens (and on first use creates) the store; returns a Win32 error number.
LONG OpenLocked(sqlite3*& db) {
    std::string path = StorePath();
    if (storeDb && storePid == getpid() && storeDbPath == path) {
        db = storeDb;
        return ERROR_SUCCESS;
    }
    CloseLocked();
    if (path.empty() || !MakeParentFolders(path)) return ERROR_CANTOPEN;
    // While several processes open a new store at once, switching it to WAL can be refused at
    // once instead of waiting (SQLite does not wait where waiting could deadlock): such a
    // refusal is retried from the start until the busy time-out has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    unsigned attempt = 0;
    while (true) {
        sqlite3* h = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) rc = PrepareConnection(h);
        if (rc == SQLITE_OK) {
            storeDb = h;
            storeDbPath = path;
            storePid = getpid();
            db = h;
            return ERROR_SUCCESS;
        }
        if (h) sqlite3_close_v2(h);
        bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
        if (!busy || std::chrono::steady_clock::now() >= deadline)
            return MapError(rc, busy ? ERROR_CANTWRITE : ERROR_CANTOPEN);
        ++attempt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + (getpid() + attempt * 7) % 13));
    }
}

// A transaction: IMMEDIATE for writes (takes the write lock up front, so two writers never
// deadlock upgrading a read lock), DEFERRED for consistent multi-statement reads.
class Transaction {
public:
    Transaction(sqlite3* db, bool write) : db_(db) { rc_ = Exec(db, write ? "BEGIN IMMEDIATE" : "BEGIN"); }
    ~Transaction() {
        if (rc_ == SQLITE_OK && !done_) Exec(db_, "ROLLBACK");
    }
    bool Ok() const { return rc_ == SQLITE_OK; }
    int Result() const { return rc_; }
    int Commit() {
        int rc = Exec(db_, "COMMIT");
        if (rc == SQLITE_OK) done_ = true;
        return rc;
    }

private:
    sqlite3* db_;
    int rc_;
    bool done_ = false;
};

int HiveNumber(Hive h) { return static_cast<int>(h); }

bool ValidHive(Hive h) { return h == Hive::ClassesRoot || h == Hive::CurrentUser || h == Hive::LocalMachine; }

// Does the key (folded path) exist? Sets ok to false on a database failure.
bool KeyRowExists(sqlite3* db, Hive hive, const std::string& lpath, int& rc) {
    rc = SQLITE_OK;
    if (lpath.empty()) return true;
    Stmt s(db, "SELECT 1 FROM reg_keys WHERE hive=?1 AND lpath=?2");
    if (!s.Ok()) {
        rc = s.PrepareResult();
        return false;
    }
    s.Bind(1, HiveNumber(hive)).Bind(2, lpath);
    int r = s.Step();
    if (r == SQLITE_ROW) return true;
    if (r != SQLITE_DONE) rc = r;
    return false;
}

// Inserts the key and every missing parent (inside a write transaction).
int EnsureKeyRows(sqlite3* db, Hive hive, const std::vector<std::string>& parts) {
    std::string lparent;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string lpath = Fold(Join(parts, i + 1));
        Stmt ins(db, "INSERT OR IGNORE INTO reg_keys(hive, lpath, name, lparent) VALUES(?1, ?2, ?3, ?4)");
        if (!ins.Ok()) return ins.PrepareResult();
        ins.Bind(1, HiveNumber(hive)).Bind(2, lpath).Bind(3, parts[i]).Bind(4, lparent);
        int r = ins.Step();
        if (r != SQLITE_DONE) return r;
        lparent = lpath;
    }
    return SQLITE_OK;
}

// Runs fn(db) under the process lock with an open store.
template <typename Fn>
LONG WithStore(Fn fn) {
    std::lock_guard<std::mutex> lock(storeMutex);
    sqlite3* db = nullptr;
    LONG err = OpenLocked(db);
    if (err != ERROR_SUCCESS) return err;
    return fn(db);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public operations

std::string StorePath() {
    if (const char* p = std::getenv("TWR_REGISTRY"); p && *p) return p;
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        base = x;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        base = std::string(h) + "/.local/share";
    } else {
        base = ".";
    }
    return base + "/twr/registry.db";
}

void CloseStore() {
    std::lock_guard<std::mutex> lock(storeMutex);
    CloseLocked();
}

LONG CreateKey(Hive hive, const std::string& key) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts)) return ERROR_INVALID_PARAMETER;
    return WithStore([&](sqlite3* db) -> LONG {
        Transaction t(db, true);
        if (!t.Ok()) return MapError(t.Result(), ERROR_CANTWRITE);
        int rc = EnsureKeyRows(db, hive, parts);
        if (rc != SQLITE_OK) return MapError(rc, ERROR_CANTWRITE);
        return MapError(t.Commit(), ERROR_CANTWRITE);
    });
}

bool KeyExists(Hive hive, const std::string& key) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts)) return false;
    LONG r = WithStore([&](sqlite3* db) -> LONG {
        int rc = SQLITE_OK;
        bool found = KeyRowExists(db, hive, Fold(Join(parts, parts.size())), rc);
        if (rc != SQLITE_OK) return MapError(rc, ERROR_CANTREAD);
        return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    return r == ERROR_SUCCESS;
}

LONG SetValues(const std::vector<ValueWrite>& writes) {
    struct Prepared {
        int hive;
        std::vector<std::string> parts;
        std::string lpath, lname;
        const std::string* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    std::vector<Prepared> prepared;
    for (const ValueWrite& w : writes) {
        Prepared p;
        if (!ValidHive(w.hive) || !SplitKey(w.key, p.parts) || !ValidValueName(w.name) || !Encode(w.value, p.data))
            return ERROR_INVALID_PARAMETER;
        p.hive = HiveNumber(w.hive);
        p.lpath = Fold(Join(p.parts, p.parts.size()));
        p.lname = Fold(w.name);
        p.name = &w.name;
        p.type = w.value.type;
        prepared.push_back(std::move(p));
    }
    return WithStore([&](sqlite3* db) -> LONG {
        Transaction t(db, true);
        if (!t.Ok()) return MapError(t.Result(), ERROR_CANTWRITE);
        for (const Prepared& p : prepared) {
            int rc = EnsureKeyRows(db, static_cast<Hive>(p.hive), p.parts);
            if (rc != SQLITE_OK) return MapError(rc, ERROR_CANTWRITE);
            // An existing value keeps the case of its name, as keys do.
            Stmt s(db,
                   "INSERT INTO reg_values(hive, lpath, lname, name, type, data, seq) VALUES(?1, ?2, ?3, ?4, ?5, ?6,"
                   " (SELECT COALESCE(MAX(seq), 0) + 1 FROM reg_values WHERE hive=?1 AND lpath=?2))"
                   " ON CONFLICT(hive, lpath, lname) DO UPDATE SET type=excluded.type, data=excluded.data");
            if (!s.Ok()) return MapError(s.PrepareResult(), ERROR_CANTWRITE);
            s.Bind(1, p.hive).Bind(2, p.lpath).Bind(3, p.lname).Bind(4, *p.name);
            s.Bind(5, static_cast<int>(p.type)).BindBlob(6, p.data);
            rc = s.Step();
            if (rc != SQLITE_DONE) return MapError(rc, ERROR_CANTWRITE);
        }
        return MapError(t.Commit(), ERROR_CANTWRITE);
    });
}

LONG SetValue(Hive hive, const std::string& key, const std::string& name, const Value& value) {
    return SetValues({ValueWrite{hive, key, name, value}});
}

LONG SetString(Hive hive, const std::string& key, const std::string& name, const std::string& text) {
    Value v;
    v.type = REG_SZ;
    v.text = text;
    return SetValue(hive, key, name, v);
}

LONG SetExpandString(Hive hive, const std::string& key, const std::string& name, const std::string& text) {
    Value v;
    v.type = REG_EXPAND_SZ;
    v.text = text;
    return SetValue(hive, key, name, v);
}

LONG SetDword(Hive hive, const std::string& key, const std::string& name, DWORD value) {
    Value v;
    v.type = REG_DWORD;
    v.dword = value;
    return SetValue(hive, key, name, v);
}

LONG SetBinary(Hive hive, const std::string& key, const std::string& name, const std::vector<BYTE>& data) {
    Value v;
    v.type = REG_BINARY;
    v.binary = data;
    return SetValue(hive, key, name, v);
}

LONG SetMultiString(Hive hive, const std::string& key, const std::string& name,
                    const std::vector<std::string>& strings) {
    Value v;
    v.type = REG_MULTI_SZ;
    v.multi = strings;
    return SetValue(hive, key, name, v);
}

LONG GetValue(Hive hive, const std::string& key, const std::string& name, Value& out) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts) || !ValidValueName(name)) return ERROR_INVALID_PARAMETER;
    return WithStore([&](sqlite3* db) -> LONG {
        Stmt s(db, "SELECT type, data FROM reg_values WHERE hive=?1 AND lpath=?2 AND lname=?3");
        if (!s.Ok()) return MapError(s.PrepareResult(), ERROR_CANTREAD);
        s.Bind(1, HiveNumber(hive)).Bind(2, Fold(Join(parts, parts.size()))).Bind(3, Fold(name));
        int rc = s.Step();
        if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
        if (rc != SQLITE_ROW) return MapError(rc, ERROR_CANTREAD);
        out = s.ValueAt(0, 1);
        return ERROR_SUCCESS;
    });
}

LONG GetString(Hive hive, const std::string& key, const std::string& name, std::string& out) {
    Value v;
    LONG r = GetValue(hive, key, name, v);
    if (r != ERROR_SUCCESS) return r;
    if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    out = v.text;
    return ERROR_SUCCESS;
}

LONG GetDword(Hive hive, const std::string& key, const std::string& name, DWORD& out) {
    Value v;
    LONG r = GetValue(hive, key, name, v);
    if (r != ERROR_SUCCESS) return r;
    if (v.type != REG_DWORD || v.noData) return ERROR_INVALID_DATA;
    out = v.dword;
    return ERROR_SUCCESS;
}

LONG DeleteValue(Hive hive, const std::string& key, const std::string& name) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts) || !ValidValueName(name)) return ERROR_INVALID_PARAMETER;
    return WithStore([&](sqlite3* db) -> LONG {
        Transaction t(db, true);
        if (!t.Ok()) return MapError(t.Result(), ERROR_CANTWRITE);
        Stmt s(db, "DELETE FROM reg_values WHERE hive=?1 AND lpath=?2 AND lname=?3");
        if (!s.Ok()) return MapError(s.PrepareResult(), ERROR_CANTWRITE);
        s.Bind(1, HiveNumber(hive)).Bind(2, Fold(Join(parts, parts.size()))).Bind(3, Fold(name));
        int rc = s.Step();
        if (rc != SQLITE_DONE) return MapError(rc, ERROR_CANTWRITE);
        if (sqlite3_changes(db) == 0) return ERROR_FILE_NOT_FOUND;
        return MapError(t.Commit(), ERROR_CANTWRITE);
    });
}

namespace {

// Deletes the key at lpath with its values and its whole subtree ("" = everything in the hive).
int DeleteSubtreeRows(sqlite3* db, Hive hive, const std::string& lpath) {
    const char* sqlKeys;
    const char* sqlValues;
    if (lpath.empty()) {
        sqlKeys = "DELETE FROM reg_keys WHERE hive=?1";
        sqlValues = "DELETE FROM reg_values WHERE hive=?1";
    } else {
        // lpath itself, or any path that starts with lpath and a backslash: in byte order those
        // are exactly the paths from lpath + backslash up to (not including) lpath + ']', the
        // character after the backslash.
        sqlKeys = "DELETE FROM reg_keys WHERE hive=?1 AND (lpath=?2 OR (lpath>=?3 AND lpath<?4))";
        sqlValues = "DELETE FROM reg_values WHERE hive=?1 AND (lpath=?2 OR (lpath>=?3 AND lpath<?4))";
    }
    for (const char* sql : {sqlKeys, sqlValues}) {
        Stmt s(db, sql);
        if (!s.Ok()) return s.PrepareResult();
        s.Bind(1, HiveNumber(hive));
        if (!lpath.empty()) s.Bind(2, lpath).Bind(3, lpath + "\\").Bind(4, lpath + "]");
        int rc = s.Step();
        if (rc != SQLITE_DONE) return rc;
    }
    return SQLITE_OK;
}

}  // namespace

LONG DeleteTree(Hive hive, const std::string& key) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts)) return ERROR_INVALID_PARAMETER;
    return WithStore([&](sqlite3* db) -> LONG {
        Transaction t(db, true);
        if (!t.Ok()) return MapError(t.Result(), ERROR_CANTWRITE);
        std::string lpath = Fold(Join(parts, parts.size()));
        int rc = SQLITE_OK;
        if (!KeyRowExists(db, hive, lpath, rc))
            return rc == SQLITE_OK ? ERROR_FILE_NOT_FOUND : MapError(rc, ERROR_CANTREAD);
        rc = DeleteSubtreeRows(db, hive, lpath);
        if (rc != SQLITE_OK) return MapError(rc, ERROR_CANTWRITE);
        return MapError(t.Commit(), ERROR_CANTWRITE);
    });
}

LONG DeleteKey(Hive hive, const std::string& key) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts)) return ERROR_INVALID_PARAMETER;
    if (parts.empty()) return ERROR_ACCESS_DENIED;  // a hive root cannot be deleted
    return WithStore([&](sqlite3* db) -> LONG {
        Transaction t(db, true);
        if (!t.Ok()) return MapError(t.Result(), ERROR_CANTWRITE);
        std::string lpath = Fold(Join(parts, parts.size()));
        int rc = SQLITE_OK;
        if (!KeyRowExists(db, hive, lpath, rc))
            return rc == SQLITE_OK ? ERROR_FILE_NOT_FOUND : MapError(rc, ERROR_CANTREAD);
        Stmt c(db, "SELECT 1 FROM reg_keys WHERE hive=?1 AND lparent=?2 LIMIT 1");
        if (!c.Ok()) return MapError(c.PrepareResult(), ERROR_CANTREAD);
        c.Bind(1, HiveNumber(hive)).Bind(2, lpath);
        rc = c.Step();
        if (rc == SQLITE_ROW) return ERROR_ACCESS_DENIED;
        if (rc != SQLITE_DONE) return MapError(rc, ERROR_CANTREAD);
        rc = DeleteSubtreeRows(db, hive, lpath);
        if (rc != SQLITE_OK) return MapError(rc, ERROR_CANTWRITE);
        return MapError(t.Commit(), ERROR_CANTWRITE);
    });
}

namespace {

// Runs `read` in a read transaction on an existing key: ERROR_FILE_NOT_FOUND when the key is
// missing, the store's error when it cannot be read.
template <typename Read>
LONG ReadExistingKey(Hive hive, const std::string& key, Read read) {
    std::vector<std::string> parts;
    if (!ValidHive(hive) || !SplitKey(key, parts)) return ERROR_INVALID_PARAMETER;
    return WithStore([&](sqlite3* db) -> LONG {
        Transaction t(db, false);
        if (!t.Ok()) return MapError(t.Result(), ERROR_CANTREAD);
        const std::string lpath = Fold(Join(parts, parts.size()));
        int rc = SQLITE_OK;
        if (!KeyRowExists(db, hive, lpath, rc))
            return rc == SQLITE_OK ? ERROR_FILE_NOT_FOUND : MapError(rc, ERROR_CANTREAD);
        return read(db, lpath);
    });
}

}  // namespace

LONG EnumSubKeys(Hive hive, const std::string& key, std::vector<std::string>& names) {
    return ReadExistingKey(hive, key, [&](sqlite3* db, const std::string& lpath) -> LONG {
        Stmt s(db, "SELECT name FROM reg_keys WHERE hive=?1 AND lparent=?2 AND lpath<>'' ORDER BY lpath");
        if (!s.Ok()) return MapError(s.PrepareResult(), ERROR_CANTREAD);
        s.Bind(1, HiveNumber(hive)).Bind(2, lpath);
        std::vector<std::string> result;
        int rc = SQLITE_OK;
        while ((rc = s.Step()) == SQLITE_ROW) result.push_back(s.Text(0));
        if (rc != SQLITE_DONE) return MapError(rc, ERROR_CANTREAD);
        names = std::move(result);
        return ERROR_SUCCESS;
    });
}

LONG EnumValues(Hive hive, const std::string& key, std::vector<std::pair<std::string, Value>>& values) {
    return ReadExistingKey(hive, key, [&](sqlite3* db, const std::string& lpath) -> LONG {
        Stmt s(db, "SELECT name, type, data FROM reg_values WHERE hive=?1 AND lpath=?2 ORDER BY seq, lname");
        if (!s.Ok()) return MapError(s.PrepareResult(), ERROR_CANTREAD);
        s.Bind(1, HiveNumber(hive)).Bind(2, lpath);
        std::vector<std::pair<std::string, Value>> result;
        int rc = SQLITE_OK;
        while ((rc = s.Step()) == SQLITE_ROW) result.emplace_back(s.Text(0), s.ValueAt(1, 2));
        if (rc != SQLITE_DONE) return MapError(rc, ERROR_CANTREAD);
        values = std::move(result);
        return ERROR_SUCCESS;
    });
}

// ---------------------------------------------------------------------------------------------
// Names for tools

std::optional<Hive> ParseHive(const std::string& rootName) {
    std::string r = Fold(rootName);
    if (r == "hklm" || r == "hkey_local_machine") return Hive::LocalMachine;
    if (r == "hkcu" || r == "hkey_current_user") return Hive::CurrentUser;
    if (r == "hkcr" || r == "hkey_classes_root") return Hive::ClassesRoot;
    return std::nullopt;
}

bool SplitRootedKey(const std::string& rootedKey, Hive& hive, std::string& key) {
    std::size_t pos = rootedKey.find('\\');
    std::optional<Hive> h = ParseHive(rootedKey.substr(0, pos));
    if (!h) return false;
    hive = *h;
    key = pos == std::string::npos ? std::string() : rootedKey.substr(pos + 1);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return true;
}

std::string HiveName(Hive hive) {
    switch (hive) {
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    }
    return "";
}

std::string HiveShortName(Hive hive) {
    switch (hive) {
    case Hive::ClassesRoot: return "HKCR";
    case Hive::CurrentUser: return "HKCU";
    case Hive::LocalMachine: return "HKLM";
    }
    return "";
}

std::string TypeName(DWORD type) {
    switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_QWORD: return "REG_QWORD";
    default: return "REG_UNKNOWN(" + std::to_string(type) + ")";
    }
}

}  // namespace twr::reg

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_registry, twr::state::kRankPlatformRegistry, "platform registry store",
                twr::reg::CloseStore)
