// The selection dialogs of the fully closed loop windows, without windows: the dialogs' form
// variables (they outlive a dialog's window, as the choices made last), the digit reading of the
// windows' option words and the composition of the words OK writes back. Digits are counted from
// the left of a four-character word (digit 1 the first character); a digit and a choice code are
// one hexadecimal digit each, so codes 10 to 15 go back as "A" to "F". GUI thread only.
#pragma once
#include <optional>
#include <string>

namespace twr::tuning {

// The fc dialog's variables.
struct FcSelection {
    bool activated = false;
    std::string scaleHex;    // the chosen scale code as one hexadecimal digit; empty: none chosen
    int detectMode = 0;      // the chosen detection code
    int opt1 = 0;            // the loop: 0 semi-closed, 1 fully closed
    int opt2 = 0;            // the polarity: 0 "+", 1 "-"
    std::string opt5 = "0";  // digit 3 of the detection word (also a value without a button)
};

// The re dialog's variables.
struct ReSelection {
    bool activated = false;
    int scaleIndex = 0;  // the chosen Combo1 position
    int opt1 = 0;        // 0 semi-closed, 1 fully closed, 2 the hidden choice (digit 4 kept)
    int opt2 = 0;
    int opt3 = 0;
    int opt4 = 0;
};

inline FcSelection fcSelection;
inline ReSelection reSelection;
void ResetClosedLoopSelection();

// Digit d (1-4) of a word without its trailing blanks; nullopt when the word is shorter.
std::optional<char> WordDigit(const std::string& word, int d);
// A digit's value as a hexadecimal digit; nullopt for another character.
std::optional<int> HexDigitValue(char c);
// One upper-case hexadecimal digit of 0 to 15.
char HexDigitOf(int value);
// Whether a word is exactly four hexadecimal digits.
bool IsHexWord(const std::string& word);

// The words the fc dialog writes at OK, from the window's current texts; nullopt when one of them
// cannot be a word of four hexadecimal digits (the window's boxes are left as they are).
struct FcComposed {
    std::string selection;  // box 7
    std::string detection;  // box 10
    std::string polarity;   // box 11
};
std::optional<FcComposed> ComposeFcWords(const std::string& selection, const std::string& detection,
                                         const std::string& polarity, const FcSelection& s);

// The words the re dialog writes at OK. `scaleIndex` the chosen scale position (-1: none chosen,
// digit 2 kept), `detectIndex` the Combo2 position (-1: digit 4 kept), `optionInDigit4` for
// type 21 unit 2 (the option pair in digit 4, else in digit 2).
struct ReComposed {
    std::string selection;  // box 4
    std::string detection;  // box 9
    std::string option;     // box 10
    std::string polarity;   // box 11
};
std::optional<ReComposed> ComposeReWords(const std::string& selection, const std::string& detection,
                                         const std::string& option, const std::string& polarity, int scaleIndex,
                                         int detectIndex, bool optionInDigit4, const ReSelection& s);

// The re option pair read from the option word: (Option3 index, Option4 index).
std::pair<int, int> ReOptionPair(const std::string& option, bool optionInDigit4);

// Which threshold rows a detection code enables (fc): (first, second); nullopt for a code that
// leaves them as they are.
std::optional<std::pair<bool, bool>> FcThresholdRows(int detectMode);

}  // namespace twr::tuning
