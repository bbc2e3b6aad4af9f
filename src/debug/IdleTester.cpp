/*
 * Records how long levels last while the game plays itself, and rewrites a CSV file when the
 * record grows. StartTest turns tapping on, opens a record for the current level and hooks the
 * level events; after that a level start replaces _currentLog and a level completion appends a
 * timed copy to _levelDataList. LateUpdate finds the upgrade panel and starts ClickAll once per
 * test. FinishTest removes the level hooks but leaves the list filled, so both JSON methods can
 * still report on the run.
 */
#include "debug/IdleTester.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "core/DataManager.h"
#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/TopBarCanvasController.h"
#include "input/TapManager.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Time.h"
#include "skills/SkillManager.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

int CurrentLevel() {
    GameManager* game = GameManager::TryInstance();
    return game ? game->GetLevel() : 0;
}

}  // namespace

void IdleTester::StartTest() {
    if (_enable) return;
    _enable = true;
    // Real time, unlike the level records, so the total that FinishTest prints does not depend on
    // the time scale.
    _time = Time::RealtimeSinceStartup();
    _levelDataList = LevelDataList{};
    m_clickPassStarted = false;
    _uiButton = nullptr;
    _tapManager = TapManager::TryInstance();
    if (_tapManager) _tapManager->OnTest(true);
    if (TopBarCanvasController* topBar = UiManager::Get<TopBarCanvasController>()) topBar->Probe_StartTimer();
    // A level already in progress sends no start event to this test, so its record is opened here
    // and its time counts from the start of the test.
    CreateLevelData();
    Subscribe();
    Log::Info("IdleTester: the test starts at level {}", _currentLog.level);
    // The list is empty here, so this leaves a file with just the header row in place of the last
    // run's.
    WriteCsv();
}

