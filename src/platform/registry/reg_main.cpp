// reg: command-line access to the registry store, with the options of the familiar "reg" command:
//   reg query  KEY [/v NAME | /ve] [/s]          (/v NAME /s: the value in KEY and below it)
//   reg add    KEY [/v NAME | /ve] [/t TYPE] [/d DATA] [/s SEP] [/f]
//                                                (/t or /d without /v: the default value)
//   reg delete KEY [/v NAME | /ve | /va] /f
//   reg export KEY FILE [/y]
//   reg import FILE
//   reg [VERB] /?                                (also /h, -h, -?: the help, exit status 0)
// Exit status 0 on success, 1 on failure (with a message on stderr). A switch given twice is an
// error. Unlike the platform's tool it never prompts: overwriting needs /f (/y for export).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/reg_file.h"
#include "platform/registry/registry.h"

using namespace twr::reg;

namespace {

int Fail(const std::string& message) {
    std::cerr << "ERROR: " << message << "\n";
    return 1;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string ErrorText(LONG r) {
    switch (r) {
    case ERROR_FILE_NOT_FOUND: return "The system was unable to find the specified registry key or value.";
    case ERROR_INVALID_PARAMETER: return "Invalid key or value name.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_CANTOPEN: return "The registry store " + StorePath() + " cannot be opened.";
    case ERROR_BADDB: return "The registry store " + StorePath() + " is damaged.";
    default: return "Registry error " + std::to_string(r) + ".";
    }
}

// Options after the key: "/v NAME", "/ve", ... (also written with "-").
struct Options {
    bool hasV = false, ve = false, va = false, s = false, f = false, y = false, hasT = false, hasD = false,
         hasSep = false;
    std::string v, t, d, sep;
};

// In "add", /s takes the multi-string separator; elsewhere it asks for a recursive listing.
bool ParseOptions(const std::vector<std::string>& args, std::size_t from, Options& o, std::string& error,
                  bool sTakesSeparator = false) {
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 2 || (a[0] != '/' && a[0] != '-')) {
            error = "Invalid syntax: unexpected argument \"" + a + "\".";
            return false;
        }
        std::string opt = Lower(a.substr(1));
        // A switch given twice is an error, never an action on whichever came last.
        auto once = [&](bool& seen) {
            if (seen) {
                error = "Invalid syntax: " + a + " is given more than once.";
                return false;
            }
            seen = true;
            return true;
        };
        auto takeArg = [&](std::string& out, bool& flag) {
            if (!once(flag)) return false;
            if (i + 1 >= args.size()) {
                error = "Invalid syntax: " + a + " needs an argument.";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (opt == "v") {
            if (!takeArg(o.v, o.hasV)) return false;
        } else if (opt == "t") {
            if (!takeArg(o.t, o.hasT)) return false;
        } else if (opt == "d") {
            if (!takeArg(o.d, o.hasD)) return false;
        } else if (opt == "ve") {
            if (!once(o.ve)) return false;
        } else if (opt == "va") {
            if (!once(o.va)) return false;
        } else if (opt == "f") {
            if (!once(o.f)) return false;
        } else if (opt == "y") {
            if (!once(o.y)) return false;
        } else if (opt == "s" && sTakesSeparator) {
            if (!takeArg(o.sep, o.hasSep)) return false;
        } else if (opt == "s") {
            if (!once(o.s)) return false;
        } else {
            error = "Invalid syntax: unknown option " + a + ".";
            return false;
        }
    }
    return true;
}

bool ParseKey(const std::string& text, Hive& hive, std::string& key) { return SplitRootedKey(text, hive, key); }

std::string Rooted(Hive hive, const std::string& key) {
    return key.empty() ? HiveName(hive) : HiveName(hive) + "\\" + key;
}

// Query listings end their lines with CR LF, as the system's tool prints them.
constexpr const char* kEol = "\r\n";

void PrintValue(const std::string& name, const Value& v) {
    std::cout << "    " << (name.empty() ? "(Default)" : name) << "    " << TypeName(v.type) << "    "
              << QueryDataText(v) << kEol;
}

// The key's values, then its subkeys (with /s their listings). The key queried itself is named
// only when it has values or no subkeys at all; a key listed below it is always named.
LONG QueryKey(Hive hive, const std::string& key, bool recursive, int& matches, bool top = true) {
    std::vector<std::pair<std::string, Value>> values;
    LONG r = EnumValues(hive, key, values);
    if (r != ERROR_SUCCESS) return r;
    std::vector<std::string> subKeys;
    r = EnumSubKeys(hive, key, subKeys);
    if (r != ERROR_SUCCESS) return r;
    if (!top || !values.empty() || subKeys.empty()) {
        std::cout << Rooted(hive, key) << kEol;
        for (const auto& [name, v] : values) {
            PrintValue(name, v);
            ++matches;
        }
        std::cout << kEol;
    }
    for (const std::string& sub : subKeys) {
        std::string child = key.empty() ? sub : key + "\\" + sub;
        if (recursive) {
            r = QueryKey(hive, child, true, matches, false);
            if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return r;
        } else {
            std::cout << Rooted(hive, child) << kEol;
        }
    }
    return ERROR_SUCCESS;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// "/v NAME /s": the value in the key and in every key below it.
LONG SearchValue(Hive hive, const std::string& key, const std::string& name, int& matches) {
    std::vector<std::pair<std::string, Value>> values;
    LONG r = EnumValues(hive, key, values);
    if (r != ERROR_SUCCESS) return r;
    for (const auto& [valueName, v] : values) {
        if (!SameName(valueName, name)) continue;
        std::cout << Rooted(hive, key) << kEol;
        PrintValue(valueName, v);
        std::cout << kEol;
        ++matches;
    }
    std::vector<std::string> subKeys;
    r = EnumSubKeys(hive, key, subKeys);
    if (r != ERROR_SUCCESS) return r;
    for (const std::string& sub : subKeys) {
        r = SearchValue(hive, key.empty() ? sub : key + "\\" + sub, name, matches);
        if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND) return r;
    }
    return ERROR_SUCCESS;
}

int Query(Hive hive, const std::string& key, const Options& o) {
    if (o.hasV && o.ve) return Fail("Invalid syntax: /v and /ve together.");
    if (o.hasV && o.s) {
        if (!KeyExists(hive, key)) return Fail(ErrorText(ERROR_FILE_NOT_FOUND));
        std::cout << kEol;
        int matches = 0;
        LONG r = SearchValue(hive, key, o.v, matches);
        if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
        if (matches == 0) return Fail(ErrorText(ERROR_FILE_NOT_FOUND));
        std::cout << "End of search: " << matches << " match(es) found." << kEol;
        return 0;
    }
    if (o.hasV || o.ve) {
        Value v;
        std::string name = o.ve ? "" : o.v;
        LONG r = GetValue(hive, key, name, v);
        if (r == ERROR_FILE_NOT_FOUND && o.ve && KeyExists(hive, key)) {
            // A key always has its default value; unset, it is listed as such.
            std::cout << kEol << Rooted(hive, key) << kEol << "    (Default)    REG_SZ    (value not set)" << kEol
                      << kEol;
            return 0;
        }
        if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
        std::cout << kEol << Rooted(hive, key) << kEol;
        PrintValue(name, v);
        std::cout << kEol;
        return 0;
    }
    if (!KeyExists(hive, key)) return Fail(ErrorText(ERROR_FILE_NOT_FOUND));
    std::cout << kEol;
    int matches = 0;
    // The listing, with /s of every key below too; only a search (/v with /s) counts its matches.
    LONG r = QueryKey(hive, key, o.s, matches);
    if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
    return 0;
}

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

bool ParseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    std::size_t used = 0;
    unsigned long long v = 0;
    try {
        bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        v = std::stoull(hex ? text.substr(2) : text, &used, hex ? 16 : 10);
        if (used != (hex ? text.size() - 2 : text.size())) return false;
    } catch (...) {
        return false;
    }
    if (v > max) return false;
    out = v;
    return true;
}

int Add(Hive hive, const std::string& key, const Options& o) {
    if (o.hasV && o.ve) return Fail("Invalid syntax: /v and /ve together.");
    if (!o.hasV && !o.ve && !o.hasT && !o.hasD) {
        // A new key is made without a default value. On a key that exists already (or with /f)
        // the default value is set to an empty string; its values and subkeys stay. Without /f a
        // default value that is set is not replaced.
        const bool existed = KeyExists(hive, key);
        Value current;
        if (existed && !o.f && GetValue(hive, key, "", current) == ERROR_SUCCESS)
            return Fail("The value \"(Default)\" exists; use /f to overwrite it.");
        LONG r = CreateKey(hive, key);
        if (r == ERROR_SUCCESS && (o.f || existed)) {
            Value empty;
            empty.type = REG_SZ;
            r = SetValue(hive, key, "", empty);
        }
        if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
        std::cout << "The operation completed successfully.\n";
        return 0;
    }
    // Without /v, the data goes to the key's default value.
    std::string name = o.hasV ? o.v : "";
    std::string type = o.hasT ? o.t : "REG_SZ";
    for (char& c : type) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    Value v;
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        v.type = type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        v.text = o.d;
    } else if (type == "REG_DWORD" || type == "REG_DWORD_LITTLE_ENDIAN" || type == "REG_DWORD_BIG_ENDIAN" ||
               type == "REG_QWORD") {
        if (!o.hasD) return Fail("Invalid syntax: " + type + " needs its data with /d.");
        const bool qword = type == "REG_QWORD";
        unsigned long long n = 0;
        if (!ParseUnsigned(o.d, qword ? ~0ULL : 0xFFFFFFFFull, n))
            return Fail("Invalid " + type + " data \"" + o.d + "\".");
        if (type == "REG_DWORD_BIG_ENDIAN") {
            // The system's tool stores it like a plain dword, in little-endian order.
            v.type = REG_DWORD_BIG_ENDIAN;
            for (int i = 0; i < 4; ++i) v.binary.push_back(static_cast<BYTE>((n >> (8 * i)) & 0xFF));
        } else if (qword) {
            v.type = REG_QWORD;
            for (int i = 0; i < 8; ++i) v.binary.push_back(static_cast<BYTE>((n >> (8 * i)) & 0xFF));
        } else {
            v.type = REG_DWORD;
            v.dword = static_cast<DWORD>(n);
        }
    } else if (type == "REG_NONE") {
        // The data is text, kept as the platform keeps it: UTF-16 with its terminating NUL.
        v.type = REG_NONE;
        const std::string bytes = Utf8ToUtf16Le(o.d) + std::string(2, '\0');
        v.binary.assign(bytes.begin(), bytes.end());
    } else if (type == "REG_BINARY") {
        v.type = REG_BINARY;
        // Two hex digits a byte; with an odd number of digits the first stands alone as a byte.
        for (std::size_t i = 0; i < o.d.size();) {
            const std::size_t width = (i == 0 && o.d.size() % 2) ? 1 : 2;
            unsigned long long b = 0;
            if (!ParseHexDigits(o.d.substr(i, width), b)) return Fail("Invalid binary data \"" + o.d + "\".");
            v.binary.push_back(static_cast<BYTE>(b));
            i += width;
        }
    } else if (type == "REG_MULTI_SZ") {
        v.type = REG_MULTI_SZ;
        // The separator is one character ("\0", the default, written as two).
        std::string sep = o.hasSep ? o.sep : "\\0";
        if (o.hasSep && CharacterCount(sep) != 1)
            return Fail("Invalid syntax: the separator given with /s must be one character.");
        if (o.d == sep) {
            v.multi.emplace_back();  // the separator alone: one empty string
        } else if (!o.d.empty()) {
            std::string data = o.d;
            // A separator at the end ends the list; it makes no empty last string.
            if (data.size() > sep.size() && data.compare(data.size() - sep.size(), sep.size(), sep) == 0)
                data.resize(data.size() - sep.size());
            std::size_t pos = 0;
            while (true) {
                std::size_t at = data.find(sep, pos);
                std::string part = data.substr(pos, at == std::string::npos ? std::string::npos : at - pos);
                if (part.empty()) return Fail("Invalid REG_MULTI_SZ data: empty strings are not allowed.");
                v.multi.push_back(part);
                if (at == std::string::npos) break;
                pos = at + sep.size();
            }
        }
    } else {
        return Fail("Unsupported value type \"" + o.t + "\".");
    }
    Value existing;
    if (!o.f && GetValue(hive, key, name, existing) == ERROR_SUCCESS)
        return Fail("The value \"" + (name.empty() ? std::string("(Default)") : name) +
                    "\" exists; use /f to overwrite it.");
    LONG r = SetValue(hive, key, name, v);
    if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int Delete(Hive hive, const std::string& key, const Options& o) {
    if ((o.hasV ? 1 : 0) + (o.ve ? 1 : 0) + (o.va ? 1 : 0) > 1)
        return Fail("Invalid syntax: choose one of /v, /ve, /va.");
    if (!o.f) return Fail("Deleting needs /f (this tool does not ask for confirmation).");
    LONG r;
    if (o.hasV || o.ve) {
        r = DeleteValue(hive, key, o.ve ? "" : o.v);
    } else if (o.va) {
        std::vector<std::pair<std::string, Value>> values;
        r = EnumValues(hive, key, values);
        for (std::size_t i = 0; r == ERROR_SUCCESS && i < values.size(); ++i) {
            r = DeleteValue(hive, key, values[i].first);
            if (r == ERROR_FILE_NOT_FOUND) r = ERROR_SUCCESS;
        }
    } else {
        if (key.empty()) return Fail("A root key cannot be deleted.");
        r = DeleteTree(hive, key);
    }
    if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int Export(Hive hive, const std::string& key, const std::string& file, const Options& o) {
    if (!o.y) {
        std::ifstream probe(file);
        if (probe) return Fail("The file " + file + " exists; use /y to overwrite it.");
    }
    std::string text;
    LONG r = ExportRegText(hive, key, text);
    if (r != ERROR_SUCCESS) return Fail(ErrorText(r));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << RegFileBytes(text);
    out.close();
    if (!out) return Fail("Cannot write " + file + ".");
    std::cout << "The operation completed successfully.\n";
    return 0;
}

int Import(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("Cannot open " + file + ".");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string message;
    LONG r = ImportRegText(ss.str(), message);
    if (r != ERROR_SUCCESS) {
        // The lines that could be applied are; the skipped ones are named and the status says so.
        return Fail("Error importing " + file + ":\n" + message);
    }
    std::cout << "The operation completed successfully.\n";
    return 0;
}

const char* const kKeyHelp =
    "  KEY   ROOT\\SubKey, ROOT one of HKLM, HKCU, HKCR (or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,\n"
    "        HKEY_CLASSES_ROOT). Remote machines (\\\\Machine\\KEY) are not supported.\n";

void PrintVerbHelp(const std::string& verb) {
    if (verb == "query") {
        std::cout << "REG QUERY KEY [/v NAME | /ve] [/s]\n\n"
                  << kKeyHelp
                  << "  /v    the value NAME only (with /s: that value in the key and every key below it)\n"
                     "  /ve   the key's default value only\n"
                     "  /s    every key below KEY too, with its values\n\n"
                     "Examples:\n  REG QUERY HKCU\\Software\\MyCo /s\n  REG QUERY HKLM\\Software\\MyCo /v Version\n";
    } else if (verb == "add") {
        std::cout << "REG ADD KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n\n"
                  << kKeyHelp
                  << "  /v    the value to add\n"
                     "  /ve   the key's default value (also when /t or /d come without /v)\n"
                     "  /t    REG_SZ (the default), REG_MULTI_SZ, REG_EXPAND_SZ, REG_DWORD, REG_QWORD,\n"
                     "        REG_BINARY, REG_NONE, REG_DWORD_BIG_ENDIAN, REG_DWORD_LITTLE_ENDIAN\n"
                     "  /s    the character between the strings of REG_MULTI_SZ data (default \\0)\n"
                     "  /d    the data: numbers in decimal or 0x hexadecimal, binary as hex digits, REG_NONE\n"
                     "        as text\n"
                     "  /f    overwrite an existing value without asking; without /v or /ve it sets the\n"
                     "        key's default value to an empty string, keeping its values and subkeys\n\n"
                     "Examples:\n  REG ADD HKCU\\Software\\MyCo /v Data /t REG_BINARY /d fe340ead\n"
                     "  REG ADD HKCU\\Software\\MyCo /v List /t REG_MULTI_SZ /s # /d one#two\n";
    } else if (verb == "delete") {
        std::cout << "REG DELETE KEY [/v NAME | /ve | /va] [/f]\n\n"
                  << kKeyHelp
                  << "  /v    the value NAME\n"
                     "  /ve   the key's default value\n"
                     "  /va   every value of the key (its subkeys stay)\n"
                     "  /f    delete without asking (needed: this tool never asks)\n\n"
                     "Without /v, /ve or /va the key and everything below it is deleted.\n";
    } else if (verb == "export") {
        std::cout << "REG EXPORT KEY FILE [/y]\n\n"
                  << kKeyHelp
                  << "  FILE  the .reg file to write (\"Windows Registry Editor Version 5.00\", UTF-16)\n"
                     "  /y    overwrite an existing file without asking (needed: this tool never asks)\n";
    } else if (verb == "import") {
        std::cout << "REG IMPORT FILE\n\n"
                     "  FILE  a .reg file (version 5 in UTF-8 or UTF-16, or REGEDIT4) to apply\n\n"
                     "A malformed line is skipped and named; the rest is applied and the exit status is 1.\n";
    }
}

void PrintUsage(std::ostream& out) {
    out << "Usage:\n"
           "  reg query  KEY [/v NAME | /ve] [/s]\n"
           "  reg add    KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_DWORD|REG_DWORD_LITTLE_ENDIAN|"
           "REG_DWORD_BIG_ENDIAN|REG_QWORD|REG_BINARY|REG_MULTI_SZ|REG_NONE]"
           " [/d DATA] [/s SEP] [/f]\n"
           "  reg delete KEY [/v NAME | /ve | /va] /f\n"
           "  reg export KEY FILE [/y]\n"
           "  reg import FILE\n"
           "  reg VERB /?   the help of one verb\n"
           "KEY is ROOT\\Path with ROOT one of HKLM, HKCU, HKCR (or their long names).\n"
           "The store is $TWR_REGISTRY, else $XDG_DATA_HOME/twr/registry.db.\n";
}

int Usage() {
    PrintUsage(std::cerr);
    return 1;
}

bool IsHelpSwitch(const std::string& a) {
    const std::string l = Lower(a);
    return l == "/?" || l == "-?" || l == "/h" || l == "-h";
}

// Key names the platform's tool refuses: a leading backslash (a remote machine) or a doubled
// backslash at the end.
bool SaneKeyText(const std::string& text) {
    if (!text.empty() && text[0] == '\\') return false;
    return !(text.size() >= 2 && text.compare(text.size() - 2, 2, "\\\\") == 0);
}

// "HKCU\": the root itself, which takes no value in add and delete.
bool IsRootWithBackslash(const std::string& text) {
    const std::size_t slash = text.find('\\');
    return slash != std::string::npos && slash + 1 == text.size();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (args.size() == 2 && IsHelpSwitch(args[1])) {
        PrintUsage(std::cout);
        return 0;
    }
    if (args.size() < 3) return Usage();
    std::string op = Lower(args[1]);
    const bool knownVerb = op == "query" || op == "add" || op == "delete" || op == "export" || op == "import";
    if (!knownVerb) return Usage();
    if (args.size() == 3 && IsHelpSwitch(args[2])) {
        PrintVerbHelp(op);
        return 0;
    }
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (IsHelpSwitch(args[i])) return Fail("Invalid syntax: " + args[i] + " stands alone after the verb.");
    }
    if (op == "import") {
        if (args.size() != 3) return Usage();
        return Import(args[2]);
    }
    Hive hive;
    std::string key;
    if (!SaneKeyText(args[2])) return Fail("Invalid key name \"" + args[2] + "\".");
    if (!ParseKey(args[2], hive, key)) return Fail("Invalid key name \"" + args[2] + "\": unknown root.");
    Options o;
    std::string error;
    if (op == "export") {
        if (args.size() < 4) return Usage();
        if (!ParseOptions(args, 4, o, error)) return Fail(error);
        return Export(hive, key, args[3], o);
    }
    if (op == "add") {
        if (!ParseOptions(args, 3, o, error, true)) return Fail(error);
        if (IsRootWithBackslash(args[2]) && (o.hasV || o.ve || o.hasT || o.hasD))
            return Fail("Invalid key name \"" + args[2] + "\": a root key takes no value here.");
        return Add(hive, key, o);
    }
    if (!ParseOptions(args, 3, o, error)) return Fail(error);
    if (op == "delete" && IsRootWithBackslash(args[2]) && (o.hasV || o.ve || o.va))
        return Fail("Invalid key name \"" + args[2] + "\": a root key takes no value here.");
    if (op == "query") return Query(hive, key, o);
    if (op == "delete") return Delete(hive, key, o);
    return Usage();
}
