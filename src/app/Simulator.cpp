/*
 * Plays scripted games without a screen and turns them into balance figures. RunSimulate parses
 * the arguments, makes one job per policy and seed, and forks a child process for each job. In the
 * child, SimulateOne steps a GameSession second by second: Act plays the policy, frames run, and
 * TakeSample reads the scene into running totals. Parent and children share no memory after the
 * fork, so results travel through JSON files named after the job. Once the children have ended,
 * the parent reads those files back, passes them to JudgeGoals, and derives the printed report and
 * exit code from the verdicts.
 */
#include "app/Simulator.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadUserRaceController.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

// The order matters: Sample::Prices is indexed by position in this array, and the CSV header names
// its price columns in the same order.
constexpr std::array<DataType, 4> ALL_TYPES{DataType::Income, DataType::NewWorker, DataType::Power,
                                            DataType::Merge};
/// Levels whose first game second the summary notes.
constexpr std::array<int, 8> MILESTONE_LEVELS{10, 50, 100, 250, 500, 750, 900, 1000};
/// A buyer stops after this many purchases in one go (a safety net; a sound economy never needs so many).
constexpr int MAX_PURCHASES_PER_SECOND = 5000;
/// The simulator's frame rate (the game's default) and how often in a second the greedy player buys.
constexpr int FRAMES_PER_SECOND = 60, GREEDY_LOOKS_PER_SECOND = 6;

const char* const USAGE =
    "usage: heave simulate [--policy P[,P...]|all] [--hours H] [--seeds N] [--first-seed S] [--jobs J]\n"
    "                      [--remote-config FILE] [--resources DIR] [--out DIR] [--ads MODE] [--check]\n"
    "policies: greedy, tapper, casual, notap, idle\n";

/// What one game second looked like, as the sampler sees it after the second.
struct Sample {
    // Counted from 1, whereas the saved preference counts from 0.
    int Level = 1;
    int League = 1;
    std::uint64_t Money = 0;
    double Income = 0;
    std::array<std::int64_t, 4> Prices{};
    /// The cheapest price of an upgrade that money alone stands between (or that is affordable); −1: none.
    std::int64_t Cheapest = -1;
    // True when at least one upgrade can be bought right now, not merely when money is the sole
    // obstacle.
    bool Affordable = false;
    double Speed = 0;
    // True when the player's base speed lies below the cap's minimum.
    bool AtFloor = false;
    int Passed = 0;
    bool Won = false;
};

/// The upgrades the player could buy now or with enough money (not hidden, locked, full or merging).
bool OnlyMoneyMissing(const GameSession& session, DataType type, bool* affordable) {
    // An empty answer means the upgrade can be bought; otherwise the text gives the reason.
    const std::string why = session.WhyNotBuyable(type);
    *affordable = why.empty();
    // The price obstacle is recognised by the wording of the reason, the type's name followed by "
    // costs ". If GameSession phrases that message differently, unaffordable upgrades drop out of
    // Cheapest and dry stretches are no longer measured.
    return why.empty() || why.starts_with(std::string(DataTypeName(type)) + " costs ");
}

// Each component is looked up afresh and may be absent from the scene; its fields then keep the
// defaults declared in Sample.
Sample TakeSample(GameSession& session) {
    Sample s;
    Scene& scene = session.GetScene();
    // A missing preference reads as 0, so a fresh save reports level 1.
    s.Level = PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0) + 1;
    if (const LevelTableManager* table = scene.TryGet<LevelTableManager>())
        s.League = table->GetCarSegmentLevel();
    const CurrencyManager* wallet = scene.TryGet<CurrencyManager>();
    if (wallet) {
        s.Money = wallet->GetMoney();
        // GetIncome is what two seconds pay: one calm payment, or two rush payments of half of it.
        s.Income = wallet->GetIncome() / 2.0;
    }
    if (IncrementalManager* upgrades = scene.TryGet<IncrementalManager>()) {
        for (std::size_t i = 0; i < ALL_TYPES.size(); ++i) {
            const DataType type = ALL_TYPES[i];
            s.Prices[i] = upgrades->GetCurrentCost(type);
            bool affordable = false;
            if (OnlyMoneyMissing(session, type, &affordable)) {
                // A negative Cheapest means nothing has been found yet. With prices 100, 40 and 70
                // where the 40 is locked, the result is 70, because locked upgrades fail
                // OnlyMoneyMissing.
                if (s.Cheapest < 0 || s.Prices[i] < s.Cheapest) s.Cheapest = s.Prices[i];
                s.Affordable = s.Affordable || affordable;
            }
        }
    }
    const CharacterManager* characters = scene.TryGet<CharacterManager>();
    // The player, its movement and its race controller are each checked for null, so a second
    // without a current squad yields speed 0 and no rivals passed.
    const SquadUserController* player =
        characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
    if (const SquadMovement* movement = player ? player->GetSquadMovement() : nullptr) {
        s.Speed = movement->GetSpeed();
        const float base = movement->BaseSpeed();
        // Written as a negated >= so that a base speed exactly at the minimum does not count as
        // being on the floor, while a NaN does.
        s.AtFloor = !(base >= movement->GetSpeedCap().MinSpeed);
    }
    if (const SquadUserRaceController* race = player ? player->RaceController() : nullptr)
        s.Passed = race->GetPassedEnemyPref();
    if (const LevelManager* levels = scene.TryGet<LevelManager>()) s.Won = levels->IsGameWon();
    return s;
}

