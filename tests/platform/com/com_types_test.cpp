// GUID texts, BSTR, VARIANT coercion and copying, SAFEARRAY bounds, elements and ownership.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "platform/com/com_ptr.h"

namespace twr::com {
namespace {

// MakeGuid runs inside a constexpr initialiser, so the text is parsed at compile time, while
// ParseGuid below does the same work at run time. The first three groups become integers. The last
// two groups fill Data4 byte by byte in reading order, so "bd4c-cf09b2eb1c4d" gives Data4[0] =
// 0xBD and Data4[7] = 0x4D.
TEST(ComGuid, ParsesAnyCaseAndFormatsUpperCaseWithBraces) {
    constexpr GUID k = MakeGuid("{4ae3b085-f64e-4538-bd4c-cf09b2eb1c4d}");
    EXPECT_EQ(k.Data1, 0x4AE3B085u);
    EXPECT_EQ(k.Data2, 0xF64Eu);
    EXPECT_EQ(k.Data3, 0x4538u);
    EXPECT_EQ(k.Data4[0], 0xBD);
    EXPECT_EQ(k.Data4[7], 0x4D);
    EXPECT_EQ(GuidToString(k), "{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}");

    GUID g;
    // Braces are optional but must come as a pair, and the mixed-case "4ffd" comes back as "4FFD"
    // because formatting does not remember the input's case.
    EXPECT_TRUE(ParseGuid("8B33F8DE-0176-4ffd-ABCB-D4D3259C0912", g));
    EXPECT_EQ(GuidToString(g), "{8B33F8DE-0176-4FFD-ABCB-D4D3259C0912}");
    // Each text breaks one rule: no text at all, an opening brace without its closing one, a G
    // among the hexadecimal digits, a plus where a dash belongs, and one digit too many.
    for (const char* bad : {"", "{8B33F8DE-0176-4ffd-ABCB-D4D3259C0912", "{8B33F8DE-0176-4ffd-ABCB-D4D3259C09G2}",
                            "{8B33F8DE+0176-4ffd-ABCB-D4D3259C0912}", "{8B33F8DE-0176-4ffd-ABCB-D4D3259C09123}"})
        EXPECT_FALSE(ParseGuid(bad, g)) << bad;

    // The braced form has 32 digits, 4 dashes and 2 braces, which is 38 characters; with the
    // terminating zero the buffer needs 39. The count returned on success includes that zero, and
    // a buffer that is one short gives 0 instead of a truncated text.
    OLECHAR buf[39];
    EXPECT_EQ(StringFromGUID2(k, buf, 38), 0);  // no room for the terminating zero
    ASSERT_EQ(StringFromGUID2(k, buf, 39), 39);
    EXPECT_EQ(Utf16ToUtf8(buf), "{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}");
    CLSID back;
    EXPECT_EQ(CLSIDFromString(buf, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, k));
    // The last group is missing here, so the parser must answer with an error code instead of
    // filling in a partial identity.
    std::u16string malformed = u"{4AE3B085-F64E-4538-BD4C}";
    EXPECT_EQ(CLSIDFromString(malformed.c_str(), &back), CO_E_CLASSSTRING);
}

TEST(ComBstr, LengthPrefixTerminatorAndNullSafety) {
    // The length is given explicitly because a search for the terminator would stop after "a".
    // Three UTF-16 units make 6 bytes, and that byte count is what the prefix holds.
    BSTR b = SysAllocStringLen(u"a\0b", 3);  // an embedded zero is part of the string
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(SysStringByteLen(b), 6u);
    DWORD prefix;
    // The byte count sits in the four bytes just before the first character, and the BSTR itself
    // points past it. It is copied out with memcpy so that no DWORD is read through a character
    // pointer.
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    // The terminator follows the counted text and is not part of the length: units 0 to 2 are the
    // string and unit 3 is the zero.
    EXPECT_EQ(b[3], 0);

    // b + 2 points at the "b" behind the embedded zero, inside the block being replaced. The old
    // text must therefore stay readable until it has been copied; freeing it first would read
    // freed memory.
    EXPECT_TRUE(SysReAllocString(&b, b + 2));  // the new text may come from the old string
    EXPECT_EQ(BstrToUtf8(b), "b");
    SysFreeString(b);

    // SysAllocStringByteLen copies bytes without converting them, so the prefix can be odd. The 3
    // bytes stay 3 in the byte length, while the character length is 3 / 2 = 1.
    BSTR bytes = SysAllocStringByteLen("abc", 3);  // odd byte count: length rounds down
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    EXPECT_EQ(SysStringLen(bytes), 1u);
    SysFreeString(bytes);

    // A null BSTR counts as an empty string throughout: its length is 0, freeing it does nothing
    // and its UTF-8 text is empty.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    EXPECT_EQ(BstrToUtf8(nullptr), "");
}

TEST(ComBstr, Utf8RoundTripKeepsSurrogatePairsAndMarksBadBytes) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F \xE6\x97\xA5 \xF0\x9F\x98\x80";  // ü ß 日 😀
    Bstr b(text);
    // Counted in units: four letters, a space, one unit for the CJK character, a space, and two
    // for the emoji, 9 in all, although the UTF-8 text has 15 bytes.
    EXPECT_EQ(b.Length(), 9u);  // the emoji takes two UTF-16 units
    EXPECT_EQ(b.Utf8(), text);
    // Bad input is replaced by U+FFFD, whose UTF-8 form is EF BF BD, and the conversion carries
    // on. The valid "a" before the broken sequence survives, and the two overlong bytes on the
    // next line give one mark together, not one each.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("a\xC3")), "a\xEF\xBF\xBD");                // cut short
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xC0\xAF")), "\xEF\xBF\xBD");              // overlong
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate

