/*
 * Pins the text that belongs to each VB error number and checks that a VbError built from a number
 * alone carries that number and the matching text. A number with no text of its own, such as
 * 12345, gets the general application-defined message.
 */
#include <gtest/gtest.h>

#include "platform/vbrt/vbrt.h"

using namespace twr::vb;

namespace {

TEST(VbErrorText, PublishedDescriptions) {
    const std::pair<int, const char*> cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {9, "Subscript out of range"},
        {11, "Division by zero"},
        {13, "Type mismatch"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {91, "Object variable or With block variable not set"},
        {380, "Invalid property value"},
        {12345, "Application-defined or object-defined error"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(VbErrorText(number), text) << number;
    const VbError e(62);
    EXPECT_EQ(e.number, 62);
    // what() returns a char pointer, so STREQ is needed to compare the characters and not the
    // addresses.
    EXPECT_STREQ(e.what(), "Input past end of file");
}

}  // namespace