/// Buys the cheapest affordable upgrade until none is affordable; returns how many it bought. A purchase
/// that does nothing (a button offering a video, say) drops that upgrade for this round.
int BuyGreedily(GameSession& session) {
    IncrementalManager* upgrades = IncrementalManager::TryInstance();
    if (!upgrades) return 0;
    int purchases = 0;
    // Without this memory a refused upgrade that still looks cheapest would be picked again until
    // the loop limit ran out.
    std::array<bool, ALL_TYPES.size()> refused{};
    // The limit counts attempts, so refusals use it up as well as purchases.
    for (int bought = 0; bought < MAX_PURCHASES_PER_SECOND; ++bought) {
        std::optional<std::size_t> best;
        std::int64_t bestPrice = 0;
        for (std::size_t i = 0; i < ALL_TYPES.size(); ++i) {
            // Availability and price are asked again on each pass, since a purchase spends money
            // and can change both.
            if (refused[i] || !session.WhyNotBuyable(ALL_TYPES[i]).empty()) continue;
            const std::int64_t price = upgrades->GetCurrentCost(ALL_TYPES[i]);
            // The strict comparison settles ties by position in ALL_TYPES: with Income and Power
            // both at 50, Income is bought first.
            if (!best || price < bestPrice) best = i, bestPrice = price;
        }
        if (!best) return purchases;
        // Only a successful Buy is counted. SimulateOne relies on that count to know that a second
        // had something affordable even if the money is gone by the time of the sample.
        if (session.Buy(ALL_TYPES[*best]))
            ++purchases;
        else
            refused[*best] = true;
    }
    return purchases;
}

// Presses the skill buttons blindly by kind; whether a press had any effect is not looked at.
void CastSkills(GameSession& session) {
    static constexpr std::array<const char*, 5> KINDS{"Vehicle", "Cheerleader", "NewWorker", "Income",
                                                      "Discount"};
    for (const char* kind : KINDS) session.PressSkill(kind);
}

/// The policy's actions at the start of game second `second`; returns the purchases made.
int Act(GameSession& session, SimPolicy policy, std::int64_t second) {
    int purchases = 0;
    // Every player but the idle one answers a skill offer or the new-league screen at once: unanswered,
    // either covers the upgrade panel for good.
    if (policy != SimPolicy::Idle) session.AnswerCoveringScreens();
    switch (policy) {
        case SimPolicy::Greedy:
        case SimPolicy::Tapper:
        case SimPolicy::NoTap:
            purchases = BuyGreedily(session);
            break;
        case SimPolicy::Casual:
            // The two tests switch the meter on at seconds 0, 60, 120 and off at 20, 80, 140. This
            // needs Act to be called once for each second in turn, because a skipped multiple of
            // 60 would lose a whole burst.
            if (second % 60 == 0) session.SetAutoTap(true);
            if (second % 60 == 20) session.SetAutoTap(false);
            // Falls on seconds 0, 30, 60 and so on, so one of the two purchases in a minute comes
            // at the start of a tapping burst and the other in the pause.
            if (second % 30 == 0) {
                purchases = BuyGreedily(session);
                CastSkills(session);
            }
            break;
        case SimPolicy::Idle:
            break;
    }
    return purchases;
}

