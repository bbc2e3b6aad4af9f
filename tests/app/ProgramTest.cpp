// The program as a player or a script sees it: command line, scripts, state output, saves.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Program.h"
#include "app/Script.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/SqlitePrefStore.h"
#include "support/GameTestSupport.h"
#include "support/ProgramRun.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

using support::RunResult;

// Drives the whole game by text and checks what it answers with. Commands and options go in
// through Run or RunScript, and the exit code, the error text and one JSON line for each printed
// state, prefs, remote or ui command come back in a RunResult. Runs within one test share the save
// folder, so a second run takes up what the first one left unless the test removes the folder in
// between. The parser tests skip the game and call ParseCommandLine or ParseScript directly; the
// process, loader and kill tests start the built binary instead.
class ProgramTest : public support::ProgramRun {};

TEST(CommandLineTest, RefusesBadArgumentsWithOneLine) {
    // Each row breaks a different rule: an unknown flag, a negative count, a word for a number,
    // two run lengths at once, a frame rate of zero, a stray word and an unknown ad mode. A new
    // option with a restricted range belongs here with a value just outside it.
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-flag"}, {"--frames", "-1"}, {"--frames", "ten"},    {"--frames", "5", "--seconds", "2"},
        {"--fps", "0"},     {"stray"},          {"--ads", "sometimes"},
    };
    for (const auto& args : cases) {
        CommandLineResult result = ParseCommandLine(args);
        EXPECT_FALSE(result.Run) << args[0];
        EXPECT_EQ(result.ExitCode, 2) << args[0];
        EXPECT_TRUE(result.OutputIsError);
        // The first newline must also be the last character, so a message that runs on to a second
        // line fails here.
        EXPECT_EQ(result.Output.find('\n'), result.Output.size() - 1) << "one line: " << result.Output;
    }
    // The refusal has to repeat the offending flag, because the exit code alone would not tell a
    // user which of several arguments was refused.
    EXPECT_NE(ParseCommandLine({"--no-such-flag"}).Output.find("--no-such-flag"), std::string::npos);
}

TEST(CommandLineTest, ReadsEveryOption) {
    CommandLineResult result =
        ParseCommandLine({"--headless", "--seconds", "2.5", "--save-dir", "s", "--seed", "42", "--fps", "30",
                          "--time-scale", "2", "--script", "-", "--ads", "skip"});
    // Run holds a value only when the arguments were accepted, and the lines below read through
    // it, so the test must stop here if parsing failed.
    ASSERT_TRUE(result.Run);
    EXPECT_TRUE(result.Run->Headless);
    EXPECT_DOUBLE_EQ(*result.Run->Seconds, 2.5);
    // Frames and Seconds are both optional and exclude each other. With only --seconds given,
    // Frames must be absent rather than zero, so that the program can tell which limit applies.
    EXPECT_FALSE(result.Run->Frames);
    EXPECT_EQ(result.Run->SaveDir, "s");
    EXPECT_EQ(result.Run->Seed, 42u);
    EXPECT_EQ(result.Run->Fps, 30);
    EXPECT_FLOAT_EQ(result.Run->TimeScale, 2.0f);
    EXPECT_EQ(result.Run->ScriptFile, "-");
    EXPECT_EQ(result.Run->Ads, AdMode::Skip);
    EXPECT_EQ(ParseCommandLine({}).Run->Ads, AdMode::Sim)
        << "a player gets the network that behaves like one";
}

