#pragma once
// A skill: a timed boost the player owns and fires. Its level lives in the preference store
// ("<Kind>_SkillPref", −1 = not owned); each level's effect, duration and cooldown come from the remote
// skill data. A cast runs its duration on the persistent clock, then its cooldown; a rewarded cast skips
// the cooldown. The five kinds below supply what a cast does to the game.
//
// unowned → ready → casting (duration task) → cooling down (cooldown task) → ready.
// The phase and its end time on the clock are stored too ("<Kind>_SkillPhase", "<Kind>_SkillEnd"), so a
// restart during a cast keeps the effect exactly until its duration runs out, and a restart during a
// cooldown keeps the cooldown.

#include <memory>
#include <string>

#include "platform/base/Event.h"
#include "skills/SkillData.h"

namespace heave {

struct TimeTask;
class SquadSkillController;

struct SkillUIItem {
    std::string Sprite;
    std::string SkillName;
    std::string SkillExplanation;
};

struct SkillEvents {
    Event<> OnCast;
    Event<int> OnLevelUp;
    Event<> OnSkillDisable;
    Event<> OnCastEnd;
    Event<> OnCooldownEnd;
    Event<float> OnSkillUpdate;
    Event<float> OnCooldownUpdate;
    Event<SkillUIItem> OnGradeUp;
};

enum class SkillPhase { Ready = 0, Active = 1, Cooldown = 2 };

class Skill {
public:
    explicit Skill(SquadSkillController& controller) : _controller(controller) {}
    virtual ~Skill();
    Skill(const Skill&) = delete;
    Skill& operator=(const Skill&) = delete;

    SkillEvents Events;

    virtual SkillType GetSkillType() const = 0;
    virtual std::string SpriteKey() const = 0;
    virtual void CastSkill(bool isRewarded);
    virtual bool IsSkillOfferEnable() const;
    virtual void OnSkillEnd();
    virtual void OnSkillUpdate(int second);
    virtual void OnCooldownUpdate(int second);
    virtual void LevelUpSkill();
    virtual std::string GetSkillSprite() const { return SpriteKey(); }
    virtual std::string GetExplanation() const = 0;
    virtual std::string GetName() const = 0;

    void Init(const SkillRemoteSerializable& remote);
    bool IsInitialized() const { return _initialized; }
    std::string PrefKey() const;
    int GetLevel() const;
    void ChangePrefLevel(int level);
    int GetGrade() const;
    SkillEffect GetValue() const;
    SkillUIItem GetUI() const;
    bool IsActiveSkill() const { return _remote.IsActive; }
    bool IsEnabled() const { return _enable; }
    void OnSkillSelected();
    void AddTask(std::shared_ptr<TimeTask> task);
    void OnCooldownEnd();
    std::shared_ptr<TimeTask> GetSkillTimeTask(int period);
    std::shared_ptr<TimeTask> GetCooldownTask(int period);
    float GetDurationRatio(int seconds) const;
    float GetCooldownRatio(int seconds) const;
    SquadSkillController& GetSkillController() const { return _controller; }

    SkillPhase Phase() const { return _phase; }
    /// Whole seconds left of the running duration or cooldown (0 when ready).
    int RemainingSeconds() const;
    /// After a restart: picks up a stored cast (its effect again, for the time left) or cooldown.
    void Resume();

protected:
    /// What a cast does to the game and its undoing; a resumed cast applies the effect again without
    /// one-off gains.
    virtual void ApplyEffect() {}
    virtual void RemoveEffect() {}
    /// The base cast: the analytics event, the duration task, OnCast.
    void BaseCast(bool isRewarded, int period);
    void StorePhase(SkillPhase phase, double end);

    bool _enable = false;

private:
    SquadSkillController& _controller;
    SkillRemoteSerializable _remote;
    std::shared_ptr<TimeTask> _currentTask;
    SkillPhase _phase = SkillPhase::Ready;
    double _phaseEnd = 0;
    bool _initialized = false;
    mutable SkillUIItem _uiItem;
};

/// Casts refused while the skill cools down (unless rewarded or not on the panel).
class RefusableSkill : public Skill {
public:
    using Skill::Skill;
    void CastSkill(bool isRewarded) override;
    void OnSkillEnd() override;
};

class SkillVehicle : public RefusableSkill {
public:
    using RefusableSkill::RefusableSkill;
    SkillType GetSkillType() const override { return SkillType::Vehicle; }
    std::string SpriteKey() const override { return "Vehicle"; }
    std::string GetSkillSprite() const override;
    std::string GetExplanation() const override;
    std::string GetName() const override;
    static std::string VehicleName(int grade);

protected:
    void ApplyEffect() override;
    void RemoveEffect() override;

private:
    int _castGrade = 0;
};

class SkillCheerleader : public RefusableSkill {
public:
    using RefusableSkill::RefusableSkill;
    SkillType GetSkillType() const override { return SkillType::Cheerleader; }
    std::string SpriteKey() const override { return "Cheerleader"; }
    std::string GetExplanation() const override;
    std::string GetName() const override { return "UNLOCK CHEERLEADER"; }

protected:
    void ApplyEffect() override;
    void RemoveEffect() override;

private:
    float _castEffect = 0;
};

class SkillDiscount : public RefusableSkill {
public:
    using RefusableSkill::RefusableSkill;
    SkillType GetSkillType() const override { return SkillType::Discount; }
    std::string SpriteKey() const override { return "Discount"; }
    std::string GetExplanation() const override;
    std::string GetName() const override { return "UNLOCK DISCOUNT"; }

protected:
    void ApplyEffect() override;
    void RemoveEffect() override;

private:
    float _castEffect = 0;
};

class SkillIncome : public Skill {
public:
    using Skill::Skill;
    SkillType GetSkillType() const override { return SkillType::Income; }
    std::string SpriteKey() const override { return "Income"; }
    void CastSkill(bool isRewarded) override;
    bool IsSkillOfferEnable() const override { return true; }
    std::string GetExplanation() const override;
    std::string GetName() const override { return "MONEY"; }
    /// Whole part of income per second × effect.
    double MoneyAmount() const;
};

class SkillNewWorker : public Skill {
public:
    using Skill::Skill;
    SkillType GetSkillType() const override { return SkillType::NewWorker; }
    std::string SpriteKey() const override { return "Character"; }
    void CastSkill(bool isRewarded) override;
    void OnSkillEnd() override;
    bool IsSkillOfferEnable() const override;
    std::string GetSkillSprite() const override;
    std::string GetExplanation() const override;
    std::string GetName() const override { return "WORKER"; }

protected:
    void ApplyEffect() override;
    void RemoveEffect() override;

private:
    bool _spawned = false;
};

/// Formats a float in its shortest form ("1.5", "20").
std::string ShortFloat(float value);

}  // namespace heave