// mkdtemp creates the directory and writes its final name over the X characters in place, hence
// the mutable string. An empty result means failure, which SimulateOne checks before starting the
// game.
std::string TempSaveDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "heave-simulate-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// The scale is a power of ten that sets the decimals kept: Round(0.12345, 1000) rounds 123.45 to
// 123 and gives 0.123.
double Round(double value, double scale) {
    return std::round(value * scale) / scale;
}

}  // namespace

// These names serve as more than labels: ParseSimPolicy compares against them, RunSimulate builds
// file names from them, and JudgeGoals selects runs by the literal strings. Renaming one means
// changing the goals too.
const char* SimPolicyName(SimPolicy policy) {
    switch (policy) {
        case SimPolicy::Greedy:
            return "greedy";
        case SimPolicy::Tapper:
            return "tapper";
        case SimPolicy::Casual:
            return "casual";
        case SimPolicy::NoTap:
            return "notap";
        case SimPolicy::Idle:
            return "idle";
    }
    // Reached only by a value outside the enum.
    return "tapper";
}

// Compares with the output of SimPolicyName, so the two directions cannot drift apart. A new
// policy must be added to the list here as well as to that switch.
std::optional<SimPolicy> ParseSimPolicy(const std::string& name) {
    for (const SimPolicy policy :
         {SimPolicy::Greedy, SimPolicy::Tapper, SimPolicy::Casual, SimPolicy::NoTap, SimPolicy::Idle})
        if (name == SimPolicyName(policy)) return policy;
    return std::nullopt;
}

