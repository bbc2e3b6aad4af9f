/*
 * Turns the events of one bound skill into what its button shows: a duration ring, a cooldown
 * ring, a video badge and whether the claim button takes taps. Configure stores part names, Awake
 * resolves them to refs, and Init then binds a skill and draws the phase it is in. From there the
 * handlers added in Subscribe move the view on, while taps go out through the skill manager. The
 * active flags of the ring objects double as state: the update methods and the cast handler read
 * them to decide whether they apply.
 */
#include "skills/SkillActiveButtonController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "core/SpriteStoreSO.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "skills/Skill.h"
#include "skills/SkillFillImageComponent.h"
#include "skills/SkillManager.h"

namespace heave {

void SkillActiveButtonController::Configure(const nlohmann::json& data) {
    // Just names are kept here. Awake does the lookup, so Configure has to run before it, or the
    // names are still empty and no part is found.
    TemplateJson::Read(data, "skillImage", m_skillImageName, *this);
    TemplateJson::Read(data, "skillLevel", m_skillLevelName, *this);
    TemplateJson::Read(data, "passiveFill", m_passiveFillName, *this);
    TemplateJson::Read(data, "activeFill", m_activeFillName, *this);
    TemplateJson::Read(data, "rewardedView", m_rewardedName, *this);
}

// An empty name gives null silently, while a name that matches no child also logs a warning. Awake
// treats null as a button without that part.
GameObject* SkillActiveButtonController::Part(const std::string& name) const {
    if (name.empty()) return nullptr;
    GameObject* part = GetGameObject().FindChild(name);
    if (!part) Log::Warning("Skill button '{}' has no part '{}'", GetGameObject().Name(), name);
    return part;
}

// A part that is not found leaves its ref empty, and the later methods skip empty refs. The remote
// switch for the video badge is read once here, so a later change of it does not reach a button
// that is already awake.
void SkillActiveButtonController::Awake() {
    _skillRewardedEnable =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::SKILL_ENABLE, true, true);
    m_claimButton = GetGameObject().GetComponent<Button>();
    if (GameObject* part = Part(m_skillImageName)) m_skillImage = part->GetComponent<Image>();
    if (GameObject* part = Part(m_skillLevelName)) m_skillLevel = part->GetComponent<Text>();
    if (GameObject* part = Part(m_passiveFillName))
        m_passiveFillImage = part->GetComponent<SkillFillImageComponent>();
    if (GameObject* part = Part(m_activeFillName))
        m_activeFillImage = part->GetComponent<SkillFillImageComponent>();
    if (GameObject* part = Part(m_rewardedName)) {
        m_rewardedImage = part;
        m_rewardedButton = part->GetComponent<Button>();
    }
    if (Button* claim = m_claimButton.Get()) _claim = claim->onClick.Add([this] { OnClicked(false); });
    if (Button* video = m_rewardedButton.Get()) _rewarded = video->onClick.Add([this] { OnClicked(true); });
    ResetView();
}

// Needs Awake to have run, since the picture, text and rings are reached through the refs it
// fills. Subscribing comes before the phase is drawn, and the skill is kept as a raw pointer, so
// it must outlive the binding.
void SkillActiveButtonController::Init(Skill& skill) {
    EnableRewardedView(false);
    SetSprite(skill.GetUI());
    SetLevelText(skill.GetLevel());
    Subscribe(skill);
    // A cast or cooldown already running (picked up after a restart) shows at once; a ready skill
    // waits for its first event.
    switch (skill.Phase()) {
        case SkillPhase::Active:
            ResetView();
            ShowRing(m_activeFillImage.Get(), true);
            if (SkillFillImageComponent* ring = m_activeFillImage.Get())
                ring->ForceFillAmount(skill.GetDurationRatio(skill.RemainingSeconds()));
            if (Button* claim = m_claimButton.Get()) claim->SetInteractable(false);
            break;
        case SkillPhase::Cooldown:
            // EnablePassive starts the ring full, so the share that is really left has to be
            // forced after it. In the other order a resumed cooldown would show as a new one.
            EnablePassive();
            if (SkillFillImageComponent* ring = m_passiveFillImage.Get())
                ring->ForceFillAmount(skill.GetCooldownRatio(skill.RemainingSeconds()));
            break;
        case SkillPhase::Ready:
            // No ring is touched for a ready skill: after Awake both are hidden and stay so until
            // an event shows one.
            if (Button* claim = m_claimButton.Get()) claim->SetInteractable(true);
            break;
    }
}

