// The registry: hives of keys holding named values (string, dword, binary, multi-string),
// kept in one SQLite database file shared by every process of the installation.
//
// Key paths use backslashes ("CLSID\\{...}\\InprocServer32"), are case-insensitive and keep the
// case they were created with. The value name "" is the key's default value. Strings are UTF-8.
// Every call returns a Win32 error number (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for a missing key
// or value, ERROR_INVALID_PARAMETER for a bad argument, ERROR_CANTOPEN/ERROR_CANTWRITE/
// ERROR_BADDB when the store cannot be opened, written or read).
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

// Value types (their published numbers).
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

namespace twr::reg {

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

// One value. Which member holds the data depends on type: text for REG_SZ/REG_EXPAND_SZ,
// dword for REG_DWORD, multi for REG_MULTI_SZ, binary for every other type (REG_QWORD as its 8
// bytes, low byte first; REG_DWORD_BIG_ENDIAN as its 4 bytes, high byte first). A multi-string
// holds no empty string, except a list of one empty string.
struct Value {
    DWORD type = REG_NONE;
    std::string text;
    DWORD dword = 0;
    bool noData = false;  // zero bytes of data: a REG_DWORD (dword is then 0), string or multi-string
    std::vector<BYTE> binary;
    std::vector<std::string> multi;
};

LONG CreateKey(Hive hive, const std::string& key);  // creates missing parents
bool KeyExists(Hive hive, const std::string& key);

LONG SetValue(Hive hive, const std::string& key, const std::string& name, const Value& value);  // creates the key
// Several values written in one transaction: all of them or (on any failure) none.
struct ValueWrite {
    Hive hive;
    std::string key;
    std::string name;
    Value value;
};
LONG SetValues(const std::vector<ValueWrite>& writes);
LONG SetString(Hive hive, const std::string& key, const std::string& name, const std::string& text);
LONG SetExpandString(Hive hive, const std::string& key, const std::string& name, const std::string& text);
LONG SetDword(Hive hive, const std::string& key, const std::string& name, DWORD value);
LONG SetBinary(Hive hive, const std::string& key, const std::string& name, const std::vector<BYTE>& data);
LONG SetMultiString(Hive hive, const std::string& key, const std::string& name,
                    const std::vector<std::string>& strings);

LONG GetValue(Hive hive, const std::string& key, const std::string& name, Value& out);
// A string value (REG_SZ or REG_EXPAND_SZ, unexpanded); ERROR_INVALID_DATA for another type.
LONG GetString(Hive hive, const std::string& key, const std::string& name, std::string& out);
// A REG_DWORD value; ERROR_INVALID_DATA for another type.
LONG GetDword(Hive hive, const std::string& key, const std::string& name, DWORD& out);

LONG DeleteValue(Hive hive, const std::string& key, const std::string& name);
LONG DeleteKey(Hive hive, const std::string& key);   // only a key without subkeys (else ERROR_ACCESS_DENIED)
LONG DeleteTree(Hive hive, const std::string& key);  // the key and its whole subtree

LONG EnumSubKeys(Hive hive, const std::string& key, std::vector<std::string>& names);  // direct children, as stored
LONG EnumValues(Hive hive, const std::string& key, std::vector<std::pair<std::string, Value>>& values);

// The database file: $TWR_REGISTRY, else $XDG_DATA_HOME/twr/registry.db
// (default ~/.local/share/twr/registry.db).
std::string StorePath();

// Root names for tools: "HKLM"/"HKEY_LOCAL_MACHINE", "HKCU"/"HKEY_CURRENT_USER",
// "HKCR"/"HKEY_CLASSES_ROOT" (any case).
std::optional<Hive> ParseHive(const std::string& rootName);
// "HKLM\\Software\\X" -> LocalMachine, "Software\\X". False when the root is not known.
bool SplitRootedKey(const std::string& rootedKey, Hive& hive, std::string& key);
std::string HiveName(Hive hive);       // "HKEY_LOCAL_MACHINE", ...
std::string HiveShortName(Hive hive);  // "HKLM", ...
std::string TypeName(DWORD type);      // "REG_SZ", ...

// Closes the process's connection (it reopens on the next call). For tests and tools.
void CloseStore();

}  // namespace twr::reg
