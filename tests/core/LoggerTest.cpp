/*
 * Checks two ways of logging against the static log event: a logger that puts a coloured prefix
 * before its lines, and a component that forwards errors and exceptions to analytics. The base
 * fixture records every line written during a test, and the derived one adds a scene holding the
 * forwarder. Both loggers take switches from the remote configuration, so tests set its values
 * before creating a logger, except where a later change is the point. Recorded events and remote
 * values are static and are cleared around each test.
 */
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/ULogger.h"
#include "core/ZentarLogger.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using Line = std::pair<std::string, LogType>;

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteConfig::GetInstance().Clear();
        Zentar::ClearRecorded();
        // Records every line of every type in the order written, including those the forwarder
        // writes itself.
        m_capture = Log::MessageReceived.Add(
            [this](const std::string& m, const std::string&, LogType t) { m_lines.emplace_back(m, t); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to go before the fixture does.
        Log::MessageReceived.Remove(m_capture);
        RemoteConfig::GetInstance().Clear();
        Zentar::ClearRecorded();
    }

    /// Loads remote values; `values` is the inside of the "values" object.
    static void SetRemote(const std::string& values) {
        // Doubled braces are literal ones in a fmt string, so "a": 1 comes out as {"values": {"a":
        // 1}}.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(fmt::format(R"({{"values": {{{}}}}})", values)));
    }
    // Builds the versioned key from the running application's version, so the tests hold for
    // whatever version is set.
    static std::string Versioned(const std::string& name) { return name + "_v" + Application::Version(); }

    std::vector<Line> LinesOf(LogType type) const {
        std::vector<Line> out;
        for (const Line& l : m_lines)
            if (l.second == type) out.push_back(l);
        return out;
    }
    static std::vector<AnalyticsRecord> LogEvents() {
        std::vector<AnalyticsRecord> out;
        for (AnalyticsRecord& r : Zentar::Recorded())
            if (r.Name == ZentarLogger::EVENT_NAME) out.push_back(std::move(r));
        return out;
    }
    // Gives "<missing>" both for an absent key and for a value that is not a string, so a
    // comparison fails with a readable text and does not throw.
    static std::string Param(const AnalyticsRecord& r, const char* key) {
        const Params::Value* v = r.Parameters.Find(key);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<missing>";
    }

    std::vector<Line> m_lines;
    Connection m_capture;
};

// ---- prefixed logger ----

TEST_F(LoggerTest, PrefixedLinesCarryTheirColourAndLevel) {
    const ULogger logger("PlayerContainer", true);
    logger.Log("spawned");
    logger.LogWarning("crowded");
    logger.LogError("lost");
    EXPECT_EQ(m_lines,
              (std::vector<Line>{{"<color=green>[PlayerContainer]</color> spawned", LogType::Log},
                                 {"<color=yellow>[PlayerContainer]</color> crowded", LogType::Warning},
                                 {"<color=red>[PlayerContainer]</color> lost", LogType::Error}}));
    m_lines.clear();
    // An exception makes two lines: its text as a prefixed error, then the bare text with the type
    // Exception.
    logger.LogException(std::runtime_error("bad save"));
    EXPECT_EQ(m_lines, (std::vector<Line>{{"<color=red>[PlayerContainer]</color> bad save", LogType::Error},
                                          {"bad save", LogType::Exception}}));
}

// A remote value under "is_ulogger_" plus the prefix wins in both directions; a prefix without one
// keeps the default passed to the constructor. OfferUIController is tried with both defaults to
// show this.
TEST_F(LoggerTest, RemoteSwitchOverridesTheDefaultPerPrefix) {
    SetRemote(R"("is_ulogger_AdManager": false, "is_ulogger_TimeTask": true)");
    struct Case {
        const char* prefix;
        bool byDefault;
        bool expected;
    };
    for (const Case c : {Case{"AdManager", true, false}, Case{"TimeTask", false, true},
                         Case{"OfferUIController", true, true}, Case{"OfferUIController", false, false}}) {
        m_lines.clear();
        const ULogger logger(c.prefix, c.byDefault);
        EXPECT_EQ(logger.IsEnabled(), c.expected) << c.prefix;
        // A disabled logger must hold back even errors and exceptions.
        logger.LogError("x");
        logger.LogException(std::runtime_error("y"));
        EXPECT_EQ(m_lines.empty(), !c.expected) << c.prefix;
    }
}

// ---- forwarding to analytics ----

class ZentarLoggerTest : public LoggerTest {
protected:
    // Steps the scene once so that the forwarder has started, then clears whatever start-up logged
    // or sent. Tests that need remote values at start must set them before calling this.
    ZentarLogger* Create() {
        m_forwarder = m_scene.CreateObject("ZentarLogger")->AddComponent<ZentarLogger>();
        m_scene.Step();
        m_lines.clear();
        Zentar::ClearRecorded();
        return m_forwarder;
    }
    Scene m_scene;
    ZentarLogger* m_forwarder = nullptr;
};