void SkillActiveButtonController::EnableRewardedView(bool enable) {
    if (GameObject* view = m_rewardedImage.Get()) view->SetActive(enable);
}

void SkillActiveButtonController::SetSprite(const SkillUIItem& uiItem) {
    if (Image* image = m_skillImage.Get())
        image->SetPicture(SpriteStoreSO::Instance().GetSprite(uiItem.Sprite));
}

void SkillActiveButtonController::SetLevelText(int level) {
    // Stored levels count from 0 and −1 means not owned, so level 0 reads "LVL.1" and level 4
    // reads "LVL.5".
    if (Text* text = m_skillLevel.Get()) text->SetText(fmt::format("LVL.{0}", level + 1));
}

void SkillActiveButtonController::Subscribe(Skill& skill) {
    // Dropping the old handlers first keeps a second Init from answering one event twice or from
    // still following the former skill.
    DeSubscribe();
    _currentSkill = &skill;
    _owner = GetScene().TryGet<SkillManager>();
    SkillEvents& events = skill.Events;
    // The duration ring runs during every cast, the first one too.
    _onCast = events.OnCast.Add([this] {
        // After a cooldown the full duration ring is already on show, so the cast keeps it and
        // leaves the claim button to UpdateActive. A first cast, or a rewarded one during the
        // cooldown, finds the ring hidden and goes on to swap the view.
        if (RingShown(m_activeFillImage.Get())) return;
        ResetView();
        ShowRing(m_activeFillImage.Get(), true);
        if (SkillFillImageComponent* ring = m_activeFillImage.Get()) ring->ForceFillAmount(1);
        if (Button* claim = m_claimButton.Get()) claim->SetInteractable(false);
    });
    _onCastEnd = events.OnCastEnd.Add([this] { EnablePassive(); });
    _onCooldownEnd = events.OnCooldownEnd.Add([this] { EnableActive(); });
    _onSkillUpdate = events.OnSkillUpdate.Add([this](float ratio) { UpdateActive(ratio); });
    _onCooldownUpdate = events.OnCooldownUpdate.Add([this](float ratio) { UpdatePassive(ratio); });
    _onLevelUp = events.OnLevelUp.Add([this](int level) { SetLevelText(level); });
    _onGradeUp = events.OnGradeUp.Add([this](SkillUIItem item) { SetSprite(item); });
}

// Runs on disable and again on destroy. Clearing the pointer first makes the second call return
// early, and it also makes OnClicked ignore taps until a skill is bound again.
void SkillActiveButtonController::DeSubscribe() {
    Skill* skill = _currentSkill;
    _currentSkill = nullptr;
    // The skills live in the manager: gone with it, they took their events along.
    if (!skill || !_owner.Get()) return;
    SkillEvents& events = skill->Events;
    events.OnCast.Remove(_onCast);
    events.OnCastEnd.Remove(_onCastEnd);
    events.OnCooldownEnd.Remove(_onCooldownEnd);
    events.OnSkillUpdate.Remove(_onSkillUpdate);
    events.OnCooldownUpdate.Remove(_onCooldownUpdate);
    events.OnLevelUp.Remove(_onLevelUp);
    events.OnGradeUp.Remove(_onGradeUp);
}

void SkillActiveButtonController::ShowRing(SkillFillImageComponent* ring, bool shown) {
    if (ring) ring->GetGameObject().SetActive(shown);
}

