/*
 * Names the preference backups and decides from those names alone which ones may go; the disk is
 * not touched here. Parse is the gate: names it refuses drop out, so foreign files are neither
 * listed nor marked for deletion. NewestFirst and ToDelete share one sorted order, and ToDelete
 * only returns names, leaving the deletion to its caller.
 */
#include "platform/store/PrefBackups.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace heave::PrefBackups {
namespace {

constexpr std::string_view PREFIX = "prefs-";
constexpr std::string_view SUFFIX = ".db";
constexpr std::size_t STAMP_SIZE = 15;  // YYYYMMDD-HHMMSS

struct Parsed {
    std::string Name;
    std::string Stamp;
    int Sequence = 1;
};

bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Parsed> Parse(std::string_view name) {
    // The length is tested first, so the fixed offsets below stay inside the name.
    if (name.size() < PREFIX.size() + STAMP_SIZE + SUFFIX.size() || name.substr(0, PREFIX.size()) != PREFIX ||
        name.substr(name.size() - SUFFIX.size()) != SUFFIX)
        return std::nullopt;
    const std::string_view stamp = name.substr(PREFIX.size(), STAMP_SIZE);
    if (!Digits(stamp.substr(0, 8)) || stamp[8] != '-' || !Digits(stamp.substr(9, 6))) return std::nullopt;
    std::string_view rest = name.substr(PREFIX.size() + STAMP_SIZE);
    rest.remove_suffix(SUFFIX.size());
    Parsed parsed{std::string(name), std::string(stamp), 1};
    if (!rest.empty()) {
        // A dash and at most seven digits: 9999999 still fits an int, so from_chars cannot
        // overflow and its result needs no check.
        if (rest[0] != '-' || !Digits(rest.substr(1)) || rest.size() > 8) return std::nullopt;
        std::from_chars(rest.data() + 1, rest.data() + rest.size(), parsed.Sequence);
        // NameFor gives the first backup of a second no suffix, so "-1" is not a form it writes.
        if (parsed.Sequence < 2) return std::nullopt;
    }
    return parsed;
}

std::vector<Parsed> SortedNewestFirst(const std::vector<std::string>& names) {
    std::vector<Parsed> backups;
    for (const std::string& name : names)
        if (std::optional<Parsed> parsed = Parse(name)) backups.push_back(std::move(*parsed));
    // Stamps have one fixed width, so text order is time order. Sequences compare as numbers,
    // which puts "-10" before "-9".
    std::sort(backups.begin(), backups.end(), [](const Parsed& a, const Parsed& b) {
        return a.Stamp != b.Stamp ? a.Stamp > b.Stamp : a.Sequence > b.Sequence;
    });
    return backups;
}

// Days since 1970-01-01 of a "YYYYMMDD" date (proleptic Gregorian), so day spans need no time zone.
long DayNumber(std::string_view date) {
    int y = 0, m = 0, d = 0;
    std::from_chars(date.data(), date.data() + 4, y);
    std::from_chars(date.data() + 4, date.data() + 6, m);
    std::from_chars(date.data() + 6, date.data() + 8, d);
    // Years are counted from March, which puts the leap day last. For 20240301 the era is 5, the
    // year of it 24 and the day of year 0, so the result is 5 * 146097 + 8766 - 719468 = 19783.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yearOfEra = y - era * 400;
    const long dayOfYear = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::string NameFor(std::string_view stamp, int sequence) {
    std::string name;
    name.append(PREFIX).append(stamp);
    if (sequence > 1) name.append("-").append(std::to_string(sequence));
    name.append(SUFFIX);
    return name;
}

int NextSequence(const std::vector<std::string>& names, std::string_view stamp) {
    // Stays 0 when no name has this stamp, so the first backup of a second gets 1.
    int highest = 0;
    for (const std::string& name : names) {
        // A copy cut short still holds its name.
        std::string_view base = name;
        if (base.ends_with(".partial")) base.remove_suffix(8);
        if (const std::optional<Parsed> parsed = Parse(base); parsed && parsed->Stamp == stamp)
            highest = std::max(highest, parsed->Sequence);
    }
    return highest + 1;
}

bool IsBackupName(std::string_view name) {
    return Parse(name).has_value();
}

std::vector<std::string> NewestFirst(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (Parsed& backup : SortedNewestFirst(names)) out.push_back(std::move(backup.Name));
    return out;
}

std::vector<std::string> ToDelete(const std::vector<std::string>& names, std::string_view today) {
    const std::vector<Parsed> backups = SortedNewestFirst(names);
    // A malformed date counts as day 0: backups dated after 1970-01-01 then have a negative age,
    // and only the newest-count rule can keep them.
    const long todayNumber = today.size() == 8 && Digits(today) ? DayNumber(today) : 0;
    std::set<std::string> daysKept;
    std::vector<std::string> doomed;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        const std::string day = backups[i].Stamp.substr(0, 8);
        // With KEEP_DAYS at 7 and today 20240310, ages 0 to 6 cover 20240304 to 20240310. A backup
        // dated after today has a negative age and is no day keeper.
        const long age = todayNumber - DayNumber(day);
        // Newest first, so the first backup met of a day is that day's newest.
        const bool dayKeeper = age >= 0 && age < KEEP_DAYS && daysKept.insert(day).second;
        // The day was claimed above even for a backup the count already keeps. Of six backups
        // taken today, the first claims the day, so the sixth is doomed.
        if (i < static_cast<std::size_t>(KEEP_NEWEST) || dayKeeper) continue;
        doomed.push_back(backups[i].Name);
    }
    return doomed;
}

}  // namespace heave::PrefBackups
