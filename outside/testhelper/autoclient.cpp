// twr_autoclient: a small automation client. It knows no server's headers: it creates an object by
// ProgID for IDispatch and calls its members by name through GetIDsOfNames and Invoke, from a
// script (a file, or standard input) of one command a line. The notation is in README.md.
//   twr_autoclient [--stop-on-failure] [SCRIPT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "platform/com/oleauto.h"
#include "platform/registry/registry.h"

namespace {

using twr::com::ComPtr;

// One argument of a call, with the storage its by-reference form points into.
struct Argument {
    VARIANT value;  // what Invoke receives
    LONG l = 0;
    SHORT s = 0;
    BYTE b = 0;
    BSTR text = nullptr;
    SAFEARRAY* array = nullptr;
    // Decides who owns the storage when the argument is destroyed, and whether Call prints it
    // after the call.
    bool byRef = false;
    // Leaves the value empty, so destroying an argument whose parsing failed has nothing to free.
    Argument() { VariantInit(&value); }
    // A by-reference value points at this object's own fields; a copy would still point into the
    // original.
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;
    ~Argument() {
        // A by-reference value owns nothing itself, and the called member may have replaced the
        // string or array, so whatever the fields hold now is freed. In the other case the value
        // owns its string and VariantClear frees it.
        if (byRef) {
            SysFreeString(text);
            if (array) SafeArrayDestroy(array);
        } else {
            VariantClear(&value);
        }
    }
};

// Splits a line into words; a word in double quotes keeps its spaces ("\"" and "\\" inside).
bool Words(const std::string& line, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        // A # opens a comment only where a word would start; inside a word, as in a#b, it is an
        // ordinary character.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"' || (line[i] == '&' && i + 1 < line.size() && line[i + 1] == '"')) {
            if (line[i] == '&') word += line[i++];
            // The quotes stay in the word, so ParseArgument can tell the text "12" from the number
            // 12.
            word += line[i++];
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // The backslash goes and the next character is taken literally, so an escaped
                // quote does not end the word. Text later strips only the outer pair, which leaves
                // inner quotes intact.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unclosed quotes";
                return false;
            }
            word += '"';
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        out.push_back(word);
    }
    return true;
}

