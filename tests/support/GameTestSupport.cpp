/*
 * Prepares the conditions game tests run in, at three levels: process-wide state, small scenes
 * built by hand, and a whole headless session on a temporary folder. Prefs, remote config and the
 * version override are shared by the process, so UseFreshPrefsAndConfig comes first, any tuning is
 * loaded after it, and ReleasePrefsAndConfig ends the test. Scene builders assemble objects while
 * they are inactive, so that components wake only when their hooks and children are in place.
 * Helpers that read data files record a test failure and return a usable value instead of
 * throwing.
 */
#include "support/GameTestSupport.h"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/ComponentTypes.h"
#include "app/GameWiring.h"
#include "app/ProcessState.h"
#include "core/DelayManager.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "economy/CurrencyManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "input/TapManager.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Application.h"
#include "platform/base/Json.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "race/SquadUserController.h"
#include "rivals/RivalManager.h"
#include "ui/UiManager.h"
#include "workers/CharacterDebugger.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/SpawningAreaController.h"
#include "workers/WorkerRenderer.h"

namespace heave::support {
namespace {

// Every test starts in a fresh process's state, whatever the test before it left behind.
class FreshProcessState : public ::testing::EmptyTestEventListener {
    // GoogleTest calls this before it constructs the fixture, so fixture constructors and SetUp
    // already work on the reset state.
    void OnTestStart(const ::testing::TestInfo&) override { ProcessState::Reset(); }
};

// The flag exists only so that its initialiser runs before main and adds the listener ahead of the
// first test. GoogleTest takes ownership of the listener and deletes it.
const bool g_freshProcessState = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    return true;
}();

}  // namespace

// The handler captures `this`, which is why the class cannot be copied. `Lines` is declared before
// the subscription and so exists before the first message can arrive.
LogCapture::LogCapture()
    : m_subscription(Log::MessageReceived.Add([this](const std::string& text, const std::string&,
                                                     LogType type) { Lines.emplace_back(text, type); })) {}

LogCapture::~LogCapture() {
    // The handler must be gone before `Lines` is destroyed, or the next message would be appended
    // to a dead vector.
    Log::MessageReceived.Remove(m_subscription);
}

std::vector<std::string> LogCapture::Of(LogType type) const {
    std::vector<std::string> out;
    for (const auto& [text, t] : Lines)
        if (t == type) out.push_back(text);
    return out;
}

int LogCapture::Count(LogType type) const {
    int n = 0;
    for (const auto& line : Lines) n += line.second == type;
    return n;
}

// Searches lines of every log type for a case-sensitive substring.
bool LogCapture::Contains(const std::string& part) const {
    for (const auto& line : Lines)
        if (line.first.find(part) != std::string::npos) return true;
    return false;
}

// The returned store is the one in use, so a test can fill or inspect it directly. Clearing the
// remote config also drops tuning served earlier, so tuning has to be loaded after this call.
std::shared_ptr<MemoryPrefStore> UseFreshPrefsAndConfig(const std::string& version) {
    auto store = std::make_shared<MemoryPrefStore>();
    PlayerPrefs::Use(store);
    RemoteConfig::GetInstance().Clear();
    RemoteConfigUtility::SetVersionOverride(version);
    return store;
}

std::string ReferenceTuningFile() {
    return std::string(HEAVE_TEST_DATA) + "/reference_tuning.json";
}

nlohmann::json ReferenceTuningValues(const nlohmann::json& over) {
    std::ifstream file(ReferenceTuningFile());
    // Parsing without exceptions turns a missing or malformed file into a discarded value, which
    // the next check reports as a test failure.
    nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (document.is_discarded() || !document.contains("values")) {
        ADD_FAILURE() << "cannot read " << ReferenceTuningFile();
        return over;
    }
    nlohmann::json values = std::move(document["values"]);
    // Keys are replaced whole, not merged: an object given in `over` for an existing key drops all
    // the fields the file had under it. `over` must itself be an object.
    values.update(over);
    return values;
}

void UseReferenceTuning() {
    EXPECT_TRUE(
        RemoteConfig::GetInstance().LoadFromText(nlohmann::json{{"values", ReferenceTuningValues()}}.dump()));
}

void ReleasePrefsAndConfig() {
    RemoteConfigUtility::SetVersionOverride(std::nullopt);
    RemoteConfig::GetInstance().Clear();
    PlayerPrefs::Use(nullptr);
}

void RegisterGameComponentTypes() {
    RegisterComponentTypes();
}