bool SkillActiveButtonController::RingShown(const SkillFillImageComponent* ring) {
    return ring && ring->GetGameObject().ActiveSelf();
}

bool SkillActiveButtonController::IsActiveRingShown() const {
    return RingShown(m_activeFillImage.Get());
}

bool SkillActiveButtonController::IsPassiveRingShown() const {
    return RingShown(m_passiveFillImage.Get());
}

bool SkillActiveButtonController::IsRewardedViewShown() const {
    const GameObject* view = m_rewardedImage.Get();
    return view && view->ActiveSelf();
}

void SkillActiveButtonController::ResetView() {
    EnableRewardedView(false);
    ShowRing(m_passiveFillImage.Get(), false);
    ShowRing(m_activeFillImage.Get(), false);
}

// ResetView hides the badge as well as the rings, so the badge has to be turned on after it. The
// ring must be shown before UpdatePassive, which ignores a hidden ring and is also what switches
// the claim button off.
void SkillActiveButtonController::EnablePassive() {
    ResetView();
    ShowRing(m_passiveFillImage.Get(), true);
    if (_skillRewardedEnable) InitRewardedButton();
    if (SkillFillImageComponent* ring = m_passiveFillImage.Get()) ring->ForceFillAmount(1);
    UpdatePassive(1);
}

void SkillActiveButtonController::InitRewardedButton() {
    // The video's kind (CheerleaderSkill or ScooterSkill) is the skill manager's choice at the press.
    EnableRewardedView(true);
    if (Button* video = m_rewardedButton.Get()) video->SetInteractable(true);
}

void SkillActiveButtonController::EnableActive() {
    ResetView();
    ShowRing(m_activeFillImage.Get(), true);
    if (SkillFillImageComponent* ring = m_activeFillImage.Get()) ring->ForceFillAmount(1);
    UpdateActive(1);
    // Must follow UpdateActive, which may have just switched the claim button off for a skill that
    // is not enabled.
    if (Button* claim = m_claimButton.Get()) claim->SetInteractable(true);
    // Finishing the running punch and setting the scale back to one gives the new punch a clean
    // start. Otherwise punches that overlap could leave the button at a wrong size.
    _punch.Complete();
    GetTransform().SetLocalScale(Vector3::One());
    _punch = Tweens::PunchScale(GetTransform(), Vector3::One() * 0.15f, 0.25f, 10, 1);
    EnableRewardedView(false);
}

void SkillActiveButtonController::UpdateActive(float ratio) {
    if (!RingShown(m_activeFillImage.Get())) return;
    // A ring after the cooldown stands full while the skill is ready: the claim button stays usable.
    if (Button* claim = m_claimButton.Get(); claim && _currentSkill && !_currentSkill->IsEnabled())
        claim->SetInteractable(false);
    // Needs no null check, because RingShown has already returned false for an empty ref.
    m_activeFillImage->UpdateFillAmount(ratio);
}

// A hidden cooldown ring means another phase is on show, so a stray cooldown update changes
// neither the ring nor the claim button.
void SkillActiveButtonController::UpdatePassive(float ratio) {
    if (!RingShown(m_passiveFillImage.Get())) return;
    if (Button* claim = m_claimButton.Get()) claim->SetInteractable(false);
    m_passiveFillImage->UpdateFillAmount(ratio);
}

void SkillActiveButtonController::OnClicked(bool isRewarded) {
    Skill* skill = _currentSkill;
    SkillManager* skills = _owner.Get();
    if (!skill || !skills) return;
    const bool cast = isRewarded ? skills->PressSkillRewarded(skill->GetSkillType())
                                 : skills->PressSkillButton(skill->GetSkillType());
    // Raised for a claim tap that the manager accepted. A press of the video button does not raise
    // it, whatever the manager returns.
    if (cast && !isRewarded) OnClick(skill);
}

}  // namespace heave
