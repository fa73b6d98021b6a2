// Screen texts of the windows: captions, labels and button texts read by block from the data
// folder's screen-text file, with per-model override lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace twr::app {

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (screenTextState = {}).
struct ScreenTextState {
    std::string ScreenTextFile;    // from the "**" record of dispchr.idx
    std::string TextOverrideFile;  // the model's override file, or empty
    std::vector<std::string> TextOverrideLines;
};
extern ScreenTextState screenTextState;

// The record's members by their own names.
inline std::string& ScreenTextFile = screenTextState.ScreenTextFile;
inline std::string& TextOverrideFile = screenTextState.TextOverrideFile;
inline std::vector<std::string>& TextOverrideLines = screenTextState.TextOverrideLines;

// Reads dispchr.idx and the model's override lines; -1 on success, 0 on failure.
std::int16_t LoadTextFileIndex();

// Fills texts(1), texts(2), ... with the block that starts at `key` (block code + item number).
// texts is the window's array: element 0 is unused and its size is fixed by the caller, so a
// block longer than the array is an error (9). A key the file does not hold leaves the array
// unchanged and succeeds. On an error shows "0039" with the error number; -1 or 0.
std::int16_t LoadFormTexts(std::vector<std::string>& texts, const std::string& key);

void ResetScreenTextService();

}  // namespace twr::app