namespace {
// Nothing is replaced here; both rows for a hook stay in the table. The test's row wins because it
// comes last, so the order of appending matters.
std::vector<Wiring::Row> GameRowsThen(std::vector<Wiring::Row> overrides) {
    std::vector<Wiring::Row> rows = GameWiring().Rows();
    for (Wiring::Row& row : overrides) rows.push_back(std::move(row));
    return rows;
}
}  // namespace

TestWiring::TestWiring(Scene& scene, std::vector<Wiring::Row> overrides)
    : m_scene(scene), m_wiring(GameRowsThen(std::move(overrides))) {
    m_wiring.Install(m_scene);
}

TestWiring::~TestWiring() {
    // A test may end its scene first; the bindings then went with it.
    if (Scene::IsAlive(&m_scene)) m_wiring.Uninstall(m_scene);
}

GameManager* AddIdleGameManager(Scene& scene) {
    GameObject* object = scene.CreateObject("GameManager");
    // Kept inactive so that the manager cannot wake and start anything while its hooks are still
    // bound to the game.
    object->SetActive(false);
    auto* game = object->AddComponent<GameManager>();
    // Whatever a wiring table bound as the manager was made: waiting is only the fallback of an
    // unbound hook.
    for (HookBase* hook : game->Hooks()) {
        hook->Unbind();
        hook->Wait();
    }
    object->SetActive(true);
    return game;
}

HoveringTextCanvasController* AddHoveringNotice(Scene& scene) {
    GameObject* object = scene.CreateObject("HoveringTextCanvas");
    object->SetActive(false);
    object->AddComponent<Canvas>();
    scene.CreateObject("HoveringText", object)->AddComponent<Text>();
    auto* notice = object->AddComponent<HoveringTextCanvasController>();
    // Set before the object is activated, so the controller already has its answer when it wakes.
    notice->IsIdleTesterRunning.Wait();
    object->SetActive(true);
    return notice;
}

// A notice without a text component also gives an empty string, so the result does not tell the
// two cases apart.
std::string NoticeText(const HoveringTextCanvasController& notice) {
    const Text* text = notice.HoveringText();
    return text ? text->GetText() : std::string();
}

nlohmann::json PlayerSquadTemplate() {
    std::optional<nlohmann::json> squad = Templates::Load("templates/player_squad");
    if (!squad) {
        ADD_FAILURE() << "the player's squad templates cannot be read";
        return nlohmann::json::object();
    }
    return *std::move(squad);
}

std::vector<QuietRope*> AddRopesAndStandingAreas(Scene& scene, GameObject& squad,
                                                 SpawningAreaController& areas, float ropeSpacing) {
    std::vector<QuietRope*> ropes;
    for (int r = 0; r < SpawningAreaController::ROPE_COUNT; ++r)
        ropes.push_back(scene.CreateObject("Rope" + std::to_string(r), &squad)->AddComponent<QuietRope>());
    for (int i = 0; i < SpawningAreaController::AREA_COUNT; ++i) {
        // Area 7 goes on rope 7 % 3 = 1 in row 7 / 3 = 2, at x = ropeSpacing and z = -2.2. The
        // literal 3 in the row must match ROPE_COUNT, or areas would share places or leave gaps.
        const int rope = i % SpawningAreaController::ROPE_COUNT;
        GameObject* place =
            scene.CreateObject("StandingArea_" + std::to_string(i), &ropes[rope]->GetGameObject());
        place->GetTransform().SetLocalPosition(
            {ropeSpacing * static_cast<float>(rope), 0, -1.1f * static_cast<float>(i / 3)});
        areas.AddStandingArea(i / 3, place, ropes[rope]);
    }
    return ropes;
}

// The worker is returned still inactive, and activating it is left to the caller. Its children are
// made before the controllers, so they are there when those wake.
GameObject* AddPooledWorker(Scene& scene, GameObject* parent, int index) {
    GameObject* object = scene.CreateObject("Worker_" + std::to_string(index), parent);
    object->SetActive(false);
    scene.CreateObject("Model", object)->AddComponent<WorkerRenderer>();
    scene.CreateObject("KessaTarget", object);
    GameObject* canvas = scene.CreateObject("DebugCanvas", object);
    scene.CreateObject("Label", canvas)->AddComponent<Text>();
    object->AddComponent<PlayerController>();
    object->AddComponent<PlayerAnimationController>();
    object->AddComponent<PlayerMuscleController>();
    object->AddComponent<CharacterDebugger>();
    return object;
}

SquadSerializable SquadOf(std::vector<int> levels) {
    SquadSerializable record;
    record.Characters = std::move(levels);
    return record;
}

