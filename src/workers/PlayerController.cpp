/*
 * Runs one pooled worker: its seat, rope grip, merge pop, vehicles, particles and the income it
 * pays on a hit. SetStandingArea and SetSerializable have to come before Initialize, which poses
 * the worker on its area, shows it, ties its grip to the area's rope and then either plays the pop
 * or starts the idle state. Level, power and income are read from the shared level record at each
 * call, so nothing here can go stale. Child parts are looked up through FetchParts the first time
 * they are needed, and disabling the worker ends its running tweens.
 */
#include "workers/PlayerController.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/DeviceQualityManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "economy/TextEffectController.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "workers/CharacterDebugger.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/WorkerRenderer.h"

namespace heave {
namespace {

constexpr float JUMP_HEIGHT = 2.0f;
constexpr float JUMP_TIME = 0.2f;
constexpr float HALF_TURN_TIME = 0.1f;
// Four half turns of 0.1 s take 0.4 s, as long as the jump's 0.2 s up and 0.2 s down, and add up
// to 720 degrees, so the spin and the landing end together.
constexpr int HALF_TURNS = 4;
constexpr Vector3 INCOME_TEXT_OFFSET = {1.25f, 1.25f, 1.25f};

// Without an upgrade manager the factor is 1, which leaves the products it goes into unchanged.
float UpgradeValue(DataType type) {
    const IncrementalManager* incremental = IncrementalManager::Instance();
    return incremental ? incremental->GetCurrentValue(type) : 1.0f;
}

}  // namespace

// Stores names only; FetchParts turns them into objects later. A vehicle's index in the accepted
// names is its grade, so the order of the list matters, and entries that are not strings take up
// no grade.
void PlayerController::Configure(const nlohmann::json& data) {
    if (const auto it = data.find("kessaTarget"); it != data.end()) {
        if (it->is_string())
            m_kessaTargetName = it->get<std::string>();
        else
            Log::Warning("PlayerController on '{}': \"kessaTarget\" is not an object name",
                         GetGameObject().Name());
    }
    if (const auto it = data.find("vehicles"); it != data.end()) {
        if (!it->is_array()) {
            Log::Warning("PlayerController on '{}': \"vehicles\" is not a list of object names",
                         GetGameObject().Name());
            return;
        }
        m_vehicleNames.clear();
        // Dropping the found objects as well as the names matters: FetchParts fills only empty
        // slots and would otherwise keep vehicles of the former list.
        _vehicles.clear();
        for (const nlohmann::json& name : *it)
            if (name.is_string()) m_vehicleNames.push_back(name.get<std::string>());
        _vehicles.resize(m_vehicleNames.size());  // found on need; sized now, with the object
    }
}

// Only reports what is absent. FetchParts has just sized _vehicles to the names, so both lists can
// be indexed together.
void PlayerController::Awake() {
    FetchParts();
    const GameObject& self = GetGameObject();
    if (!_kessaTarget && !m_kessaTargetName.empty())
        Log::Warning("Worker '{}' has no grip point '{}'; its rope end stays loose", self.Name(),
                     m_kessaTargetName);
    for (std::size_t i = 0; i < m_vehicleNames.size(); ++i)
        if (!_vehicles[i]) Log::Warning("Worker '{}' has no vehicle '{}'", self.Name(), m_vehicleNames[i]);
}

// A pooled worker is set up while still hidden, before its Awake has run, so parts are fetched on need.
void PlayerController::FetchParts() {
    GameObject& self = GetGameObject();
    if (!m_animationController)
        m_animationController = self.GetComponentInChildren<PlayerAnimationController>(true);
    if (!m_muscleController) m_muscleController = self.GetComponentInChildren<PlayerMuscleController>(true);
    if (!m_playerRenderer) m_playerRenderer = self.GetComponentInChildren<WorkerRenderer>(true);
    if (!m_characterDebugger) m_characterDebugger = self.GetComponentInChildren<CharacterDebugger>(true);
    if (!_kessaTarget && !m_kessaTargetName.empty()) _kessaTarget = self.FindChild(m_kessaTargetName);
    // Resizing keeps the slots already filled and gives each name one. A child that was not found
    // leaves its slot empty and is searched for again at the next call.
    _vehicles.resize(m_vehicleNames.size());
    for (std::size_t i = 0; i < m_vehicleNames.size(); ++i)
        if (!_vehicles[i]) _vehicles[i] = self.FindChild(m_vehicleNames[i]);
}

void PlayerController::OnDisable() {
    _initted = false;
    // A worker back in the pool must not pop or call back into its old squad.
    _jumpTween.Kill();
    _spinTween.Kill();
}

// The callback is used only on the merge path, where it runs once the spin has ended; a plain
// spawn drops it.
void PlayerController::Initialize(bool isMerge, Function<void()> onComplete, bool isPlayer) {
    FetchParts();
    _isPlayer = isPlayer;
    // Seating comes before activation, so a worker from the pool appears on its place and not
    // where it was last left.
    PlaceOnStandingArea();
    SetActive(true);
    if (heave::StandingArea* area = _standingArea.Get())
        if (IRopeController* rope = area->RopeController.Get()) {
            // The rope is still told the seat when the worker has no grip point; it then gets null
            // for the grip.
            GameObject* grip = _kessaTarget.Get();
            rope->SetKessaTarget(area->GetStandingTransform(), grip ? &grip->GetTransform() : nullptr);
        }
    CloseVehicle();
    if (isMerge)
        MergeAnim(std::move(onComplete));
    else
        StartAnim(nullptr);
    UpdateKessaSolvers();
    _initted = true;
}

void PlayerController::PlaceOnStandingArea() {
    const heave::StandingArea* area = _standingArea.Get();
    Transform* standing = area ? area->GetStandingTransform() : nullptr;
    if (!standing) {
        Log::Warning("Worker '{}' has no standing area; it stays where it is", GetGameObject().Name());
        return;
    }
    // Parenting comes first because the local scale set below is relative to the new parent, and
    // because the jump in MergeAnim moves in the seat's local space.
    GetGameObject().SetParent(&standing->GetGameObject(), true);
    Transform& t = GetTransform();
    t.SetPosition(standing->Position());
    t.SetRotation(standing->Rotation());
    t.SetLocalScale(standing->LocalScale());
}

// A null record is refused and the old one stays. The muscles are updated at once so that the body
// matches the new level.
void PlayerController::SetSerializable(std::shared_ptr<PlayerSerializable> record) {
    if (!record) {
        Log::Error("Worker '{}' was given no level record; it keeps its level", GetGameObject().Name());
        return;
    }
    _playerSerializable = std::move(record);
    if (PlayerMuscleController* muscle = MuscleController())
        muscle->UpdateMuscle(_playerSerializable->playerLevel);
}

void PlayerController::SetActive(bool active) {
    GetGameObject().SetActive(active);
}

// A pop still running (a worker promoted right after its merge) ends first, so its rotation reset and
// completion are not lost.
void PlayerController::FinishMergeAnim() {
    _jumpTween.Kill(true);
    _spinTween.Kill(true);
}

// Ending an earlier pop first runs its completion, including its callback, before the new tweens
// are stored; two pops never move the worker at once.
void PlayerController::MergeAnim(Function<void()> onComplete) {
    FinishMergeAnim();
    Transform& t = GetTransform();
    // Rises to local height 2 and lands at local height 0, which is the seat's own height since
    // the worker is its child.
    _jumpTween = Tweens::CreateSequence()
                     .Append(Tweens::MoveLocalY(t, JUMP_HEIGHT, JUMP_TIME))
                     .Append(Tweens::MoveLocalY(t, 0, JUMP_TIME));
    // The incremental loop lets each half turn start where the last one ended, and linear easing
    // keeps the speed even across them. On completion the area is looked up afresh, so a worker
    // re-seated during the spin takes the rotation of its present seat. The callback runs last,
    // when the animation is reset and the grip is on.
    _spinTween = Tweens::RotateBy(t, Vector3::Up(), 180.0f, HALF_TURN_TIME, true)
                     .SetLoops(HALF_TURNS, LoopType::Incremental)
                     .SetEase(Ease::Linear)
                     .OnComplete([this, onComplete = std::move(onComplete)] {
                         if (const heave::StandingArea* area = _standingArea.Get())
                             if (const Transform* standing = area->GetStandingTransform())
                                 GetTransform().SetRotation(standing->Rotation());
                         StartAnim(nullptr);
                         if (onComplete) onComplete();
                     });
}

void PlayerController::StartAnim(const Function<void()>& onComplete) {
    if (onComplete) onComplete();
    if (PlayerAnimationController* animation = AnimationController()) animation->ResetAnim();
    EnableKessaTarget(true);
}

// Pays income × Income upgrade × squad bonus, cut to a whole amount: 5 × 1.5 × 1 = 7.5 pays 7.
// Workers set up with isPlayer false, or without a level record, pay nothing. A missing squad
// counts as a bonus of 1.
void PlayerController::OnHitAction(int /*index*/) {
    if (!_isPlayer || !_playerSerializable) return;
    const IUserSquad* user = GetUserController();
    const float bonusIncome = user ? user->GetBonusIncome() : 1.0f;
    float product = UpgradeValue(DataType::Income) * static_cast<float>(_playerSerializable->playerIncome);
    product = product * bonusIncome;
    // The product is computed in single precision and widened only here; the balance, the floating
    // text and the event all get this one truncated amount.
    const double money = std::trunc(static_cast<double>(product));
    if (CurrencyManager* currency = CurrencyManager::Instance()) currency->AddMoney(money, "OnHit", 0);
    if (TextEffectController* texts = TextEffectController::TryInstance())
        texts->Display(money, GetTransform().Position() + INCOME_TEXT_OFFSET, bonusIncome);
    // Raised even when no currency manager or text controller exists.
    OnIncomePaid.Invoke(*this, money);
}

void PlayerController::OnRushMode() {
    if (PlayerAnimationController* animation = AnimationController()) animation->TriggerHit();
}

void PlayerController::OnCalm() {
    if (PlayerAnimationController* animation = AnimationController()) animation->TriggerIdle();
}

void PlayerController::HideVehicles() {
    FetchParts();
    for (const Ref<GameObject>& vehicle : _vehicles)
        if (GameObject* v = vehicle.Get()) v->SetActive(false);
}

// Index of the first vehicle switched on, or −1. It does not fetch parts, so it also gives −1
// while the slots are still empty.
int PlayerController::ShownVehicle() const {
    for (std::size_t i = 0; i < _vehicles.size(); ++i)
        if (const GameObject* v = _vehicles[i].Get(); v && v->ActiveSelf()) return static_cast<int>(i);
    return -1;
}

// Hiding all vehicles first keeps at most one shown. With two vehicles, grades 0 and 1 are valid;
// grade 2 logs a warning and leaves both hidden.
void PlayerController::SetVehicle(int grade) {
    HideVehicles();
    // The negative test has to come before the casts, which would turn −1 into a huge index.
    if (grade < 0 || grade >= static_cast<int>(_vehicles.size()) ||
        !_vehicles[static_cast<std::size_t>(grade)]) {
        Log::Warning("Worker '{}' has no vehicle of grade {}", GetGameObject().Name(), grade);
    } else {
        _vehicles[static_cast<std::size_t>(grade)]->SetActive(true);
    }
    if (PlayerAnimationController* animation = AnimationController()) animation->TriggerCarAnim(grade);
}

void PlayerController::CloseVehicle() {
    HideVehicles();
    if (PlayerAnimationController* animation = AnimationController()) animation->TriggerCarAnim(-1);
}

// Unlike CloseVehicle, leaves the animation state as it is.
void PlayerController::ResetVehicle() {
    HideVehicles();
}

// Skipped on low-quality devices. Looping is set before Play so that it applies to this run.
void PlayerController::PlayPowerParticle(bool isRepeatable) {
    if (DeviceQualityManager::GetQualityType() == QualityType::Low) return;
    m_powerUpParticle.Looping = isRepeatable;
    m_powerUpParticle.Play();
}

void PlayerController::PlayIncomeParticle(bool isRepeatable) {
    if (DeviceQualityManager::GetQualityType() == QualityType::Low) return;
    m_incomeParticle.Looping = isRepeatable;
    m_incomeParticle.Play();
}

void PlayerController::EnableKessaTarget(bool enable) {
    if (GameObject* grip = KessaTarget()) grip->SetActive(enable);
}

// Marks the area free before letting go of it; a second call finds no area and does nothing.
void PlayerController::FreeSeats() {
    if (heave::StandingArea* area = _standingArea.Get()) area->SetFreeStandingPosition(true);
    _standingArea = nullptr;
}

// Reserves the new area but does not release the former one, which stays marked as taken until
// FreeSeats or the caller frees it. Null only clears the link.
void PlayerController::SetStandingArea(heave::StandingArea* area) {
    _standingArea = area;
    if (area) area->SetFreeStandingPosition(false);
}

// Shows power with the Power upgrade applied: 10 at an upgrade value of 1.5 shows 15.
void PlayerController::SetDebugEnable(bool active) {
    CharacterDebugger* debugger = Debugger();
    if (!debugger) return;
    if (active)
        debugger->Show(GetPower() * UpgradeValue(DataType::Power));
    else
        debugger->Hide();
}

// A worker without a record also reports 0, so this value alone does not tell it from a real
// level-0 worker.
int PlayerController::GetLevel() const {
    return _playerSerializable ? _playerSerializable->playerLevel : 0;
}

float PlayerController::GetPower() const {
    return _playerSerializable ? _playerSerializable->playerPower : 0.0f;
}

float PlayerController::GetIncome() const {
    return _playerSerializable ? static_cast<float>(_playerSerializable->playerIncome) : 0.0f;
}

// Fetches before answering, so it works on a worker whose Awake has not run; the result can still
// be null and callers check it.
PlayerAnimationController* PlayerController::AnimationController() {
    FetchParts();
    return m_animationController.Get();
}

PlayerMuscleController* PlayerController::MuscleController() {
    FetchParts();
    return m_muscleController.Get();
}

CharacterDebugger* PlayerController::Debugger() {
    FetchParts();
    return m_characterDebugger.Get();
}

WorkerRenderer* PlayerController::GetCharacterRenderer() {
    FetchParts();
    return m_playerRenderer.Get();
}

// FetchParts keeps a renderer set here; passing null makes the next fetch search the children
// again.
void PlayerController::SetCharacterRenderer(WorkerRenderer* renderer) {
    m_playerRenderer = renderer;
}

GameObject* PlayerController::KessaTarget() {
    FetchParts();
    return _kessaTarget.Get();
}

// Vehicles that were not found stay in the list as null, so that positions still equal grades.
std::vector<GameObject*> PlayerController::Vehicles() {
    FetchParts();
    std::vector<GameObject*> vehicles;
    for (const Ref<GameObject>& v : _vehicles) vehicles.push_back(v.Get());
    return vehicles;
}

// The squad is cached as a Component and cast back to the interface on later calls. While that
// reference holds, a change of the manager's current character is not noticed. A null squad is not
// kept, so the next call asks the manager again.
IUserSquad* PlayerController::GetUserController() {
    if (Component* cached = _userController.Get()) return dynamic_cast<IUserSquad*>(cached);
    CharacterManager* manager = CharacterManager::TryInstance();
    IUserSquad* squad = manager ? manager->CurrentCharacter() : nullptr;
    _userController = dynamic_cast<Component*>(squad);
    return squad;
}

}  // namespace heave
