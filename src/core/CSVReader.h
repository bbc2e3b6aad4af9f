#pragma once
// Reads comma-separated tables whose first line names the columns.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace heave {

class CSVReader {
public:
    /// A cell: an int when the text is one, else a float when it is one, else the text.
    using Value = std::variant<int, float, std::string>;
    using Row = std::map<std::string, Value>;

    /// One row per line after the header, keyed by column name. Commas inside double quotes do not
    /// split; quotes around a cell and every backslash are dropped; a line whose first cell is empty is
    /// skipped. Fewer than two lines give no rows.
    static std::vector<Row> Read(std::string_view text);

    /// Splits one line on the commas that are not inside double quotes.
    static std::vector<std::string> SplitLine(std::string_view line);
    /// The cell's typed value; numbers are read the same way in every locale and must fill the text.
    static Value ParseValue(std::string_view text);
};

}  // namespace heave