TEST(CommandLineTest, HelpAndVersionExitCleanly) {
    CommandLineResult version = ParseCommandLine({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // The whole output is the version and a newline, with no program name or other text, so a
    // script can take it as it is.
    EXPECT_EQ(version.Output, Application::Version() + "\n");
    CommandLineResult help = ParseCommandLine({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    // The help text is only sampled, by one option and one word, so its wording can change without
    // touching this test.
    EXPECT_NE(help.Output.find("--remote-config"), std::string::npos);
    EXPECT_NE(help.Output.find("headless"), std::string::npos);
}

TEST(ScriptTest, ParsesCommandsAndComments) {
    // The input mixes what the parser must skip with what it must keep: a comment line, a blank
    // line, leading spaces and a comment after a command. Seven lines therefore give five
    // commands.
    std::istringstream in("# warm up\nframes 10\n\n  seconds 1.5  # half a tap window\ntap\nstate\nprefs\n");
    Script script = ParseScript(in);
    ASSERT_TRUE(script.Error.empty()) << script.Error;
    ASSERT_EQ(script.Commands.size(), 5u);
    EXPECT_EQ(script.Commands[0].Type, ScriptCommand::Kind::Frames);
    EXPECT_EQ(script.Commands[0].Count, 10);
    EXPECT_EQ(script.Commands[1].Type, ScriptCommand::Kind::Seconds);
    EXPECT_DOUBLE_EQ(script.Commands[1].Seconds, 1.5);
    EXPECT_EQ(script.Commands[1].Line, 4);
    EXPECT_EQ(script.Commands[4].Type, ScriptCommand::Kind::Prefs);
}

TEST(ScriptTest, UpgradeNamesAreTakenInAnyCase) {
    const std::pair<const char*, const char*> cases[] = {{"buy income", "Income"},
                                                         {"buy NEWWORKER", "NewWorker"},
                                                         {"buy pOwEr", "Power"},
                                                         {"buy Merge", "Merge"}};
    for (const auto& [line, name] : cases) {
        // ParseScriptLine takes one line and the number to report it under, and gives back either
        // a Command or an Error, so the Command is checked before it is read.
        const ScriptLine parsed = ParseScriptLine(line, 1);
        ASSERT_TRUE(parsed.Command) << line << ": " << parsed.Error;
        EXPECT_EQ(parsed.Command->Name, name) << "the upgrade's own name, whatever was typed";
    }
    // Ignoring case must not turn into matching a beginning: "incomes" starts with a real name and
    // is still refused.
    EXPECT_FALSE(ParseScriptLine("buy incomes", 1).Command);
}

TEST(CommandLineTest, TheTerminalShowsErrorsOnlyUnlessTheLogLevelSaysOtherwise) {
    // Without --log-level the run gets the same level as with "error". The default is checked
    // apart from the table below, because the table only covers levels that are spelled out.
    EXPECT_EQ(ParseCommandLine({"--headless"}).Run->LogLevel, TerminalLog::Errors);
    const std::pair<const char*, TerminalLog> cases[] = {{"none", TerminalLog::None},
                                                         {"error", TerminalLog::Errors},
                                                         {"warning", TerminalLog::Warnings},
                                                         {"info", TerminalLog::All}};
    for (const auto& [name, level] : cases) {
        const CommandLineResult result = ParseCommandLine({"--headless", "--log-level", name});
        ASSERT_TRUE(result.Run) << name << ": " << result.Output;
        EXPECT_EQ(result.Run->LogLevel, level) << name;
    }
    const CommandLineResult loud = ParseCommandLine({"--log-level", "loud"});
    EXPECT_EQ(loud.ExitCode, 2);
    // The refusal lists the accepted words, so adding a level means changing this text together
    // with the table above.
    EXPECT_NE(loud.Output.find("none, error, warning or info"), std::string::npos) << loud.Output;
    EXPECT_TRUE(ParseCommandLine({"--strict"}).Run->Strict);
}

TEST(ScriptTest, NamesTheLineThatDoesNotParse) {
    // Each pair is a bad line and a piece of the message it must cause. The pieces separate a
    // missing or extra argument ("takes one number") from one that does not read as the right kind
    // ("not a whole number"), so the two checks cannot be swapped unnoticed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump", "unknown command 'jump'"},
        {"frames", "takes one number"},
        {"frames 1 2", "takes one number"},
        {"frames -3", "not a whole number"},
        {"frames 2.5", "not a whole number"},
        {"seconds nan", "not a number of seconds"},
        {"tap now", "takes no argument"},
        {"fall down", "takes no argument"},
        {"click", "takes one name"},
        {"buy Speed", "no upgrade type"},
        {"autotap maybe", "takes on or off"},
        {"money -5", "not an amount of money"},
        {"scroll", "a number of cells"},
        {"scroll 1.5", "not a whole number of cells"},
        {"scroll 99999999", "not a whole number of cells"},
        {"quit", "unknown command 'quit'"},  // only the terminal mode has quit
        {"ads sometimes", "no ad mode"},
        {"ads", "takes sim, always, never, skip or fail"},
        {"ad later", "no end of an ad"},
    };
    for (const auto& [line, reason] : cases) {
        // A valid first line goes before the bad one. It shows that the error carries the real
        // line number, 2, and that one bad line leaves no commands at all, not even the good one
        // before it.
        std::istringstream in("frames 1\n" + line + "\n");
        Script script = ParseScript(in);
        EXPECT_TRUE(script.Commands.empty()) << line;
        EXPECT_NE(script.Error.find("line 2: "), std::string::npos) << script.Error;
        EXPECT_NE(script.Error.find(reason), std::string::npos) << script.Error;
    }
}

// The leaderboard strip in the state: hidden while it sets up (a scroll then moves nothing and says so),
// then the player's cell at the squad's rank among the opponents in view; a scroll moves it by cells, as
// a drag would, back and forth.
TEST_F(ProgramTest, TheLeaderboardIsInTheStateAndScrollsByCells) {
    // The first scroll comes after a single frame, while the strip is still setting up. The five
    // seconds after the first state give it time to finish before the scrolls that must work.
    RunResult result =
        RunScript("frames 1\nscroll 2\nstate\nseconds 5\nstate\nscroll 3\nstate\nscroll -4\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    EXPECT_NE(result.Err.find("line 2: the leaderboard is not shown"), std::string::npos) << result.Err;
    const std::vector<nlohmann::json> lines = result.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[0]["leaderboard"]["shown"]);
    const nlohmann::json& ready = lines[1]["leaderboard"];
    EXPECT_TRUE(ready["shown"]);
    EXPECT_FALSE(ready["animating"]);
    EXPECT_EQ(ready["rank"], lines[1]["squad"]["rank"]);
    EXPECT_EQ(ready["playerRank"], 1000);
    // The five cells run from 997 to 1001 inclusive. The two later scrolls move this window from
    // wherever it stands: 997 + 3 = 1000, then 1000 - 4 = 996.
    EXPECT_EQ(ready["first"], 997);
    EXPECT_EQ(ready["last"], 1001);
    ASSERT_EQ(ready["cells"].size(), 5u);
    EXPECT_EQ(ready["cells"][2], (nlohmann::json{{"rank", 1000}, {"name", "YOU"}}));
    EXPECT_EQ(lines[2]["leaderboard"]["first"], 1000);
    EXPECT_EQ(lines[3]["leaderboard"]["first"], 996);
}

// A scripted race: the squad passes its rivals, and each pass plays the strip's animation; whenever none
// runs, the player's cell shows the squad's rank and sits at that rank among the opponents in view.
TEST_F(ProgramTest, PassesInAScriptedRaceEndWithThePlayersCellAtTheNewRank) {
    std::string script = "buy NewWorker\nbuy NewWorker\nautotap on\n";
    // 200 steps of 0.15 s make 30 s of play. The short step matters, because a pass is only
    // noticed if some state is printed while its animation runs.
    for (int i = 0; i < 200; ++i) script += "seconds 0.15\nstate\n";
    RunResult result = RunScript(script, {"--remote-config", support::ReferenceTuningFile()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    bool animated = false;
    int settled = 0, lowest = 1000;
    for (const nlohmann::json& state : result.Lines()) {
        const nlohmann::json& board = state["leaderboard"];
        const int rank = state["squad"]["rank"];
        animated = animated || board["animating"].get<bool>();
        // While the strip is setting up or animating, its cells may lag behind the squad's rank,
        // so such states count for the animated flag but are left out of the comparison.
        if (!board["initialized"] || board["animating"]) continue;
        ++settled;
        lowest = std::min(lowest, rank);
        ASSERT_EQ(board["rank"], rank) << state.dump();
        ASSERT_EQ(board["playerRank"], rank);
        const nlohmann::json you = {{"rank", rank}, {"name", "YOU"}};
        const nlohmann::json& cells = board["cells"];
        const auto at = std::find(cells.begin(), cells.end(), you);
        // The iterator is read and stepped from below, so a missing player's cell must end the
        // test here instead of reading past the cells.
        ASSERT_NE(at, cells.end()) << board.dump();
        // The opponents on either side read on in order around it.
        if (at != cells.begin()) {
            EXPECT_EQ((*(at - 1))["rank"], rank - 1) << board.dump();
        }
        // The player's cell can be the first or the last one in view, in which case there is no
        // neighbour on that side to compare.
        if (at + 1 != cells.end()) {
            EXPECT_EQ((*(at + 1))["rank"], rank + 1) << board.dump();
        }
    }
    EXPECT_TRUE(animated) << "the race passed no rival";
    EXPECT_GT(settled, 0);
    // The squad starts at rank 1000 and a pass lowers the number. Without this check the loop
    // could succeed on states from before the first pass alone, which would say nothing about the
    // cell after an animation.
    EXPECT_LT(lowest, 1000) << "a settled state after a pass";
}

TEST_F(ProgramTest, BadScriptLineStopsBeforeAnythingRuns) {
    RunResult result = RunScript("frames 5\nstate\nfly away\n");
    EXPECT_EQ(result.Code, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("line 3"), std::string::npos);
    EXPECT_FALSE(fs::exists(SaveDir())) << "nothing may run, not even the save";
}

TEST_F(ProgramTest, FramesPrintTheStateAtExit) {
    RunResult result = Run({"--headless", "--frames", "30", "--save-dir", SaveDir()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<nlohmann::json> lines = result.Lines();
    // Without a script nothing asks for a state, so the single line is the one printed when the
    // frame limit ends the run.
    ASSERT_EQ(lines.size(), 1u) << result.Out;
    const nlohmann::json& state = lines[0];
    EXPECT_EQ(state["frame"], 30);
    // 30 frames make half a second, so a headless frame stands for 1/60 s of game time when no
    // --fps is given, however fast the machine runs it.
    EXPECT_NEAR(state["time"].get<double>(), 0.5, 1e-4);
    EXPECT_EQ(state["levelIndex"], 0);
    // level is the number shown to the player and runs one ahead of levelIndex, which counts from
    // zero and is what the save holds.
    EXPECT_EQ(state["level"], 1);
    EXPECT_EQ(state["tap"]["state"], "CalmMode");
    EXPECT_EQ(state["tap"]["progress"], 0);
    EXPECT_EQ(state["tap"]["autoTap"], false);
    EXPECT_TRUE(fs::exists(fs::path(SaveDir()) / "prefs.db"));
}

TEST_F(ProgramTest, ScriptDrivesTheTapMeter) {
    // Default window 1 s and one point per frame: 20 frames after a tap the meter reads 20.
    RunResult result = RunScript("frames 2\ntap\nframes 20\nstate\nseconds 1.5\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<nlohmann::json> lines = result.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["tap"]["state"], "Progress");
    // The tolerance is one point, which at one point per frame is one frame, so it does not matter
    // whether the frame of the tap itself counts.
    EXPECT_NEAR(lines[0]["tap"]["progress"].get<double>(), 20, 1.01);
    EXPECT_EQ(lines[1]["tap"]["state"], "CalmMode");
    EXPECT_EQ(lines[1]["tap"]["progress"], 0);
}

TEST_F(ProgramTest, AutoTapHoldsRushUntilSwitchedOff) {
    // 1.2 s after switching off is a little more than the one-second press window, so the last
    // automatic tap has run out and rush must be over by the second state.
    RunResult result = RunScript("autotap on\nseconds 3\nstate\nautotap off\nseconds 1.2\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<nlohmann::json> lines = result.Lines();
    EXPECT_EQ(lines.at(0)["tap"]["state"], "RushMode");
    EXPECT_EQ(lines.at(0)["tap"]["autoTap"], true);
    EXPECT_EQ(lines.at(1)["tap"]["state"], "CalmMode") << "rush ends one press window after auto tap stops";
}

TEST_F(ProgramTest, TappingEverySecondReachesRush) {
    std::string script;
    // A gap of 0.9 s stays just inside the one-second window, so the meter keeps filling from one
    // tap to the next. The state is read 0.9 s after the third tap, before that window closes too.
    for (int i = 0; i < 3; ++i) script += "tap\nseconds 0.9\n";
    script += "state\n";
    RunResult result = RunScript(script);
    ASSERT_EQ(result.Code, 0) << result.Err;
    EXPECT_EQ(result.Lines().at(0)["tap"]["state"], "RushMode");
}

TEST_F(ProgramTest, RemoteConfigChangesTuningAndABadFileFallsBack) {
    // The key ends in the program's version, so it is put together from Application::Version()
    // here. A fixed version in the text would stop matching at the next release, and the run would
    // fall back to the default speed.
    const fs::path fast = Write("fast.json", R"({"userTag": "fast", "values": {"progression_speed_v)" +
                                                 Application::Version() + R"(": 200}})");
    RunResult tuned = RunScript("tap\nframes 2\nstate\n", {"--remote-config", fast.string()});
    ASSERT_EQ(tuned.Code, 0) << tuned.Err;
    // Two frames at the default speed would leave the meter in Progress, as the fallback run below
    // shows. Reaching rush that soon proves that the 200 from the file was used.
    EXPECT_EQ(tuned.Lines().at(0)["tap"]["state"], "RushMode");

    const fs::path broken = Write("broken.json", "{\"values\": ");
    std::vector<std::string> errors;
    // The run happens in this process, so its log messages reach a listener added here. The filter
    // keeps only errors naming the file, and other messages of the run do not disturb the count.
    Connection listener =
        Log::MessageReceived.Add([&errors](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error && text.find("broken.json") != std::string::npos)
                errors.push_back(text);
        });
    RunResult fallback = RunScript("tap\nframes 2\nstate\n", {"--remote-config", broken.string()});
    // The listener holds a reference to the local errors vector, so it has to be removed before
    // the test ends; a later message would otherwise write to a vector that is gone.
    Log::MessageReceived.Remove(listener);
    ASSERT_EQ(fallback.Code, 0) << fallback.Err;
    EXPECT_EQ(fallback.Lines().at(0)["tap"]["state"], "Progress") << "defaults apply";
    EXPECT_EQ(errors.size(), 1u) << "one clear error line names the file";
}

TEST_F(ProgramTest, SameSeedAndScriptGiveTheSameRun) {
    const std::string script =
        "tap\nseconds 0.5\ntap\nframes 17\nstate\nseconds 3\ntap\nframes 40\nstate\nprefs\n";
    RunResult first = RunScript(script, {"--seed", "7"});
    // The second run must start from nothing as the first did. With the save left in place it
    // would resume the first run's progress, and the outputs would differ for a reason unrelated
    // to the seed.
    fs::remove_all(SaveDir());
    RunResult second = RunScript(script, {"--seed", "7"});
    ASSERT_EQ(first.Code, 0) << first.Err;
    EXPECT_EQ(first.Out, second.Out);
    // Two states and one prefs line were asked for. The count keeps two equally empty or cut-off
    // outputs from passing as the same run.
    EXPECT_EQ(first.Lines().size(), 3u);
}

TEST_F(ProgramTest, PrefsPrintTheStore) {
    {
        // The inner block ends the store's life before the game runs, so the save is written and
        // let go of by the time the program opens the same folder.
        auto store = SqlitePrefStore::Open(SaveDir());
        store->SetInt("level", 4);
        store->SetString("note", "kept");
        ASSERT_TRUE(store->Save());
    }
    RunResult result = RunScript("prefs\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<nlohmann::json> lines = result.Lines();
    EXPECT_EQ(lines.at(0)["level"], 4);
    EXPECT_EQ(lines.at(0)["note"], "kept");
    // The stored 4 is the zero-based index, so the state reports level 5.
    EXPECT_EQ(lines.at(1)["level"], 5);
}

// `set` stores a preference typed as it reads: a save set up in one run is the next run's game.
TEST_F(ProgramTest, SetStoresTypedPreferencesForTheNextRun) {
    // The form of the text decides the type: 41 and 0.5 become numbers, 7 in quotes becomes a
    // text, and the object is kept as text too.
    RunResult setup = RunScript(
        "set level 41\n"
        "set ratio 0.5\n"
        "set note \"7\"\n"
        "set player_pref {\"Characters\": [2, 3]}\n"
        "prefs\n");
    ASSERT_EQ(setup.Code, 0) << setup.Err;
    const nlohmann::json prefs = setup.Lines().at(0);
    EXPECT_EQ(prefs["level"], 41);
    EXPECT_EQ(prefs["ratio"], 0.5);
    EXPECT_EQ(prefs["note"], "7") << "a quoted number stays a text";
    // The object comes back character for character, with its spaces, so it was stored as typed
    // and not parsed and written out again.
    EXPECT_EQ(prefs["player_pref"], R"({"Characters": [2, 3]})");

    RunResult next = RunScript("frames 2\nstate\n");
    ASSERT_EQ(next.Code, 0) << next.Err;
    const nlohmann::json state = next.Lines().at(0);
    EXPECT_EQ(state["level"], 42);
    // The stored list names two characters and the next run has two workers, which shows that the
    // game itself reads the value set by the script, not only the prefs command.
    EXPECT_EQ(state["workers"].size(), 2u);

    EXPECT_EQ(RunScript("set level\n").Code, 2) << "a key without a value is a bad line";
}

// `fall` lets the player squad's foreman go: its ragdoll tumbles and it lies on the road while the squad
// pulls on.
TEST_F(ProgramTest, FallLetsTheForemanGoWhileTheSquadPullsOn) {
    RunResult result = RunScript("frames 10\nstate\nfall\nseconds 4\nstate\n",
                                 {"--remote-config", support::ReferenceTuningFile()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<nlohmann::json> lines = result.Lines();
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json& standing = lines[0]["character"];
    EXPECT_EQ(standing["ragdoll"], false);
    // The standing height is checked first, so that the fall below 0.45 after four seconds is a
    // real drop and not a foreman who was low from the start.
    EXPECT_NEAR(standing["y"].get<double>(), 0.875, 1e-3);
    const nlohmann::json& fallen = lines[1]["character"];
    EXPECT_EQ(fallen["ragdoll"], true);
    EXPECT_LT(fallen["y"].get<double>(), 0.45) << "lying on the road";
    // The squad must be more than five units ahead, which rules out both a squad that stopped with
    // its foreman and a ragdoll dragged along behind it.
    EXPECT_GT(lines[1]["squad"]["z"].get<double>(), fallen["z"].get<double>() + 5) << "left behind";
}

// `remote` says which remote values the game read, under which service key, and what it got.
TEST_F(ProgramTest, RemotePrintsEveryValueTheGameRead) {
    const std::string key = "progression_speed_v" + Application::Version();
    const fs::path fast = Write("fast.json", R"({"values": {")" + key + R"(": 200}})");
    RunResult result = RunScript("frames 1\nremote\n", {"--remote-config", fast.string()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    const nlohmann::json reads = result.Lines().at(0);
    ASSERT_TRUE(reads.contains("PROGRESSION_SPEED"));
    EXPECT_EQ(reads["PROGRESSION_SPEED"]["serviceKey"], key);
    // The game asks for PROGRESSION_SPEED, while the service knows it under a key with the version
    // added. The output shows both, and this checks the second.
    EXPECT_EQ(reads["PROGRESSION_SPEED"]["value"], 200);
    EXPECT_EQ(reads["PROGRESSION_SPEED"]["fromService"], true);
    ASSERT_TRUE(reads.contains("INCREMENTAL_DATAS"));
    // The file holds a single value. Anything else the game reads must still be listed, marked as
    // not coming from the service.
    EXPECT_EQ(reads["INCREMENTAL_DATAS"]["fromService"], false) << "the default document applies";
}

TEST_F(ProgramTest, MoneyAndPurchasesSurviveTheNextRun) {
    RunResult first =
        RunScript("frames 1\nmoney 100\nbuy NewWorker\nbuy Power\nbuy Merge\nbuy Merge\nstate\n");
    ASSERT_EQ(first.Code, 0) << first.Err;
    const nlohmann::json before = first.Lines().at(0);
    // One worker at 4 leaves at most 96 of the 100. The check below asks for less than that, so
    // Power must have been paid for as well, without fixing its price here.
    const int spent = before["upgrades"]["NewWorker"]["level"].get<int>() * 4;  // the first worker's price
    EXPECT_EQ(before["upgrades"]["NewWorker"]["level"], 1);
    EXPECT_EQ(before["upgrades"]["Power"]["level"], 1);
    EXPECT_LT(before["money"].get<int>(), 100 - spent);
    EXPECT_GT(before["upgrades"]["NewWorker"]["price"].get<int>(), 4) << "prices rise with the level";

    RunResult broke = RunScript(
        "frames 1\nstate\nmoney 0\nbuy Income\nbuy Income\nbuy Income\nbuy Income\nbuy Income\nstate\n");
    ASSERT_EQ(broke.Code, 0) << broke.Err;
    const nlohmann::json again = broke.Lines().at(0);
    // This state is printed after one frame, before the script of this run touches the money, so
    // it shows what the save brought back and no income has been added yet.
    EXPECT_EQ(again["money"], before["money"]);
    EXPECT_EQ(again["upgrades"], before["upgrades"]);
    EXPECT_NE(broke.Err.find(": Income costs "), std::string::npos)
        << "money runs out, the script goes on: " << broke.Err;
    // Five purchases are more than the wallet allows. In the end it must hold less than the next
    // Income price, so buying stopped for lack of money and not earlier.
    const nlohmann::json after = broke.Lines().at(1);
    EXPECT_LT(after["money"].get<int>(), after["upgrades"]["Income"]["price"].get<int>())
        << "bought while affordable";
}

// A fresh save: one level-0 worker and no money; income every two seconds; what was bought and earned is
// there again in the next run.
TEST_F(ProgramTest, FreshSquadEarnsAndComesBack) {
    // The states are set around the first payment: one after the first frame, one at about 1.9 s
    // and one at about 2.1 s. The money must be zero in the first two and positive in the third.
    RunResult first = RunScript(
        "frames 1\nstate\nseconds 1.9\nstate\nseconds 0.2\nstate\nmoney 20\nbuy NewWorker\n"
        "frames 30\nstate\n");
    ASSERT_EQ(first.Code, 0) << first.Err;
    std::vector<nlohmann::json> lines = first.Lines();
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(lines[0]["workers"].size(), 1u);
    EXPECT_EQ(lines[0]["workers"][0]["level"], 0);
    EXPECT_EQ(lines[0]["workers"][0]["area"], 0);
    EXPECT_EQ(lines[0]["money"], 0);
    EXPECT_EQ(lines[1]["money"], 0) << "no income before two seconds";
    EXPECT_GT(lines[2]["money"].get<int>(), 0) << "the first payment at two seconds";
    EXPECT_EQ(lines[3]["workers"].size(), 2u);
    EXPECT_GT(lines[3]["squad"]["z"].get<double>(), 0) << "the squad pulls its vehicle";
    // The top bar shows what the wallet holds: a plain zero at 0, then the amount.
    EXPECT_EQ(lines[0]["topBar"]["money"], "0");
    EXPECT_EQ(lines[2]["topBar"]["money"], std::to_string(lines[2]["money"].get<int>()));
    EXPECT_NE(lines[3]["topBar"]["income"].get<std::string>().find(" / SEC"), std::string::npos);

    RunResult second = RunScript("frames 1\nstate\n");
    ASSERT_EQ(second.Code, 0) << second.Err;
    const nlohmann::json again = second.Lines().at(0);
    EXPECT_EQ(again["money"], lines[3]["money"]);
    EXPECT_EQ(again["upgrades"], lines[3]["upgrades"]);
    // The list is compared whole, so a worker that came back with another level or in another area
    // fails, not only a missing one.
    EXPECT_EQ(again["workers"], lines[3]["workers"]);
}

TEST_F(ProgramTest, PastTheLastLevelTheGameIsWon) {
    {
        auto store = SqlitePrefStore::Open(SaveDir());
        store->SetInt("level", 1000);
        ASSERT_TRUE(store->Save());
    }
    RunResult result = RunScript("frames 40\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    const nlohmann::json state = result.Lines().at(0);
    const std::vector<std::string> screens = state["screens"];
    // The state gives the screens both as a list and as the one in front. The success screen has
    // to be in the list and also be the front one, so another screen lying over it would fail the
    // next check.
    EXPECT_NE(std::find(screens.begin(), screens.end(), "SuccessCanvasController"), screens.end())
        << state["screens"];
    EXPECT_EQ(state["screen"], "SuccessCanvasController");
    EXPECT_EQ(state["levelIndex"], 1000) << "the level index stays at the end of the game";
}

// The success screen's button starts the game over: level 1, the bonus in the wallet, the passed-rival
// total kept, the upgrades and the squad as on a fresh install.
TEST_F(ProgramTest, TheSuccessScreenRestartsTheGameWithItsBonus) {
    {
        // Each value planted here has its counterpart after the restart: the level goes to 0, the
        // 777 is replaced by the bonus, Power drops from 7 to 0 and the sound is on again. The
        // rival total alone carries over, from 4321 to 4322.
        auto store = SqlitePrefStore::Open(SaveDir());
        store->SetInt("level", 999);
        store->SetInt("TOTAL_RIVAL_PREF", 4321);
        store->SetString("playerMoneyPref", "777");
        store->SetInt("Power_pref", 7);
        store->SetInt("Sound", 0);
        ASSERT_TRUE(store->Save());
    }
    // The first 40 frames bring up the success screen so that its button can be clicked, and the
    // next 40 let the new game start before its state is read.
    RunResult result = RunScript("frames 40\nstate\nclick PlayAgainButton\nframes 40\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    const nlohmann::json won = result.Lines().at(0);
    EXPECT_EQ(won["screen"], "SuccessCanvasController");
    const nlohmann::json again = result.Lines().at(1);
    EXPECT_EQ(again["levelIndex"], 0);
    EXPECT_EQ(again["level"], 1);
    EXPECT_EQ(again["money"], 500000) << "the old wallet is gone; the bonus is what there is";
    EXPECT_EQ(again["upgrades"]["Power"]["level"], 0);
    EXPECT_EQ(again["totalRivals"], 4322) << "kept, and the first level of the new game counted";
    EXPECT_EQ(again["squad"]["rank"], 1000);
    EXPECT_TRUE(again["squad"]["raceStarted"]);
    EXPECT_TRUE(again["settings"]["sound"]) << "the switches go back to on with the rest of the save";
    EXPECT_EQ(again["screen"], "IntroCanvasController") << "a fresh start asks for the first tap again";
}

// A scripted minute of play, drawn off screen: the picture shows the road and the squads, and the
// panel's prices are drawn as text.
TEST_F(ProgramTest, ScreenshotOfAScriptedMinute) {
    std::string script = "autotap on\n";
    // Many of these purchases will be refused for lack of money. That is fine without --strict,
    // where a refused purchase leaves a message and the script goes on.
    for (int second = 0; second < 60; ++second) script += "buy NewWorker\nbuy Power\nbuy Income\nseconds 1\n";
    const fs::path picture = m_dir / "minute.png";
    RunResult result = RunScript(script, {"--screenshot", picture.string()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    SDL_Surface* loaded = IMG_Load(picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The file may load in another pixel layout. Converting it gives four bytes for each pixel,
    // which the Uint32 reads below depend on.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    auto pixel = [image](int x, int y) {
        // pitch is the length of a row in bytes and can include padding, so the row offset comes
        // from pitch / 4 and not from the width.
        return static_cast<const Uint32*>(image->pixels)[y * (image->pitch / 4) + x];
    };
    std::set<Uint32> whole, panel;
    // Every second pixel in both directions is enough to count colours and reads a quarter of the
    // picture.
    for (int y = 0; y < image->h; y += 2)
        for (int x = 0; x < image->w; x += 2) {
            whole.insert(pixel(x, y));
            // Only the lowest fifth counts as the panel: in a picture 1000 pixels high, the rows
            // below 800. If the layout moves the panel higher, this bound has to move with it.
            if (y > image->h * 4 / 5) panel.insert(pixel(x, y));
        }
    EXPECT_GE(whole.size(), 8u) << "neither blank nor uniform";
    // Anti-aliased glyphs bring many shades; flat button and road colours bring few.
    EXPECT_GE(panel.size(), 20u) << "the panel's texts are drawn";
    SDL_FreeSurface(image);
}

// Runs `program` with `arguments` through the shell as a process of its own: what it wrote on its error
// stream, and its exit code. `environment` goes before the command (VARIABLE=value).
std::string RunProgram(const std::string& program, const std::string& arguments, int& code,
                       const std::string& environment = "") {
    // The order of the redirections matters: the error stream is first pointed at the pipe, and
    // only then is standard output sent to /dev/null. The other way round both would be discarded.
    // Only the program's path is quoted; the shell splits the arguments at spaces, so paths among
    // them must contain none.
    const std::string command = fmt::format("{} '{}' {} 2>&1 >/dev/null", environment, program, arguments);
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    // The code starts at -1, so a caller that expects 0 or 1 also fails when the pipe could not be
    // opened.
    code = -1;
    if (!pipe) return output;
    char buffer[4096];
    // The output is read to its end before pclose waits for the process. Waiting first could hang,
    // since a long loader report fills the pipe and blocks the writer.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = pclose(pipe);
    // An exit code exists only if the process ended by itself; one ended by a signal gives -1.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// What the dynamic loader opened for such a run: LD_DEBUG=files names each library it opens.
std::string LibrariesOpened(const std::string& program, const std::string& arguments, int& code) {
    // The dynamic loader writes this report to the error stream, the one RunProgram collects, so
    // the text also holds whatever the program itself wrote there.
    return RunProgram(program, arguments, code, "LD_DEBUG=files");
}

// A run without a window or a screenshot never reads the window libraries from disk, so it neither
// starts SDL's video nor its audio, nor pays for loading them.
TEST_F(ProgramTest, RunsWithoutAViewLoadNoWindowLibrary) {
    // The second case leaves out --headless: a limited run without a screenshot needs no view
    // either.
    for (const std::string arguments : {"--headless --frames 1", "--frames 1", "--headless --seconds 1"}) {
        int code = -1;
        const std::string opened =
            LibrariesOpened(HEAVE_BINARY, arguments + " --save-dir " + SaveDir(), code);
        EXPECT_EQ(code, 0) << arguments;
        // The checks below succeed when a name is not found, which an empty report would satisfy
        // too. Finding the C library first proves that there was a report to search.
        EXPECT_NE(opened.find("file=libc.so"), std::string::npos) << "the loader's report was read";
        for (const char* library : {"libSDL2", "heave-view.so", "libX11", "libGL"})
            EXPECT_EQ(opened.find(library), std::string::npos) << arguments << " opened " << library;
    }
    // The counterpart to the loop above: with a screenshot the module does appear in the report,
    // so its absence there means it was not loaded and not that the name is never printed.
    int code = -1;
    const std::string opened = LibrariesOpened(
        HEAVE_BINARY, "--frames 1 --screenshot " + (m_dir / "shot.png").string() + " --save-dir " + SaveDir(),
        code);
    EXPECT_EQ(code, 0);
    EXPECT_NE(opened.find("heave-view.so"), std::string::npos) << "a screenshot loads the view";
}

// A program whose view module is missing says so in one line when asked for a picture, keeps the run's
// progress, and plays headless as ever.
TEST_F(ProgramTest, AMissingViewIsOneClearLine) {
    const fs::path installed = fs::path(HEAVE_BINARY).parent_path() / "heave-view.so";
    const fs::path program = m_dir / "bin" / "heave";
    fs::create_directories(program.parent_path());
    // The program is copied without its module into a folder of its own. The search starts from
    // where the program lies, so the build's own module is not found and need not be moved away.
    fs::copy_file(HEAVE_BINARY, program);
    fs::permissions(program, fs::perms::owner_all);
    ASSERT_TRUE(fs::exists(installed)) << "the build puts the module beside the program";
    // The copy finds no module beside it, nor in ../lib/heave; an installation elsewhere would do.
    const std::string save = " --save-dir " + SaveDir();
    int code = -1;
    const std::string err =
        RunProgram(program.string(),
                   fmt::format("--frames 30 --screenshot {}{}", (m_dir / "shot.png").string(), save), code);
    // Whether a module is installed where the copy looks depends on the machine. The run then has
    // a view after all, and there is nothing to test.
    if (err.find("Cannot load the view") == std::string::npos)
        GTEST_SKIP() << "a view module is installed where the copy looks: " << err;
    EXPECT_EQ(code, 1);
    // rfind with position 0 can only match at the very beginning, so this asks whether the message
    // starts with the text. The folders listed after it differ from machine to machine and are
    // left open.
    EXPECT_EQ(err.rfind("heave: Cannot load the view: no heave-view.so in ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(fs::exists(m_dir / "shot.png"));

    RunProgram(program.string(), "--headless --frames 1" + save, code);
    EXPECT_EQ(code, 0) << "headless needs no view";
}

// The scene template of the game with a small panel added: one button that works, one that is locked.
fs::path ResourcesWithPanel(const fs::path& dir) {
    const fs::path root = dir / "resources";
    // The whole tree is copied so that the edit below does not touch the source resources.
    // Existing files are not overwritten but cause an error, so call this once for each folder.
    fs::copy(HEAVE_SOURCE_RESOURCES, root, fs::copy_options::recursive);
    nlohmann::json layout = nlohmann::json::parse(std::ifstream(root / "templates" / "scene.json"));
    // Builds one button in the template's form. The label is a child object whose text is the
    // button's name, which is why the test can expect "Shop" as the text of Shop. The x offset
    // keeps the two buttons from overlapping: they are 300 wide and stand 400 apart.
    auto button = [](const char* name, bool interactable, float x) {
        return nlohmann::json{
            {"name", name},
            {"components",
             {{{"type", "RectTransform"}, {"sizeDelta", {300, 120}}, {"anchoredPosition", {x, -700}}},
              {{"type", "Image"}, {"picture", "btn"}},
              {{"type", "Button"}, {"interactable", interactable}}}},
            {"children",
             {{{"name", std::string(name) + "Label"},
               {"components", {{{"type", "Text"}, {"text", name}}}}}}}};
    };
    layout["objects"].push_back({{"name", "Panel"},
                                 {"components", {{{"type", "Canvas"}}}},
                                 {"children", {button("Shop", true, -200), button("Locked", false, 200)}}});
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller hands the folder to the game.
    std::ofstream(root / "templates" / "scene.json") << layout.dump(2);
    return root;
}

TEST_F(ProgramTest, ClickPressesButtonsByName) {
    const std::string resources = ResourcesWithPanel(m_dir).string();
    RunResult result =
        RunScript("ui\nclick Shop\nclick Locked\nframes 1\nstate\n", {"--resources", resources});
    ASSERT_EQ(result.Code, 0) << result.Err;
    std::vector<nlohmann::json> lines = result.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Both start as null and become objects only when a button of that name is listed, so the
    // assertion below catches a missing button before its members are read.
    nlohmann::json shop, locked;
    for (const nlohmann::json& button : lines[0]["buttons"]) {
        if (button["name"] == "Shop") shop = button;
        if (button["name"] == "Locked") locked = button;
    }
    ASSERT_TRUE(shop.is_object() && locked.is_object()) << lines[0];
    EXPECT_EQ(shop["interactable"], true);
    EXPECT_EQ(shop["text"], "Shop");
    EXPECT_EQ(locked["interactable"], false);
    EXPECT_EQ(result.Err.find("'Shop'"), std::string::npos) << "a working button takes the press quietly";
    EXPECT_NE(result.Err.find("heave: line 3: Locked is locked\n"), std::string::npos) << result.Err;
    // Only the frames command moves the game on. Neither ui nor the two clicks advance the frame
    // count.
    EXPECT_EQ(lines[1]["frame"], 1) << "the script went on after the locked button";

    RunResult missing = RunScript("click Nowhere\nstate\n", {"--resources", resources});
    // A name that no button has ends the script with code 2 even without --strict, unlike a locked
    // button, which is only reported.
    EXPECT_EQ(missing.Code, 2);
    EXPECT_NE(missing.Err.find("no button is named 'Nowhere'"), std::string::npos) << missing.Err;
    EXPECT_EQ(missing.Out, "") << "nothing after the failing line runs";
}

// A purchase or a press that does nothing says why on one line; a script goes on (exit code 0) unless it
// is run with --strict.
TEST_F(ProgramTest, PurchasesThatDoNothingSayWhy) {
    std::string script = "frames 1\nbuy power\nclick mergebutton\nmoney 100000000\nframes 5\n";
    // The squad starts with one worker, so 11 purchases bring it to its full 12. The frames
    // between them give each new worker half a second to settle in.
    for (int worker = 1; worker < 12; ++worker) script += "buy NewWorker\nframes 30\n";
    script += "buy newworker\nbuy merge\nbuy merge\nstate\n";
    const RunResult result = RunScript(script, {"--remote-config", support::ReferenceTuningFile()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    // The newline is part of what is searched for, so the message must end where the expected text
    // ends and cannot carry anything after it.
    const auto said = [&](const std::string& line) {
        return result.Err.find(line + "\n") != std::string::npos;
    };
    EXPECT_TRUE(said("heave: line 2: Power costs 6, you have 0")) << result.Err;
    EXPECT_TRUE(said("heave: line 3: Merge is hidden: nothing to merge")) << result.Err;
    EXPECT_TRUE(said("heave: line 28: the squad is full")) << result.Err;
    EXPECT_TRUE(said("heave: line 30: a merge is running")) << result.Err;
    ASSERT_EQ(result.Lines().size(), 1u);
    EXPECT_EQ(result.Lines()[0]["upgrades"]["NewWorker"]["level"], 11) << "the twelfth worker was refused";
    EXPECT_EQ(result.Lines()[0]["upgrades"]["Merge"]["level"], 1) << "the second merge was refused";

    // The first run leaves a save with a large wallet, in which Power would be affordable and the
    // strict run would have nothing to refuse.
    fs::remove_all(SaveDir());
    const RunResult strict = RunScript("frames 1\nbuy Power\nstate\n",
                                       {"--strict", "--remote-config", support::ReferenceTuningFile()});
    EXPECT_EQ(strict.Code, 2);
    EXPECT_NE(strict.Err.find("heave: line 2: Power costs 6, you have 0"), std::string::npos) << strict.Err;
    EXPECT_EQ(strict.Out, "") << "a strict script stops at the purchase that did nothing";
}

// The terminal mode explains itself: help says what each command does and names the buttons, status
// sums the game up for a person, and a refused purchase says why without a line number.
TEST_F(ProgramTest, TheTerminalModeExplainsItself) {
    std::string input = "frames 2\nhelp\nstatus\nbuy Power\nclick incomebutton\nmoney 1500\nstatus\n";
    input += "money 100000000\n";
    for (int worker = 1; worker < 12; ++worker) input += "buy NewWorker\nframes 30\n";
    input += "status\nquit\n";
    // No --script is given, so the commands come from the input text as if typed, and quit ends
    // the session.
    const RunResult result = Run(
        {"--headless", "--save-dir", SaveDir(), "--remote-config", support::ReferenceTuningFile()}, input);
    ASSERT_EQ(result.Code, 0) << result.Err;
    for (const char* line : {"  buy TYPE ", "  status ", "  quit ", "buttons: IncomeButton, NewWorkerButton"})
        EXPECT_NE(result.Out.find(line), std::string::npos) << line << " in\n" << result.Out;
    EXPECT_NE(result.Out.find("MergeButton (hidden)"), std::string::npos) << result.Out;
    // The lines come from three status calls: on a fresh start, after 1500 in money and with a
    // full squad. Power is shown as LVL 1 before it was ever bought, while the state counts its
    // level from 0.
    for (const char* line :
         {"level 1, rank 1000th; rival 999th", "league 1 (Borrelly)", "money 0",
          "  Power      LVL 1           6  not affordable", "workers 1/12: 1 \u00d7 level 0",
          "tap meter 0/100, calm", "money 1.5K", "workers 12/12", "the squad is full"})
        EXPECT_NE(result.Out.find(line), std::string::npos) << line << " in\n" << result.Out;
    // The two refusals must follow each other directly: one comes from buy, the other from a click
    // on a button typed in lower case, and both give the same kind of reason.
    EXPECT_NE(result.Err.find("Power costs 6, you have 0\nIncome costs 10, you have 0\n"), std::string::npos)
        << result.Err;
    EXPECT_EQ(result.Err.find("line"), std::string::npos)
        << "no line numbers at the terminal: " << result.Err;
    EXPECT_EQ(result.Out.find('{'), std::string::npos) << "no JSON unless asked for";
}

// ---- ads and the game clock, as scripts drive them

// The analytics events of the run in the save folder, by name.
std::multiset<std::string> EventNames(const std::string& saveDir) {
    // A multiset keeps repeats, so count can tell an event reported once from one reported twice.
    std::multiset<std::string> names;
    std::ifstream in(fs::path(saveDir) / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        names.insert(nlohmann::json::parse(line)["name"].get<std::string>());
    return names;
}

// Forty seconds in, the install has seen its first interstitial; two purchases put Power out of reach, and
// a second later its button offers the video. Then the button is clicked.
constexpr const char* REWARDED_POWER_SCRIPT =
    "seconds 40\nbuy Power\nbuy Power\nbuy Power\nseconds 3\nstate\nclick PowerButton\nframes 2\nstate\n"
    "seconds 6\nstate\nui\n";

TEST_F(ProgramTest, AnUnaffordableUpgradeIsTakenForAWatchedVideo) {
    const RunResult run = RunScript(REWARDED_POWER_SCRIPT, {"--ads", "always"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::vector<nlohmann::json> lines = run.Lines();
    // Three states and the ui output: the offer, two frames into the video, after it, and then the
    // buttons.
    ASSERT_EQ(lines.size(), 4u);
    const nlohmann::json& offered = lines[0];
    EXPECT_EQ(offered["ads"]["interstitials"], 1);
    EXPECT_EQ(offered["buttons"]["Power"], "rewarded");
    // The rewarded look must go with a price that is really out of reach; otherwise the click
    // would buy the upgrade and show no video.
    EXPECT_LT(offered["money"].get<int>(), offered["upgrades"]["Power"]["price"].get<int>());

    const nlohmann::json& watching = lines[1];
    EXPECT_EQ(watching["ads"]["showing"]["kind"], "rewarded");
    EXPECT_EQ(watching["ads"]["showing"]["rewardType"], "Power");
    EXPECT_TRUE(watching["clock"]["paused"]) << "the game clock stops under the video";

    const nlohmann::json& after = lines[2];
    // Six seconds after the click the five-second video has ended by itself, with nobody closing
    // it.
    EXPECT_EQ(after["ads"]["showing"], nullptr);
    EXPECT_EQ(after["upgrades"]["Power"]["level"].get<int>(),
              offered["upgrades"]["Power"]["level"].get<int>() + 3)
        << "the Power record grants three levels for a video";
    // Income goes on once the video is over, so the amount may have grown. Only a drop would mean
    // that the upgrade was paid for.
    EXPECT_GE(after["money"].get<int>(), offered["money"].get<int>()) << "nothing was paid";
    EXPECT_NE(after["buttons"]["Power"], "rewarded") << "the look waits until Power is affordable again";
    const std::multiset<std::string> events = EventNames(SaveDir());
    for (const char* name :
         {"rw_ad_impression", "rw_ad_finished", "rw_ad_finished_Power", "rw_Power_success"})
        EXPECT_EQ(events.count(name), 1u) << name;
}

TEST_F(ProgramTest, ASkippedVideoGrantsNothingAndTheButtonCanBeTriedAgain) {
    const RunResult run = RunScript(REWARDED_POWER_SCRIPT, {"--ads", "skip"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::vector<nlohmann::json> lines = run.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["buttons"]["Power"], "rewarded");
    EXPECT_EQ(lines[1]["ads"]["showing"]["kind"], "rewarded");
    // The entry is compared whole, so neither the level nor the price may have moved.
    EXPECT_EQ(lines[2]["upgrades"]["Power"], lines[0]["upgrades"]["Power"]);
    EXPECT_EQ(lines[2]["ads"]["showing"], nullptr);
    // Starting from false makes a missing button fail the same way as a locked one.
    bool interactable = false;
    for (const nlohmann::json& button : lines[3]["buttons"])
        if (button["name"] == "PowerButton") interactable = button["interactable"];
    EXPECT_TRUE(interactable) << "a skipped video leaves the button to be tried again";
    // A skipped video is reported in general, for its reward type and as the outcome of the Power
    // offer. The missing success event matters as much, since that one would stand for a reward
    // granted.
    const std::multiset<std::string> events = EventNames(SaveDir());
    EXPECT_EQ(events.count("rw_ad_skipped"), 1u);
    EXPECT_EQ(events.count("rw_ad_skipped_Power"), 1u);
    EXPECT_EQ(events.count("rw_Power_skipped"), 1u);
    EXPECT_EQ(events.count("rw_Power_success"), 0u);
}

// The clock counts play: not the five seconds of an interstitial, not the time the game is closed.
TEST_F(ProgramTest, TheGameClockResumesFromItsSaveAndSkipsPausedTime) {
    const RunResult first = RunScript("seconds 40\nstate\n", {"--ads", "always"});
    ASSERT_EQ(first.Code, 0) << first.Err;
    const nlohmann::json played = first.Lines().at(0);
    EXPECT_EQ(played["ads"]["interstitials"], 1);
    // 40 s of running minus the 5 s the interstitial was on screen leaves 35 s of play.
    EXPECT_NEAR(played["clock"]["time"].get<double>(), 35, 0.05);
    EXPECT_FALSE(played["clock"]["paused"]);

    const RunResult second = RunScript("frames 1\nstate\nprefs\n", {"--ads", "never"});
    ASSERT_EQ(second.Code, 0) << second.Err;
    const double resumed = second.Lines().at(0)["clock"]["time"].get<double>();
    EXPECT_GE(resumed, 35);
    // One frame adds about 0.017 s, so the second run must read a little over 35. A clock that
    // started again would be near 0, and one that counted the interstitial would be near 40.
    EXPECT_LT(resumed, 35.1);
    EXPECT_EQ(second.Lines().at(1)["time_manager_time"], 35);
}

TEST_F(ProgramTest, WithTheMasterSwitchOffNoKindOfAdShows) {
    // Here false is the value that stops the ads, even in the mode in which the network always has
    // one.
    const fs::path remote = Write("remote.json", R"({"values": {"enable_no_ads": false}})");
    const std::vector<std::string> args = {"--ads", "always", "--remote-config", remote.string()};
    // The set at the end leaves a preference for the second run, so that run behaves as if an
    // interstitial had been seen although none was shown in this one.
    const RunResult first = RunScript("seconds 40\nstate\nset interstitial 1\n", args);
    ASSERT_EQ(first.Code, 0) << first.Err;
    EXPECT_EQ(first.Lines().at(0)["ads"]["interstitials"], 0);
    EXPECT_FALSE(first.Lines().at(0)["ads"]["bannerShown"]);

    // With the first interstitial behind it (as an older install has), the look is there, the video not.
    const RunResult second = RunScript(
        "seconds 10\nbuy Power\nbuy Power\nbuy Power\nseconds 3\nstate\nclick PowerButton\n"
        "seconds 6\nstate\n",
        args);
    ASSERT_EQ(second.Code, 0) << second.Err;
    const std::vector<nlohmann::json> lines = second.Lines();
    EXPECT_EQ(lines.at(0)["buttons"]["Power"], "rewarded");
    // The click found no video: the count stays at 0, the upgrade is unchanged, and the event
    // below records the attempt once.
    EXPECT_EQ(lines.at(1)["ads"]["rewarded"], 0);
    EXPECT_EQ(lines.at(1)["upgrades"]["Power"], lines.at(0)["upgrades"]["Power"]);
    EXPECT_EQ(EventNames(SaveDir()).count("ad_is_not_ready"), 1u);
}

// The first interstitial waits for its level, then for thirty seconds of the run; the next one keeps the
// thirty seconds from the close, and a watched video pushes it to thirty-five from the video's end.
TEST_F(ProgramTest, InterstitialsWaitForTheirLevelSecondsIntervalAndTheRewardedCooldown) {
    const fs::path remote = Write("remote.json", R"({"values": {"first_interstitial_level": 1}})");
    const std::vector<std::string> args = {"--ads", "always", "--remote-config", remote.string()};
    // The two set commands come after the state, so they do not touch what is checked in this run.
    // Level index 1 makes the next run play level 2, and the emptied wallet removes 40 s of
    // income.
    const RunResult atLevelOne =
        RunScript("seconds 40\nstate\nset level 1\nset playerMoneyPref \"0\"\n", args);
    ASSERT_EQ(atLevelOne.Code, 0) << atLevelOne.Err;
    ASSERT_EQ(atLevelOne.Lines().size(), 1u) << atLevelOne.Out;
    EXPECT_EQ(atLevelOne.Lines().at(0)["level"], 1);
    EXPECT_EQ(atLevelOne.Lines().at(0)["ads"]["interstitials"], 0) << "level 1 is below the first level";

    // Level 2 now, with the money of a fresh start, so that two purchases put Power out of reach. The
    // video is clicked at 38.5 and ends at 43.5; without it the second interstitial would come at 65.
    const RunResult run = RunScript(
        "seconds 29.9\nstate\nseconds 0.6\nstate\nseconds 5\nstate\nbuy Power\nbuy Power\nseconds 3\n"
        "click PowerButton\nframes 2\nstate\nseconds 36\nstate\nseconds 3.5\nstate\nseconds 1\nstate\n",
        args);
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::vector<nlohmann::json> lines = run.Lines();
    ASSERT_EQ(lines.size(), 7u);
    // The first interstitial shows at 30 and closes at 35, so the next would be due at 65. The
    // video ends at 43.5, which moves it to 43.5 + 35 = 78.5. Hence there is none at 74.5 or 78.0
    // and one at 79.0.
    const struct {
        double time;
        int interstitials;
        const char* showing;  // the kind on screen, or null
    } expected[] = {
        {29.9, 0, nullptr}, {30.5, 1, "interstitial"}, {35.5, 1, nullptr},        {38.5, 1, "rewarded"},
        {74.5, 1, nullptr}, {78.0, 1, nullptr},        {79.0, 2, "interstitial"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].dump());
        // The level must hold still for the whole run, since the timing above is worked out for
        // level 2 alone.
        EXPECT_EQ(lines[i]["level"], 2);
        // The tolerance of 0.05 s leaves room for the two extra frames run after the click, which
        // add about 0.033 s to the later times.
        EXPECT_NEAR(lines[i]["time"].get<double>(), expected[i].time, 0.05);
        EXPECT_EQ(lines[i]["ads"]["interstitials"], expected[i].interstitials);
        const nlohmann::json& showing = lines[i]["ads"]["showing"];
        EXPECT_EQ(showing.is_null() ? nlohmann::json(nullptr) : showing["kind"],
                  expected[i].showing ? nlohmann::json(expected[i].showing) : nlohmann::json(nullptr));
    }
    EXPECT_EQ(lines[4]["ads"]["rewarded"], 1);
}

TEST_F(ProgramTest, ScriptsSwitchTheNetworkAndEndTheAdOnScreen) {
    const RunResult run = RunScript(
        "ads never\nseconds 40\nstate\nads always\nseconds 1.5\nstate\nad skip\nstate\nad finish\n");
    ASSERT_EQ(run.Code, 0) << run.Err;
    const std::vector<nlohmann::json> lines = run.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["ads"]["interstitials"], 0);
    EXPECT_EQ(lines[0]["ads"]["mode"], "never");
    // After 40 s without ads an interstitial is long due, so it appears within the 1.5 s after the
    // network is switched.
    EXPECT_EQ(lines[1]["ads"]["showing"]["kind"], "interstitial");
    EXPECT_EQ(lines[1]["ads"]["showing"]["rewardType"], nullptr);
    // No frame lies between the skip and this state, so the ad has to be gone as soon as the
    // command returns.
    EXPECT_EQ(lines[2]["ads"]["showing"], nullptr) << "closed at once";
    // Ending an ad when none is shown is reported with its line, here the ninth, and the run still
    // exits with 0.
    EXPECT_NE(run.Err.find("line 9: no ad is on screen to finish"), std::string::npos) << run.Err;
}

// A hard kill in the middle of a run leaves a save the next run opens with everything saved so far.
TEST_F(ProgramTest, SurvivesSigkillMidRun) {
    {
        auto store = SqlitePrefStore::Open(SaveDir());
        store->SetInt("level", 6);
        ASSERT_TRUE(store->Save());
    }
    const std::string save = SaveDir();
    // The kill needs a process of its own; a run inside the test program would take the tests down
    // with it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execl(HEAVE_BINARY, HEAVE_BINARY, "--headless", "--seconds", "1000000", "--save-dir", save.c_str(),
              static_cast<char*>(nullptr));
        // Reached only if the binary could not be started. _exit leaves at once, so the child does
        // not go on as a second copy of the test program.
        _exit(127);
    }
    // Let it run through a good number of per-second saves, then kill it without warning.
    const fs::path log = fs::path(save) / "heave.log";
    // A log file with something in it is the sign that the game has started. The wait gives up
    // after 200 steps of 50 ms, ten seconds, so a run that never starts cannot hang the test.
    for (int i = 0; i < 200 && !(fs::exists(log) && fs::file_size(log) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that ended by itself, for instance because the binary did not start, would leave an
    // untouched save and make the checks below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";

    RunResult next = Run({"--headless", "--frames", "1", "--save-dir", save});
    ASSERT_EQ(next.Code, 0) << next.Err;
    EXPECT_EQ(next.Lines().at(0)["levelIndex"], 6);
    for (const auto& entry : fs::directory_iterator(save))
        EXPECT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();
}

// Milestones and mini-games as a script meets them: the state's members, the analytics events, the saved
// keys, and the next run taking up the list where the last one left it.
class MilestonesAndMiniGamesTest : public support::ProgramRun {
protected:
    // Writes the tuning file for these tests and returns the options that select it. The
    // milestones are 20 and 60 for distance and one passed rival; the blizzard waits at 40 and the
    // mug at 150. Both runs must use the same lists, because the save stores only how far along
    // them the player is.
    std::vector<std::string> RemoteConfig() const {
        const nlohmann::json achievements = {
            {"List",
             {{{"Type", 1}, {"PromoteText", "{0} m pulled!"}, {"SuccessValues", {20, 60}}},
              {{"Type", 3}, {"PromoteText", "{0} rivals passed!"}, {"SuccessValues", {1}}}}}};
        // Both games share one config and differ in type and start distance, so either can be won
        // by the same amount of tapping.
        const auto game = [](const char* type, float start) {
            return nlohmann::json{{"gameType", type},
                                  {"startDistance", start},
                                  {"config",
                                   {{"Duration", 25},
                                    {"MaxScore", 6},
                                    {"ProgressSpeed", 1},
                                    {"DecreaseSpeed", 1},
                                    {"DecreaseCooldown", 1},
                                    {"Effect", 0.5},
                                    {"Rewards", {{{"type", 1}, {"amount", 5}}}}}}};
        };
        const nlohmann::json miniGames = {{"enable", true},
                                          {"loopIncreaseDistance", 1000},
                                          {"miniGames", {game("Env_Blizzard", 40), game("Env_Mug", 150)}}};
        // The two lists are put in as JSON texts inside the JSON file, through dump(), because
        // each remote value is a single text that the game parses on its own.
        const nlohmann::json file = {
            {"userTag", "script"},
            {"values",
             support::ReferenceTuningValues({{support::VersionedKey("achievement_data"), achievements.dump()},
                                             {support::VersionedKey("mini_game_list"), miniGames.dump()}})}};
        return {"--remote-config", Write("remote.json", file.dump()).string()};
    }
};

TEST_F(MilestonesAndMiniGamesTest, AScriptPlaysABlizzardMeetsItsMilestonesAndTheNextRunGoesOn) {
    // Auto tap pulls the squad into the blizzard (it does not fill the bar); ten taps then fill it.
    std::string script = "autotap on\nseconds 8\nstate\n";
    // Ten taps within one second are more than the MaxScore of 6 needs, and so close together that
    // the bar has little time to sink between them.
    for (int i = 0; i < 10; ++i) script += "tap\nseconds 0.1\n";
    script += "state\nseconds 12\nstate\nprefs\n";
    const RunResult first = RunScript(script, RemoteConfig());
    ASSERT_EQ(first.Code, 0) << first.Err;
    const std::vector<nlohmann::json> lines = first.Lines();
    ASSERT_EQ(lines.size(), 4u) << first.Out;

    const nlohmann::json& running = lines[0]["miniGame"];
    EXPECT_TRUE(running["running"].get<bool>());
    EXPECT_EQ(running["type"], "Env_Blizzard");
    EXPECT_EQ(running["order"], 1);
    EXPECT_EQ(running["effect"], (nlohmann::json{{"player", 0.5}, {"rival", 0.5}}));
    // The Effect of 0.5 shows up twice: as the blizzard's hold on both squads and as the player's
    // power being halved. After the win the power is back at 1.
    EXPECT_EQ(lines[0]["squad"]["bonusPower"], 0.5);
    const float zoneStart = running["zoneStart"].get<float>();
    EXPECT_FLOAT_EQ(running["zoneEnd"].get<float>() - zoneStart, 25) << "the config's Duration";
    EXPECT_GE(lines[0]["squad"]["z"].get<float>(), zoneStart) << "it runs once the squad is in the zone";

    const nlohmann::json& won = lines[1]["miniGame"];
    EXPECT_FALSE(won["running"].get<bool>());
    EXPECT_EQ(won["won"], true) << "tapped full";
    EXPECT_EQ(won["effect"], (nlohmann::json{{"player", 0}, {"rival", 0.5}})) << "the rival stays slowed";
    EXPECT_EQ(lines[1]["squad"]["bonusPower"], 1);
    EXPECT_GT(lines[1]["money"].get<int>(), lines[0]["money"].get<int>()) << "the win paid";

    // Both distance thresholds and the rival's were each shown once, one at a time, and reported.
    const nlohmann::json& done = lines[2];
    EXPECT_EQ(done["achievements"]["Distance"]["reached"], 2);
    EXPECT_EQ(done["achievements"]["EnemyPassed"]["reached"], 1);
    EXPECT_EQ(
        done["notifications"],
        (nlohmann::json{{"showing", nullptr}, {"picture", nullptr}, {"queued", nlohmann::json::array()}}));
    std::vector<std::string> reported;
    // The records can be read here because the run took place in this process. Only the milestone
    // events are kept, by their type.
    for (const AnalyticsRecord& record : Zentar::Recorded())
        if (record.Name == "achievement_accomplished")
            reported.push_back(std::get<std::string>(*record.Parameters.Find("achievement_type")));
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "Distance"), 2);
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "EnemyPassed"), 1);
    const nlohmann::json& prefs = lines[3];
    // The save holds how many thresholds of each list were reached, not their values: two for
    // distance and one for rivals.
    EXPECT_EQ(prefs["Distance_Event_last"], 2);
    EXPECT_EQ(prefs["EnemyPassed_Event_last"], 1);
    EXPECT_EQ(prefs["MiniGameOrder"], 1);
    // The distance is stored as well, so the next run can count on from it instead of from zero.
    EXPECT_FLOAT_EQ(prefs["Distance_Event"].get<float>(), done["distance"].get<float>());

    // The next run: the thresholds reached stay reached, and the mug comes next (its distance is passed
    // already, so it is set up at once), not the blizzard again.
    const RunResult second = RunScript("frames 2\nstate\n", RemoteConfig());
    ASSERT_EQ(second.Code, 0) << second.Err;
    const nlohmann::json again = second.Lines().at(0);
    EXPECT_EQ(again["achievements"]["Distance"]["reached"], 2);
    // Both distance thresholds are behind the player, so there is no next one, and the state says
    // so with null.
    EXPECT_EQ(again["achievements"]["Distance"]["next"], nullptr);
    EXPECT_EQ(again["notifications"]["showing"], nullptr) << "nothing reached is announced again";
    // The order saved after the blizzard was 1, and the new run moves on to 2 in the list.
    EXPECT_EQ(again["miniGame"]["order"], 2);
    EXPECT_EQ(again["miniGame"]["type"], "Env_Mug");
    EXPECT_TRUE(again["miniGame"]["setUp"].get<bool>());
}

}  // namespace
}  // namespace heave