TEST_F(ZentarLoggerTest, ErrorsAndExceptionsGoToAnalyticsOnceAndAreLoggedPlainly) {
    // The forwarded level is the game manager's game level (stored index 6 → level 7).
    PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
    PlayerPrefs::SetInt(VornGameManager::LevelSaveString, 6);
    // Adding the game manager calls its UI step at once, so that step needs a row.
    support::TestWiring wiring(m_scene,
                               {Wiring::Bind(&GameManager::UiManagerInitialize, [](GameManager&) {})});
    m_scene.CreateObject("GameManager")->AddComponent<GameManager>();
    Create();
    Log::Info("all fine");
    Log::Warning("careful");
    Log::Error("Null reference");
    Log::Exception("Index out of range");

    const auto events = LogEvents();
    ASSERT_EQ(events.size(), 2u) << "only errors and exceptions, each once";
    EXPECT_EQ(events[0].Level, 7);
    EXPECT_EQ(Param(events[0], "log_string"), "Null reference");
    EXPECT_EQ(Param(events[0], "stacktrace"), "");
    EXPECT_EQ(Param(events[0], "type"), "Error");
    EXPECT_EQ(Param(events[1], "type"), "Exception");
    PlayerPrefs::Use(nullptr);
    // The forwarder also writes the error's text as a plain line, which is looked for here among
    // the lines of type Log.
    const std::vector<Line> plain = LinesOf(LogType::Log);
    EXPECT_NE(std::find(plain.begin(), plain.end(), Line{"Null reference", LogType::Log}), plain.end());
}

// With no game manager to ask, the event is still sent, and -1 marks the level as unknown.
TEST_F(ZentarLoggerTest, WithoutAGameManagerTheLevelIsMinusOne) {
    Create();
    Log::Error("boom");
    ASSERT_EQ(LogEvents().size(), 1u);
    EXPECT_EQ(LogEvents()[0].Level, -1);
}

// The list is split at ';' and a message is dropped if it holds one of the pieces, whatever the
// case. Empty pieces must be skipped: an empty string is found in every text, so "timeout;" would
// otherwise silence everything.
TEST_F(ZentarLoggerTest, IgnoreListDropsMessagesHoldingAPieceInAnyCase) {
    struct Case {
        const char* list;
        const char* message;
        bool forwarded;
    };
    const Case cases[] = {
        {"timeout;network", "Null reference", true},
        {"timeout;network", "Network TIMEOUT", false},
        {"TimeOut", "request timeout after 5 s", false},
        {"", "Null reference", true},           // empty default: nothing is ignored
        {"timeout;", "Null reference", true},   // a trailing ';' adds an empty piece
        {";;network", "Null reference", true},  //
        {";;network", "no network", false},     //
    };
    Create();
    for (const Case& c : cases) {
        // Changed after the forwarder was created, so the list can't be one it read only at start.
        SetRemote(fmt::format(R"("{}": "{}")", Versioned("ignored_log_strings"), c.list));
        Zentar::ClearRecorded();
        Log::Error(c.message);
        EXPECT_EQ(LogEvents().size(), c.forwarded ? 1u : 0u)
            << "list \"" << c.list << "\", message " << c.message;
    }
}

TEST_F(ZentarLoggerTest, SwitchedOffRemotelyItForwardsNothing) {
    // Has to precede Create, as the forwarder's state is checked straight after it has started.
    SetRemote(fmt::format(R"("{}": false)", Versioned("submit_logs")));
    EXPECT_FALSE(Create()->IsForwarding());
    Log::Error("Null reference");
    EXPECT_TRUE(LogEvents().empty());
}

TEST_F(ZentarLoggerTest, DisablingStopsForwardingAndEnablingResumesIt) {
    Create();
    // Lines written while it is off are lost, not kept: after enabling, only "back on" arrives.
    m_forwarder->SetEnabled(false);
    Log::Error("while off");
    EXPECT_TRUE(LogEvents().empty());
    m_forwarder->SetEnabled(true);
    Log::Error("back on");
    ASSERT_EQ(LogEvents().size(), 1u);
    EXPECT_EQ(Param(LogEvents()[0], "log_string"), "back on");
}

// Forwarding "echo" writes it again as a plain line, and the listener answers that with the error
// "echo again" while forwarding is still under way. That error must be left out. If it were
// forwarded, its own plain line would also start with "echo" and set off the next round.
TEST_F(ZentarLoggerTest, ALogWrittenWhileForwardingIsNotForwardedAgain) {
    Create();
    // A listener that answers every plain line with an error would otherwise bounce forever.
    const Connection echo = Log::MessageReceived.Add([](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Log && m.starts_with("echo")) Log::Error("echo again");
    });
    Log::Error("echo");
    // Removed by hand because the log event is static and would carry this listener into later
    // tests.
    Log::MessageReceived.Remove(echo);
    EXPECT_EQ(LogEvents().size(), 1u);
}

}  // namespace
}  // namespace heave