float LineTable::GetPlayerPower(int carSegment, int playerLevel, bool& exist) const {
    // Cleared first, so that both a missing segment and a missing level report it as false. This
    // separates an absent level from one whose power really is 0. If a level is listed twice, the
    // first entry counts.
    exist = false;
    const auto row = lines.find(carSegment);
    if (row == lines.end()) return 0;
    for (const PlayerLineSerializable& p : row->second)
        if (p.playerLevel == playerLevel) {
            exist = true;
            return p.playerPower;
        }
    return 0;
}

// Follows `segment`, so a test can switch lines by changing that one field.
float LineTable::GetPlayerPower(int playerLevel, bool& exist) const {
    return GetPlayerPower(segment, playerLevel, exist);
}

std::vector<PlayerLineSerializable> LineTable::GetCurrentPlayerLine() const {
    const auto row = lines.find(segment);
    return row == lines.end() ? std::vector<PlayerLineSerializable>{} : row->second;
}

// Takes the first entry of the line as written, not the one with the highest level.
std::optional<PlayerLineSerializable> LineTable::GetCurrentPlayer() const {
    const std::vector<PlayerLineSerializable> line = GetCurrentPlayerLine();
    if (line.empty()) return std::nullopt;
    return line.front();
}

IncrementalData IncrementalRecord(DataType type, float start, float end, int times, float power,
                                  float multiplier, int rewarded) {
    IncrementalData data;
    data.type = std::string(DataTypeName(type));
    data.startValue = start;
    data.endValue = end;
    data.times = times;
    data.power = power;
    data.multiplierValue = multiplier;
    data.rewardedIncreaseLevelCount = rewarded;
    return data;
}

std::vector<IncrementalData> PlainIncrementalRecords() {
    // Income rises by (2 - 1) / 100 = 0.01 a level, while NewWorker and Merge start and end at 1,
    // so only their prices change.
    return {IncrementalRecord(DataType::Income, 1, 2, 100, 1.5f, 10),
            IncrementalRecord(DataType::NewWorker, 1, 1, 100, 1.35f, 4),
            IncrementalRecord(DataType::Power, 1, 3, 100, 1.45f, 6),
            IncrementalRecord(DataType::Merge, 1, 1, 100, 1.4f, 10)};
}

bool ServeIncrementalTuning(const std::vector<IncrementalData>& records) {
    // The version in the key is the one UseFreshPrefsAndConfig pins by default. Call that first,
    // since it empties the config.
    const nlohmann::json config = {
        {"values", {{"incremental_datas_v1.0.0", Json::ToJson(IncrementalDataList{records})}}}};
    return RemoteConfig::GetInstance().LoadFromText(config.dump());
}

ShippedGame::ShippedGame(const std::string& name, const nlohmann::json& remoteValues,
                         const std::function<void(Options&)>& adjust)
    : m_saveDir(std::filesystem::temp_directory_path() /
                ("heave-" + name + "-" + std::to_string(::getpid()))) {
    // Process ids are reused, so a folder left by an earlier run could otherwise supply an old
    // save.
    std::filesystem::remove_all(m_saveDir);
    m_options.Headless = true;
    m_options.SaveDir = m_saveDir.string();
    m_options.ResourcesDir = HEAVE_SOURCE_RESOURCES;
    if (!remoteValues.is_null()) {
        // The folder was just removed, and an ofstream does not create missing directories.
        std::filesystem::create_directories(m_saveDir);
        const std::filesystem::path file = m_saveDir / "remote.json";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the session reads it.
        std::ofstream(file) << nlohmann::json{{"userTag", "test"}, {"values", remoteValues}}.dump();
        m_options.RemoteConfigFile = file.string();
    }
    // Runs last, so it can override any option set above, and before the session is made from
    // them.
    if (adjust) adjust(m_options);
    m_session = std::make_unique<GameSession>(m_options);
}

GameSession& ShippedGame::Restart() {
    // The old session must save and end before the new one is made; a plain assignment would build
    // the new one first. References from Session() are invalid afterwards.
    m_session.reset();
    m_session = std::make_unique<GameSession>(m_options);
    return *m_session;
}

// The nullptr becomes a null JSON value, so no remote file is written.
ShippedGame::ShippedGame(const std::string& name, const std::function<void(Options&)>& adjust)
    : ShippedGame(name, nullptr, adjust) {}

// For example, "mini_game_list" in version 1.0.0 gives "mini_game_list_v1.0.0".
std::string VersionedKey(const std::string& name) {
    return name + "_v" + Application::Version();
}

ShippedGame::~ShippedGame() {
    m_session.reset();  // saves on the way out
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(m_saveDir, ignored);
}

}  // namespace heave::support