// Base 0 takes the C prefixes: 16, 0x10 and 020 all give 16. The whole text must be a number, so
// 12x is refused, as is a value too large for long long. errno is cleared first because strtoll
// sets it on overflow but does not reset it.
bool Number(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

VARTYPE TypeNamed(const std::string& name) {
    if (name == "i2") return VT_I2;
    if (name == "i4") return VT_I4;
    if (name == "ui1") return VT_UI1;
    if (name == "bstr") return VT_BSTR;
    // Stands for an unknown name; the callers' checks and default cases turn it into an error
    // message.
    return VT_EMPTY;
}

// An array "[type]", "[type:v,v,...]" or "[type*n]" (n zeros).
bool ParseArray(const std::string& word, Argument& a, std::string& error) {
    // The comma expression stores the message and returns false in one statement, a form used
    // throughout the parsing functions.
    if (word.size() < 3 || word.front() != '[' || word.back() != ']') return error = "bad array " + word, false;
    std::string inner = word.substr(1, word.size() - 2);
    std::string typeName = inner, rest;
    char mode = 0;
    // With neither sign, as in [i2], mode stays 0 and no array is made: the member gets a
    // reference to a null array that it can fill.
    if (size_t at = inner.find_first_of(":*"); at != std::string::npos) {
        typeName = inner.substr(0, at);
        mode = inner[at];
        rest = inner.substr(at + 1);
    }
    const VARTYPE vt = TypeNamed(typeName);
    if (vt != VT_I2 && vt != VT_I4 && vt != VT_UI1) return error = "bad array type " + typeName, false;
    std::vector<long long> values;
    if (mode == '*') {
        long long n = 0;
        if (!Number(rest, n) || n < 0 || n > 1000000) return error = "bad array size " + rest, false;
        values.assign(static_cast<size_t>(n), 0);
    } else if (mode == ':') {
        std::stringstream in(rest);
        std::string item;
        // [i2:1,2,3] gives three elements and [i2:] an array of none, which is not the same as the
        // null array of [i2]. An empty item between commas is refused by Number.
        while (std::getline(in, item, ',')) {
            long long v = 0;
            if (!Number(item, v)) return error = "bad array element " + item, false;
            values.push_back(v);
        }
    }
    if (mode != 0) {
        a.array = SafeArrayCreateVector(vt, 0, static_cast<ULONG>(values.size()));
        if (!a.array) return error = "no memory", false;
        void* data = nullptr;
        SafeArrayAccessData(a.array, &data);
        for (size_t i = 0; i < values.size(); ++i) {
            if (vt == VT_I2) static_cast<SHORT*>(data)[i] = static_cast<SHORT>(values[i]);
            if (vt == VT_I4) static_cast<LONG*>(data)[i] = static_cast<LONG>(values[i]);
            if (vt == VT_UI1) static_cast<BYTE*>(data)[i] = static_cast<BYTE>(values[i]);
        }
        SafeArrayUnaccessData(a.array);
    }
    // The value refers to the array pointer, not to the array, so the member can put another array
    // in its place and Shown will print that one.
    a.value.vt = static_cast<VARTYPE>(VT_ARRAY | vt | VT_BYREF);
    a.value.pparray = &a.array;
    return true;
}

// Needs both outer quotes, which Words guarantees for a word that starts with one. The length is
// passed on, so "" becomes an empty string and not a null one.
BSTR Text(const std::string& quoted) {
    std::u16string wide = twr::com::Utf8ToUtf16(quoted.substr(1, quoted.size() - 2));
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// A by-value argument: a number (long), "type:number", or a quoted text.
bool ParseArgument(const std::string& word, Argument& a, std::string& error) {
    // Words stores no empty word, so the first character can be read without a check.
    if (word[0] == '&') {
        // Set before parsing, so that even after an error the destructor frees the fields and not
        // the value.
        a.byRef = true;
        std::string rest = word.substr(1);
        if (!rest.empty() && rest[0] == '[') return ParseArray(rest, a, error);
        if (!rest.empty() && rest[0] == '"') {
            a.text = Text(rest);
            a.value.vt = VT_BSTR | VT_BYREF;
            a.value.pbstrVal = &a.text;
            return true;
        }
        // &i4 starts from 0 and &i4:5 from 5; &bstr passes a reference to a null string.
        std::string typeName = rest, initial;
        if (size_t at = rest.find(':'); at != std::string::npos) {
            typeName = rest.substr(0, at);
            initial = rest.substr(at + 1);
        }
        long long v = 0;
        if (!initial.empty() && !Number(initial, v)) return error = "bad number " + initial, false;
        switch (TypeNamed(typeName)) {
        case VT_I2:
            // Numbers are narrowed to the type asked for, so 65535 given as i2 is passed as -1.
            a.s = static_cast<SHORT>(v);
            a.value.vt = VT_I2 | VT_BYREF;
            a.value.piVal = &a.s;
            return true;
        case VT_I4:
            a.l = static_cast<LONG>(v);
            a.value.vt = VT_I4 | VT_BYREF;
            a.value.plVal = &a.l;
            return true;
        case VT_UI1:
            a.b = static_cast<BYTE>(v);
            a.value.vt = VT_UI1 | VT_BYREF;
            a.value.pbVal = &a.b;
            return true;
        case VT_BSTR:
            a.value.vt = VT_BSTR | VT_BYREF;
            a.value.pbstrVal = &a.text;
            return true;
        default: return error = "bad reference " + word, false;
        }
    }
    if (word[0] == '"') {
        a.value.vt = VT_BSTR;
        a.value.bstrVal = Text(word);
        return a.value.bstrVal != nullptr || (error = "no memory", false);
    }
    // A bare number is a long: 7 means the same as i4:7, while ui1:7 passes a byte.
    std::string typeName = "i4", number = word;
    if (size_t at = word.find(':'); at != std::string::npos) {
        typeName = word.substr(0, at);
        number = word.substr(at + 1);
    }
    long long v = 0;
    if (!Number(number, v)) return error = "bad number " + word, false;
    switch (TypeNamed(typeName)) {
    case VT_I2:
        a.value.vt = VT_I2;
        a.value.iVal = static_cast<SHORT>(v);
        return true;
    case VT_I4:
        a.value.vt = VT_I4;
        a.value.lVal = static_cast<LONG>(v);
        return true;
    case VT_UI1:
        a.value.vt = VT_UI1;
        a.value.bVal = static_cast<BYTE>(v);
        return true;
    default: return error = "bad type " + typeName, false;
    }
}

// Reads the storage fields that the by-reference value points to, so it shows what the member left
// there; Call uses it for by-reference arguments only.
std::string Shown(const Argument& a) {
    const VARTYPE vt = static_cast<VARTYPE>(a.value.vt & ~VT_BYREF);
    if (vt & VT_ARRAY) {
        if (!a.array) return "null";
        std::string out = "[";
        // Stays -1 for an array without elements, which then prints as []; an upper bound of 2
        // prints three.
        LONG upper = -1;
        SafeArrayGetUBound(a.array, 1, &upper);
        void* data = nullptr;
        SafeArrayAccessData(a.array, &data);
        for (LONG i = 0; i <= upper; ++i) {
            if (i) out += ",";
            const VARTYPE e = static_cast<VARTYPE>(vt & ~VT_ARRAY);
            if (e == VT_I2) out += std::to_string(static_cast<SHORT*>(data)[i]);
            if (e == VT_I4) out += std::to_string(static_cast<LONG*>(data)[i]);
            if (e == VT_UI1) out += std::to_string(static_cast<BYTE*>(data)[i]);
        }
        SafeArrayUnaccessData(a.array);
        return out + "]";
    }
    switch (vt) {
    case VT_I2: return std::to_string(a.s);
    case VT_I4: return std::to_string(a.l);
    case VT_UI1: return std::to_string(a.b);
    case VT_BSTR:
        // Takes the stored length, so text with a zero character inside is shown whole. A null
        // string prints as null, an empty one as two quotes.
        return a.text ? "\"" + twr::com::Utf16ToUtf8(std::u16string_view(a.text, SysStringLen(a.text))) + "\"" : "null";
    default: return "?";
    }
}

// The cast to unsigned keeps error codes at eight digits: the value 80110003h prints as 80110003,
// success as 00000000.
std::string Hex(HRESULT hr) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(hr));
    return buffer;
}