    // Into a string that held a longer text: only the new text is left.
    std::string into(40, 'x');
    // This overload writes into a string the caller already has. The 40 characters in it are more
    // than the 15 bytes of the new text, so the result is right only if the string is also cut to
    // the new length.
    BstrToUtf8(b.Get(), into);
    EXPECT_EQ(into, text);
    BstrToUtf8(Bstr("ab").Get(), into);
    EXPECT_EQ(into, "ab");
    BstrToUtf8(Bstr("").Get(), into);
    EXPECT_EQ(into, "");
    BstrToUtf8(Bstr("\xC3\xBC ab").Get(), into);  // not ASCII from the first character
    EXPECT_EQ(into, "\xC3\xBC ab");
    // A null source must still empty the target; returning early would leave the text of the
    // previous call in place.
    BstrToUtf8(nullptr, into);
    EXPECT_EQ(into, "");
}

// Freed texts and task memory are used again for later requests: every block handed out must
// still hold what was asked, whatever was freed before it (other sizes, a reallocated block, a
// block freed on another thread), and a reused string must not show its old text.
TEST(ComMemory, ReusedBlocksHoldWhatWasAskedAndStartClean) {
    // Blocks of odd sizes (reallocated), made on another thread and freed here.
    std::vector<void*> freedElsewhere;
    // CoTaskMemRealloc with a null pointer acts as an allocation. The join makes the vector
    // complete before this thread reads it, and it ends the allocating thread before its blocks
    // are freed here.
    std::thread([&] {
        for (std::size_t n : {20, 50, 90, 200, 600}) freedElsewhere.push_back(CoTaskMemRealloc(nullptr, n));
    }).join();
    for (void* p : freedElsewhere) CoTaskMemFree(p);
    // The first round starts with the blocks freed above; the later rounds start with everything
    // the round before gave back, so requests can be met from used blocks of both kinds.
    for (int round = 0; round < 3; ++round) {
        std::vector<void*> blocks;
        std::vector<BSTR> texts;
        // The condition takes one off and the step takes six, so n runs 300, 293, 286 and so on
        // down to 6. After 6 the step lands exactly on 0 and the loop ends. Another start value or
        // step could take the unsigned n below zero and wrap it to a huge size.
        for (std::size_t n = 301; n-- > 0; n -= 6) {  // the largest request of each size first
            void* p = CoTaskMemAlloc(n);
            ASSERT_NE(p, nullptr);
            // malloc_usable_size accepts only a pointer that malloc returned, so this line also
            // requires task memory to begin at the start of its heap block, with no header in
            // front of it.
            EXPECT_GE(malloc_usable_size(p), n) << n;
            std::memset(p, 0xA5, n);  // a short block would be overrun here
            blocks.push_back(p);
            const std::u16string text(n / 2, u'x');
            BSTR b = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
            ASSERT_NE(b, nullptr);
            // The heap block of a string begins at its length prefix, 4 bytes before the BSTR. It
            // must hold the prefix, the text and a two-byte terminator: for n = 300 the text has
            // 150 units, so at least 4 + 300 + 2 = 306 bytes.
            EXPECT_GE(malloc_usable_size(reinterpret_cast<char*>(b) - 4), 4 + 2 * text.size() + 2) << n;
            EXPECT_EQ(SysStringLen(b), text.size());
            EXPECT_EQ(b[text.size()], 0);
            texts.push_back(b);
        }
        // Freed in another order than made, partly the strings first.
        for (std::size_t i = 0; i < texts.size(); i += 2) SysFreeString(texts[i]);
        // The task blocks go between the two halves of the strings, so the next round finds freed
        // memory in an order unlike the one it was requested in.
        for (void* p : blocks) CoTaskMemFree(p);
        for (std::size_t i = 1; i < texts.size(); i += 2) SysFreeString(texts[i]);
    }
    // A string made where a longer one was freed is its own length, zero-terminated.
    SysFreeString(SysAllocString(u"a longer text that was here"));
    // With no source text the new string has its length but no content to copy. The comparison
    // below covers 4 units, the 3 counted ones and the terminator, so leftovers of the longer text
    // would show up.
    BSTR shorter = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(SysStringLen(shorter), 3u);
    EXPECT_EQ(std::u16string(shorter, 4), std::u16string(4, u'\0'));
    SysFreeString(shorter);
}

// One row of the conversion table. The expected text is read after a second conversion, from the
// result to BSTR, so a row covers both steps. It goes unused when hr is an error or the target is
// VT_NULL.
struct Coercion {
    const char* name;
    Variant from;
    VARTYPE to;
    HRESULT hr;
    std::string expect;  // the result as text (through BSTR), when hr is S_OK
};

TEST(ComVariant, ChangeTypeTable) {
    auto bstr = [](const char* s) { return Variant(std::string_view(s)); };
    Variant i2;
    i2.Raw().vt = VT_I2;
    i2.Raw().iVal = -5;
    Variant empty;
    Variant null;
    null.Raw().vt = VT_NULL;
    // A date is stored as a double, so the value is built as a double and only its type tag is
    // changed. No conversion runs, which lets a row start from an exact serial number.
    auto date = [](double serial) {
        Variant d(serial);
        d.Raw().vt = VT_DATE;
        return d;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. In a date the whole part picks
    // the day and the fraction always counts forward from midnight, even below zero: -1.25 is day
    // -1, 29 December 1899, at a quarter of the day, 6:00 AM. Serial 2.5 is 1 January 1900 at
    // noon.
    const std::vector<Coercion> cases = {
        {"long to short", Variant(LONG(1234)), VT_I2, S_OK, "1234"},
        {"long too big for short", Variant(LONG(40000)), VT_I2, DISP_E_OVERFLOW, ""},
        {"negative to byte", Variant(LONG(-1)), VT_UI1, DISP_E_OVERFLOW, ""},
        {"half rounds to even (down)", Variant(2.5), VT_I4, S_OK, "2"},
        {"half rounds to even (up)", Variant(3.5), VT_I4, S_OK, "4"},
        {"double to float", Variant(0.25), VT_R4, S_OK, "0.25"},
        {"double too big for float", Variant(1e300), VT_R4, DISP_E_OVERFLOW, ""},
        {"short to double", i2, VT_R8, S_OK, "-5"},
        {"text to long", bstr(" 42 "), VT_I4, S_OK, "42"},
        {"text to double", bstr("1.5e2"), VT_R8, S_OK, "150"},
        {"text too big for long", bstr("3000000000"), VT_I4, DISP_E_OVERFLOW, ""},
        {"words to long", bstr("forty"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"hex text is not a number", bstr("0x10"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"empty text to long", bstr(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"True to bool", bstr("true"), VT_BOOL, S_OK, "-1"},
        {"number to bool", Variant(LONG(7)), VT_BOOL, S_OK, "-1"},
        {"bool to long", Variant(true), VT_I4, S_OK, "-1"},
        {"bool to text", Variant(false), VT_BSTR, S_OK, "0"},
        {"double to text", Variant(0.1), VT_BSTR, S_OK, "0.1"},
        {"empty to long", empty, VT_I4, S_OK, "0"},
        {"empty to text", empty, VT_BSTR, S_OK, ""},
        {"null to long", null, VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"text to object", bstr("x"), VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
        // True is -1: every bit set in an unsigned type
        {"True to byte", Variant(true), VT_UI1, S_OK, "255"},
        {"True to unsigned short", Variant(true), VT_UI2, S_OK, "65535"},
        {"True to unsigned long", Variant(true), VT_UI4, S_OK, "4294967295"},
        {"True to unsigned 64-bit", Variant(true), VT_UI8, S_OK, "18446744073709551615"},
        {"False to byte", Variant(false), VT_UI1, S_OK, "0"},
        {"hexadecimal text", bstr("&HFF"), VT_I4, S_OK, "255"},
        {"octal text", bstr("&o17"), VT_I2, S_OK, "15"},
        {"bad hexadecimal digit", bstr("&HFG"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"grouped digits", bstr("1,234,567"), VT_I4, S_OK, "1234567"},
        {"group separator without digits around it", bstr(",5"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"group separator in the fraction", bstr("1.2,5"), VT_R8, DISP_E_TYPEMISMATCH, ""},
        {"text rounds half to even", bstr("6.5"), VT_I2, S_OK, "6"},
        {"negative half rounds to even", bstr("-2.5"), VT_I4, S_OK, "-2"},
        // dates: days since 30 December 1899, the time of day as the fraction
        {"midnight of day 0 as text", date(0), VT_BSTR, S_OK, "12:00:00 AM"},
        {"a whole day as text", date(1), VT_BSTR, S_OK, "12/31/1899"},
        {"day and time as text", date(2.5), VT_BSTR, S_OK, "1/1/1900 12:00:00 PM"},
        {"before day 0 the time still counts from midnight", date(-1.25), VT_BSTR, S_OK, "12/29/1899 6:00:00 AM"},
        {"date to double", date(36526.25), VT_R8, S_OK, "36526.25"},
        {"date to long rounds half to even", date(2.5), VT_I4, S_OK, "2"},
        {"long to date", Variant(LONG(36526)), VT_DATE, S_OK, "1/1/2000"},
        {"number past the last date", Variant(2958466.0), VT_DATE, DISP_E_OVERFLOW, ""},
        {"number before the first date", Variant(-657435.0), VT_DATE, DISP_E_OVERFLOW, ""},
        {"text date", bstr("1/1/2000"), VT_DATE, S_OK, "1/1/2000"},
        {"text date and time", bstr("2000-01-01 18:30:15"), VT_DATE, S_OK, "1/1/2000 6:30:15 PM"},
        {"text time", bstr("12:00 PM"), VT_DATE, S_OK, "12:00:00 PM"},
        {"no such day", bstr("2/30/2001"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
        {"text number as date", bstr("1.5"), VT_DATE, S_OK, "12/31/1899 12:00:00 PM"},
        {"words as date", bstr("someday"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
        // empty and null
        {"empty to date", empty, VT_DATE, S_OK, "12:00:00 AM"},
        {"empty to bool", empty, VT_BOOL, S_OK, "0"},
        {"null to text", null, VT_BSTR, DISP_E_TYPEMISMATCH, ""},
        {"null to date", null, VT_DATE, DISP_E_TYPEMISMATCH, ""},
        {"long to null", Variant(LONG(1)), VT_NULL, S_OK, ""},
        {"unknown target type", Variant(LONG(1)), 0x0FFF, DISP_E_BADVARTYPE, ""},
    };
    for (const Coercion& c : cases) {
        // A new, empty result for each row means that nothing from the row before can pass for
        // this row's answer, and that a refused conversion can be required to leave VT_EMPTY
        // behind.
        Variant out;
        HRESULT hr = VariantChangeType(out.Ptr(), &c.from.Raw(), 0, c.to);
        EXPECT_EQ(hr, c.hr) << c.name;
        if (hr != S_OK) {
            EXPECT_EQ(out.Type(), VT_EMPTY) << c.name;
            continue;
        }
        EXPECT_EQ(out.Type(), c.to) << c.name;
        // Null has no text form, as the "null to text" row shows, so the check through BSTR below
        // would fail for it.
        if (c.to == VT_NULL) continue;
        // The result is converted in place. The assertion has to stop the test on failure, since
        // bstrVal would otherwise be read from a variant that holds no string.
        ASSERT_EQ(out.ChangeType(VT_BSTR), S_OK) << c.name;
        EXPECT_EQ(BstrToUtf8(out.Raw().bstrVal), c.expect) << c.name;
    }

    // VARIANT_ALPHABOOL asks for the word; without the flag, True becomes the text "-1".
    Variant yes(true);
    ASSERT_EQ(yes.ChangeType(VT_BSTR, VARIANT_ALPHABOOL), S_OK);
    EXPECT_EQ(BstrToUtf8(yes.Raw().bstrVal), "True");

    // Here the source has the unknown type, where the last table row had an unknown target. A raw
    // VARIANT is enough, because it owns nothing that would need clearing.
    VARIANT badType;
    VariantInit(&badType);
    badType.vt = 0x0FFF;
    Variant out;
    EXPECT_EQ(VariantChangeType(out.Ptr(), &badType, 0, VT_I4), DISP_E_BADVARTYPE);

    // Empty and null become null; null stays null.
    for (const Variant* from : {&empty, &null}) {
        Variant out;
        EXPECT_EQ(VariantChangeType(out.Ptr(), &from->Raw(), 0, VT_NULL), S_OK);
        EXPECT_EQ(out.Type(), VT_NULL);
    }
}

// A variant of any type with its value bytes set.
template <class T>
Variant Make(VARTYPE vt, T value) {
    // Only sizeof value bytes are copied, to the start of the value field where its members
    // overlap, so T must be a plain type of at most 8 bytes whose size matches vt. Nothing is
    // converted: Make(VT_CY, LONGLONG(-15000)) stores the scaled integer, which reads as -1.5.
    // Attach hands the finished variant to its owner as it is.
    VARIANT v;
    VariantInit(&v);
    std::memcpy(&v.llVal, &value, sizeof value);
    v.vt = vt;
    return Variant::Attach(v);
}

Variant Text(const char* s) { return Variant(std::string_view(s)); }

// Converts a copy, so v stays as it was. A failure comes back as text with the decimal error code,
// so a comparison in a table simply fails and prints the code, and the remaining rows still run.
std::string AsText(const VARIANT& v, USHORT flags = 0) {
    Variant out;
    HRESULT hr = VariantChangeType(out.Ptr(), &v, flags, VT_BSTR);
    if (hr != S_OK) return "error " + std::to_string(hr);
    return BstrToUtf8(out.Raw().bstrVal);
}

// An object whose value property is a long; it answers IUnknown and IDispatch.
struct ValueObject final : IDispatch {
    LONG value = 42;
    // The count starts at 1 for the owner on the stack, and Release only counts down and never
    // deletes. A test can therefore require the count to be back at 1 to prove that every
    // reference taken was returned.
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!IsEqualGUID(riid, IID_IUnknown) && !IsEqualGUID(riid, IID_IDispatch)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IDispatch*>(this);
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // Answers just one request: reading the default property without arguments. The flag is
        // tested with a mask because a caller may combine the property read with a method call in
        // one request.
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0) return DISP_E_MEMBERNOTFOUND;
        // The result is an output whose old content may be arbitrary, so it is initialised and not
        // cleared; clearing could try to free a value that was never there.
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = value;
        return S_OK;
    }
};

// An object that answers IUnknown only.
struct PlainObject final : IUnknown {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        *ppv = nullptr;
        // The output is set to null before this test, so a refused request never leaves the caller
        // with an old pointer. IDispatch is refused too, so a conversion finds neither a dispatch
        // interface nor a value property here.
        if (!IsEqualGUID(riid, IID_IUnknown)) return E_NOINTERFACE;
        *ppv = this;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};

TEST(ComVariant, NumbersAsText) {
    // Text shows 7 significant digits for a single and 15 for a double. 1234567 fits in 7 digits
    // and stays plain, while 16777216 has 8, so it is rounded to 1.677722 and takes the exponent
    // form. Currency is an integer scaled by 10,000, so 10000 reads as 1. Negative zero loses its
    // sign.
    const struct {
        const char* name;
        Variant from;
        const char* text;
    } cases[] = {
        {"single precision keeps 7 digits", Make(VT_R4, 1.0f / 3), "0.3333333"},
        {"double keeps 15 digits", Make(VT_R8, 1.0 / 3), "0.333333333333333"},
        {"single negative zero", Make(VT_R4, -0.0f), "0"},
        {"double negative zero", Make(VT_R8, -0.0), "0"},
        {"large double in exponent form", Make(VT_R8, 1e20), "1E+20"},
        {"single rounds at the 7th digit", Make(VT_R4, 16777216.0f), "1.677722E+07"},
        {"I1", Make(VT_I1, CHAR(1)), "1"},
        {"UI1", Make(VT_UI1, BYTE(1)), "1"},
        {"I2", Make(VT_I2, SHORT(1)), "1"},
        {"UI2", Make(VT_UI2, USHORT(1)), "1"},
        {"I4", Make(VT_I4, LONG(1)), "1"},
        {"UI4", Make(VT_UI4, ULONG(1)), "1"},
        {"INT", Make(VT_INT, INT(1)), "1"},
        {"UINT", Make(VT_UINT, UINT(1)), "1"},
        {"I8", Make(VT_I8, LONGLONG(1)), "1"},
        {"UI8", Make(VT_UI8, ULONGLONG(1)), "1"},
        {"largest UI8", Make(VT_UI8, ~ULONGLONG(0)), "18446744073709551615"},
        {"smallest I8", Make(VT_I8, std::numeric_limits<LONGLONG>::min()), "-9223372036854775808"},
        {"currency", Make(VT_CY, LONGLONG(-15000)), "-1.5"},
        {"R4 one", Make(VT_R4, 1.0f), "1"},
        {"R8 one", Make(VT_R8, 1.0), "1"},
        {"currency one", Make(VT_CY, LONGLONG(10000)), "1"},
        {"single of 8 digits", Make(VT_R4, 12345678.0f), "1.234568E+07"},
        {"single of 7 digits", Make(VT_R4, 1234567.0f), "1234567"},
    };
    for (const auto& c : cases) EXPECT_EQ(AsText(c.from.Raw()), c.text) << c.name;
}

TEST(ComVariant, TextToBoolAndUnsignedToSigned) {
    // The words true and false are accepted in any case, but the forms between # signs only in
    // capitals; other text must be a number, and any number but zero is true. An unsigned value
    // too large for the signed target overflows, with one exception: UINT to I4 keeps the bits, so
    // 0xFFFFFFFF becomes -1, whereas UINT to INT is checked.
    const struct {
        const char* name;
        Variant from;
        VARTYPE to;
        HRESULT hr;
        const char* text;
    } cases[] = {
        {"#TRUE#", Text("#TRUE#"), VT_BOOL, S_OK, "-1"},
        {"#FALSE#", Text("#FALSE#"), VT_BOOL, S_OK, "0"},
        {"#true# in lower case", Text(" #true# "), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"#False# in mixed case", Text("#False#"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"On", Text("On"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"Yes", Text("Yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"TRUE in capitals", Text("TRUE"), VT_BOOL, S_OK, "-1"},
        {"mixed case false", Text("fAlSe"), VT_BOOL, S_OK, "0"},
        {"zero", Text("0"), VT_BOOL, S_OK, "0"},
        {"a fraction is true", Text("0.5"), VT_BOOL, S_OK, "-1"},
        {"a word", Text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
        {"#TRUE# is no number", Text("#TRUE#"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {"UI1 over I1", Make(VT_UI1, BYTE(200)), VT_I1, DISP_E_OVERFLOW, ""},
        {"UI2 over I2", Make(VT_UI2, USHORT(40000)), VT_I2, DISP_E_OVERFLOW, ""},
        {"UI4 over I4", Make(VT_UI4, ULONG(0xFFFFFFFF)), VT_I4, DISP_E_OVERFLOW, ""},
        {"UINT over INT", Make(VT_UINT, UINT(0x80000000u)), VT_INT, DISP_E_OVERFLOW, ""},
        {"UINT to I4 bit for bit", Make(VT_UINT, UINT(0xFFFFFFFFu)), VT_I4, S_OK, "-1"},
        {"UINT to I4 in range", Make(VT_UINT, UINT(7)), VT_I4, S_OK, "7"},
        {"UI8 over I8", Make(VT_UI8, ULONGLONG(1) << 63), VT_I8, DISP_E_OVERFLOW, ""},
        {"UI8 that fits I8", Make(VT_UI8, (ULONGLONG(1) << 63) - 1), VT_I8, S_OK, "9223372036854775807"},
        {"UI4 that fits I2", Make(VT_UI4, ULONG(32767)), VT_I2, S_OK, "32767"},
    };
    for (const auto& c : cases) {
        Variant out;
        EXPECT_EQ(VariantChangeType(out.Ptr(), &c.from.Raw(), 0, c.to), c.hr) << c.name;
        if (c.hr == S_OK) {
            EXPECT_EQ(AsText(out.Raw()), c.text) << c.name;
        }
    }
}

// Which source types convert to which targets: "+" succeeds, "m" is DISP_E_TYPEMISMATCH.
TEST(ComVariant, SourceAndTargetRows) {
    // The order of this list gives the marks in the rows below their meaning: mark t of a row
    // belongs to targets[t]. A type added here needs a mark at the same place in every row.
    const VARTYPE targets[] = {VT_EMPTY,   VT_NULL,  VT_I4,       VT_BSTR,    VT_BOOL,    VT_DATE,  VT_CY,
                               VT_DECIMAL, VT_ERROR, VT_DISPATCH, VT_UNKNOWN, VT_VARIANT, VT_RECORD};
    ValueObject object;
    PlainObject plain;
    // These are raw VARIANTs on purpose: the object pointers go in without AddRef and are never
    // cleared, so the counts checked at the end change only through the conversions themselves.
    VARIANT unknownObject, unknownNull, dispatchNull;
    VariantInit(&unknownObject);
    unknownObject.vt = VT_UNKNOWN;
    unknownObject.punkVal = &plain;
    VariantInit(&unknownNull);
    unknownNull.vt = VT_UNKNOWN;
    VariantInit(&dispatchNull);
    dispatchNull.vt = VT_DISPATCH;
    VARIANT dispatchObject;
    VariantInit(&dispatchObject);
    dispatchObject.vt = VT_DISPATCH;
    dispatchObject.pdispVal = &object;
    VARIANT error;
    VariantInit(&error);
    error.vt = VT_ERROR;
    error.scode = DISP_E_PARAMNOTFOUND;
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    const VARIANT empty = Variant().Raw();
    // The DISPATCH row succeeds for numbers, text and dates because the object's value property,
    // 42, is fetched and then converted. The UNKNOWN row has no such property to fetch, so it
    // reaches only VT_EMPTY, VT_NULL and its own type. A null object pointer still converts to
    // either interface type.
    const struct {
        const char* name;
        VARIANT from;
        const char* row;  // one mark per target above
    } rows[] = {
        //                                 EMPTY NULL I4 BSTR BOOL DATE CY DECIMAL ERROR DISPATCH
        //                                 UNKNOWN VARIANT RECORD
        {"EMPTY", empty, "++++++++mmmmm"},
        {"NULL", null, "m+mmmmmmmmmmm"},
        {"ERROR", error, "mmmmmmmm+mmmm"},
        {"UNKNOWN", unknownObject, "++mmmmmmmm+mm"},  // no IDispatch behind it
        {"UNKNOWN null", unknownNull, "++mmmmmmm++mm"},
        {"DISPATCH", dispatchObject, "++++++++m++mm"},
        {"DISPATCH null", dispatchNull, "++mmmmmmm++mm"},
        {"I4", Variant(LONG(3)).Raw(), "++++++++mmmmm"},
    };
    for (const auto& r : rows) {
        // A row of the wrong length would shift its marks or let the index run past the end, so it
        // stops the test before any mark is read.
        ASSERT_EQ(std::strlen(r.row), std::size(targets)) << r.name;
        for (std::size_t t = 0; t < std::size(targets); ++t) {
            Variant out;
            const HRESULT hr = VariantChangeType(out.Ptr(), &r.from, 0, targets[t]);
            const HRESULT expect = r.row[t] == '+' ? S_OK : DISP_E_TYPEMISMATCH;
            EXPECT_EQ(hr, expect) << r.name << " to type " << targets[t];
            EXPECT_EQ(out.Type(), hr == S_OK ? targets[t] : VARTYPE(VT_EMPTY)) << r.name << " to type " << targets[t];
        }
    }
    // Each result is destroyed at the end of its round, which releases the interface it may hold.
    // A count above 1 here means that a conversion kept a reference of its own.
    EXPECT_EQ(object.refs, 1u);  // every reference taken was given back
    EXPECT_EQ(plain.refs, 1u);

    // An object converts through its value property, unless told not to.
    EXPECT_EQ(AsText(dispatchObject), "42");
    Variant out;
    // With VARIANT_NOVALUEPROP the object's value is not fetched, so it cannot become a number,
    // but it can still be handed over as an interface pointer.
    EXPECT_EQ(VariantChangeType(out.Ptr(), &dispatchObject, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    ASSERT_EQ(VariantChangeType(out.Ptr(), &dispatchObject, VARIANT_NOVALUEPROP, VT_UNKNOWN), S_OK);
    EXPECT_EQ(out.Raw().punkVal, static_cast<IUnknown*>(&object));
    // out still holds the reference taken by the conversion to VT_UNKNOWN. Assigning an empty
    // variant releases it, and only then can the count be 1 again.
    out = Variant();
    EXPECT_EQ(object.refs, 1u);
}

// Uses EXPECT and not ASSERT because the fatal form works only in functions that return void. If
// the conversion fails, the test is marked as failed and the caller goes on with whatever the
// variant then holds.
Variant Decimal(const char* text) {
    Variant d = Text(text);
    EXPECT_EQ(d.ChangeType(VT_DECIMAL), S_OK) << text;
    return d;
}

TEST(ComVariant, DecimalConversions) {
    // Text in and out: exact to 28 decimals and 96 bits, trailing zeros of the fraction dropped.
    const struct {
        const char* text;
        HRESULT hr;
        const char* back;
    } texts[] = {
        {"12345678901234567890.123456789", S_OK, "12345678901234567890.123456789"},
        {"-1.50", S_OK, "-1.5"},
        {"79228162514264337593543950335", S_OK, "79228162514264337593543950335"},
        {"79228162514264337593543950336", DISP_E_OVERFLOW, ""},
        {"0.00000000000000000000000000015", S_OK, "0.0000000000000000000000000002"},  // half to even
        {"0.00000000000000000000000000025", S_OK, "0.0000000000000000000000000002"},
        {"1.5E3", S_OK, "1500"},
        {"-0", S_OK, "0"},
        {"&HFF", S_OK, "255"},
        {"1,000.25", S_OK, "1000.25"},
        {"ten", DISP_E_TYPEMISMATCH, ""},
    };
    for (const auto& c : texts) {
        Variant d = Text(c.text);
        EXPECT_EQ(d.ChangeType(VT_DECIMAL), c.hr) << c.text;
        if (c.hr == S_OK) {
            EXPECT_EQ(d.Type(), VT_DECIMAL) << c.text;
            EXPECT_EQ(AsText(d.Raw()), c.back) << c.text;
        }
    }
    // Numbers in and out.
    const struct {
        const char* name;
        Variant from;
        VARTYPE to;
        HRESULT hr;
        const char* text;
    } cases[] = {
        {"double keeps its shown digits", Variant(0.1), VT_DECIMAL, S_OK, "0.1"},
        {"True is -1", Variant(true), VT_DECIMAL, S_OK, "-1"},
        {"currency", Make(VT_CY, LONGLONG(-12345)), VT_DECIMAL, S_OK, "-1.2345"},
        {"largest UI8", Make(VT_UI8, ~ULONGLONG(0)), VT_DECIMAL, S_OK, "18446744073709551615"},
        {"double too large", Variant(1e30), VT_DECIMAL, DISP_E_OVERFLOW, ""},
        {"empty is zero", Variant(), VT_DECIMAL, S_OK, "0"},
        {"to long, half to even down", Decimal("2.5"), VT_I4, S_OK, "2"},
        {"to long, half to even up", Decimal("-3.5"), VT_I4, S_OK, "-4"},
        {"to long, too large", Decimal("2147483648"), VT_I4, DISP_E_OVERFLOW, ""},
        {"to byte, negative", Decimal("-1"), VT_UI1, DISP_E_OVERFLOW, ""},
        {"to currency rounds the 5th decimal", Decimal("1.23455"), VT_CY, S_OK, "1.2346"},
        {"to double", Decimal("-0.125"), VT_R8, S_OK, "-0.125"},
        {"to bool", Decimal("0.001"), VT_BOOL, S_OK, "-1"},
        {"to date", Decimal("36526.5"), VT_DATE, S_OK, "1/1/2000 12:00:00 PM"},
    };
    for (const auto& c : cases) {
        Variant out;
        EXPECT_EQ(VariantChangeType(out.Ptr(), &c.from.Raw(), 0, c.to), c.hr) << c.name;
        if (c.hr == S_OK) {
            EXPECT_EQ(AsText(out.Raw()), c.text) << c.name;
        }
    }
    // A copy holds the same 16 bytes; by reference it is read through.
    Variant d = Decimal("-7.25");
    Variant copy(d);
    // Comparing the raw bytes also covers the scale and the sign, which a comparison of texts
    // could miss if two forms of the same number print alike.
    EXPECT_EQ(std::memcmp(&copy.Raw().decVal, &d.Raw().decVal, sizeof(DECIMAL)), 0);
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_DECIMAL;
    // The reference points into d, which keeps ownership and must outlive ref; ref itself is never
    // cleared.
    ref.pdecVal = &d.Raw().decVal;
    EXPECT_EQ(AsText(ref), "-7.25");
}

TEST(ComVariant, ByReferenceNullAndArrays) {
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;  // pointing nowhere
    Variant out;
    EXPECT_EQ(VariantChangeType(out.Ptr(), &ref, 0, VT_I4), DISP_E_TYPEMISMATCH);
    // Even the target VT_EMPTY, which needs no value, is refused for a null reference.
    EXPECT_EQ(VariantChangeType(out.Ptr(), &ref, 0, VT_EMPTY), DISP_E_TYPEMISMATCH);

    VARIANT bytes;
    VariantInit(&bytes);
    bytes.vt = VT_ARRAY | VT_UI1;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    // Four bytes are two little-endian UTF-16 units, "h" and "i". A byte array converts to text as
    // these raw units, not as one character per byte.
    std::memcpy(bytes.parray->pvData, "h\0i\0", 4);
    EXPECT_EQ(VariantChangeType(out.Ptr(), &bytes, 0, VT_EMPTY), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(out.Ptr(), &bytes, 0, VT_NULL), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(out.Ptr(), &bytes, 0, VT_ARRAY | VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(AsText(bytes), "hi");  // the bytes are the string's
    Variant text = Text("ok");
    ASSERT_EQ(text.ChangeType(VT_ARRAY | VT_UI1), S_OK);
    // Going the other way, "ok" gives 2 units of 2 bytes each, so 4 elements; the terminator is
    // not included.
    ASSERT_EQ(text.Raw().parray->rgsabound[0].cElements, 4u);
    EXPECT_EQ(std::memcmp(text.Raw().parray->pvData, "o\0k\0", 4), 0);
    ASSERT_EQ(VariantChangeType(out.Ptr(), &bytes, 0, VT_ARRAY | VT_UI1), S_OK);  // its own type: a copy
    // The arrays must differ because both owners free theirs: bytes is cleared below and out is
    // destroyed when the test ends. A shared array would be freed twice.
    EXPECT_NE(out.Raw().parray, bytes.parray);
    VariantClear(&bytes);
}

TEST(ComVariant, ClearAndCopyAcceptTheAutomationTypes) {
    const struct {
        VARTYPE vt;
        HRESULT hr;
    } types[] = {
        {VT_EMPTY, S_OK},
        {VT_NULL, S_OK},
        {VT_I4, S_OK},
        {VT_DECIMAL, S_OK},
        {VT_VARIANT, S_OK},  // by value it holds nothing to free
        {VT_I1, S_OK},
        {VT_UINT, S_OK},
        {VT_BYREF | VT_VARIANT, S_OK},
        {VT_BYREF | VT_DECIMAL, S_OK},
        {VT_ARRAY | VT_BSTR, S_OK},
        {15, DISP_E_BADVARTYPE},
        {VT_VOID, DISP_E_BADVARTYPE},
        {VT_HRESULT, DISP_E_BADVARTYPE},
        {VT_PTR, DISP_E_BADVARTYPE},
        {VT_BYREF | VT_EMPTY, DISP_E_BADVARTYPE},
        {VT_ARRAY | VT_NULL, DISP_E_BADVARTYPE},
        {0x1000 | VT_I4, DISP_E_BADVARTYPE},  // a vector
        {0x8000 | VT_I4, DISP_E_BADVARTYPE},  // the reserved bit
    };
    // The references point here whatever type they claim, VT_VARIANT and VT_DECIMAL included. That
    // works only because copying and clearing a reference pass the pointer along and never look at
    // what lies behind it.
    LONG target = 0;
    for (const auto& t : types) {
        VARIANT v;
        VariantInit(&v);
        v.vt = t.vt;
        if (t.vt & VT_BYREF) v.byref = &target;  // the by-reference ones point somewhere
        VARIANT copy;
        VariantInit(&copy);
        EXPECT_EQ(VariantCopy(&copy, &v), t.hr) << t.vt;
        // A refused copy leaves the destination empty, which is why clearing the copy below
        // succeeds in every row.
        EXPECT_EQ(copy.vt, t.hr == S_OK ? t.vt : VARTYPE(VT_EMPTY)) << t.vt;
        if (t.hr == S_OK && (t.vt & VT_BYREF)) {
            EXPECT_EQ(copy.byref, &target) << t.vt;  // the pointer itself
        }
        EXPECT_EQ(VariantCopy(&v, &v), t.hr) << t.vt;  // onto itself: checked, then nothing done
        EXPECT_EQ(VariantClear(&copy), S_OK) << t.vt;
        EXPECT_EQ(VariantClear(&v), t.hr) << t.vt;
        // A refused clear leaves the type tag alone, so the caller can still see what was in the
        // variant; only a successful one sets VT_EMPTY.
        EXPECT_EQ(v.vt, t.hr == S_OK ? VARTYPE(VT_EMPTY) : t.vt) << t.vt;
    }

    // Clearing sets the type only; the value field keeps its bytes.
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 1234;
    ASSERT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(v.lVal, 1234);

    // A string copied onto itself stays the same string.
    Variant s = Text("same");
    BSTR before = s.Raw().bstrVal;
    ASSERT_EQ(VariantCopy(s.Ptr(), s.Ptr()), S_OK);
    // The same pointer proves that nothing was freed or allocated. Clearing the destination before
    // copying would destroy the source here, since both are the same variant.
    EXPECT_EQ(s.Raw().bstrVal, before);
    EXPECT_EQ(BstrToUtf8(s.Raw().bstrVal), "same");
}

// A class identity variant holds nothing to free; a record variant's description clears the
// record and is let go.
TEST(ComVariant, ClearTakesClassIdentitiesAndRecords) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_CLSID;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);

    struct Record : IRecordInfo {
        int cleared = 0, released = 0;
        void* clearedWhat = nullptr;
        HRESULT QueryInterface(REFIID, void** out) override {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override {
            ++released;
            return 1;
        }
        HRESULT RecordInit(void*) override { return S_OK; }
        HRESULT RecordClear(void* what) override {
            ++cleared;
            clearedWhat = what;
            return S_OK;
        }
        HRESULT RecordCopy(void*, void*) override { return S_OK; }
    } info;
    int data = 0;
    // Clearing resets the type tag, so it is set again before each of the cases below, while the
    // record pointer stays from this first setup.
    v.vt = VT_RECORD;
    v.brecVal.pvRecord = &data;
    v.brecVal.pRecInfo = &info;
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(info.cleared, 1);
    EXPECT_EQ(info.clearedWhat, &data);
    EXPECT_EQ(info.released, 1);
    v.vt = VT_RECORD;  // without a description there is nothing to call
    v.brecVal.pRecInfo = nullptr;
    EXPECT_EQ(VariantClear(&v), S_OK);
    v.vt = VT_BYREF | VT_RECORD;  // by reference: the record is the caller's
    v.brecVal.pRecInfo = &info;
    EXPECT_EQ(VariantClear(&v), S_OK);
    // The count is still 1 from the first case: a variant that only refers to a record must not
    // clear it.
    EXPECT_EQ(info.cleared, 1);
}

// Many resizes in a row, from inside the string and from outside, shrinking and growing across the
// sizes of the kept blocks: each leaves exactly the text asked for, terminated.
TEST(ComBstr, ReallocationInPlaceKeepsTextAcrossSizes) {
    BSTR b = SysAllocString(u"0123456789");
    std::u16string expect = u"0123456789";
    // The lengths jump up and down so that both shrinking and growing occur, with 0 and 1 as the
    // smallest cases.
    for (UINT len : {3u, 40u, 12u, 100u, 1u, 70u, 0u, 9u}) {
        std::u16string next;
        // The alphabet repeats every 26 characters, so neighbouring units differ and text copied
        // from a shifted position is noticed: at length 40, unit 25 is "z" and unit 26 is "a"
        // again.
        for (UINT i = 0; i < len; ++i) next += static_cast<char16_t>(u'a' + (i % 26));
        ASSERT_TRUE(SysReAllocStringLen(&b, next.data(), len));
        EXPECT_EQ(SysStringLen(b), len);
        EXPECT_EQ(std::u16string(b, len), next);
        EXPECT_EQ(b[len], 0);
        expect = next;
        if (len > 2) {
            // Source and destination overlap in the same string. For length 12 the 10 units from
            // position 2 move to the front, so the copy must tolerate overlap or finish before the
            // old block is given up. Lengths up to 2 have no tail to take and are skipped.
            ASSERT_TRUE(SysReAllocStringLen(&b, b + 2, len - 2));  // the tail of itself
            EXPECT_EQ(std::u16string(b, len - 2), expect.substr(2));
            EXPECT_EQ(b[len - 2], 0);
        }
    }
    SysFreeString(b);
}

TEST(ComBstr, ReallocationShrinksGrowsAndTerminates) {
    BSTR b = SysAllocString(u"abcdef");
    ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 3));  // no source: the old text is kept, cut short
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(std::u16string(b, 4), std::u16string(u"abc\0", 4));
    ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 5));  // grown: the kept text then zeros
    EXPECT_EQ(SysStringLen(b), 5u);
    EXPECT_EQ(std::u16string(b, 3), u"abc");
    EXPECT_EQ(b[5], 0);
    // Only 4 of the 6 source characters are wanted, so the terminator has to be written after
    // them; the source has none at that place.
    ASSERT_TRUE(SysReAllocStringLen(&b, u"xyzzy!", 4));  // the first len characters, terminated
    EXPECT_EQ(std::u16string(b, 5), std::u16string(u"xyzz\0", 5));
    ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 2));  // from the old string itself
    EXPECT_EQ(BstrToUtf8(b), "yz");
    ASSERT_TRUE(SysReAllocString(&b, u"longer than before"));
    EXPECT_EQ(BstrToUtf8(b), "longer than before");
    EXPECT_EQ(b[SysStringLen(b)], 0);
    // The call succeeds although the string ends up null: the return value reports whether the
    // request was carried out, not whether a string exists.
    ASSERT_TRUE(SysReAllocString(&b, nullptr));  // a null source gives a null string
    EXPECT_EQ(b, nullptr);
    ASSERT_TRUE(SysReAllocStringLen(&b, u"new", 3));  // from a null string
    EXPECT_EQ(BstrToUtf8(b), "new");
    SysFreeString(b);
    // Without the address of a string variable there is nowhere to store a result, so this is a
    // failure, unlike the null text above.
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(ComVariant, CopyOfANullStringIsAnEmptyAllocatedString) {
    VARIANT src;
    VariantInit(&src);
    // A null BSTR in a variant stands for an empty string. The copy turns it into an allocated
    // one, so code that reads the copy gets a pointer it can follow.
    src.vt = VT_BSTR;
    src.bstrVal = nullptr;
    Variant copy;
    ASSERT_EQ(VariantCopy(copy.Ptr(), &src), S_OK);
    ASSERT_EQ(copy.Type(), VT_BSTR);
    ASSERT_NE(copy.Raw().bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(copy.Raw().bstrVal), 0u);
}

TEST(ComVariant, ByReferenceSourceIsReadThroughAndInPlaceChangeFreesTheOld) {
    LONG value = 17;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &value;
    Variant out;
    ASSERT_EQ(VariantChangeType(out.Ptr(), &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(out.Raw().bstrVal), "17");

    Variant wrapped;  // VT_BYREF|VT_VARIANT around a string
    Variant inner(std::string_view("9"));
    // The tag and the pointer are set by hand, so wrapped only borrows inner. Destroying wrapped
    // frees nothing, and inner stays the owner of the string. The conversion below passes two
    // levels, from the reference to the inner variant and from its text "9" to a short.
    wrapped.Raw().vt = VT_BYREF | VT_VARIANT;
    wrapped.Raw().pvarVal = inner.Ptr();
    Variant n;
    ASSERT_EQ(VariantChangeType(n.Ptr(), wrapped.Ptr(), 0, VT_I2), S_OK);
    EXPECT_EQ(n.Raw().iVal, 9);

    Variant text(std::string_view("12"));
    ASSERT_EQ(text.ChangeType(VT_I4), S_OK);  // the old string is freed (the leak check sees it)
    EXPECT_EQ(text.Raw().lVal, 12);
}

TEST(ComVariant, CopyIsDeepAndClearReleasesOwnedValues) {
    Variant a(std::string_view("text"));
    Variant b(a);
    ASSERT_EQ(b.Type(), VT_BSTR);
    // Each variant frees its own string when destroyed, so two variants with the same pointer
    // would free it twice.
    EXPECT_NE(a.Raw().bstrVal, b.Raw().bstrVal);
    EXPECT_EQ(BstrToUtf8(b.Raw().bstrVal), "text");

    SafeArray arr = SafeArray::FromVector<LONG>({1, 2, 3});
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY | VT_I4;
    // Detach moves the ownership to v. Without it both arr and v would destroy the same array.
    v.parray = arr.Detach();
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_NE(copy.parray, v.parray);

    ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);  // a locked array stays with the variant
    // The type tag must survive the refusal; if it were reset to VT_EMPTY, the clear after the
    // unlock would do nothing and the array would be lost.
    EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
    SafeArrayUnlock(v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(&copy), S_OK);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(ComSafeArray, VectorBoundsElementsAndLocking) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 1, 3);  // elements 1..3
    ASSERT_NE(a, nullptr);
    LONG lb = 0, ub = 0;
    EXPECT_EQ(SafeArrayGetLBound(a, 1, &lb), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, 1, &ub), S_OK);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    // Dimensions are counted from 1, so a vector has only dimension 1 and a request for dimension
    // 2 is refused.
    EXPECT_EQ(SafeArrayGetLBound(a, 2, &lb), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetDim(a), 1u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);

    for (LONG i = 1; i <= 3; ++i) {
        LONG v = i * 10;
        // For one dimension the address of a single LONG serves as the whole index vector. The
        // index is the element's number in the array's own bounds, not an offset, so it runs from
        // 1 to 3 here.
        ASSERT_EQ(SafeArrayPutElement(a, &i, &v), S_OK);
    }
    LONG idx = 0, got = 0;
    // Index 0 would be the first position in memory but lies below the lower bound 1, and 4 lies
    // above the upper bound 3. Both are refused.
    EXPECT_EQ(SafeArrayGetElement(a, &idx, &got), DISP_E_BADINDEX);
    idx = 4;
    EXPECT_EQ(SafeArrayPutElement(a, &idx, &got), DISP_E_BADINDEX);
    idx = 3;
    EXPECT_EQ(SafeArrayGetElement(a, &idx, &got), S_OK);
    EXPECT_EQ(got, 30);

    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, reinterpret_cast<void**>(&data)), S_OK);
    // Direct access ignores the lower bound: data[0] is element 1, which holds 10.
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);  // refused while locked
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    // The single access above took one lock and the previous line returned it, so a further
    // release has no lock to give back and is an error.
    EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    // A type that cannot be an array element gives a null array, since this function has no error
    // code to return.
    EXPECT_EQ(SafeArrayCreateVector(VT_USERDEFINED, 0, 1), nullptr);
}

TEST(ComSafeArray, StringAndVariantElementsAreCopiedInAndOut) {
    SafeArray strings = SafeArray::Vector<BSTR>(2);
    Bstr original("first");
    LONG i = 0;
    // For strings the BSTR itself is passed, not its address, while SafeArrayGetElement below
    // takes the address of a BSTR variable to fill.
    ASSERT_EQ(SafeArrayPutElement(strings.Get(), &i, original.Get()), S_OK);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strings.Get(), &i, &out), S_OK);
    EXPECT_NE(out, original.Get());
    EXPECT_EQ(BstrToUtf8(out), "first");
    // The string read out is a copy that belongs to the caller, so it has to be freed here; the
    // array still owns its own element.
    SysFreeString(out);
    strings.Put<std::string>(0, "replaced");  // the old element is freed
    EXPECT_EQ(strings.Get<std::string>(0), "replaced");
    EXPECT_EQ(strings.Get<std::string>(1), "");  // a new element is a null string

    SafeArray variants = SafeArray::Vector<VARIANT>(1);
    Variant v(std::string_view("inside"));
    ASSERT_EQ(SafeArrayPutElement(variants.Get(), &i, v.Ptr()), S_OK);
    Variant back;
    ASSERT_EQ(SafeArrayGetElement(variants.Get(), &i, back.Ptr()), S_OK);
    EXPECT_NE(back.Raw().bstrVal, v.Raw().bstrVal);
    EXPECT_EQ(BstrToUtf8(back.Raw().bstrVal), "inside");

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(strings.Get(), &copy), S_OK);
    // Attach takes over the copied array, so it is destroyed with owned. The comparison shows that
    // the copy has its own strings and that a null element reads as an empty text.
    SafeArray owned = SafeArray::Attach(copy);
    EXPECT_EQ(owned.ToVector<std::string>(), (std::vector<std::string>{"replaced", ""}));
    // The typed access checks both the element type and the index, and reports each with its own
    // exception: LONG does not match a string array, and 2 lies outside the bounds 0 to 1.
    EXPECT_THROW(owned.Get<LONG>(0), std::invalid_argument);
    EXPECT_THROW(owned.Get<std::string>(2), std::out_of_range);
}

// The leftmost dimension varies fastest and rgIndices[0] indexes it; Redim changes the last one.
TEST(ComSafeArray, MultiDimensionalIndexingAndRedim) {
    struct Shape {
        const char* name;
        // Each pair gives the number of elements and then the lower bound, so {3, 10} is a
        // dimension that runs from 10 to 12. The 4-D shape includes a negative lower bound.
        std::vector<SAFEARRAYBOUND> bounds;  // leftmost dimension first
    };
    const std::vector<Shape> shapes = {
        {"2-D", {{2, 0}, {3, 10}}},
        {"4-D", {{2, 1}, {3, -1}, {2, 0}, {4, 5}}},
    };
    for (const Shape& shape : shapes) {
        std::vector<SAFEARRAYBOUND> bounds = shape.bounds;
        const UINT dims = static_cast<UINT>(bounds.size());
        SAFEARRAY* a = SafeArrayCreate(VT_I4, dims, bounds.data());
        ASSERT_NE(a, nullptr) << shape.name;
        EXPECT_EQ(a->rgsabound[0].cElements, bounds.back().cElements) << shape.name;  // kept in reverse order
        for (UINT d = 1; d <= dims; ++d) {
            LONG lb = 0, ub = 0;
            ASSERT_EQ(SafeArrayGetLBound(a, d, &lb), S_OK);
            ASSERT_EQ(SafeArrayGetUBound(a, d, &ub), S_OK);
            EXPECT_EQ(lb, bounds[d - 1].lLbound) << shape.name;
            EXPECT_EQ(ub, bounds[d - 1].lLbound + static_cast<LONG>(bounds[d - 1].cElements) - 1) << shape.name;
        }
        // Walk every index vector; its memory position counts with the first index fastest.
        std::size_t total = 1;
        for (const auto& b : bounds) total *= b.cElements;
        // Splits a memory position into one index per dimension, taking remainders from the left.
        // In the 2-D shape position 5 gives 5 % 2 = 1, then 5 / 2 = 2 and 2 % 3 = 2, so the index
        // vector is {1, 10 + 2} = {1, 12}. It sees bounds by reference and so follows the changes
        // made after each resize below.
        auto indexOf = [&](std::size_t position) {
            std::vector<LONG> idx(dims);
            for (UINT d = 0; d < dims; ++d) {
                idx[d] = bounds[d].lLbound + static_cast<LONG>(position % bounds[d].cElements);
                position /= bounds[d].cElements;
            }
            return idx;
        };
        for (std::size_t p = 0; p < total; ++p) {
            std::vector<LONG> idx = indexOf(p);
            // The values start at 1 and are never 0, so a stored element cannot be mistaken for
            // one that was filled with zeros.
            LONG v = static_cast<LONG>(p * 7 + 1);
            ASSERT_EQ(SafeArrayPutElement(a, idx.data(), &v), S_OK) << shape.name << " position " << p;
        }
        LONG* data = nullptr;
        ASSERT_EQ(SafeArrayAccessData(a, reinterpret_cast<void**>(&data)), S_OK);
        for (std::size_t p = 0; p < total; ++p) EXPECT_EQ(data[p], static_cast<LONG>(p * 7 + 1)) << shape.name;
        ASSERT_EQ(SafeArrayUnaccessData(a), S_OK);
        std::vector<LONG> outside = indexOf(0);
        // One step past the first dimension. Without a check for each dimension this index would
        // land on an element of the next column and look valid.
        outside[0] = bounds[0].lLbound + static_cast<LONG>(bounds[0].cElements);
        LONG v = 0;
        EXPECT_EQ(SafeArrayGetElement(a, outside.data(), &v), DISP_E_BADINDEX) << shape.name;

        // Grow the last dimension by one and move its lower bound: the old elements keep their
        // positions, the new ones are zero; then shrink it to one.
        SAFEARRAYBOUND grown{bounds.back().cElements + 1, bounds.back().lLbound};
        ASSERT_EQ(SafeArrayRedim(a, &grown), S_OK) << shape.name;
        bounds.back() = grown;
        // The old count divides by the old size of the last dimension, which is one less than the
        // grown one: 6 / 3 * 4 = 8 for the 2-D shape and 48 / 4 * 5 = 60 for the 4-D shape.
        const std::size_t grownTotal = total / (grown.cElements - 1) * grown.cElements;
        for (std::size_t p = 0; p < grownTotal; ++p) {
            std::vector<LONG> idx = indexOf(p);
            ASSERT_EQ(SafeArrayGetElement(a, idx.data(), &v), S_OK) << shape.name;
            EXPECT_EQ(v, p < total ? static_cast<LONG>(p * 7 + 1) : 0) << shape.name << " position " << p;
        }
        SAFEARRAYBOUND one{1, 0};
        ASSERT_EQ(SafeArrayRedim(a, &one), S_OK);
        // bounds has to follow the array before indexOf is used again. The last index now starts
        // at 0, so for the 2-D shape the element once reached as {1, 10} is reached as {1, 0}.
        bounds.back() = one;
        // One step of the last dimension is a contiguous block, 8 / 4 = 2 elements in the 2-D
        // shape and 60 / 5 = 12 in the 4-D one. This first block is all that remains, with its
        // values unchanged.
        const std::size_t block = grownTotal / grown.cElements;
        for (std::size_t p = 0; p < block; ++p) {
            std::vector<LONG> idx = indexOf(p);
            ASSERT_EQ(SafeArrayGetElement(a, idx.data(), &v), S_OK);
            EXPECT_EQ(v, static_cast<LONG>(p * 7 + 1)) << shape.name;
        }
        EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    }

    // Shrinking a string array frees the strings that fall off.
    SAFEARRAYBOUND sb[2] = {{2, 0}, {2, 0}};
    SAFEARRAY* s = SafeArrayCreate(VT_BSTR, 2, sb);
    ASSERT_NE(s, nullptr);
    // The last index is 1, so this element lies in the part that is cut off when the last
    // dimension shrinks to the single index 0.
    LONG idx[2] = {1, 1};
    Bstr text("falls off");
    ASSERT_EQ(SafeArrayPutElement(s, idx, text.Get()), S_OK);
    SAFEARRAYBOUND shrink{1, 0};
    ASSERT_EQ(SafeArrayRedim(s, &shrink), S_OK);
    BSTR back = nullptr;
    EXPECT_EQ(SafeArrayGetElement(s, idx, &back), DISP_E_BADINDEX);
    // The neighbour that stays was never set, so it must still be a null string after the resize.
    LONG first[2] = {1, 0};
    ASSERT_EQ(SafeArrayGetElement(s, first, &back), S_OK);
    EXPECT_EQ(back, nullptr);
    EXPECT_EQ(SafeArrayDestroy(s), S_OK);
}

TEST(ComSafeArray, FeatureFlagsAndInterfaceIids) {
    const struct {
        VARTYPE vt;
        USHORT features;
    } cases[] = {
        {VT_I4, FADF_HAVEVARTYPE},
        {VT_UI1, FADF_HAVEVARTYPE},
        {VT_R8, FADF_HAVEVARTYPE},
        {VT_BSTR, FADF_HAVEVARTYPE | FADF_BSTR},
        {VT_VARIANT, FADF_HAVEVARTYPE | FADF_VARIANT},
        {VT_UNKNOWN, FADF_HAVEIID | FADF_UNKNOWN},
        {VT_DISPATCH, FADF_HAVEIID | FADF_DISPATCH},
    };
    for (const auto& c : cases) {
        SAFEARRAYBOUND b[2] = {{2, 0}, {3, 1}};
        // Both arrays are created before the loop body runs, one with two dimensions and one
        // vector, and each is destroyed at the end of its own round. The flags must be the same
        // whichever way an array was made.
        for (SAFEARRAY* psa : {SafeArrayCreate(c.vt, 2, b), SafeArrayCreateVector(c.vt, 0, 4)}) {
            ASSERT_NE(psa, nullptr) << c.vt;
            EXPECT_EQ(psa->fFeatures, c.features) << c.vt;
            VARTYPE vt = VT_EMPTY;
            // Interface arrays carry no FADF_HAVEVARTYPE flag, yet their element type must still
            // be reported, so it has to come from the other flags.
            EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK) << c.vt;
            EXPECT_EQ(vt, c.vt);
            SAFEARRAY* copy = nullptr;
            ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
            EXPECT_EQ(copy->fFeatures, c.features) << c.vt;
            GUID iid{};
            if (c.features & FADF_HAVEIID) {
                EXPECT_EQ(SafeArrayGetIID(copy, &iid), S_OK);
                // An array created without naming an interface gets a default one that matches its
                // element type; an array of plain values has none to report.
                EXPECT_TRUE(IsEqualGUID(iid, c.vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown)) << c.vt;
            } else {
                EXPECT_EQ(SafeArrayGetIID(copy, &iid), E_INVALIDARG) << c.vt;
            }
            SafeArrayDestroy(copy);
            SafeArrayDestroy(psa);
        }
    }
    // An interface array names the interface its elements have; a copy keeps it.
    SAFEARRAY* widgets = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    constexpr GUID kOther = MakeGuid("{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}");
    // The identity differs from the IID_IUnknown that a VT_UNKNOWN array starts with, so a copy
    // that fell back to the default would fail the comparison below.
    ASSERT_EQ(SafeArraySetIID(widgets, kOther), S_OK);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(widgets, &copy), S_OK);
    GUID iid{};
    ASSERT_EQ(SafeArrayGetIID(copy, &iid), S_OK);
    EXPECT_TRUE(IsEqualGUID(iid, kOther));
    SafeArrayDestroy(copy);
    SafeArrayDestroy(widgets);
}

}  // namespace
}  // namespace twr::com
