#pragma once
// Set-up that many game tests share: a log recorder, fresh prefs and remote config, the component types
// and squad template the game scene is built from, the singletons and hooks to clear between tests, a
// hand-built worker squad, the plain upgrade tuning and the whole shipped game.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "economy/IncrementalData.h"
#include "platform/base/Event.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Wiring.h"
#include "platform/store/MemoryPrefStore.h"
#include "workers/IPlayerPowerTable.h"
#include "workers/IRopeController.h"
#include "workers/SquadSerializable.h"

namespace heave {

class GameManager;
class HoveringTextCanvasController;
class SpawningAreaController;

namespace support {

// ---------------------------------------------------------------------------------------------------
// Log

/// Records every log line raised while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Of(LogType type) const;
    std::vector<std::string> Errors() const { return Of(LogType::Error); }
    int Count(LogType type) const;
    bool Contains(const std::string& part) const;

    std::vector<std::pair<std::string, LogType>> Lines;

private:
    Connection m_subscription;
};

// ---------------------------------------------------------------------------------------------------
// Prefs and remote config

/// A new in-memory prefs store in use, an empty remote config and the build version pinned to `version`.
std::shared_ptr<MemoryPrefStore> UseFreshPrefsAndConfig(const std::string& version = "1.0.0");
/// Undoes UseFreshPrefsAndConfig: no version override, an empty remote config, no prefs store.
void ReleasePrefsAndConfig();

// ---------------------------------------------------------------------------------------------------
// The game scene

/// Every component type the shipped templates may name, as the program registers them.
void RegisterGameComponentTypes();

/// The game's wiring table on a test's scene, with the test's own rows after it (a later row binds over
/// an earlier one): every component the scene creates from now on has its hooks bound, as in the game.
/// Declare it after the scene; it takes its bindings back when it goes, before the scene does.
class TestWiring {
public:
    explicit TestWiring(Scene& scene, std::vector<Wiring::Row> overrides = {});
    ~TestWiring();
    TestWiring(const TestWiring&) = delete;
    TestWiring& operator=(const TestWiring&) = delete;

private:
    Scene& m_scene;
    Wiring m_wiring;
};
/// A `T` on a new object, configured before it wakes, as a template configures it.
template <class T>
T* AddConfigured(Scene& scene, const std::string& name, const nlohmann::json& settings) {
    GameObject* object = scene.CreateObject(name);
    object->SetActive(false);
    T* component = object->AddComponent<T>();
    component->Configure(settings);
    object->SetActive(true);
    return component;
}
/// A row that binds `hook` of every C to the test's `target`, looked up at each call: while the test
/// leaves it empty, the call does the safe nothing of a waiting hook (the value-initialised result).
template <class C, class R, class... A>
Wiring::Row Forward(Hook<R(A...)> C::*hook, const std::function<R(A...)>& target) {
    return Wiring::Bind(hook, [&target](C&, A... args) -> R {
        if (target) return target(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    });
}

/// A game manager whose connections all wait: it keeps the level index and raises the level events, and
/// starts nothing (the test drives the managers itself).
GameManager* AddIdleGameManager(Scene& scene);

/// The hovering notice ("Not Enough Money") as the game has it: a canvas, the controller and its text,
/// and no idle tester.
HoveringTextCanvasController* AddHoveringNotice(Scene& scene);
/// What the notice shows; empty before it showed anything.
std::string NoticeText(const HoveringTextCanvasController& notice);

/// The player's squad as the scene assembles it from the shipped templates; an empty object (and a test
/// failure) when they cannot be read.
nlohmann::json PlayerSquadTemplate();

// ---------------------------------------------------------------------------------------------------
// A hand-built worker squad

/// A rope that ties nothing.
class QuietRope : public IRopeController {
public:
    void SetKessaTarget(Transform*, Transform*) override {}
};

/// Three ropes under `squad` and twelve standing areas: area i on rope i mod 3, in row i div 3 (rows 1.1
/// apart, ropes `ropeSpacing` apart across).
std::vector<QuietRope*> AddRopesAndStandingAreas(Scene& scene, GameObject& squad,
                                                 SpawningAreaController& areas, float ropeSpacing);
/// A pooled worker as the template makes it: inactive, with its model, rope target, debug label and
/// controllers.
GameObject* AddPooledWorker(Scene& scene, GameObject* parent, int index);
SquadSerializable SquadOf(std::vector<int> levels);

/// A level table with hand-made player lines per segment; a level missing from the line has no power.
class LineTable : public Component, public IPlayerPowerTable {
public:
    std::map<int, std::vector<PlayerLineSerializable>> lines;
    int segment = 1;

    int GetCarSegmentLevel() const override { return segment; }
    float GetPlayerPower(int carSegment, int playerLevel, bool& exist) const override;
    float GetPlayerPower(int playerLevel, bool& exist) const override;
    std::vector<PlayerLineSerializable> GetCurrentPlayerLine() const override;
    std::optional<PlayerLineSerializable> GetCurrentPlayer() const override;
};

// ---------------------------------------------------------------------------------------------------
// Upgrade tuning

IncrementalData IncrementalRecord(DataType type, float start, float end, int times, float power,
                                  float multiplier, int rewarded = 1);
/// Four plain records, a hundred levels each; Power runs from 1 by 0.02 per level.
std::vector<IncrementalData> PlainIncrementalRecords();
/// Serves `records` as this build's versioned tuning from the remote config; false when it was refused.
bool ServeIncrementalTuning(const std::vector<IncrementalData>& records);

// ---------------------------------------------------------------------------------------------------
// The whole game

/// The game as shipped (the source tree's resources), headless, saving into a temporary folder that is
/// removed with it. `name` keeps the folders of different tests apart. `remoteValues` are remote tuning
/// by service key ({"mini_game_list_v" + version: "…"}; see VersionedKey), served from a file in the
/// folder as `--remote-config` would.
class ShippedGame {
public:
    /// `remoteValues`: the remote configuration's values for the run (none when null); `adjust` changes
    /// the command line's options before the session is made (an ad mode, say).
    ShippedGame(const std::string& name, const nlohmann::json& remoteValues,
                const std::function<void(Options&)>& adjust = {});
    explicit ShippedGame(const std::string& name, const std::function<void(Options&)>& adjust = {});
    ~ShippedGame();
    ShippedGame(const ShippedGame&) = delete;
    ShippedGame& operator=(const ShippedGame&) = delete;

    GameSession& Session() { return *m_session; }
    /// Ends the session (it saves) and makes a new one on the same save and tuning, not yet started.
    GameSession& Restart();
    const std::filesystem::path& SaveDir() const { return m_saveDir; }

private:
    std::filesystem::path m_saveDir;
    Options m_options;
    std::unique_ptr<GameSession> m_session;
};

/// A fixed tuning for tests of the game's mechanics (tests/data/reference_tuning.json: the economy,
/// level table, speeds, rivals, skills, mini-games and achievements as they stood before the balance
/// pass), so that their figures do not move with the shipped data. `ReferenceTuningValues` gives the
/// remote values (keyed for version 0.0.1, so every later build reads them and a test's own key for
/// its version wins) with `over` written over them; `UseReferenceTuning` serves
/// them alone; `ReferenceTuningFile` is the file for `--remote-config`.
nlohmann::json ReferenceTuningValues(const nlohmann::json& over = nlohmann::json::object());
void UseReferenceTuning();
std::string ReferenceTuningFile();

/// The service key of a versioned remote value for this build: `name` + "_v" + the version.
std::string VersionedKey(const std::string& name);

}  // namespace support
}  // namespace heave
