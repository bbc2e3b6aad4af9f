#pragma once
// The backups of the preference file: copies in <save dir>/backups/ named by the wall-clock time they
// were taken, "prefs-YYYYMMDD-HHMMSS.db" ("-2", "-3"… for more in the same second), and the rule of
// which to keep: the newest KEEP_NEWEST, and the newest of each of the last KEEP_DAYS days.

#include <string>
#include <string_view>
#include <vector>

namespace heave::PrefBackups {

inline constexpr const char* FOLDER = "backups";
inline constexpr int KEEP_NEWEST = 5;
inline constexpr int KEEP_DAYS = 7;

/// The file name of the backup taken at `stamp` ("YYYYMMDD-HHMMSS"), the `sequence`-th of that second (1
/// for the first).
std::string NameFor(std::string_view stamp, int sequence);

/// The sequence number a new backup at `stamp` takes among `names`: one past the highest of that second,
/// so it sorts newest even when older ones of the second were rotated away.
int NextSequence(const std::vector<std::string>& names, std::string_view stamp);

/// Whether `name` is a backup's file name.
bool IsBackupName(std::string_view name);

/// The backup names among `names`, newest first; other names are left out.
std::vector<std::string> NewestFirst(const std::vector<std::string>& names);

/// The backups among `names` that the rule does not keep, on `today` ("YYYYMMDD", local time).
std::vector<std::string> ToDelete(const std::vector<std::string>& names, std::string_view today);

}  // namespace heave::PrefBackups
