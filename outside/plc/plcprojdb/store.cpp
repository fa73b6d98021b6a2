/*
 * Keeps named byte blobs with their write times in one SQLite table, reached through the single
 * connection db_. Open must succeed first; while the store is closed the other operations report
 * failure. Each operation prepares its own Statement, binds the values, steps it and lets the
 * destructor finalise it, so no statement is left when Close runs. Row turns a result row into an
 * Item for both Get and All. ReplaceAll starts its own transaction, so it fails between a caller's
 * Begin and Commit.
 */
#include "outside/plc/plcprojdb/store.h"

#include <ctime>

namespace twr::plc::projdb {

namespace {

// A prepared statement, finalised when it goes out of scope.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        // A failed prepare leaves s null; BindText then answers false and finalising null does
        // nothing.
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Statement() { sqlite3_finalize(s); }
    bool BindText(int at, const std::string& text) {
        return s && sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
};

Item Row(sqlite3_stmt* s) {
    Item item;
    // Text first, length second: the byte count belongs to the UTF-8 form just fetched.
    item.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                     static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 1));
    const int size = sqlite3_column_bytes(s, 1);
    // SQLite hands back a null pointer for an empty blob, so bytes stays empty then.
    if (data && size > 0) item.bytes.assign(data, data + size);
    item.written = sqlite3_column_int64(s, 2);
    return item;
}

}  // namespace

Store::~Store() { Close(); }

bool Store::Open(const std::filesystem::path& folder, bool create) {
    Close();
    const std::string file = (folder / kStoreFile).string();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // A failed open can still yield a handle, which Close releases.
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!Exec("CREATE TABLE IF NOT EXISTS items (name TEXT PRIMARY KEY NOT NULL, data BLOB NOT NULL, "
              "written INTEGER NOT NULL)")) {
        Close();
        return false;
    }
    folder_ = folder;
    return true;
}

void Store::Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    folder_.clear();
}

bool Store::Exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::optional<Item> Store::Get(const std::string& name, bool& ok) {
    Statement q(db_, "SELECT name, data, written FROM items WHERE name = ?1");
    ok = q.BindText(1, name);
    if (!ok) return std::nullopt;
    const int r = sqlite3_step(q.s);
    if (r == SQLITE_ROW) return Row(q.s);
    // SQLITE_DONE without a row means the name is absent, which is no fault.
    ok = r == SQLITE_DONE;
    return std::nullopt;
}

bool Store::Put(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
    Statement q(db_, "INSERT OR REPLACE INTO items (name, data, written) VALUES (?1, ?2, ?3)");
    // A null pointer would bind SQL NULL, which the NOT NULL column refuses, so an empty item
    // points at this byte with length 0.
    static const std::uint8_t none = 0;
    return q.BindText(1, name) &&
           sqlite3_bind_blob64(q.s, 2, size ? bytes : &none, size, SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_int64(q.s, 3, static_cast<sqlite3_int64>(std::time(nullptr))) == SQLITE_OK &&
           sqlite3_step(q.s) == SQLITE_DONE;
}

bool Store::Remove(const std::string& name, bool& found) {
    Statement q(db_, "DELETE FROM items WHERE name = ?1");
    found = false;
    if (!q.BindText(1, name) || sqlite3_step(q.s) != SQLITE_DONE) return false;
    found = sqlite3_changes(db_) > 0;
    return true;
}

bool Store::All(std::vector<Item>& items) {
    items.clear();
    Statement q(db_, "SELECT name, data, written FROM items ORDER BY name");
    if (!q.s) return false;
    int r;
    while ((r = sqlite3_step(q.s)) == SQLITE_ROW) items.push_back(Row(q.s));
    // After a fault the rows read so far stay in items.
    return r == SQLITE_DONE;
}

bool Store::ReplaceAll(const std::vector<Item>& items) {
    if (!Begin()) return false;
    bool ok = Exec("DELETE FROM items");
    for (const auto& item : items) {
        if (!ok) break;
        // Plain INSERT, unlike Put: a name listed twice breaks the primary key and rolls
        // everything back. Each item keeps its own written time.
        Statement q(db_, "INSERT INTO items (name, data, written) VALUES (?1, ?2, ?3)");
        static const std::uint8_t none = 0;
        ok = q.BindText(1, item.name) &&
             sqlite3_bind_blob64(q.s, 2, item.bytes.empty() ? &none : item.bytes.data(), item.bytes.size(),
                                 SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_bind_int64(q.s, 3, item.written) == SQLITE_OK && sqlite3_step(q.s) == SQLITE_DONE;
    }
    if (ok) return Commit();
    Rollback();
    return false;
}

// IMMEDIATE takes the write lock here, so waiting for another writer happens before any change is
// made.
bool Store::Begin() { return Exec("BEGIN IMMEDIATE"); }
bool Store::Commit() { return Exec("COMMIT"); }
void Store::Rollback() { Exec("ROLLBACK"); }

}  // namespace twr::plc::projdb
