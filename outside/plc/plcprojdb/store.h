// The store of one project: the SQLite file "project.tpdb" in the project folder, a table of item
// names and their bytes. Item names are keys bound as parameters; they never reach a path or the
// text of a query.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace twr::plc::projdb {

inline constexpr const char* kStoreFile = "project.tpdb";

struct Item {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::int64_t written = 0;  // seconds since 1970 of the last write
};

class Store {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();
    // Opens the store of a project folder; `create` makes the file (the folder must exist).
    bool Open(const std::filesystem::path& folder, bool create);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& Folder() const { return folder_; }

    // The item, or nothing; `ok` false on a store fault.
    std::optional<Item> Get(const std::string& name, bool& ok);
    bool Put(const std::string& name, const std::uint8_t* bytes, std::size_t size);
    // False on a store fault; `found` whether the item was there.
    bool Remove(const std::string& name, bool& found);
    // Every item, ordered by name.
    bool All(std::vector<Item>& items);
    // Replaces every item by `items` in one transaction.
    bool ReplaceAll(const std::vector<Item>& items);

    // A transaction around several changes (a change and its marker file).
    bool Begin();
    bool Commit();
    void Rollback();

private:
    bool Exec(const char* sql);
    sqlite3* db_ = nullptr;
    std::filesystem::path folder_;
};

}  // namespace twr::plc::projdb
