/*
 * Takes each skill from ready through active and cooldown back to ready, timed by the game clock.
 * A cast reaches BaseCast, whose task triggers OnSkillEnd; that starts the cooldown task, which
 * triggers OnCooldownEnd. A skill holds one task at a time in _currentTask. StorePhase keeps the
 * phase and its end in the preferences, from which Resume rebuilds a running cast or cooldown.
 * Init must come first, since durations, cooldowns and effects are read from the remote record by
 * level. The kinds wrap these steps with their own effects.
 */
#include "skills/Skill.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/NumberConverter.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/PlayerPrefs.h"
#include "skills/SquadSkillController.h"
#include "skills/TimeManager.h"
#include "skills/TimeTask.h"

namespace heave {
namespace {

int GameLevel() {
    const GameManager* game = GameManager::TryInstance();
    return game ? game->GetLevel() : 0;
}

// Phase ends are absolute seconds on this scale: a 30 s cast at 1000 ends at 1030.
double ClockNow() {
    const TimeManager* clock = TimeManager::TryInstance();
    return clock ? clock->GetTotalSeconds() : 0;
}

}  // namespace

// Whole numbers print without a decimal part (150 gives "150", 0.25 stays "0.25"). The size limit
// keeps the cast to an integer in range.
std::string ShortFloat(float value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e9f)
        return std::to_string(static_cast<long long>(value));
    std::string text = fmt::format("{}", value);
    return text;
}

// The clock holds only a weak reference to the task: it drops out with the skill.
Skill::~Skill() = default;

void Skill::Init(const SkillRemoteSerializable& remote) {
    _remote = remote;
    _enable = true;
    _initialized = true;
}

std::string Skill::PrefKey() const {
    return std::string(SkillTypeName(GetSkillType())) + "_SkillPref";
}

// -1 means the skill was never levelled; the first level-up stores 0, which is also the index of
// the first effect.
int Skill::GetLevel() const {
    return PlayerPrefs::GetInt(PrefKey(), -1);
}

void Skill::ChangePrefLevel(int level) {
    PlayerPrefs::SetInt(PrefKey(), level);
}

// Counts the thresholds reached, which must be in ascending order because the loop stops at the
// first one above the level. With {2, 5, 9}, level 1 is grade 0, level 2 is grade 1 and level 5 is
// grade 2. Level 9 passes them all and is held at the last index, also 2. An empty list gives 0.
int Skill::GetGrade() const {
    const std::vector<int>& grades = _remote.GradeUpLevels;
    const int level = GetLevel();
    int grade = 0;
    for (int up : grades) {
        if (up > level) return grade;
        ++grade;
    }
    return std::max(0, static_cast<int>(grades.size()) - 1);
}

// The level is clamped to the list, so an unlevelled skill (-1) reads the first effect and a level
// past the end reads the last.
SkillEffect Skill::GetValue() const {
    if (_remote.Effects.empty()) return {};
    const int last = static_cast<int>(_remote.Effects.size()) - 1;
    return _remote.Effects[static_cast<std::size_t>(std::clamp(GetLevel(), 0, last))];
}

SkillUIItem Skill::GetUI() const {
    _uiItem.Sprite = GetSkillSprite();
    _uiItem.SkillExplanation = GetExplanation();
    _uiItem.SkillName = GetName();
    return _uiItem;
}

bool Skill::IsSkillOfferEnable() const {
    return GetLevel() < static_cast<int>(_remote.GradeUpLevels.size());
}

void Skill::LevelUpSkill() {
    const int level = GetLevel();
    Zentar::Event("skill_level_up", GameLevel(),
                  Params::New()
                      .Set("skill_type", SkillTypeName(GetSkillType()))
                      .Set("skill_level", std::to_string(level)));
    // Read before the level is stored, because GetGrade works from the stored level and the
    // comparison below needs the old grade.
    const int grade = GetGrade();
    ChangePrefLevel(level + 1);
    Events.OnLevelUp(level + 1);
    if (GetGrade() > grade) Events.OnGradeUp(GetUI());
}