void IdleTester::FinishTest() {
    if (!_enable) return;
    if (TopBarCanvasController* topBar = UiManager::Get<TopBarCanvasController>())
        topBar->StopAndDisableTimer(true);
    // Whole seconds, fraction dropped: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5,
    // printed as 01:02:05.
    const auto total = static_cast<long long>(Time::RealtimeSinceStartup() - _time);
    Log::Info("Total Time = {:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
    if (TapManager* tap = TapManager::TryInstance()) tap->OnTest(false);
    if (_uiButton) _uiButton->StopTest();
    StopCoroutine(m_clickPass);
    m_clickPass = {};
    _enable = false;
    // Not Unsubscribe, which would also drop the league hook that is meant to outlive the test.
    VornGameManager::OnLevelStart.Remove(this, &IdleTester::CreateLevelData);
    VornGameManager::OnLevelComplete.Remove(this, &IdleTester::AddToLog);
    DataManager::GenerateJson(_levelDataList, RemoteKey{});
    WriteCsv();
}

void IdleTester::Subscribe() {
    VornGameManager::OnLevelStart.Add(this, &IdleTester::CreateLevelData);
    VornGameManager::OnLevelComplete.Add(this, &IdleTester::AddToLog);
    // Once: the league log keeps following the table after a test ends, as the next test starts afresh.
    if (!m_segmentSource)
        if (LevelTableManager* table = LevelTableManager::TryInstance()) {
            table->OnSegmentChanged.Add(this, &IdleTester::AddSegmentLog);
            m_segmentSource = Ref<LevelTableManager>(table);
        }
}

void IdleTester::Unsubscribe() {
    VornGameManager::OnLevelStart.Remove(this, &IdleTester::CreateLevelData);
    VornGameManager::OnLevelComplete.Remove(this, &IdleTester::AddToLog);
    if (LevelTableManager* table = m_segmentSource.Get()) table->OnSegmentChanged.RemoveAll(this);
    m_segmentSource = {};
}

void IdleTester::OnDestroy() {
    Unsubscribe();
}

void IdleTester::LateUpdate() {
    if (!_enable) return;
    if (!_uiButton) {
        if (UiManager* ui = UiManager::TryInstance()) _uiButton = ui->FindUi<IncrementalCanvasController>();
        if (!_tapManager) _tapManager = TapManager::TryInstance();
    }
    if (!m_clickPassStarted && _uiButton) {
        m_clickPassStarted = true;
        m_clickPass = StartCoroutine(ClickAll());
    }
    if (AutoAccept) AcceptOffers();
}

void IdleTester::AcceptOffers() {
    // The first card at once, as a player in a hurry would; the panel comes back with the offer gone.
    // Once per offer: a card that asks for a video waits for it, and must not ask again every frame.
    SkillManager* skills = SkillManager::TryInstance();
    // m_offerPicked holds the last frame's value of shown, so a card is picked on the frame an
    // offer appears: when shown goes false, true, true, false, PickCard runs only on the second of
    // these. The frame without an offer clears the flag for the next one.
    const bool shown = skills && skills->IsOfferShown();
    if (shown && !m_offerPicked) skills->PickCard(0);
    m_offerPicked = shown;  // the offer popup and the new-league screen ask the tester themselves
}

Routine IdleTester::ClickAll() {
    // One pass a second for the whole run: what became affordable since is bought on the next pass.
    for (;;) {
        co_await WaitForSeconds(CLICK_PASS_SECONDS);
        if (_uiButton && _uiButton->IsActiveAndEnabled()) _uiButton->TestButton();
    }
}

void IdleTester::CreateLevelData() {
    _currentLog = LevelData{};
    _currentLog.level = CurrentLevel();
    _currentLog._startTime = Time::GameTime();
}

LevelData IdleTester::GetCurrentNewData() const {
    // _currentLog itself stays untouched. A level begun at game time 120 and asked about at 165.5
    // gives 45.5; a clock that went back gives 0.
    LevelData data = _currentLog;
    // Game time itself: right across midnight and whatever the time scale did during the level.
    data.levelCompleteTime = std::max(0.0, Time::GameTime() - _currentLog._startTime);
    return data;
}

void IdleTester::AddToLog() {
    _levelDataList.LevelDatas.push_back(GetCurrentNewData());
    WriteCsv();
}

void IdleTester::AddSegmentLog(int segmentLevel) {
    _levelDataList.SegmentChanges.push_back({segmentLevel, CurrentLevel()});
    WriteCsv();
}

std::string IdleTester::CsvText() const {
    // Both kinds of row fill the same four columns and leave the one they lack empty: level 7 done
    // in 12.5 seconds is "level,7,12.500," and league 2 reached on level 9 is "league,9,,2".
    std::string text = "record,level,seconds,segment\n";
    for (const LevelData& data : _levelDataList.LevelDatas)
        text += fmt::format("level,{},{:.3f},\n", data.level, data.levelCompleteTime);
    for (const SegmentChangeData& change : _levelDataList.SegmentChanges)
        text += fmt::format("league,{},,{}\n", change.level, change.segment);
    return text;
}

void IdleTester::WriteCsv() const {
    const std::string& folder = Application::PersistentDataPath();
    if (folder.empty()) return;
    const std::filesystem::path path = std::filesystem::path(folder) / CSV_FILE;
    // Truncated and written whole from the list, so the rows come out grouped by kind and not in
    // the order they happened.
    std::ofstream out(path, std::ios::trunc);
    if (out) out << CsvText();
    if (!out) Log::Warning("IdleTester: cannot write {}", path.string());
}

nlohmann::json IdleTester::GetStateJson() const {
    nlohmann::json starts = nlohmann::json::array();
    for (const SegmentChangeData& change : _levelDataList.SegmentChanges)
        starts.push_back({{"segment", change.segment}, {"level", change.level}});
    return {{"running", _enable},
            {"autoAccept", AutoAccept},
            {"levelsRecorded", _levelDataList.LevelDatas.size()},
            {"leagueStarts", std::move(starts)}};
}

nlohmann::json IdleTester::SummaryJson() const {
    nlohmann::json longest = nullptr;
    // Points into the list, which does not change here. The strict comparison keeps the earliest
    // of equally long levels, and with no levels "longestLevel" stays null.
    const LevelData* slowest = nullptr;
    for (const LevelData& data : _levelDataList.LevelDatas)
        if (!slowest || data.levelCompleteTime > slowest->levelCompleteTime) slowest = &data;
    if (slowest) longest = {{"level", slowest->level}, {"seconds", slowest->levelCompleteTime}};
    nlohmann::json starts = nlohmann::json::array();
    for (const SegmentChangeData& change : _levelDataList.SegmentChanges) starts.push_back(change.level);
    CurrencyManager* wallet = CurrencyManager::TryInstance();
    return {{"levelsReached", CurrentLevel()},
            {"levelsRecorded", _levelDataList.LevelDatas.size()},
            {"leagueStartLevels", std::move(starts)},
            {"longestLevel", std::move(longest)},
            {"money", wallet ? wallet->GetMoney() : 0}};
}

}  // namespace heave
