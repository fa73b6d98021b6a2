/*
 * Numbers the gain sets of a search grid, converts between a number and one digit per searched
 * parameter, and writes a chosen set's values into parameter rows. The grid is a mixed-radix
 * count: a parameter's point count is its base, and RadixOrder gives the order of the places for
 * both directions, so they must keep using it together. Digits are one-based and lead through
 * SearchOrder to a candidate text. The last two routines use these conversions to rank parameters
 * and narrow marked results by gain value. Nothing is kept between calls.
 */
#include "advgs/engine/gain_grid.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "advgs/engine/engine_errors.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// Guards the direct indexing of SearchParams in the loops below: a count that is negative or
// larger than the list raises 9.
int SearchedCount(const HeaData& record) {
    const int count = record.SearchParamCount;
    if (count < 0 || count > static_cast<int>(record.SearchParams.size())) vb::RaiseVbError(vb::VbErrSubscript);
    return count;
}

// One-based, so that 0 can mean the abbreviation is not searched; RadixOrder subtracts 1 again.
int FirstPosition(const HeaData& record, int count, const std::string& abbrev) {
    for (int i = 0; i < count; ++i) {
        if (record.SearchParams[static_cast<std::size_t>(i)].Row.Abbrev == abbrev) return i + 1;
    }
    return 0;
}

// The parameter positions in numbering order: SearchParams order with PG1 and VIC exchanged when
// PG1 stands before VIC.
std::vector<int> RadixOrder(const HeaData& record, int count) {
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    const int p = FirstPosition(record, count, "PG1");
    const int v = FirstPosition(record, count, "VIC");
    // For PG1, VG2, VIC the order becomes 2, 1, 0, and VIC changes fastest from one set to the
    // next. With VIC already before PG1 nothing is exchanged.
    if (p != 0 && v != 0 && p < v)
        std::swap(order[static_cast<std::size_t>(p - 1)], order[static_cast<std::size_t>(v - 1)]);
    return order;
}

std::int16_t PointCountOf(const HeaData& record, int i) {
    const std::int16_t n = record.SearchParams[static_cast<std::size_t>(i)].PointCount;
    // A count of 0 would make the remainder and division in GainSetDigits divide by zero.
    if (n < 1) vb::RaiseVbError(vb::VbErrSubscript);
    return n;
}

// Codes rank the parameters for MapResultColumns; those not named here share 0 and sort in front.
int TieBreakCode(const std::string& abbrev) {
    if (abbrev == "VG2") return 1;
    if (abbrev == "VIC") return 2;
    if (abbrev == "PG2") return 3;
    if (abbrev == "PG1") return 4;
    if (abbrev == "VRF1") return 5;
    if (abbrev == "VRF2") return 6;
    return 0;
}

}  // namespace

GainGridDigits GainSetDigits(const HeaData& record, std::int32_t index) {
    const int count = SearchedCount(record);
    GainGridDigits digits(static_cast<std::size_t>(count), 1);
    // An index outside the grid gives the first set, all digits 1, and no error.
    if (index < 0 || index >= GainGridSize(record)) return digits;
    std::int64_t rest = index;
    for (int k : RadixOrder(record, count)) {
        const std::int16_t m = PointCountOf(record, k);
        // With 3 and 4 points and no exchange, index 7 gives 7 % 3 + 1 = 2, then 7 / 3 = 2 and 2 %
        // 4 + 1 = 3: digits 2-3.
        digits[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(rest % m + 1);
        rest /= m;
    }
    return digits;
}

bool SortIntAscending(std::vector<std::int16_t>& values) {
    const std::size_t n = values.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            // The inner loop starts at 0 on every pass, which makes this comparison sort upwards:
            // after pass i the first i + 1 values are in order. 3, 1, 2 becomes 1, 3, 2 and then
            // 1, 2, 3.
            if (values[i] < values[j]) std::swap(values[i], values[j]);
        }
    }
    return true;
}

std::int32_t GainGridSize(const HeaData& record) {
    const int count = SearchedCount(record);
    std::int64_t size = 1;
    for (int i = 0; i < count; ++i) {
        // The product is kept in 64 bits and tested after each factor, so it is caught before it
        // can wrap. With no searched parameter the size is 1.
        size *= PointCountOf(record, i);
        if (size > INT32_MAX) vb::RaiseVbError(vb::VbErrOverflow);
    }
    return static_cast<std::int32_t>(size);
}

bool GainSetOfIndex(const HeaData& record, std::int32_t index, GainGridDigits& digits) {
    return RunEngineStep([&] { digits = GainSetDigits(record, index); });
}

