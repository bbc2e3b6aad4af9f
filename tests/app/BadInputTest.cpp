// Bad input at the program's edges: flags, scripts, stop signals, extreme saved values.

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/Script.h"
#include "economy/HoveringTextCanvasController.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/store/PrefBackups.h"
#include "platform/store/SqlitePrefStore.h"
#include "platform/ui/Text.h"
#include "support/ProgramRun.h"

namespace heave {
namespace {

namespace fs = std::filesystem;
using support::RunResult;

// Run works inside the test process: a log listener or a stop request set up by a test reaches the
// game it starts. Tests that need a separate process use Spawn instead.
class BadInputTest : public support::ProgramRun {};

TEST(FlagRangeTest, RefusesWhatTheClockCannotRunWithOneShortLine) {
    // The values sit just past an end (101, 1001, and 2 to the 64th for the seed), are not finite
    // numbers, or are written in a form the flag does not take, such as a sign, hexadecimal or an
    // exponent. 1e-30 is refused although 0 is accepted, because a scale above zero has a lower
    // end of its own.
    const std::vector<std::vector<std::string>> cases = {
        {"--time-scale", "1e-30"},
        {"--time-scale", "nan"},
        {"--time-scale", "101"},
        {"--time-scale", "-1"},
        {"--seconds", "nan"},
        {"--seconds", "inf"},
        {"--seconds", "-5"},
        {"--seconds", "2e9"},
        {"--seed", "-1"},
        {"--seed", "+3"},
        {"--seed", "0x10"},
        {"--seed", "18446744073709551616"},
        {"--frames", "99999999999999999999"},
        {"--frames", "-0"},
        {"--fps", "nan"},
        {"--fps", "1001"},
        {"--frames", "1e3"},
    };
    for (const auto& args : cases) {
        const CommandLineResult result = ParseCommandLine(args);
        EXPECT_FALSE(result.Run) << args[0] << " " << args[1];
        EXPECT_EQ(result.ExitCode, 2) << args[0] << " " << args[1];
        // The first newline must be the last character, which makes the output one line. For an
        // empty text both sides wrap to the same value, so it is the search for the flag's name
        // below that demands a message.
        EXPECT_EQ(result.Output.find('\n'), result.Output.size() - 1) << result.Output;
        EXPECT_LT(result.Output.size(), 120u) << "short: " << result.Output;
        EXPECT_NE(result.Output.find(args[0]), std::string::npos) << result.Output;
    }
}

TEST(FlagRangeTest, AcceptsTheEndsOfEachRange) {
    // Zero seconds and seed zero are values like others and must not be taken for a missing flag.
    const CommandLineResult low = ParseCommandLine({"--time-scale", "0.01", "--seconds", "0", "--seed", "0"});
    ASSERT_TRUE(low.Run) << low.Output;
    EXPECT_FLOAT_EQ(low.Run->TimeScale, 0.01f);
    EXPECT_EQ(low.Run->Seed, 0u);
    const CommandLineResult high =
        ParseCommandLine({"--time-scale", "100", "--seconds", "1e9", "--seed", "18446744073709551615"});
    ASSERT_TRUE(high.Run) << high.Output;
    // This is 2 to the 64th minus 1. A seed read through a double would round up and not come back
    // exactly.
    EXPECT_EQ(high.Run->Seed, 18446744073709551615u);
    EXPECT_DOUBLE_EQ(*high.Run->Seconds, 1e9);
    // A scale of zero stands apart from the range 0.01 to 100, so it has a case of its own.
    const CommandLineResult stopped =
        ParseCommandLine({"--time-scale", "0", "--frames", "9223372036854775807"});
    ASSERT_TRUE(stopped.Run) << stopped.Output;
    EXPECT_EQ(*stopped.Run->Frames, INT64_MAX) << "the same range as the script's frames command";
}

TEST(ScriptReadTest, SkipsAByteOrderMarkAndRefusesEndlessOrBinaryLines) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: joined, the f of "frames" would become part of the last escape.
    std::istringstream marked(
        "\xEF\xBB\xBF"
        "frames 2\nstate\n");
    Script script = ParseScript(marked);
    ASSERT_TRUE(script.Error.empty()) << script.Error;
    EXPECT_EQ(script.Commands.size(), 2u);

