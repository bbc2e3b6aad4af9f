#pragma once
// The automatic player a tester starts from the debug menu: it taps on its own, buys what the upgrade
// panel can afford, times every level in game seconds, notes the level at which each league began and
// shows a stopwatch in the top bar. With automatic acceptance on, skill offers and new-league rewards are
// taken without input. The log goes to "idle_tester.csv" in the save folder as it grows.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "levels/LevelTableManager.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Singleton.h"

namespace heave {

class IncrementalCanvasController;
class TapManager;

struct LevelData {
    int level = 0;
    /// Game seconds the level took.
    double levelCompleteTime = 0;
    /// Game time when the record was made.
    double _startTime = 0;
};

struct SegmentChangeData {
    int segment = 0;
    int level = 0;
};

struct LevelDataList {
    std::vector<LevelData> LevelDatas;
    std::vector<SegmentChangeData> SegmentChanges;
};

class IdleTester : public SceneSingleton<IdleTester> {
public:
    static constexpr const char* CSV_FILE = "idle_tester.csv";
    /// Seconds between two click passes over the upgrade panel.
    static constexpr float CLICK_PASS_SECONDS = 1;

    /// Accept offers automatically (toggled from the debug menu).
    bool AutoAccept = false;

    void StartTest();
    void FinishTest();
    bool IsRunning() const { return _enable; }

    void CreateLevelData();
    void AddToLog();
    void AddSegmentLog(int segmentLevel);
    LevelData GetCurrentNewData() const;

    const LevelDataList& Log() const { return _levelDataList; }
    /// {"running", "autoAccept", "levelsRecorded", "leagueStarts"}.
    nlohmann::json GetStateJson() const;
    /// The run's summary: levels reached, league start levels, the longest level, money.
    nlohmann::json SummaryJson() const;
    /// The log as CSV text: a header, then one row per level and one per league start.
    std::string CsvText() const;

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    Routine ClickAll();
    void AcceptOffers();
    void WriteCsv() const;
    void Subscribe();
    void Unsubscribe();

    double _time = 0;  // real time at the start of the test
    bool _enable = false;
    IncrementalCanvasController* _uiButton = nullptr;
    TapManager* _tapManager = nullptr;
    LevelDataList _levelDataList;
    LevelData _currentLog;
    CoroutineHandle m_clickPass;
    bool m_clickPassStarted = false;
    bool m_offerPicked = false;              // the offer on screen was answered
    Ref<LevelTableManager> m_segmentSource;  // subscribed to once, kept after the test
};

}  // namespace heave
