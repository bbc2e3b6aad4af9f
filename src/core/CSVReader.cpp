/*
 * Turns comma-separated text into rows of typed cells keyed by column name. Read cuts the text
 * into lines, splits each with SplitLine, strips quotes and backslashes, and passes what is left
 * to ParseValue, which tries int, then float, then keeps the text. Lines are cut before quotes are
 * looked at, so a quoted cell cannot span two lines.
 */
#include "core/CSVReader.h"

#include <charconv>
#include <cmath>

namespace heave {
namespace {

// Lines end at "\r\n", "\n\r", "\n" or "\r"; a two-character ending counts once.
std::vector<std::string_view> SplitLines(std::string_view text) {
    // The views point into the caller's text and must not outlive it. "a\r\nb" gives two lines,
    // "a\n\nb" three with an empty one between, and a final line break leaves an empty last line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c != '\n' && c != '\r') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        const char pair = c == '\n' ? '\r' : '\n';
        i += (i + 1 < text.size() && text[i + 1] == pair) ? 2 : 1;
        start = i;
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string_view TrimQuotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// from_chars reads no leading '+'; a number may carry one.
std::string_view WithoutPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" keeps its plus and so fails to parse instead of passing as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

template <class N>
bool ParseWhole(std::string_view text, N& out) {
    text = WithoutPlus(TrimBlanks(text));
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, out);
    // The number must use up the whole text: "12abc" stops early and fails, and an out-of-range
    // value reports an error.
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::vector<std::string> CSVReader::SplitLine(std::string_view line) {
    // A comma splits when an even number of quotes follows it on the line, as a quoted cell closes.
    std::size_t quotesAfter = 0;
    for (char c : line)
        if (c == '"') ++quotesAfter;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // From here the count covers only the quotes after this position. In 1,"a,b",2 the commas
        // see 2, 1 and 0 quotes ahead, so only the middle one does not split. The cells keep their
        // quotes.
        if (line[i] == '"') --quotesAfter;
        if (line[i] != ',' || quotesAfter % 2 != 0) continue;
        cells.emplace_back(line.substr(start, i - start));
        start = i + 1;
    }
    cells.emplace_back(line.substr(start));
    return cells;
}

CSVReader::Value CSVReader::ParseValue(std::string_view text) {
    int whole = 0;
    if (ParseWhole(text, whole)) return whole;
    float fraction = 0;
    // "1.5" fails as an int and lands here, as does 3000000000, which is too large for one. "nan"
    // and "inf" parse as floats but are not finite, so they stay text.
    if (ParseWhole(text, fraction) && std::isfinite(fraction)) return fraction;
    return std::string(text);
}

std::vector<CSVReader::Row> CSVReader::Read(std::string_view text) {
    std::vector<Row> rows;
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.size() < 2) return rows;

    std::vector<std::string> header = SplitLine(lines[0]);
    for (std::string& name : header) name = std::string(TrimQuotes(name));

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = SplitLine(lines[i]);
        // Drops blank lines, including the one after a final line break. The test runs before
        // quotes are stripped, so a first cell of "" does not skip the line.
        if (cells.empty() || cells[0].empty()) continue;
        Row row;
        // A short line leaves its missing columns out of the row, and cells beyond the header are
        // ignored. If a column name repeats, the later cell wins.
        for (std::size_t j = 0; j < header.size() && j < cells.size(); ++j) {
            std::string cell(TrimQuotes(cells[j]));
            std::erase(cell, '\\');
            row[header[j]] = ParseValue(cell);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace heave