    std::istringstream endless("frames 1\n" + std::string(MAX_SCRIPT_LINE + 1, ' ') + "tap\n");
    script = ParseScript(endless);
    // The first line is valid, yet its command is dropped too: a script with an error gives no
    // commands at all.
    EXPECT_TRUE(script.Commands.empty());
    EXPECT_NE(script.Error.find("line 2: longer than"), std::string::npos) << script.Error;

    // The three letters of "tap" fill the line up to the limit, and the newline does not count
    // towards it.
    std::istringstream exact(std::string(MAX_SCRIPT_LINE - 3, ' ') + "tap\n");
    EXPECT_TRUE(ParseScript(exact).Error.empty()) << "a line of exactly the limit is read";

    // Built with a length, since a literal would end at its first zero byte.
    std::istringstream zeros(std::string(100, '\0'));
    script = ParseScript(zeros);
    EXPECT_NE(script.Error.find("line 1"), std::string::npos) << script.Error;
}

TEST_F(BadInputTest, AScriptThatCannotBeReadIsOneLineAndExitTwo) {
    // The device /dev/zero never ends and never sends a newline, so a reader that waited for
    // either would hang here.
    for (const std::string& path : {m_dir.string(), std::string("/dev/zero"), (m_dir / "absent").string()}) {
        const RunResult result = Run({"--headless", "--save-dir", SaveDir(), "--script", path});
        EXPECT_EQ(result.Code, 2) << path;
        // Standard output is kept for the JSON lines that other programs may parse; the message
        // belongs on standard error.
        EXPECT_EQ(result.Out, "") << path;
        EXPECT_NE(result.Err.find(path), std::string::npos) << result.Err;
        EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << "one line: " << result.Err;
    }
    const fs::path marked = Write("marked.txt",
                                  "\xEF\xBB\xBF"
                                  "frames 3\nstate\n");
    const RunResult ok = Run({"--headless", "--save-dir", SaveDir(), "--script", marked.string()});
    ASSERT_EQ(ok.Code, 0) << ok.Err;
    EXPECT_EQ(ok.Lines().at(0)["frame"], 3);
}

// The largest level a save can hold is printed as it is, without wrapping (UBSan stops the test
// otherwise), and the game runs on it.
TEST_F(BadInputTest, TheLargestSavedLevelPrintsWithoutOverflow) {
    {
        // The block closes the store before the game opens the same file.
        auto store = SqlitePrefStore::Open(SaveDir());
        store->SetInt("level", INT_MAX);
        ASSERT_TRUE(store->Save());
    }
    const RunResult result = RunScript("frames 30\nstate\n");
    ASSERT_EQ(result.Code, 0) << result.Err;
    const nlohmann::json state = result.Lines().at(0);
    EXPECT_EQ(state["levelIndex"], INT_MAX);
    // The printed level is the index plus one, 2147483648 here, which no longer fits an int, so
    // both sides are 64 bits wide.
    EXPECT_EQ(state["level"].get<std::int64_t>(), static_cast<std::int64_t>(INT_MAX) + 1);
}

// The squad is instantiated during play, after the scene's build: a member of the wrong kind there is a
// warning and its default, and the game plays on.
TEST_F(BadInputTest, ASquadTemplateOfTheWrongKindsStillPlays) {
    const fs::path resources = m_dir / "resources";
    // The damage is done to a copy, because the source resources serve the other tests as well.
    fs::copy(HEAVE_SOURCE_RESOURCES, resources, fs::copy_options::recursive);
    const fs::path squadFile = resources / "templates" / "player_squad.json";
    nlohmann::json squad = nlohmann::json::parse(std::ifstream(squadFile));
    // Three wrong kinds in one template: a number for a flag, an object for a type name and a
    // number for a rope.
    squad["active"] = -1;
    squad["components"].push_back({{"type", nlohmann::json::object()}});
    squad["components"][0]["standingAreas"][0]["rope"] = 5;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // run reads it.
    std::ofstream(squadFile) << squad.dump(2);

    const RunResult result = RunScript("frames 60\nstate\n", {"--resources", resources.string()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    EXPECT_EQ(result.Lines().at(0)["workers"].size(), 1u) << "the squad is there with its worker";
    std::ifstream log(fs::path(SaveDir()) / "heave.log");
    // The extra parentheses keep the compiler from reading this line as the declaration of a
    // function.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"active\" is not true or false"), std::string::npos);
    EXPECT_NE(text.find("\"type\" is not a component type name"), std::string::npos);
}

// A negative weight, power or speed in the remote tuning is one error line and the default: the run is
// the very run the defaults give.
TEST_F(BadInputTest, NegativeTuningIsRefusedForTheDefault) {
    // Every case starts from the shipped document and spoils it, so a refused record and the
    // default are otherwise alike.
    auto document = [](const char* name) {
        return nlohmann::json::parse(
            std::ifstream(fs::path(HEAVE_SOURCE_RESOURCES) / (std::string(name) + ".json")));
    };
    // Returns a reference, so that assigning through it edits the document itself. Without a Power
    // record the edit lands on the list's top level, outside the records.
    auto powerRecord = [](nlohmann::json& list) -> nlohmann::json& {
        for (nlohmann::json& record : list["incrementalDataList"])
            if (record["type"] == "Power") return record;
        return list;
    };
    struct Case {
        const char* Key;  // the record's key, without the version
        nlohmann::json Value;
        const char* Error;  // part of the one error line
    };
    // A document used for several cases is parsed once for each, so that one case's negative value
    // does not show up in another.
    nlohmann::json players = document("PLAYER_DATAS"), income = document("PLAYER_DATAS"),
                   upgrades = document("INCREMENTAL_DATAS"), prices = document("INCREMENTAL_DATAS"),
                   weight = document("DEFAULT_LEVEL"), line = document("DEFAULT_LEVEL"),
                   speed = document("DEFAULT_LEVEL"), rivals = document("RIVAL_AI_DATA"),
                   cap = document("SPEED_CAP");
    players["PlayerSerializables"][0]["playerPower"] = -10;
    income["PlayerSerializables"][0]["playerIncome"] = -2;
    powerRecord(upgrades)["startValue"] = -3;
    upgrades["incrementalDataList"][0]["multiplierValue"] = -10;
    prices["incrementalDataList"][1]["power"] = -1.35;
    weight["rows"][0]["carWeight"] = -108;
    line["rows"][0]["playerLine"][0]["playerPower"] = -1;
    speed["rows"][0]["nextCarTableSerializable"]["speed"] = -1;
    rivals["rivalAISerializableList"]["RivalAISerializables"][0]["squadNormalizer"] = -0.7;
    cap["MaxSpeed"] = -5;
    const Case cases[] = {
        {"player_datas", players, "negative power or income"},
        {"player_datas", income, "negative power or income"},
        {"incremental_datas", upgrades, "holds a negative"},
        {"incremental_datas", prices, "holds a negative power"},
        {"default_level", weight, "negative car weight"},
        {"default_level", line, "negative worker power"},
        {"default_level", speed, "negative next-car speed"},
        {"rival_ai_data", rivals, "negative squadNormalizer"},
        {"speed_cap", cap, "negative multiplier or bound"},
        {"button_press_time", -1, "BUTTON_PRESS_TIME is negative"},
        {"progression_speed", -1, "PROGRESSION_SPEED is negative"},
    };
    // Taps, upgrades, a second worker and ten seconds of play bring the tuned numbers into the
    // printed state, where a value wrongly taken over would show.
    const std::string script = "autotap on\nmoney 500\nbuy Power\nbuy NewWorker\nseconds 10\nstate\n";
    const RunResult baseline = RunScript(script);
    ASSERT_EQ(baseline.Code, 0) << baseline.Err;
    for (const Case& c : cases) {
        // Clears the progress and the log of the run before: each case starts as the baseline did,
        // and an error found in the log is its own.
        fs::remove_all(SaveDir());
        const nlohmann::json config = {
            {"values", {{std::string(c.Key) + "_v" + Application::Version(), c.Value}}}};
        const fs::path file = Write("tuning.json", config.dump());
        const RunResult tuned = RunScript(script, {"--remote-config", file.string()});
        ASSERT_EQ(tuned.Code, 0) << tuned.Err;
        // The output is compared as text, so a difference in a single printed digit fails. This
        // relies on equal scripts giving equal runs.
        EXPECT_EQ(tuned.Out, baseline.Out) << c.Key << ": " << c.Error;
        std::ifstream log(fs::path(SaveDir()) / "heave.log");
        int errors = 0;
        for (std::string text; std::getline(log, text);)
            if (text.find(c.Error) != std::string::npos) ++errors;
        EXPECT_GE(errors, 1) << c.Key << ": " << c.Error;
    }
}

// A save that is valid SQLite but of a file format this SQLite does not read (schema format 5) is set
// aside for the backup the last clean exit left, and the runs after it save again.
TEST_F(BadInputTest, AnUnsupportedSaveIsSetAsideAndLaterRunsSave) {
    // The clean exit of this run leaves the backup that the second run restores.
    const RunResult first = RunScript("money 50\nframes 60\nstate\n");
    ASSERT_EQ(first.Code, 0) << first.Err;
    const fs::path file = fs::path(SaveDir()) / "prefs.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // Leaving write-ahead mode moves the pages into the main file and drops the log beside it,
        // so the byte changed below is the one SQLite will read.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        // The schema format is a four-byte big-endian number at offset 44 of the file header, so
        // offset 47 is its lowest byte.
        f.seekp(47);
        f.put(5);
    }
    // The frame before the money lets the restored save load first, so the 25 is added to the old
    // sum.
    const RunResult second = RunScript("frames 1\nmoney 25\nframes 60\nstate\n");
    ASSERT_EQ(second.Code, 0) << second.Err;
    EXPECT_EQ(second.Lines().at(0)["money"].get<double>(), first.Lines().at(0)["money"].get<double>() + 25)
        << "restored from the backup of the first run's exit";
    // Had the second run played from memory, its 25 would be missing here.
    const RunResult third = RunScript("frames 1\nstate\n");
    EXPECT_EQ(third.Lines().at(0)["money"], second.Lines().at(0)["money"]) << "the second run saved";
    int broken = 0;
    for (const auto& entry : fs::directory_iterator(SaveDir()))
        broken += entry.path().filename().string().find("prefs.db.broken-") == 0;
    EXPECT_EQ(broken, 1);
}

// A folder that cannot be written: the game plays from memory, says so once on the terminal (the store's
// error line) and shows it in the game's notice.
TEST_F(BadInputTest, AFolderThatCannotBeWrittenIsToldOnceAndPlayedFromMemory) {
    std::vector<std::string> errors;
    Connection listener =
        Log::MessageReceived.Add([&errors](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(text);
        });
    // Nobody can create files in /proc, not even root, whom ordinary folder permissions would not
    // stop.
    const RunResult run =
        Run({"--headless", "--save-dir", "/proc", "--script", "-"}, "money 5\nframes 2\nstate\n");
    // Removed before the first ASSERT, which could return early and leave the listener with a
    // reference to a vector that is gone.
    Log::MessageReceived.Remove(listener);
    ASSERT_EQ(run.Code, 0) << run.Err;
    EXPECT_EQ(run.Lines().at(0)["money"], 5) << "played from memory";
    EXPECT_EQ(run.Err, "") << "no second word at exit";
    int told = 0;
    for (const std::string& line : errors) told += line.find("/proc cannot be written") != std::string::npos;
    EXPECT_EQ(told, 1);

    // The notice lives in the scene and not in the program's output, so a session is built here
    // directly to look at it.
    Options options;
    options.Headless = true;
    options.SaveDir = "/proc";
    GameSession session(options);
    ASSERT_TRUE(session.Start());
    const HoveringTextCanvasController* notice = HoveringTextCanvasController::Instance();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsPlaying());
    // Stops before the next line would read through a null text.
    ASSERT_NE(notice->HoveringText(), nullptr);
    EXPECT_EQ(notice->HoveringText()->GetText(), "Cannot save progress");
}

// Play time brings backups every five minutes, and a clean exit one more; the oldest rotate away.
TEST_F(BadInputTest, PlayLeavesRotatingBackups) {
    // Twenty minutes of play on a slow game clock: few frames and fixed steps keep the test short.
    const RunResult run = RunScript("seconds 13\nstate\n", {"--fps", "2", "--time-scale", "0.01"});
    ASSERT_EQ(run.Code, 0) << run.Err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(SaveDir()) / "backups"))
        names.push_back(entry.path().filename().string());
    // 13 game seconds at a scale of 0.01 are 1300 seconds of play, which pass the five-minute
    // marks at 300, 600, 900 and 1200.
    EXPECT_EQ(names.size(), 5u) << "four in play, one at exit";
    // A folder is listed in no particular order, so the names are sorted before the first is
    // taken.
    const std::vector<std::string> newest = PrefBackups::NewestFirst(names);
    ASSERT_FALSE(newest.empty());
    const std::optional<MemoryPrefStore> backup =
        SqlitePrefStore::Inspect(fs::path(SaveDir()) / "backups" / newest.front());
    ASSERT_TRUE(backup);
    const std::optional<MemoryPrefStore> save = SqlitePrefStore::Inspect(fs::path(SaveDir()) / "prefs.db");
    ASSERT_TRUE(save);
    // Whole contents are compared, so a backup taken before the final save would differ.
    EXPECT_EQ(backup->Dump(), save->Dump()) << "the exit's backup is the save as it stands";
}

