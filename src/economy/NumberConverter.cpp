#include "economy/NumberConverter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace heave {

namespace {

struct Scale {
    double divisor;
    const char* suffix;
};

// Smallest first.
constexpr std::array<Scale, 4> SCALES{{
    {1e3, "K"},
    {1e6, "M"},
    {1e9, "B"},
    {1e12, "T"},
}};

// Custom number patterns read a double as 15 significant decimal digits before rounding, so 1.005
// rounds to 1.01 as a player would expect, not to 1 as its binary value (1.00499…) would.
constexpr int SIGNIFICANT_DIGITS = 15;

/// `value` (finite, ≥ 0) in the pattern "#" followed by `decimals` optional digits ("#.##" for 2): rounded
/// half away from zero, no trailing zeros, no leading zero before the point, "" for a zero result.
std::string FormatOptionalDigits(double value, int decimals) {
    if (value == 0) return {};
    char buffer[40];
    // Exactly what printf's "%.*e" writes (both round correctly), at a fraction of its cost.
    *std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific,
                   SIGNIFICANT_DIGITS - 1)
         .ptr = '\0';

    // buffer is "d.dddddddddddddde±XX": collect the digits and the exponent.
    std::string digits;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    int integerDigits = std::atoi(p + 1) + 1;  // digits before the point (may be ≤ 0)

    const int kept = integerDigits + decimals;
    if (kept < 0) return {};
    if (kept < static_cast<int>(digits.size())) {
        const bool roundUp = digits[static_cast<std::size_t>(kept)] >= '5';
        digits.resize(static_cast<std::size_t>(kept));
        if (roundUp) {
            int i = kept - 1;
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
                digits[static_cast<std::size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++integerDigits;
            }
        }
    }

    // Place the point: digits[k] sits integerDigits − 1 − k places left of it; missing places are zeros.
    const auto digitAt = [&digits](int k) {
        return k >= 0 && k < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(k)] : '0';
    };
    std::string integerPart;
    std::string fraction;
    for (int k = 0; k < integerDigits; ++k) integerPart.push_back(digitAt(k));
    for (int f = 0; f < decimals; ++f) fraction.push_back(digitAt(integerDigits + f));

    std::size_t first = integerPart.find_first_not_of('0');
    integerPart = first == std::string::npos ? std::string{} : integerPart.substr(first);
    std::size_t last = fraction.find_last_not_of('0');
    fraction = last == std::string::npos ? std::string{} : fraction.substr(0, last + 1);

    if (fraction.empty()) return integerPart;
    return integerPart + "." + fraction;
}

// The number a shortened text starts with ("1000" of "1000K").
double LeadingNumber(const std::string& text) {
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

/// `value` shortened: from 1000 up scaled with a suffix and `decimals` optional digits, below that
/// `small` of its size; a negative value gets a minus sign unless its text is "0".
template <typename Small>
std::string Shorten(double value, int decimals, Small small) {
    if (!std::isfinite(value)) value = 0;
    const bool negative = value < 0;
    const double size = std::fabs(value);
    const auto inUnit = [&](int unit) {
        if (unit < 0) return small(size);
        const Scale& scale = SCALES[static_cast<std::size_t>(unit)];
        return FormatOptionalDigits(size / scale.divisor, decimals) + scale.suffix;
    };
    int unit = -1;  // the largest unit the amount reaches; none below a thousand
    for (std::size_t i = 0; i < SCALES.size(); ++i)
        if (size >= SCALES[i].divisor) unit = static_cast<int>(i);
    std::string text = inUnit(unit);
    // An amount that rounds up to a thousand of its unit is one of the next: 999,995 reads "1M", not
    // "1000K" (the largest unit has no next and counts on).
    if (unit + 1 < static_cast<int>(SCALES.size()) && LeadingNumber(text) >= 1000) text = inUnit(unit + 1);
    // A size that rounds to nothing reads as a plain zero, never as nothing or a lone minus.
    if (text.empty()) text = "0";
    if (negative && text != "0") text.insert(0, 1, '-');
    return text;
}

}  // namespace

std::string NumberConverter::ConvertToKMB_Format(double value) {
    return Shorten(value, 2, [](double size) { return FormatOptionalDigits(size, 2); });
}

std::string NumberConverter::ConvertToKMB_Format_Integer(double value) {
    return Shorten(value, 0, [](double size) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, size);
        return std::string(buffer, result.ptr);
    });
}

}  // namespace heave
