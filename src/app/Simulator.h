#pragma once
// `heave simulate`: many headless games played fast by scripted players, for the designer who tunes the
// default data. Each game runs in a process of its own (a game is single-threaded and owns its scene), up
// to one per core at a time; each writes a CSV of its game minutes and a summary, and the parent gathers
// the summaries, checks them against the balance goals and writes summary.json.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/SimulatedAdNetwork.h"

namespace heave {

/// How a simulated player plays.
///  - greedy: the tap meter held full; six times a game second buys the cheapest affordable upgrade, again
///    and again, until none is affordable.
///  - tapper: the tap meter held full; once a game second buys as greedy does.
///  - casual: taps in bursts (the meter held full for 20 s of every minute, then 40 s without a tap);
///    every 30 s buys as greedy does, presses every skill button and takes a card of an open skill offer.
///  - notap: never taps after the first tap that starts the game; buys as greedy every second.
///  - idle: taps once to start the game, then neither taps nor buys.
enum class SimPolicy { Greedy, Tapper, Casual, NoTap, Idle };

const char* SimPolicyName(SimPolicy policy);
std::optional<SimPolicy> ParseSimPolicy(const std::string& name);

struct SimOptions {
    std::vector<SimPolicy> Policies{SimPolicy::Tapper};
    double Hours = 1;
    int Seeds = 1;      // seeds 1 … Seeds
    int FirstSeed = 1;  // the first of them
    int Jobs = 0;       // games at the same time; 0: one per core
    std::string RemoteConfigFile;
    std::string ResourcesDir;
    std::string OutDir = "balance";
    AdMode Ads = AdMode::Never;  // no interstitial stops the play measured
    bool Check = false;          // exit code 1 when a goal that the run can judge is missed
};

struct SimParseResult {
    std::optional<SimOptions> Run;
    int ExitCode = 0;
    std::string Output;
    bool OutputIsError = false;
};

/// Parses the arguments after `simulate`.
SimParseResult ParseSimulateCommandLine(const std::vector<std::string>& args);

/// One game: plays `policy` with `seed` for the options' hours and returns its summary; the CSV of its
/// minutes goes to `csvPath`.
nlohmann::json SimulateOne(const SimOptions& options, SimPolicy policy, std::uint64_t seed,
                           const std::string& csvPath);

/// The balance goals judged on the runs' summaries (those a run can judge; the others are null).
nlohmann::json JudgeGoals(const nlohmann::json& runs);

/// `heave simulate ARGS`: runs the games, writes the files, prints the goals; returns the exit code.
int RunSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heave
