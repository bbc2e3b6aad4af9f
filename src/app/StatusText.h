#pragma once
// What the terminal tells a person, as against the state JSON a machine reads: a short summary of the
// game (`status`), the line that sums up a long `frames` or `seconds`, and the names of the buttons.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace heave {

class Scene;

/// A few lines: level and rank (and the rival's), league and the countdown to the next car, money and
/// income, the four upgrades with level, price and look, the workers by level, the tap meter.
std::string StatusText(Scene& scene);

/// Where a run stands, to say what a long run of frames brought.
struct ProgressMark {
    std::int64_t Frame = 0;
    double Time = 0;
    std::int64_t Level = 0;
    int Rank = 0;  // 0: no squad yet
    std::uint64_t Money = 0;
};
ProgressMark MarkProgress(Scene& scene);
/// "3600 frames (60 s of game time) in 2.4 s: level 3 → 5, rank 997th → 995th, money 120 → 4.5K".
std::string ProgressLine(const ProgressMark& before, const ProgressMark& after, double wallSeconds);

/// "buttons: IncomeButton, NewWorkerButton, PowerButton, MergeButton (hidden)": every button of the
/// scene by the name `click` takes, the ones a press cannot reach marked.
std::string ButtonList(Scene& scene);

}  // namespace heave