// The level rises first, so the cast already uses the new level's values.
void Skill::OnSkillSelected() {
    LevelUpSkill();
    CastSkill(false);
}

void Skill::CastSkill(bool isRewarded) {
    BaseCast(isRewarded, GetValue().Duration);
}

void Skill::BaseCast(bool isRewarded, int period) {
    Zentar::Event("skill_casted", GameLevel(),
                  Params::New()
                      .Set("skill_type", SkillTypeName(GetSkillType()))
                      .Set("skill_level", std::to_string(GetLevel())));
    _enable = false;
    // A rewarded cast first closes the cooldown, so listeners see it end before the new cast
    // begins. That call sets _enable to true and the phase to Ready, hence the second reset of
    // _enable and the storing of the phase after it.
    if (isRewarded) OnCooldownEnd();
    _enable = false;
    StorePhase(SkillPhase::Active, ClockNow() + period);
    AddTask(GetSkillTimeTask(period));
    Events.OnCast();
}

std::shared_ptr<TimeTask> Skill::GetSkillTimeTask(int period) {
    auto task = std::make_shared<TimeTask>();
    task->period = period;
    task->onTrigger = [this] { OnSkillEnd(); };
    task->onUpdate = [this](int second) { OnSkillUpdate(second); };
    task->name = "Skill.OnSkillEnd";
    return task;
}

std::shared_ptr<TimeTask> Skill::GetCooldownTask(int period) {
    auto task = std::make_shared<TimeTask>();
    task->period = period;
    task->onTrigger = [this] { OnCooldownEnd(); };
    task->onUpdate = [this](int second) { OnCooldownUpdate(second); };
    task->name = "Skill.OnCooldownEnd";
    return task;
}

// The old task leaves the clock before it is replaced; otherwise its trigger could still end the
// phase that follows.
void Skill::AddTask(std::shared_ptr<TimeTask> task) {
    TimeManager* clock = TimeManager::TryInstance();
    if (_currentTask && clock) clock->RemoveTimeTask(_currentTask.get());
    _currentTask = std::move(task);
    if (clock && _currentTask) clock->AddTimeTask(_currentTask);
}

void Skill::OnSkillEnd() {
    Zentar::Event("skill_end", GameLevel(),
                  Params::New()
                      .Set("skill_type", SkillTypeName(GetSkillType()))
                      .Set("skill_level", std::to_string(GetLevel())));
    // Read at the end of the cast, so a level gained while it ran already counts.
    const int cooldown = GetValue().Cooldown;
    StorePhase(SkillPhase::Cooldown, ClockNow() + cooldown);
    AddTask(GetCooldownTask(cooldown));
    Events.OnCastEnd();
}

void Skill::OnCooldownEnd() {
    // A rewarded cast arrives here with the cooldown task still waiting. If a cast is running
    // instead, its task stays until AddTask replaces it.
    if (_currentTask && _phase == SkillPhase::Cooldown)
        if (TimeManager* clock = TimeManager::TryInstance()) clock->RemoveTimeTask(_currentTask.get());
    _enable = true;
    StorePhase(SkillPhase::Ready, 0);
    Events.OnCooldownEnd();
}

// 12 of a 30 s duration gives 0.4; a duration of 0 gives 0 instead of dividing by it.
float Skill::GetDurationRatio(int seconds) const {
    const int duration = GetValue().Duration;
    return duration > 0 ? static_cast<float>(seconds) / static_cast<float>(duration) : 0.0f;
}

float Skill::GetCooldownRatio(int seconds) const {
    const int cooldown = GetValue().Cooldown;
    return cooldown > 0 ? static_cast<float>(seconds) / static_cast<float>(cooldown) : 0.0f;
}

void Skill::OnSkillUpdate(int second) {
    Events.OnSkillUpdate(GetDurationRatio(second));
}

void Skill::OnCooldownUpdate(int second) {
    Events.OnCooldownUpdate(GetCooldownRatio(second));
}

// Rounds up, so 17.7 s left reads as 18 and 0 appears only when the phase has run out.
int Skill::RemainingSeconds() const {
    if (_phase == SkillPhase::Ready) return 0;
    return std::max(0, static_cast<int>(std::ceil(_phaseEnd - ClockNow())));
}