// Run is filled in on the last step alone. An early return leaves it empty, which tells
// RunSimulate to print Output and stop with ExitCode.
SimParseResult ParseSimulateCommandLine(const std::vector<std::string>& args) {
    SimParseResult result;
    SimOptions options;
    const auto fail = [&](const std::string& message) {
        result.ExitCode = 2;
        result.Output = "heave simulate: " + message + "\n" + USAGE;
        result.OutputIsError = true;
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help leaves with the default exit code 0 and OutputIsError false, so the text goes to
        // standard output.
        if (arg == "--help") {
            result.Output = USAGE;
            return result;
        }
        if (arg == "--check") {
            options.Check = true;
            continue;
        }
        // The options handled from here on take a value, so the end of the list is checked before
        // stepping to it. A trailing "--hours" gives "--hours needs a value", a trailing "foo"
        // gives "unknown foo".
        if (i + 1 >= args.size())
            return fail(arg.starts_with("--") ? arg + " needs a value" : "unknown " + arg);
        const std::string& value = args[++i];
        // Parses the whole value as a number within the inclusive range. The used count rejects
        // "12abc", which stod would read as 12, and the negated range test also rejects "nan". An
        // empty or overflowing value makes stod throw and ends up as nullopt too.
        const auto number = [&](double low, double high) -> std::optional<double> {
            try {
                std::size_t used = 0;
                const double v = std::stod(value, &used);
                if (used != value.size() || !(v >= low && v <= high)) return std::nullopt;
                return v;
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        if (arg == "--policy") {
            // Drops the default policy and those of an earlier --policy, so the last one given
            // wins.
            options.Policies.clear();
            if (value == "all") {
                options.Policies = {SimPolicy::Greedy, SimPolicy::Tapper, SimPolicy::Casual, SimPolicy::NoTap,
                                    SimPolicy::Idle};
                continue;
            }
            std::stringstream list(value);
            for (std::string name; std::getline(list, name, ',');) {
                const std::optional<SimPolicy> policy = ParseSimPolicy(name);
                if (!policy) return fail("unknown policy '" + name + "'");
                options.Policies.push_back(*policy);
            }
            // An empty value gives getline nothing to read, so the list stays empty and is refused
            // here.
            if (options.Policies.empty()) return fail("--policy needs a policy");
        } else if (arg == "--hours") {
            const auto v = number(1.0 / 60, 1000);
            if (!v) return fail("--hours takes a number of hours from 1/60 to 1000");
            options.Hours = *v;
        } else if (arg == "--seeds" || arg == "--first-seed" || arg == "--jobs") {
            // Zero is allowed for --jobs because it stands for one game per core. The upper bound
            // keeps the later cast to int in range.
            const auto v = number(arg == "--jobs" ? 0 : 1, 100000);
            // Numbers are read as double, so 2.5 passes the range test and has to be refused here,
            // while "1e2" is accepted as 100.
            if (!v || *v != std::floor(*v)) return fail(arg + " takes a whole number");
            (arg == "--seeds"  ? options.Seeds
             : arg == "--jobs" ? options.Jobs
                               : options.FirstSeed) = static_cast<int>(*v);
        } else if (arg == "--remote-config") {
            options.RemoteConfigFile = value;
        } else if (arg == "--resources") {
            options.ResourcesDir = value;
        } else if (arg == "--out") {
            options.OutDir = value;
        } else if (arg == "--ads") {
            const std::optional<AdMode> mode = ParseAdMode(value);
            if (!mode) return fail("--ads takes sim, always, never, skip or fail");
            options.Ads = *mode;
        } else {
            return fail("unknown option " + arg);
        }
    }
    result.Run = options;
    return result;
}

// Runs inside the forked child. A game that cannot start still returns a summary, holding an
// "error" key in place of the measurements; JudgeGoals skips such a run and the child exits with
// 1.
nlohmann::json SimulateOne(const SimOptions& options, SimPolicy policy, std::uint64_t seed,
                           const std::string& csvPath) {
    const std::string saveDir = TempSaveDir();
    Options run;
    run.Headless = true;
    run.SaveDir = saveDir;
    run.Seed = seed;
    run.RemoteConfigFile = options.RemoteConfigFile;
    run.ResourcesDir = options.ResourcesDir;
    run.Ads = options.Ads;
    run.Mute = true;
    run.Fps = FRAMES_PER_SECOND;
    nlohmann::json summary = {{"policy", SimPolicyName(policy)}, {"seed", seed}, {"hours", options.Hours}};
    std::ofstream csv(csvPath);
    csv << "minute,level,league,money,income,price_income,price_newworker,price_power,price_merge,"
           "cheapest,money_over_cheapest,speed,floor_share\n";
    {
        // The inner block ends the session's life before the save directory is deleted below it.
        GameSession session(run);
        if (saveDir.empty() || !session.Start()) {
            summary["error"] = "the game could not start";
            return summary;
        }
        // Every policy taps once: a fresh save waits on the intro for the first touch.
        session.Tap();
        // Casual is left out because Act switches its tapping on and off, and the remaining
        // policies stay at the single tap above.
        if (policy == SimPolicy::Greedy || policy == SimPolicy::Tapper) session.SetAutoTap(true);
        const auto wallStart = std::chrono::steady_clock::now();
        // Rounded rather than truncated, so that 1/60 of an hour gives 60 seconds and not 59.
        const auto totalSeconds = static_cast<std::int64_t>(std::llround(options.Hours * 3600));

        // Entry i is the second at which league i + 1 began, so league 1 starts at 0.
        std::vector<double> leagueStarts{0};
        std::map<int, double> milestones;
        std::optional<double> firstPassed;
        double longestRace = 0, raceStart = 0, longestDry = 0, dryStart = 0, maxRatio = 0, maxRatioAt = 0;
        int longestRaceLevel = 1, lastLevel = 1;
        std::int64_t floorSeconds = 0, countedSeconds = 0, minuteFloor = 0;
        // Both counters begin after second 300, and their quotient becomes
        // moneyOverCheapestAbove20Share.
        std::int64_t secondsAfter5Min = 0, secondsOver20 = 0;  // money ÷ cheapest above 20
        bool dry = false;
        std::int64_t second = 0;
        Sample s;
        for (; second < totalSeconds; ++second) {
            // A second in which the player bought something had something affordable.
            int purchases = Act(session, policy, second);
            if (policy == SimPolicy::Greedy) {
                // The greedy player looks again every sixth of a second.
                for (int look = 1; look < GREEDY_LOOKS_PER_SECOND; ++look) {
                    // Act has already bought once at the start of the second. Five further looks
                    // follow, each after 60 / 6 = 10 frames.
                    session.RunFrames(FRAMES_PER_SECOND / GREEDY_LOOKS_PER_SECOND);
                    purchases += BuyGreedily(session);
                }
                // The last 10 frames bring the total to 60, the same game time that the other
                // policies get from RunSeconds(1). The number of looks must divide the frame rate
                // evenly for this to hold.
                session.RunFrames(FRAMES_PER_SECOND / GREEDY_LOOKS_PER_SECOND);
            } else {
                session.RunSeconds(1);
            }
            // Leaves before the sample and before the loop counts the second, so an interrupted
            // run is still summarised, from the last completed second.
            if (GameSession::StopSignal() != 0) break;
            s = TakeSample(session);
            // The sample describes the state after the second has run, so times are stamped with
            // its end: the first sample has t = 1.
            const double t = static_cast<double>(second + 1);
            if (!firstPassed && s.Passed > 0) firstPassed = t;
            while (static_cast<int>(leagueStarts.size()) < s.League) leagueStarts.push_back(t);
            // A jump over several milestones stamps them together: going from level 9 to 60 within
            // one second records both 10 and 50.
            for (const int level : MILESTONE_LEVELS)
                if (s.Level >= level && !milestones.contains(level)) milestones[level] = t;
            // A race lasts from one change of level to the next. On a change, the finished race is
            // credited to lastLevel, which must be read before it is overwritten.
            if (s.Level != lastLevel) {
                if (t - raceStart > longestRace) longestRace = t - raceStart, longestRaceLevel = lastLevel;
                raceStart = t;
                lastLevel = s.Level;
            }
            // A stretch without anything affordable, among the upgrades that money alone holds back.
            if (!s.Affordable && purchases == 0 && s.Cheapest >= 0) {
                // The sampled second is itself dry, so the stretch begins one second earlier. Dry
                // samples at t = 10, 11 and 12 give a start of 9 and a length of 3.
                if (!dry) dry = true, dryStart = t - 1;
                longestDry = std::max(longestDry, t - dryStart);
            } else {
                dry = false;
            }
            // The overall floor share leaves out the first two minutes, while minuteFloor below
            // counts from the start because it feeds the CSV rows.
            if (t > 120) {
                ++countedSeconds;
                floorSeconds += s.AtFloor ? 1 : 0;
            }
            minuteFloor += s.AtFloor ? 1 : 0;
            // With no candidate (-1) or a price of 0 the ratio is 0, which avoids the division.
            // Money 500 against a cheapest price of 20 gives 25 and counts as a second above 20.
            const double ratio =
                s.Cheapest > 0 ? static_cast<double>(s.Money) / static_cast<double>(s.Cheapest) : 0;
            if (t > 300 && ratio > maxRatio) maxRatio = ratio, maxRatioAt = t;
            if (t > 300) ++secondsAfter5Min, secondsOver20 += ratio > 20 ? 1 : 0;
            // Rows are written for full minutes, so a run that stops in mid-minute leaves its last
            // part out of the CSV. Apart from floor_share, the columns show the state at the
            // minute's last second.
            if ((second + 1) % 60 == 0) {
                csv << (second + 1) / 60 << ',' << s.Level << ',' << s.League << ',' << s.Money << ','
                    << Round(s.Income, 100) << ',' << s.Prices[0] << ',' << s.Prices[1] << ',' << s.Prices[2]
                    << ',' << s.Prices[3] << ',' << s.Cheapest << ',' << Round(ratio, 1000) << ','
                    << Round(s.Speed, 1000) << ',' << Round(static_cast<double>(minuteFloor) / 60.0, 1000)
                    << '\n';
                minuteFloor = 0;
            }
            if (s.Won) {
                // The break skips the loop's own increment, so the winning second is added by
                // hand: a win in the second with index 99 gives 100 seconds played.
                ++second;
                break;
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double played = static_cast<double>(second);
        // The race still running counts too: a wall at the end of the run is the longest race.
        if (!s.Won && played - raceStart > longestRace)
            longestRace = played - raceStart, longestRaceLevel = lastLevel;

        nlohmann::json durations = nlohmann::json::array(), ratios = nlohmann::json::array();
        // A league has a duration once the next one has begun, so the league still running is left
        // out. Starts of 0, 400 and 900 give durations 400 and 500 and one ratio, 500 / 400 =
        // 1.25.
        for (std::size_t i = 0; i + 1 < leagueStarts.size(); ++i) {
            durations.push_back(leagueStarts[i + 1] - leagueStarts[i]);
            if (i > 0)
                ratios.push_back(Round(
                    (leagueStarts[i + 1] - leagueStarts[i]) / (leagueStarts[i] - leagueStarts[i - 1]), 1000));
        }
        nlohmann::json reached = nlohmann::json::object();
        // JSON object keys are text, hence the conversion of the level.
        for (const auto& [level, at] : milestones) reached[std::to_string(level)] = at;
        summary.update({
            {"gameSeconds", played},
            {"wallSeconds", Round(wall, 1000)},
            {"gameSecondsPerWallSecond", wall > 0 ? Round(played / wall, 1) : 0.0},
            {"finalLevel", s.Level},
            {"finalLeague", s.League},
            {"won", s.Won},
            {"finalMoney", s.Money},
            {"leagueStarts", leagueStarts},
            {"leagueDurations", durations},
            {"leagueRatios", ratios},
            {"firstRivalPassed", firstPassed ? nlohmann::json(*firstPassed) : nlohmann::json(nullptr)},
            {"levelReachedAt", reached},
            {"maxMoneyOverCheapestAfter5Min", Round(maxRatio, 1000)},
            {"maxMoneyOverCheapestAt", maxRatioAt},
            // How rare the peaks are: the share of seconds after minute 5 with money ÷ cheapest above 20.
            {"moneyOverCheapestAbove20Share",
             secondsAfter5Min > 0
                 ? Round(static_cast<double>(secondsOver20) / static_cast<double>(secondsAfter5Min), 10000)
                 : 0.0},
            {"longestNoAffordable", longestDry},
            {"longestRace", longestRace},
            {"longestRaceLevel", longestRaceLevel},
            {"floorShareAfter2Min",
             countedSeconds > 0
                 ? Round(static_cast<double>(floorSeconds) / static_cast<double>(countedSeconds), 1000)
                 : 0.0},
        });
    }
    std::error_code ec;
    // The error_code form keeps a failed clean-up from throwing and losing the finished summary.
    std::filesystem::remove_all(saveDir, ec);
    return summary;
}

namespace {

// Gathers one goal's verdicts over several runs. AllMet starts true and one miss turns it false
// for good; AnyJudged keeps that initial true from being reported as met when nothing was added.
struct GoalResult {
    nlohmann::json Runs = nlohmann::json::array();
    bool AnyJudged = false, AllMet = true;
    void Add(const nlohmann::json& run, const nlohmann::json& value, bool met) {
        Runs.push_back({{"policy", run["policy"]}, {"seed", run["seed"]}, {"value", value}, {"met", met}});
        AnyJudged = true;
        AllMet = AllMet && met;
    }
    nlohmann::json Json(const std::string& goal) const {
        return {{"goal", goal},
                {"met", AnyJudged ? nlohmann::json(AllMet) : nlohmann::json(nullptr)},
                {"runs", Runs}};
    }
};

bool Buys(const std::string& policy) {
    return policy != "idle";
}

}  // namespace

// Works on the JSON summaries alone, so the keys read here must match those SimulateOne writes. A
// run is added to a goal only when it can settle it, usually because it succeeded or played long
// enough to have failed.
nlohmann::json JudgeGoals(const nlohmann::json& runs) {
    std::map<std::string, GoalResult> goals;
    // Finish times of the winning tapper runs by seed, collected in a pass of their own because a
    // notap run may come before the tapper run it is compared with.
    std::map<std::uint64_t, double> tapperFinish;
    for (const nlohmann::json& run : runs)
        if (run.value("policy", "") == "tapper" && run.value("won", false))
            tapperFinish[run["seed"].get<std::uint64_t>()] = run["gameSeconds"].get<double>();
    for (const nlohmann::json& run : runs) {
        if (run.contains("error")) continue;
        const std::string policy = run["policy"];
        const double played = run["gameSeconds"];
        const bool won = run["won"];
        const nlohmann::json& first = run["firstRivalPassed"];
        const auto firstGoal = [&](const char* name, double limit) {
            const bool met = first.is_number() && first.get<double>() <= limit;
            // A pass within the limit settles the goal at once, while a miss needs the full time.
            // With a limit of 30, a 20-second run without a pass is left out, and one of 3600
            // seconds counts as missed.
            if (met || played >= limit) goals[name].Add(run, first, met);
        };
        if (policy == "tapper") firstGoal("first rival passed <= 30 s (tapper)", 30);
        if (policy == "notap") firstGoal("first rival passed <= 120 s (notap)", 120);
        if (policy == "tapper") {
            const nlohmann::json& starts = run["leagueStarts"];
            // The first entry is league 1 at second 0, so a second entry means league 2 was
            // reached and holds its time.
            const bool reached = starts.size() >= 2;
            if (reached || played >= 600)
                goals["league 2 in 5-10 min (tapper)"].Add(
                    run, reached ? starts[1] : nlohmann::json(nullptr),
                    reached && starts[1].get<double>() >= 300 && starts[1].get<double>() <= 600);
            // A win settles this goal even when it comes too early: one after 5 hours is added as
            // missed. Without a win, the run must have used up the 30 hours.
            if (won || played >= 30 * 3600) {
                const bool met = won && played >= 8 * 3600 && played <= 30 * 3600 && run["finalLeague"] == 24;
                goals["all 1000 levels in 8-30 h through 24 cars (tapper)"].Add(
                    run, won ? nlohmann::json(played) : nlohmann::json(nullptr), met);
            }
        }
        // Ratios exist from the third league on, since each needs two completed leagues.
        if (Buys(policy) && !run["leagueRatios"].empty()) {
            double low = 1e9, high = 0;
            for (const auto& r : run["leagueRatios"])
                low = std::min(low, r.get<double>()), high = std::max(high, r.get<double>());
            // The worst values on both sides decide, and both are stored as a pair so that the
            // report shows which bound was broken.
            goals["each league 0.8-1.5x the previous"].Add(run, {low, high}, low >= 0.8 && high <= 1.5);
        }
        if (policy == "notap") {
            goals["longest single race <= 10 min (notap)"].Add(run, run["longestRace"],
                                                               run["longestRace"].get<double>() <= 600);
            const auto tapper = tapperFinish.find(run["seed"].get<std::uint64_t>());
            // Without a win the run is judged once success is out of reach: after 90 hours, or
            // after three times the finish of the tapper with the same seed. If that tapper took
            // 40000 s, the notap run has until 120000 s.
            if (won || played >= 90 * 3600 ||
                (tapper != tapperFinish.end() && played >= 3 * tapper->second)) {
                const bool met = won && tapper != tapperFinish.end() && played <= 3 * tapper->second;
                goals["notap reaches level 1000, at least a third as fast"].Add(
                    run, won ? nlohmann::json(played) : nlohmann::json(nullptr), met);
            }
        }
        // Matches the point at which SimulateOne starts to collect the ratio; a shorter run would
        // show the initial 0 and pass without having been measured.
        if (Buys(policy) && played > 300) {
            goals["money / cheapest price <= 20 after minute 5"].Add(
                run, run["maxMoneyOverCheapestAfter5Min"],
                run["maxMoneyOverCheapestAfter5Min"].get<double>() <= 20);
            goals["no affordable upgrade for <= 2 min"].Add(run, run["longestNoAffordable"],
                                                            run["longestNoAffordable"].get<double>() <= 120);
        }
        // The floor share likewise has samples only after second 120.
        if (Buys(policy) && played > 120)
            goals["at the speed floor < 20 % after minute 2"].Add(
                run, run["floorShareAfter2Min"], run["floorShareAfter2Min"].get<double>() < 0.2);
    }
    nlohmann::json out = nlohmann::json::array();
    // The map is sorted by key, so goals come out in the order of their text, not in the order
    // they were judged.
    for (const auto& [name, result] : goals) out.push_back(result.Json(name));
    return out;
}

int RunSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const SimParseResult parsed = ParseSimulateCommandLine(args);
    if (!parsed.Run) {
        (parsed.OutputIsError ? err : out) << parsed.Output;
        return parsed.ExitCode;
    }
    const SimOptions& options = *parsed.Run;
    std::error_code ec;
    std::filesystem::create_directories(options.OutDir, ec);
    if (ec) {
        err << "heave simulate: cannot create " << options.OutDir << ": " << ec.message() << '\n';
        return 1;
    }
    // Set before the first fork so that the children inherit it and their logs do not mix with the
    // report.
    Log::SetConsoleEnabled(false);
    struct Job {
        SimPolicy Policy;
        std::uint64_t Seed;
        // Output path without extension; the child adds ".csv" and ".json", and the parent
        // rebuilds the JSON name from it.
        std::string Stem;
    };
    std::vector<Job> jobs;
    for (const SimPolicy policy : options.Policies)
        for (int i = 0; i < options.Seeds; ++i) {
            const auto seed = static_cast<std::uint64_t>(options.FirstSeed + i);
            jobs.push_back({policy, seed,
                            (std::filesystem::path(options.OutDir) /
                             (std::string(SimPolicyName(policy)) + "-seed" + std::to_string(seed)))
                                .string()});
        }
    // hardware_concurrency may return 0 when the number is unknown; at least one slot is needed,
    // or the loop below would never start a game.
    const int width =
        options.Jobs > 0 ? options.Jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // One process per game: the scene, the process-wide stand-ins and the preference store are the
    // game's own, and a crash takes only its game with it.
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    int failures = 0;
    // Blocks until some child ends and frees its slot. A child killed by a signal has no exit
    // code, so WIFEXITED is tested before WEXITSTATUS is read.
    const auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid <= 0) return;
        const auto it = running.find(pid);
        if (it == running.end()) return;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            err << "heave simulate: the game " << jobs[it->second].Stem << " failed\n";
            ++failures;
        }
        running.erase(it);
    };
    // Fills the free slots first, then waits. With a width of 2 and three jobs, it starts two,
    // reaps one, starts the third and reaps the remaining two.
    while (next < jobs.size() || !running.empty()) {
        if (next < jobs.size() && static_cast<int>(running.size()) < width) {
            // Text still buffered at the fork would be copied into the child and could be printed
            // twice.
            out.flush();
            err.flush();
            const pid_t pid = fork();
            if (pid == 0) {
                const Job& job = jobs[next];
                const nlohmann::json summary = SimulateOne(options, job.Policy, job.Seed, job.Stem + ".csv");
                // The temporary stream is closed at the end of this statement, so the file is
                // complete before _exit.
                std::ofstream(job.Stem + ".json") << summary.dump(1) << '\n';
                // _exit runs no exit handlers and flushes no stdio buffers, so that is done by
                // hand. Leaving this way also keeps the child from returning into the parent's
                // loop and starting games itself.
                std::fflush(nullptr);
                _exit(summary.contains("error") ? 1 : 0);
            }
            if (pid < 0) {
                err << "heave simulate: cannot start a game process\n";
                return 1;
            }
            // Ties the process to its job index so that reap can name the game that failed, then
            // moves on to the next job.
            running[pid] = next++;
            continue;
        }
        reap();
    }
    nlohmann::json runs = nlohmann::json::array();
    // Follows the job list rather than the order in which games ended, so the report does not
    // depend on timing.
    for (const Job& job : jobs) {
        std::ifstream file(job.Stem + ".json");
        // With exceptions switched off, a missing or broken file gives a discarded value, and that
        // run is left out of the summary.
        const nlohmann::json run = nlohmann::json::parse(file, nullptr, false);
        if (!run.is_discarded()) runs.push_back(run);
    }
    const nlohmann::json goals = JudgeGoals(runs);
    std::ofstream(std::filesystem::path(options.OutDir) / "summary.json")
        << nlohmann::json{{"runs", runs}, {"goals", goals}}.dump(1) << '\n';

    bool missed = false;
    for (const nlohmann::json& run : runs)
        out << run["policy"].get<std::string>() << " seed " << run["seed"] << ": level "
            << run.value("finalLevel", 0) << ", league " << run.value("finalLeague", 0) << " after "
            << run.value("gameSeconds", 0.0) / 3600 << " h (" << run.value("gameSecondsPerWallSecond", 0.0)
            << " game s per wall s)\n";
    for (const nlohmann::json& goal : goals) {
        const char* verdict = goal["met"].is_null()     ? "not judged"
                              : goal["met"].get<bool>() ? "met"
                                                        : "MISSED";
        // Compared with false explicitly, because a goal may hold null, which is not a miss.
        if (goal["met"] == false) missed = true;
        out << verdict << ": " << goal["goal"].get<std::string>();
        for (const nlohmann::json& run : goal["runs"])
            if (run["met"] == false)
                out << " [" << run["policy"].get<std::string>() << " seed " << run["seed"] << ": "
                    << run["value"].dump() << "]";
        out << '\n';
    }
    out << "files: " << options.OutDir << "/summary.json and one CSV per game\n";
    // A failed game gives exit code 1 even without --check, whereas missed goals affect the code
    // only when it was given.
    if (failures > 0) return 1;
    return options.Check && missed ? 1 : 0;
}

}  // namespace heave
