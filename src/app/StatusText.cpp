/*
 * Builds the terminal's summaries from the JSON that BuildGameState returns. StatusText takes one
 * snapshot and passes it to a helper for each part of the text; LeagueLine also asks the scene for
 * the level table, because the countdown text comes from there. MarkProgress reduces a snapshot to
 * a few numbers, and ProgressLine compares two such marks without touching the scene. ButtonList
 * does not use the JSON: it walks the scene's buttons and asks the UiSystem about each.
 */
#include "app/StatusText.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/GameState.h"
#include "core/GameConstants.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/NumberConverter.h"
#include "levels/LevelTableManager.h"
#include "levels/NextCarBanner.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "race/SquadController.h"
#include "race/VehicleType.h"

namespace heave {
namespace {

// A member of an object, or null: the state's members are many and a missing one must not throw.
const nlohmann::json& Member(const nlohmann::json& object, const char* key) {
    // One shared null for every miss: the function returns a reference, so the value has to
    // outlive the call. On a hit the reference points into `object`, which the caller must keep
    // alive while using it.
    static const nlohmann::json NONE;
    const auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() ? *it : NONE;
}

// Reads a numeric member as T. A missing key, a null or a value of another kind gives the
// fallback, so callers need no check of their own. A fraction read as an integer type loses its
// decimals.
template <class T>
T Number(const nlohmann::json& object, const char* key, T fallback = 0) {
    const auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_number() ? it->get<T>() : fallback;
}

std::string Money(double amount) {
    return NumberConverter::ConvertToKMB_Format(amount);
}

std::string RaceLine(const nlohmann::json& state) {
    std::string line = fmt::format("level {}", Number<std::int64_t>(state, "level"));
    const nlohmann::json& squad = Member(state, "squad");
    // Without a squad there is no rank and no position to measure from, so the line ends here; the
    // same goes for the rival below.
    if (!squad.is_object()) return line + ", no squad yet";
    line += ", rank " + SquadController::RankText(Number<int>(squad, "rank", 1));
    const nlohmann::json& rival = Member(state, "rival");
    if (!rival.is_object()) return line + ", no rival on the road";
    // Positive when the rival is further along z: rival at 120 and squad at 95 gives "25 m ahead",
    // the reverse "25 m behind". A gap of exactly 0 reads as ahead.
    const double gap = Number<double>(rival, "z") - Number<double>(squad, "z");
    line += fmt::format("; rival {}, {:.0f} m {}", SquadController::RankText(Number<int>(rival, "rank", 1)),
                        std::abs(gap), gap >= 0 ? "ahead" : "behind");
    if (rival.value("rush", false)) line += ", rushing";
    return line;
}

std::string LeagueLine(const nlohmann::json& state, Scene& scene) {
    const int segment = Number<int>(state, "segment", 1);
    // A segment with no vehicle type, or a type with an empty name, still prints its number, only
    // without the brackets.
    const std::optional<VehicleType> vehicle = VehicleTypeFromInt(segment);
    std::string line = fmt::format("league {}", segment);
    if (vehicle && *VehicleTypeName(*vehicle)) line += fmt::format(" ({})", VehicleTypeName(*vehicle));
    const nlohmann::json& squad = Member(state, "squad");
    if (squad.is_object() && Member(squad, "vehicle").is_object())
        line += ", car weight " + Money(Number<double>(Member(squad, "vehicle"), "weight"));
    const LevelTableManager* table = scene.FindObjectOfType<LevelTableManager>();
    std::string countdown = table ? NextCarBanner::CountdownText(*table) : std::string();
    // The countdown continues a sentence here, so it is put in lower case. The lambda takes
    // unsigned char because std::tolower is undefined for negative values, which a plain char may
    // hold.
    std::transform(countdown.begin(), countdown.end(), countdown.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return line + (countdown.empty() ? "; no countdown to the next car yet" : "; " + countdown);
}

std::string UpgradeLines(const nlohmann::json& state) {
    const nlohmann::json& upgrades = Member(state, "upgrades");
    if (!upgrades.is_object()) return "no upgrades in this game";
    const nlohmann::json& looks = Member(state, "buttons");
    std::string lines;
    // The same names are keys in both "upgrades" and "buttons", and their order here is the order
    // of the lines. An upgrade missing from the state still gets a line, with LVL 1 and the free
    // text, since its level and price both read as 0.
    for (const char* name : {"Income", "NewWorker", "Power", "Merge"}) {
        const nlohmann::json& upgrade = Member(upgrades, name);
        const int price = Number<int>(upgrade, "price");
        // A button without a recorded look leaves the last column empty.
        std::string look = looks.is_object() && Member(looks, name).is_string()
                               ? Member(looks, name).get<std::string>()
                               : "";
        if (look == "unaffordable") look = "not affordable";
        // A full squad locks the worker button whatever the money: say so rather than "not affordable".
        if (std::string_view(name) == "NewWorker" &&
            Member(state, "workers").size() >= static_cast<std::size_t>(GameConstants::TotalPlayerCount))
            look = "the squad is full";
        // The break goes before each line but the first, so the result has no trailing newline;
        // StatusText adds that itself.
        if (!lines.empty()) lines += '\n';
        // Levels read as the buttons show them: a fresh upgrade is LVL 1.
        lines += fmt::format("  {:<10} LVL {:<4} {:>8}  {}", name, Number<int>(upgrade, "level") + 1,
                             price <= 0 ? IncrementalButtonSetter::FREE_PRICE_TEXT : Money(price), look);
    }
    return lines;
}

std::string WorkerLine(const nlohmann::json& state) {
    // The map keeps levels sorted, and the loop below walks it backwards to name the highest
    // first: workers of levels 1, 1 and 3 read "1 × level 3, 2 × level 1".
    std::map<int, int> byLevel;
    int mercenaries = 0;
    for (const nlohmann::json& worker : Member(state, "workers")) {
        ++byLevel[Number<int>(worker, "level")];
        // Mercenaries are also part of the total and of the count by level; the figure in brackets
        // says how many of those are temporary.
        if (worker.value("mercenary", false)) ++mercenaries;
    }
    std::string line =
        fmt::format("workers {}/{}", Member(state, "workers").size(), GameConstants::TotalPlayerCount);
    std::string levels;
    for (auto it = byLevel.rbegin(); it != byLevel.rend(); ++it)
        levels += fmt::format("{}{} \u00d7 level {}", levels.empty() ? "" : ", ", it->second, it->first);
    if (!levels.empty()) line += ": " + levels;
    if (mercenaries > 0) line += fmt::format(" ({} temporary)", mercenaries);
    const nlohmann::json& merge = Member(state, "merge");
    // A merge under way hides the hint that one is possible, so at most one of the two is printed.
    if (merge.is_object() && merge.value("merging", false))
        line += "; merging";
    else if (state.value("mergeAvailable", false))
        line += "; a merge is possible";
    return line;
}

std::string TapLine(const nlohmann::json& state) {
    const nlohmann::json& tap = Member(state, "tap");
    if (!tap.is_object()) return "no tap meter";
    const std::string mode = tap.value("state", "CalmMode");
    // Any mode other than these two reads as calm, including a missing one, which defaults to
    // "CalmMode".
    const char* word = mode == "RushMode" ? "rushing" : mode == "Progress" ? "filling" : "calm";
    return fmt::format("tap meter {:.0f}/100, {}{}", Number<double>(tap, "progress"), word,
                       tap.value("autoTap", false) ? ", autotap on" : "");
}

}  // namespace

std::string StatusText(Scene& scene) {
    // One snapshot serves all the helpers, so the JSON figures in the text belong to the same
    // moment.
    const nlohmann::json state = BuildGameState(scene);
    // "none" marks a state without a money figure, as distinct from a balance of 0.
    std::string money =
        Member(state, "money").is_number() ? Money(Member(state, "money").get<double>()) : "none";
    std::string income;
    if (Member(state, "topBar").is_object()) income = Member(state, "topBar").value("income", "");
    std::string text = RaceLine(state) + '\n' + LeagueLine(state, scene) + '\n';
    text += "money " + money + (income.empty() ? "" : ", income " + income) + '\n';
    text += "upgrades (next price):\n" + UpgradeLines(state) + '\n';
    text += WorkerLine(state) + '\n' + TapLine(state);
    return text;
}

// Take one mark before a run and one after, then give both to ProgressLine. Members missing from
// the state stay 0, which for Rank means that there was no squad.
ProgressMark MarkProgress(Scene& scene) {
    const nlohmann::json state = BuildGameState(scene);
    ProgressMark mark;
    mark.Frame = Number<std::int64_t>(state, "frame");
    mark.Time = Number<double>(state, "time");
    mark.Level = Number<std::int64_t>(state, "level");
    if (Member(state, "squad").is_object()) mark.Rank = Number<int>(Member(state, "squad"), "rank");
    mark.Money = Number<std::uint64_t>(state, "money");
    return mark;
}

std::string ProgressLine(const ProgressMark& before, const ProgressMark& after, double wallSeconds) {
    std::string line =
        fmt::format("{} frames ({:.1f} s of game time) in {:.1f} s: level {}", after.Frame - before.Frame,
                    after.Time - before.Time, wallSeconds, before.Level);
    // The arrow and second value appear only on a change: level 3 to 5 reads "level 3 → 5", an
    // unchanged one "level 3". Rank and money follow the same rule.
    if (after.Level != before.Level) line += fmt::format(" \u2192 {}", after.Level);
    // Rank is left out unless both marks had a squad, since 0 is no real place.
    if (before.Rank > 0 && after.Rank > 0) {
        line += ", rank " + SquadController::RankText(before.Rank);
        if (after.Rank != before.Rank) line += " \u2192 " + SquadController::RankText(after.Rank);
    }
    line += ", money " + Money(static_cast<double>(before.Money));
    if (after.Money != before.Money) line += " \u2192 " + Money(static_cast<double>(after.Money));
    return line;
}

std::string ButtonList(Scene& scene) {
    const UiSystem* ui = scene.FindObjectOfType<UiSystem>();
    std::vector<const Button*> buttons;
    scene.ForEachOfType<Button>([&](const Button& button) { buttons.push_back(&button); }, true);
    if (buttons.empty()) return "buttons: none";
    std::string list;
    for (const Button* button : buttons) {
        list += list.empty() ? "buttons: " : ", ";
        list += button->GetGameObject().Name();
        // Without a UiSystem nothing can be pressed, so each button is listed as hidden. Results
        // other than Hidden and NotInteractable add no mark to the name.
        const PressResult check = ui ? ui->Check(*button) : PressResult::Hidden;
        if (check == PressResult::Hidden) list += " (hidden)";
        if (check == PressResult::NotInteractable) list += " (locked)";
    }
    return list;
}

}  // namespace heave
