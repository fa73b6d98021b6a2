#include "platform/registry/registry_api.h"

#include <cstring>
#include <map>
#include <mutex>

namespace twr::reg {
namespace {

struct OpenKey {
    Hive hive;
    std::string path;
};

std::mutex handleMutex;
std::map<std::uintptr_t, OpenKey> handles;
std::uintptr_t nextHandle = 0x1000;

HKEY NewHandle(Hive hive, const std::string& path) {
    std::lock_guard<std::mutex> lock(handleMutex);
    std::uintptr_t h = nextHandle;
    nextHandle += 4;
    handles[h] = OpenKey{hive, path};
    return reinterpret_cast<HKEY>(h);
}

std::string Child(const std::string& path, const char* subKey) {
    std::string sub = subKey ? subKey : "";
    if (sub.empty()) return path;
    if (path.empty()) return sub;
    return path + "\\" + sub;
}

// The bytes RegQueryValueEx hands out for a value.
std::vector<BYTE> RawData(const Value& v) {
    std::vector<BYTE> out;
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        out.assign(v.text.begin(), v.text.end());
        out.push_back(0);
        break;
    case REG_DWORD:
        if (v.noData) break;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>((v.dword >> (8 * i)) & 0xFF));
        break;
    case REG_MULTI_SZ:
        for (const std::string& s : v.multi) {
            out.insert(out.end(), s.begin(), s.end());
            out.push_back(0);
        }
        out.push_back(0);
        break;
    default: out = v.binary; break;
    }
    return out;
}

// A value from the bytes RegSetValueEx receives.
bool FromRaw(DWORD type, const BYTE* data, DWORD size, Value& v) {
    v = Value{};
    v.type = type;
    const char* c = reinterpret_cast<const char*>(data);
    switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        std::string s(c, size);
        std::size_t nul = s.find('\0');
        if (nul != std::string::npos) s.resize(nul);
        v.text = s;
        return true;
    }
    case REG_DWORD:
        v.noData = size == 0;
        if (v.noData) return true;
        if (size != 4) return false;
        for (int i = 0; i < 4; ++i) v.dword |= static_cast<DWORD>(data[i]) << (8 * i);
        return true;
    case REG_MULTI_SZ: {
        std::string cur;
        for (DWORD i = 0; i < size; ++i) {
            if (c[i] == '\0') {
                if (cur.empty()) break;
                v.multi.push_back(cur);
                cur.clear();
            } else {
                cur += c[i];
            }
        }
        if (!cur.empty()) v.multi.push_back(cur);
        return true;
    }
    default:
        if (size) v.binary.assign(data, data + size);
        return true;
    }
}

LONG CopyOut(const std::vector<BYTE>& raw, BYTE* data, DWORD* dataSize) {
    if (!dataSize) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD need = static_cast<DWORD>(raw.size());
    if (!data) {
        *dataSize = need;
        return ERROR_SUCCESS;
    }
    if (*dataSize < need) {
        *dataSize = need;
        return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(data, raw.data(), need);
    *dataSize = need;
    return ERROR_SUCCESS;
}

LONG CopyName(const std::string& name, char* buffer, DWORD* size) {
    if (!buffer || !size) return ERROR_INVALID_PARAMETER;
    if (*size < name.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace

bool ResolveHandle(HKEY key, Hive& hive, std::string& path) {
    if (key == HKEY_CLASSES_ROOT) {
        hive = Hive::ClassesRoot;
        path.clear();
        return true;
    }
    if (key == HKEY_CURRENT_USER) {
        hive = Hive::CurrentUser;
        path.clear();
        return true;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        hive = Hive::LocalMachine;
        path.clear();
        return true;
    }
    std::lock_guard<std::mutex> lock(handleMutex);
    auto it = handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == handles.end()) return false;
    hive = it->second.hive;
    path = it->second.path;
    return true;
}

}  // namespace twr::reg

using namespace twr::reg;

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM, void*, PHKEY result,
                    DWORD* disposition) {
    Hive hive;
    std::string path;
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    std::string full = Child(path, subKey);
    bool existed = KeyExists(hive, full);
    LONG r = CreateKey(hive, full);
    if (r != ERROR_SUCCESS) return r;
    *result = NewHandle(hive, full);
    if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM, PHKEY result) {
    Hive hive;
    std::string path;
    if (!result) return ERROR_INVALID_PARAMETER;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    std::string full = Child(path, subKey);
    if (!KeyExists(hive, full)) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(hive, full);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(handleMutex);
    return handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    Value v;
    LONG r = GetValue(hive, path, valueName ? valueName : "", v);
    if (r != ERROR_SUCCESS) return r;
    if (type) *type = v.type;
    return CopyOut(RawData(v), data, dataSize);
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    if (!data && dataSize) return ERROR_INVALID_PARAMETER;
    Value v;
    if (!FromRaw(type, data, dataSize, v)) return ERROR_INVALID_PARAMETER;
    return SetValue(hive, path, valueName ? valueName : "", v);
}

LONG RegDeleteValue(HKEY key, const char* valueName) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    return DeleteValue(hive, path, valueName ? valueName : "");
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
    return DeleteKey(hive, Child(path, subKey));
}

LONG RegDeleteTree(HKEY key, const char* subKey) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    if (subKey && *subKey) return DeleteTree(hive, Child(path, subKey));
    // No subkey: empty the key itself (its values and subkeys), keeping the key.
    if (!KeyExists(hive, path)) return ERROR_KEY_DELETED;
    std::vector<std::string> subKeys;
    LONG r = EnumSubKeys(hive, path, subKeys);
    for (std::size_t i = 0; r == ERROR_SUCCESS && i < subKeys.size(); ++i) {
        r = DeleteTree(hive, Child(path, subKeys[i].c_str()));
        if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
    }
    std::vector<std::pair<std::string, Value>> values;
    if (r == ERROR_SUCCESS) r = EnumValues(hive, path, values);
    for (std::size_t i = 0; r == ERROR_SUCCESS && i < values.size(); ++i) {
        r = DeleteValue(hive, path, values[i].first);
        if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
    }
    return r;
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char*, DWORD*, void*) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> names;
    LONG r = EnumSubKeys(hive, path, names);
    if (r == ERROR_FILE_NOT_FOUND) return ERROR_KEY_DELETED;
    if (r != ERROR_SUCCESS) return r;
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    return CopyName(names[index], name, nameSize);
}

LONG RegEnumValue(HKEY key, DWORD index, char* valueName, DWORD* valueNameSize, DWORD*, DWORD* type, BYTE* data,
                  DWORD* dataSize) {
    Hive hive;
    std::string path;
    if (!ResolveHandle(key, hive, path)) return ERROR_INVALID_HANDLE;
    std::vector<std::pair<std::string, Value>> values;
    LONG r = EnumValues(hive, path, values);
    if (r == ERROR_FILE_NOT_FOUND) return ERROR_KEY_DELETED;
    if (r != ERROR_SUCCESS) return r;
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    r = CopyName(values[index].first, valueName, valueNameSize);
    if (r != ERROR_SUCCESS) return r;
    if (type) *type = values[index].second.type;
    return CopyOut(RawData(values[index].second), data, dataSize);
}