// Holds at most one object, which the call and put lines use until the next create line. Run does
// one line and reports failure by its result, leaving it to main whether to go on.
class Client {
public:
    // Runs one line; false when it failed (the reason printed).
    bool Run(const std::string& line) {
        std::vector<std::string> words;
        std::string error;
        if (!Words(line, words, error)) return Fail(error);
        // Blank and comment lines give no words and count as success.
        if (words.empty()) return true;
        const std::string& verb = words[0];
        if (verb == "create") {
            if (words.size() != 2) return Fail("create takes a ProgID");
            return Create(words[1]);
        }
        if (verb == "sleep") {
            long long ms = 0;
            if (words.size() != 2 || !Number(words[1], ms) || ms < 0 || ms > 600000) return Fail("sleep takes ms");
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return true;
        }
        if (verb == "call" || verb == "put") {
            if (words.size() < 2) return Fail(verb + " takes a member name");
            if (!object_) return Fail("no object: create one first");
            if (verb == "put" && words.size() != 3) return Fail("put takes one value");
            return Call(verb == "put", words);
        }
        return Fail("unknown command " + verb);
    }

private:
    bool Fail(const std::string& reason) {
        std::cout << "error: " << reason << "\n";
        return false;
    }

    bool Create(const std::string& progId) {
        // The old object is released before the look-up, so when create fails, later calls report
        // that there is no object and do not reach the previous one.
        object_.Reset();
        CLSID clsid{};
        std::u16string wide = twr::com::Utf8ToUtf16(progId);
        HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object_.OutVoid());
        std::cout << "create " << progId << " -> " << Hex(hr) << "\n";
        return SUCCEEDED(hr);
    }

    bool Call(bool put, const std::vector<std::string>& words) {
        std::u16string name = twr::com::Utf8ToUtf16(words[1]);
        // GetIDsOfNames wants writable name pointers, hence the local string that is not const.
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
        if (FAILED(hr)) return Fail(words[1] + ": no such member (" + Hex(hr) + ")");
        // Each argument is allocated separately because its value may point into it; growing the
        // vector must not move it.
        std::vector<std::unique_ptr<Argument>> args;
        std::string error;
        for (size_t i = 2; i < words.size(); ++i) {
            args.push_back(std::make_unique<Argument>());
            if (!ParseArgument(words[i], *args.back(), error)) return Fail(error);
        }
        // Invoke takes the arguments last first.
        std::vector<VARIANT> reversed;
        // For arguments 1 and 2 the array holds 2, 1. These are shallow copies: args still owns
        // the strings and arrays, so the copies are not cleared and args must outlive the call.
        for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back((*it)->value);
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        // Automation requires the new value of a property put to be named with this id; an
        // ordinary call names no argument.
        DISPID named = DISPID_PROPERTYPUT;
        if (put) {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        VARIANT result;
        VariantInit(&result);
        EXCEPINFO excep{};
        UINT argErr = 0;
        hr = object_->Invoke(id, IID_NULL, 0, put ? DISPATCH_PROPERTYPUT : DISPATCH_METHOD, &params,
                             put ? nullptr : &result, &excep, &argErr);
        // The server's own code is shown in place of the general exception code, unless it left
        // scode at 0.
        if (hr == DISP_E_EXCEPTION) hr = excep.scode ? excep.scode : hr;
        // The caller owns the strings a server puts in the exception record; freeing a null one
        // does nothing.
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
        std::cout << words[1] << " -> " << Hex(hr);
        // A long result is shown in hexadecimal like a status, so a member that returns an error
        // code can be read the same way.
        if (!put && result.vt == VT_I4) std::cout << " ret=" << Hex(result.lVal);
        for (const auto& a : args)
            if (a->byRef) std::cout << " " << Shown(*a);
        std::cout << "\n";
        VariantClear(&result);
        // Only S_OK passes: a call that answers S_FALSE counts as failed, whereas create accepts
        // any success code.
        return hr == S_OK;
    }

    ComPtr<IDispatch> object_;
};

}  // namespace

