/*
 * Moves the whole save between the preference store and one document, with "-" standing for the
 * given stream instead of a file. Export renders the store's values and puts the finished file in
 * place by a rename. Import runs its checks from cheapest to most binding: read the text, parse
 * it, open the store, back it up, and only then replace the values and save. Each failure returns
 * before the next step starts.
 */
#include "app/SaveTransfer.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <system_error>

#include "platform/base/Application.h"
#include "platform/store/SaveDocument.h"
#include "platform/store/SqlitePrefStore.h"

namespace heave {
namespace fs = std::filesystem;
namespace {

// At most one byte past the limit, so that an endless stream (/dev/zero) is refused after a bounded read.
std::optional<std::string> ReadBounded(std::istream& in) {
    std::string text;
    char chunk[65536];
    while (in && text.size() <= SaveDocument::MAX_BYTES) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and sets failbit, so gcount() gives the bytes that
        // really arrived.
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    // Reaching the end also sets failbit, so only badbit counts as a failure; empty input gives an
    // empty string, not nullopt.
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

int ExportSave(const std::string& saveDir, const std::string& file, std::ostream& out, std::ostream& err) {
    const std::unique_ptr<SqlitePrefStore> store = SqlitePrefStore::Open(saveDir);
    const std::string document = SaveDocument::Write(store->Values(), Application::Version());
    if (file == "-") {
        out << document << std::flush;
        return out ? 0 : 1;
    }
    // Written beside its name and renamed whole: an export never leaves half a document by that name.
    const fs::path target(file);
    const fs::path partial = target.string() + ".partial";
    std::error_code ec;
    {
        // The inner scope closes the stream before the rename below. A file that did not open
        // fails the same check as a failed write.
        std::ofstream stream(partial, std::ios::binary | std::ios::trunc);
        stream << document;
        stream.flush();
        if (!stream) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) fs::rename(partial, target, ec);
    if (ec) {
        fs::remove(partial, ec);
        err << "heave: cannot export the save to " << file << "\n";
        return 1;
    }
    // Printed only for a real file: with "-" the document itself goes to `out`, and an extra line
    // would spoil it.
    out << "heave: exported " << store->Values().Size() << " values to " << file << "\n";
    return 0;
}

int ImportSave(const std::string& saveDir, const std::string& file, std::istream& in, std::ostream& out,
               std::ostream& err) {
    std::optional<std::string> text;
    std::error_code ec;
    if (file == "-") {
        text = ReadBounded(in);
    } else if (fs::is_regular_file(file, ec)) {
        std::ifstream stream(file, std::ios::binary);
        if (stream) text = ReadBounded(stream);
    }
    if (!text) {
        err << "heave: cannot import " << file << ": it cannot be read as a file; the save is unchanged\n";
        return 2;
    }
    std::string reason;
    // Parsed before the store is opened, so an unusable document ends here with code 2.
    const std::optional<MemoryPrefStore> values = SaveDocument::Read(*text, reason);
    if (!values) {
        err << "heave: cannot import " << file << ": " << reason << "; the save is unchanged\n";
        return 2;
    }

    const std::unique_ptr<SqlitePrefStore> store = SqlitePrefStore::Open(saveDir);
    if (!store->IsPersistent()) {
        err << "heave: cannot import " << file << ": the save in " << saveDir
            << " cannot be written; the save is unchanged\n";
        return 1;
    }
    // Must come before ReplaceAll; the messages below name this backup.
    if (!store->Backup()) {
        err << "heave: cannot import " << file
            << ": the current save could not be backed up; the save is "
               "unchanged\n";
        return 1;
    }
    store->ReplaceAll(*values);
    if (!store->Save()) {
        err << "heave: cannot import " << file << ": the save could not be written; it is as before ("
            << store->LastBackup().string() << " holds it too)\n";
        return 1;
    }
    out << "heave: imported " << values->Size() << " values from " << file
        << "; the previous save is backed up as " << store->LastBackup().string() << "\n";
    return 0;
}

}  // namespace heave