void Skill::StorePhase(SkillPhase phase, double end) {
    _phase = phase;
    _phaseEnd = end;
    const std::string kind(SkillTypeName(GetSkillType()));
    PlayerPrefs::SetInt(kind + "_SkillPhase", static_cast<int>(phase));
    // "{}" writes the shortest text that reads back as the same double, so Resume gets the exact
    // end.
    PlayerPrefs::SetString(kind + "_SkillEnd", fmt::format("{}", end));
}

void Skill::Resume() {
    const std::string kind(SkillTypeName(GetSkillType()));
    const int phase = PlayerPrefs::GetInt(kind + "_SkillPhase", 0);
    double end = 0;
    try {
        end = std::stod(PlayerPrefs::GetString(kind + "_SkillEnd", "0"));
    } catch (const std::exception&) {
        StorePhase(SkillPhase::Ready, 0);  // a damaged value: the skill is simply ready
        return;
    }
    const double now = ClockNow();
    // stod accepts "inf" and "nan" without throwing, so they are caught here.
    if (GetLevel() < 0 || !std::isfinite(end)) {
        StorePhase(SkillPhase::Ready, 0);
        return;
    }
    if (phase == static_cast<int>(SkillPhase::Active)) {
        // Continues the cast without BaseCast, so no second cast event is sent to analytics. The
        // effect is applied again, and the task gets only the rest: an end of 1030 at 1018.5
        // leaves 12 s.
        if (end > now) {
            _enable = false;
            ApplyEffect();
            _phase = SkillPhase::Active;
            _phaseEnd = end;
            AddTask(GetSkillTimeTask(static_cast<int>(std::ceil(end - now))));
            Events.OnCast();
            return;
        }
        // The cast ran out exactly at the close: its cooldown follows from where it would have started.
        end += GetValue().Cooldown;
    }
    // A cast that ended at 1030 with a 60 s cooldown is cooling down until 1090; at 1040 that
    // leaves 50 s. The preferences still hold the cast's own end, from which a later resume at the
    // same level derives the same 1090.
    if ((phase == static_cast<int>(SkillPhase::Active) || phase == static_cast<int>(SkillPhase::Cooldown)) &&
        end > now) {
        _enable = false;
        _phase = SkillPhase::Cooldown;
        _phaseEnd = end;
        AddTask(GetCooldownTask(static_cast<int>(std::ceil(end - now))));
        Events.OnCastEnd();
        return;
    }
    StorePhase(SkillPhase::Ready, 0);
}

// ---- kinds ----------------------------------------------------------------------------------------------

void RefusableSkill::CastSkill(bool isRewarded) {
    // Only an unrewarded cast can be refused; the refusal raises its event and leaves phase, task
    // and effect alone.
    if (!isRewarded && IsActiveSkill() && !_enable) {
        Events.OnSkillDisable();
        return;
    }
    // A cast on top of a running one (a rewarded or off-panel cast) replaces it: its effect is undone
    // first, so effects never pile up past their single end.
    if (Phase() == SkillPhase::Active) RemoveEffect();
    // The order decides what OnCast listeners find: for a vehicle the effect starts after the
    // event, for the other kinds it is already in place.
    if (GetSkillType() == SkillType::Vehicle) {
        Skill::CastSkill(isRewarded);
        ApplyEffect();
    } else {
        ApplyEffect();
        Skill::CastSkill(isRewarded);
    }
}

// The effect is undone before the base raises OnCastEnd, so listeners find it gone.
void RefusableSkill::OnSkillEnd() {
    RemoveEffect();
    Skill::OnSkillEnd();
}

std::string SkillVehicle::VehicleName(int grade) {
    switch (grade) {
        case 0:
            return "Scooter";
        case 1:
            return "Vespa";
        case 2:
            return "Motorbike";
        default:
            return "";
    }
}

std::string SkillVehicle::GetSkillSprite() const {
    return fmt::format("{}_{}", "Vehicle", GetGrade());
}

