#pragma once
// The money format of the whole game: amounts shortened with the suffixes K, M, B and T.
//
// The decimal separator is always '.', whatever the machine's locale, so the same amount reads the same
// everywhere and in saved screenshots and logs. Amounts that are not finite read as 0; a negative amount
// is shortened by its size and keeps its minus sign (-1500 reads "-1.5K").

#include <string>

namespace heave {

class NumberConverter {
public:
    /// At most two decimals, rounded half away from zero, trailing zeros and a leading zero before the
    /// point dropped: 0.5 → ".5", 1500 → "1.5K", 2345678 → "2.35M". An amount that rounds to a thousand of
    /// a unit reads as one of the next (999999 → "1M"), and one that rounds to nothing as "0".
    static std::string ConvertToKMB_Format(double value);
    /// The same thresholds as a whole number (1500 → "2K", 999999 → "1M"); below 1000 the shortest plain
    /// text of the number (999 → "999", 12.5 → "12.5", 0 → "0").
    static std::string ConvertToKMB_Format_Integer(double value);
};

}  // namespace heave