// Adds the set's one-based number to the value `number` already holds, so a caller wanting the
// plain number passes 0. Digits 2-3 over 3 and 4 points give 1 + 1 x 1 + 2 x 3 = 8, one more than
// index 7.
bool IndexOfGainSet(const HeaData& record, const GainGridDigits& digits, std::int32_t& number) {
    return RunEngineStep([&] {
        const int count = SearchedCount(record);
        if (static_cast<int>(digits.size()) < count) vb::RaiseVbError(vb::VbErrSubscript);
        std::int64_t sum = 1;
        std::int64_t weight = 1;
        for (int k : RadixOrder(record, count)) {
            const std::int16_t m = PointCountOf(record, k);
            sum += (digits[static_cast<std::size_t>(k)] - 1) * weight;
            weight *= m;
        }
        if (sum + number > INT32_MAX || sum + number < INT32_MIN) vb::RaiseVbError(vb::VbErrOverflow);
        number = static_cast<std::int32_t>(number + sum);
    });
}

// Two one-based lookups: with SearchOrder 2, 1, 3, digit 1 means candidate 2, the second text. A
// digit or candidate out of range throws, so callers need RunEngineStep around it. The reference
// points into `record`.
const std::string& GainValueText(const HeaData& record, int param, std::int16_t digit) {
    const SearchParam& sp = record.SearchParams.at(static_cast<std::size_t>(param));
    const std::int16_t candidate = sp.SearchOrder.at(static_cast<std::size_t>(digit - 1));
    return sp.Candidates.at(static_cast<std::size_t>(candidate - 1));
}

std::string DigitsText(const GainGridDigits& digits) {
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0) text += '-';
        text += std::to_string(digits[i]);
    }
    return text;
}

// Throws on failure, for callers already inside an engine step; ApplyGainSet is the form that
// shows the message.
void ApplyGainSetCore(HeaData& target, const HeaData& source, std::int32_t index) {
    const GainGridDigits digits = GainSetDigits(source, index);
    const int count = SearchedCount(source);
    // Every value is looked up before the first row changes, so that a failure leaves `target`
    // as it was.
    std::vector<const std::string*> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = &GainValueText(source, i, digits[static_cast<std::size_t>(i)]);
    for (int i = 0; i < count; ++i) {
        const std::string& abbrev = source.SearchParams[static_cast<std::size_t>(i)].Row.Abbrev;
        // Every row with the abbreviation is set in all four tables, the system rows included.
        for (std::vector<HeaParamRow>* rows :
             {&target.GainRows, &target.FilterRows, &target.VibSupRows, &target.SystemRows}) {
            for (HeaParamRow& row : *rows) {
                if (row.Abbrev == abbrev) row.Value = *values[static_cast<std::size_t>(i)];
            }
        }
    }
}

bool ApplyGainSet(HeaData& target, const HeaData& source, std::int32_t index) {
    return RunEngineStep([&] { ApplyGainSetCore(target, source, index); });
}

// `place` is a zero-based rank among the sorted codes, and the result an index into SearchParams.
// For VIC, PG1, VG2 the codes 2, 4, 1 sort to 1, 2, 4, so place 0 gives position 2.
bool MapResultColumns(std::int16_t& position, const HeaData& record, std::int16_t place) {
    return RunEngineStep([&] {
        const int count = SearchedCount(record);
        std::vector<std::int16_t> codes(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            codes[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(TieBreakCode(record.SearchParams[static_cast<std::size_t>(i)].Row.Abbrev));
        }
        std::vector<std::int16_t> sorted = codes;
        SortIntAscending(sorted);
        const std::int16_t wanted = sorted.at(static_cast<std::size_t>(place));
        for (int j = 0; j < count; ++j) {
            // The loop runs on after a match, so among parameters with equal codes the last one is
            // taken.
            if (codes[static_cast<std::size_t>(j)] == wanted) position = static_cast<std::int16_t>(j);
        }
    });
}

// Narrows `marks` in place: of the results marked -1, only those with the best value of one
// parameter stay marked, the largest for VIC and the smallest for others. The index in `marks` is
// also the grid index.
bool GainsOfResultIndex(std::int16_t position, const HeaData& record, std::vector<std::int16_t>& marks) {
    return RunEngineStep([&] {
        const int count = SearchedCount(record);
        if (position < 0 || position >= count) vb::RaiseVbError(vb::VbErrSubscript);
        const bool largest = record.SearchParams[static_cast<std::size_t>(position)].Row.Abbrev == "VIC";
        std::vector<double> values(marks.size(), 0.0);
        bool seeded = false;
        double extreme = 0.0;
        for (std::size_t j = 0; j < marks.size(); ++j) {
            if (marks[j] != -1) continue;
            const GainGridDigits digits = GainSetDigits(record, static_cast<std::int32_t>(j));
            values[j] = vb::CDbl(GainValueText(record, position, digits[static_cast<std::size_t>(position)]));
            if (!seeded || (largest ? values[j] > extreme : values[j] < extreme)) extreme = values[j];
            seeded = true;
        }
        for (std::size_t j = 0; j < marks.size(); ++j) {
            // The mark is tested again because unmarked places hold 0.0 and could equal the
            // extreme. Exact comparison works, as the extreme is a copy of one of these values.
            marks[j] = (marks[j] == -1 && values[j] == extreme) ? std::int16_t{-1} : std::int16_t{0};
        }
    });
}

}  // namespace twr::advgs