// A stop that came in before the session was built (the handlers are in first) still stops the run.
TEST_F(BadInputTest, AStopBeforeTheSessionStartsIsKept) {
    // The request is kept in the process and not in a session, which is why it can come before
    // there is one.
    GameSession::RequestStop(SIGTERM);
    const RunResult result = Run({"--headless", "--frames", "600", "--save-dir", SaveDir()});
    // 128 plus the signal's number is the shell's convention, so SIGTERM gives 143.
    EXPECT_EQ(result.Code, 128 + SIGTERM) << result.Err;
    EXPECT_EQ(result.Lines().at(0)["frame"], 0) << "stopped before its first frame";
    EXPECT_NE(result.Err.find("progress saved"), std::string::npos) << result.Err;
    // A stop left standing would also end the next run started in this process.
    EXPECT_EQ(GameSession::StopSignal(), 0) << "the stop is taken by the run it ended";
    EXPECT_TRUE(fs::exists(fs::path(SaveDir()) / "prefs.db"));
}

/// The game as its own process, its standard input and output on pipes.
struct Child {
    pid_t Pid = -1;
    int In = -1, Out = -1;

    /// Reads standard output until it holds `text` or `seconds` pass.
    bool WaitFor(const std::string& text, double seconds, std::string& seen) const {
        // `seen` is added to and never cleared, so a text cut in two by the pipe is still found,
        // and a later call goes on from what was read before.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (seen.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            pollfd ready{Out, POLLIN, 0};
            // Waits 50 ms at most, so that the time limit is looked at even when the program
            // prints nothing. A timeout and an interrupted call both just try again.
            if (poll(&ready, 1, 50) <= 0) continue;
            char chunk[4096];
            const ssize_t got = read(Out, chunk, sizeof chunk);
            // Zero means that the program closed its output, so there is nothing more to wait for.
            if (got <= 0) return seen.find(text) != std::string::npos;
            seen.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }
    /// The exit code, or -1 when it had not exited by `seconds` (it is then killed).
    int Exit(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        // WNOHANG returns 0 while the process runs. Once it has ended, the same call collects its
        // status.
        while (waitpid(Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                kill(Pid, SIGKILL);
                // The second wait collects the killed process, which would otherwise stay behind
                // as a zombie.
                waitpid(Pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A process ended by the signal itself gives -1, so an expected 128 + SIGTERM demands that
        // the program caught the signal and left by its own exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Closes the pipes and no more; ending and collecting the process is the work of Exit, so a
    // test calls that first.
    ~Child() {
        if (In >= 0) close(In);
        if (Out >= 0) close(Out);
    }
};

/// Starts the game. `pendingStop`: a SIGTERM is already pending, blocked, when the program starts, as
/// when it arrives before the handlers are in.
Child Spawn(const std::vector<std::string>& args, bool pendingStop = false) {
    // In each pair the first descriptor is the reading end and the second the writing end.
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    Child child;
    child.Pid = fork();
    // This branch ends in execv or _exit, so the copied test process never returns into the test.
    if (child.Pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        // Keeping the writing end of its own input open would mean that the game never sees that
        // input end.
        close(in[1]);
        close(out[0]);
        if (pendingStop) {
            sigset_t term;
            sigemptyset(&term);
            sigaddset(&term, SIGTERM);
            // Blocked before it is sent, the signal stays pending. Both the mask and the pending
            // signal survive execv, so the program begins with it waiting.
            sigprocmask(SIG_BLOCK, &term, nullptr);
            kill(getpid(), SIGTERM);
        }
        // execv wants pointers to writable characters and a null at the end. The strings belong to
        // `args`, which outlives the call.
        std::vector<char*> argv{const_cast<char*>(HEAVE_BINARY)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(HEAVE_BINARY, argv.data());
        // Reached when execv fails. _exit skips the exit handlers and buffered output copied from
        // the test process, and 127 is the shell's code for a command that could not be run.
        _exit(127);
    }
    close(in[0]);
    // With this end still open here, reading would not report the end of output after the game has
    // exited.
    close(out[1]);
    child.In = in[1];
    child.Out = out[0];
    return child;
}

// A signal that arrives before the handlers are installed is taken once they are, not erased.
TEST_F(BadInputTest, ASignalAtStartUpStopsTheRun) {
    Child child = Spawn({"--headless", "--seconds", "100000", "--save-dir", SaveDir()}, true);
    std::string out;
    // The result is not checked: the wait collects the output for the failure message, and the
    // exit code decides.
    child.WaitFor("\n", 60, out);
    EXPECT_EQ(child.Exit(60), 128 + SIGTERM) << out;
    EXPECT_TRUE(fs::exists(fs::path(SaveDir()) / "prefs.db")) << "saved on the way out";
}

// The terminal mode waits for the player's command; Ctrl-C or SIGTERM there ends the wait at once.
TEST_F(BadInputTest, TerminalModeStopsOnASignalWhileWaiting) {
    for (int signal : {SIGINT, SIGTERM}) {
        // Without this the second signal's check could be met by the save the first one left.
        fs::remove_all(SaveDir());
        Child child = Spawn({"--headless", "--save-dir", SaveDir()});
        const std::string commands = "money 7\nframes 1\nstate\n";
        // The pipe stays open after the write, so the game does not meet the end of its input and
        // has to be stopped by the signal.
        ASSERT_EQ(write(child.In, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
        std::string out;
        // Seeing this state shows that the commands have been carried out, so the signal finds
        // progress worth saving.
        ASSERT_TRUE(child.WaitFor("\"frame\":1", 60, out)) << out;
        kill(child.Pid, signal);
        EXPECT_EQ(child.Exit(10), 128 + signal) << "the wait ends without a further command";
        // Opened once the process has exited, so its last writes are finished.
        auto store = SqlitePrefStore::Open(SaveDir());
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->Dump().empty()) << "progress saved";
    }
}

}  // namespace
}  // namespace heave
