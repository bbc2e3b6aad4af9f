#pragma once
// The game screen's upgrade panel: the four upgrade buttons and the skill button. Its one job is to
// refresh every button whenever something changes a price, a look or an availability: an upgrade, a
// money change, a bought worker appearing, a discount, a merge step.
//
// The character manager and the player's roster belong to the workers, a folder above this one; the
// panel reaches their spawn events through the two hooks below, which the app's wiring table binds. Each
// hook subscribes a handler and returns the action that removes it again.
//
// The shown buttons stand evenly in one row, centred where the template's row is centred, at the
// template's spacing: a hidden button (Merge, while nothing can merge) leaves no gap.
//
// Button object names in resources/templates/upgrade_panel.json: "IncomeButton", "NewWorkerButton",
// "PowerButton", "MergeButton" (the app's `buy TYPE` presses them by name).

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "economy/IncrementalData.h"
#include "platform/base/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Hook.h"
#include "ui/CanvasController.h"

namespace heave {

class IncrementalButtonSetter;

class IncrementalCanvasController final : public CanvasController {
public:
    using Unsubscribe = std::function<void()>;

    /// CharacterManager::OnCharacterSpawn: calls `handler` after each spawn of the player's squad.
    Hook<Unsubscribe(std::function<void()> handler)> SubscribeCharacterSpawn{this, "SubscribeCharacterSpawn"};
    /// OnPlayerSpawn of the current player squad's roster (CharacterManager.CurrentCharacter's), raised
    /// 0.4 s after a bought worker appeared. An empty returned action: nothing subscribed (no squad).
    Hook<Unsubscribe(std::function<void()> handler)> SubscribePlayerSpawn{this, "SubscribePlayerSpawn"};

    /// Refreshes every button, then shows the screen; `onComplete` runs when the fade ends.
    void Show(std::function<void()> onComplete = nullptr) override;

    /// Refresh every button; the arguments are ignored. SetButtons follows IncrementalManager::OnUpgrade;
    /// SetButton is called for discounts and merge steps.
    void SetButtons(DataType type);
    void SetButton(bool newWorker = false);
    void OnMoneyChanged();
    void OnPlayerSpawn();
    /// A new player squad: follows its roster's OnPlayerSpawn (and no longer an earlier roster's).
    void OnCharacterSpawn();
    /// Calls SetButton on every button, in array order, then lays the shown ones out (once, at the end,
    /// while a RefreshHold is held).
    void RefreshAll();

    /// Holds the panel's refreshes while a purchase pays: paying asks for one that would show the money
    /// paid against the old price, and raising the level right after asks for its own. Dropped, the
    /// held refreshes are dropped with it; otherwise the buttons are refreshed once, when the last hold
    /// ends.
    class RefreshHold {
    public:
        explicit RefreshHold(IncrementalCanvasController* panel);
        ~RefreshHold();
        RefreshHold(const RefreshHold&) = delete;
        RefreshHold& operator=(const RefreshHold&) = delete;
        /// Forgets the refreshes asked for so far: a refresh to come covers them.
        void Drop();

    private:
        Ref<IncrementalCanvasController> m_panel;
    };
    /// Puts the shown buttons evenly in the row (nothing moves while the same ones show).
    void LayOutButtons();

    /// The skill button's component of type T (SkillButtonController), on the object named by
    /// "skillButton"; null when there is none.
    template <class T>
    T* GetSkillButton() const {
        GameObject* object = m_skillButton.Get();
        return object ? object->GetComponent<T>() : nullptr;
    }
    GameObject* GetSkillButtonObject() const { return m_skillButton.Get(); }

    /// The idle tester's click pass: each button in order gets OnTest (a click when it is affordable),
    /// one per frame. StopTest stops every running sequence of the panel.
    void TestButton();
    void StopTest();

    /// The panel's buttons, in array order (destroyed ones left out).
    std::vector<IncrementalButtonSetter*> GetButtonSetters();
    /// The first button selling `type`; null when none.
    IncrementalButtonSetter* GetButtonSetter(DataType type);
    /// {"Income": look, "NewWorker": …, "Power": …, "Merge": …} with IncrementalButtonSetter::GetLook of
    /// the first button of each type; "hidden" for a type the panel has no button for.
    nlohmann::json GetButtonLooksJson();

    /// Keys: "buttons" (names of the button objects beneath the panel, in refresh order; default: every
    /// IncrementalButtonSetter beneath it, in hierarchy order), "skillButton" (name of the object beneath
    /// that holds the skill button; optional), and the screen's own ("shine").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void CollectButtons();
    void CollectSlots();
    void UnsubscribePlayerSpawn();
    Routine TestSequence();

    struct Slot {
        Ref<IncrementalButtonSetter> Button;
        float X = 0;  // where the template put it
    };

    std::vector<Ref<IncrementalButtonSetter>> _buttonSetters;
    std::vector<Slot> m_slots;  // the buttons with a rect, left to right
    float m_rowCentre = 0, m_rowPitch = 0;
    unsigned m_laidOut = ~0u;  // which slots showed at the last layout
    std::vector<std::string> m_buttonNames;
    bool m_buttonNamesGiven = false;
    bool m_buttonsCollected = false;
    Ref<GameObject> m_skillButton;
    std::string m_skillButtonName;
    Unsubscribe m_characterSpawnSubscription;
    Unsubscribe m_playerSpawnSubscription;
    int m_refreshHolds = 0;
    bool m_refreshPending = false;
};

}  // namespace heave
