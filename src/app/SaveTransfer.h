#pragma once
// `heave --export FILE` and `heave --import FILE`: the whole save as one JSON document (SaveDocument),
// out of the save folder and back into it.

#include <iosfwd>
#include <string>

namespace heave {

/// Writes the save of `saveDir` to `file` ("-": standard output). The exit code: 0, or 1 when it could not
/// be written.
int ExportSave(const std::string& saveDir, const std::string& file, std::ostream& out, std::ostream& err);

/// Reads `file` ("-": standard input) and checks it whole; only then backs up the current save and
/// replaces it. The exit code: 0; 2 for a document that cannot be used (nothing changed); 1 when the
/// save folder cannot take it (nothing changed either).
int ImportSave(const std::string& saveDir, const std::string& file, std::istream& in, std::ostream& out,
               std::ostream& err);

}  // namespace heave