std::string SkillVehicle::GetExplanation() const {
    return fmt::format("Increase Duration to {}", GetValue().Duration);
}

std::string SkillVehicle::GetName() const {
    // Shows the level that taking the skill would give, counted from 1: an unlevelled skill (-1)
    // reads LVL1.
    return fmt::format("LVL{} {}", GetLevel() + 2, VehicleName(GetGrade()));
}

void SkillVehicle::ApplyEffect() {
    _castGrade = GetGrade();
    GetSkillController().OnVehicleSkillStart(_castGrade, GetValue().Effect);
}

void SkillVehicle::RemoveEffect() {
    GetSkillController().OnVehicleSkillEnd(GetValue().Effect);
}

std::string SkillCheerleader::GetExplanation() const {
    const SkillEffect value = GetValue();
    // The effect is a share on top of the normal income: 0.5 reads as +%150.
    return fmt::format("+%{} Income for {} SEC", ShortFloat((value.Effect + 1) * 100), value.Duration);
}

void SkillCheerleader::ApplyEffect() {
    // Remembered so that the end takes back exactly what the start gave. OnSkillSelected raises
    // the level before it casts, so GetValue may by then return another effect.
    _castEffect = GetValue().Effect;
    GetSkillController().OnCheerleaderSkillStart(GetGrade(), _castEffect);
}

void SkillCheerleader::RemoveEffect() {
    GetSkillController().OnCheerleaderSkillEnd(_castEffect);
}

std::string SkillDiscount::GetExplanation() const {
    const SkillEffect value = GetValue();
    // Printed unscaled: an effect of 20 reads as +%20.
    return fmt::format("+%{} Discount for {} SEC", ShortFloat(value.Effect), value.Duration);
}

void SkillDiscount::ApplyEffect() {
    _castEffect = GetValue().Effect;
    GetSkillController().OnDiscountSkillStart(_castEffect);
}

void SkillDiscount::RemoveEffect() {
    GetSkillController().OnDiscountSkillEnd(_castEffect);
}

// Rounded down to whole money: an income of 101 with an effect of 2.5 pays 252. Without a currency
// manager it is 0.
double SkillIncome::MoneyAmount() const {
    const CurrencyManager* currency = CurrencyManager::TryInstance();
    const double income = currency ? static_cast<double>(currency->GetIncome()) : 0.0;
    return std::floor(income * static_cast<double>(GetValue().Effect));
}

void SkillIncome::CastSkill(bool) {
    if (CurrencyManager* currency = CurrencyManager::TryInstance())
        currency->AddMoney(MoneyAmount(), "Income Skill");
    Skill::CastSkill(false);
}

std::string SkillIncome::GetExplanation() const {
    return NumberConverter::ConvertToKMB_Format(MoneyAmount());
}

// Never refused. A worker from a cast still running is removed before the next is spawned, so
// casts don't stack workers.
void SkillNewWorker::CastSkill(bool) {
    if (Phase() == SkillPhase::Active) RemoveEffect();
    Skill::CastSkill(false);
    ApplyEffect();
}

void SkillNewWorker::OnSkillEnd() {
    RemoveEffect();
    Skill::OnSkillEnd();
}

void SkillNewWorker::ApplyEffect() {
    _spawned = GetSkillController().SpawnTemporaryWorker();
}

// Removes a worker only if the spawn succeeded, and clearing the flag makes a repeated call
// harmless.
void SkillNewWorker::RemoveEffect() {
    if (_spawned) GetSkillController().RemoveTemporaryWorker();
    _spawned = false;
}

// Replaces the base's level limit: the offer depends on a free area and is withheld during a cast
// or cooldown.
bool SkillNewWorker::IsSkillOfferEnable() const {
    return GetSkillController().HasFreeArea() && _enable;
}

std::string SkillNewWorker::GetSkillSprite() const {
    return fmt::format("Character_{}", GetSkillController().SpawnedNewLevel() + 1);
}

std::string SkillNewWorker::GetExplanation() const {
    return fmt::format("Level {} Member for {} SEC", GetSkillController().SpawnedNewLevel(),
                       GetValue().Duration);
}

}  // namespace heave