int main(int argc, char** argv) {
    bool stopOnFailure = false;
    const char* script = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stop-on-failure") {
            stopOnFailure = true;
        } else if (a == "--help") {
            std::cout << "twr_autoclient [--stop-on-failure] [SCRIPT]\n";
            return 0;
        } else if (!script) {
            script = argv[i];
        } else {
            std::cerr << "twr_autoclient: one script only\n";
            return 2;
        }
    }
    // Stays unopened when no script is named, and the lines then come from standard input.
    std::ifstream file;
    if (script) {
        file.open(script);
        if (!file) {
            std::cerr << "twr_autoclient: cannot read " << script << "\n";
            return 2;
        }
    }
    std::istream& in = script ? static_cast<std::istream&>(file) : std::cin;
    if (FAILED(CoInitialize(nullptr))) {
        std::cerr << "twr_autoclient: COM did not start\n";
        return 2;
    }
    int status = 0;
    {
        // This block makes the client release its object before CoUninitialize, after which no COM
        // object may be used.
        Client client;
        std::string line;
        while (std::getline(in, line)) {
            // Removes the carriage return of a script with Windows line ends, which would
            // otherwise become part of the last word.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!client.Run(line)) {
                status = 1;
                if (stopOnFailure) break;
            }
        }
    }
    CoUninitialize();
    twr::reg::CloseStore();  // the connection the class look-ups opened
    // Without --stop-on-failure the exit code is 0 even if lines failed, and the output alone
    // tells. With it, a failed line gives 1; a run that could not start gives 2 either way.
    return stopOnFailure ? status : 0;
}
