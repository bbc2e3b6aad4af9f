#pragma once
// The first-time hints of the upgrade panel: the first time the player can afford a new worker, and the
// first time a merge, the game dims and a copy of that upgrade button appears with a pointing hand. The
// hint closes as soon as that upgrade is bought (with the copy or any other way). Whether a hint is still
// owed is the upgrade buttons' business ("is_first_worker", "is_first_merge").
//
// The upgrade model, the roster and the upgrade buttons live above the UI shell; the screen reaches them
// through its hooks.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/DataType.h"
#include "platform/base/Ref.h"
#include "platform/scene/Hook.h"
#include "ui/CanvasController.h"

namespace heave {

class CanvasGroup;
class GameObject;

class TutorialUiController : public CanvasController {
public:
    using Unsubscribe = std::function<void()>;

    /// IncrementalManager::OnUpgrade: `handler` runs for every upgrade bought; the result unsubscribes.
    /// Waiting: never called, so the hint closes only with Hide.
    Hook<Unsubscribe(std::function<void(DataType)> handler)> SubscribeUpgrade{this, "SubscribeUpgrade"};
    /// PlayerContainer.StopAnimations / StartAnimations of the player's squad. Waiting: nothing.
    Hook<void()> StopSquadAnimations{this, "StopSquadAnimations"};
    Hook<void()> StartSquadAnimations{this, "StartSquadAnimations"};
    /// The IncrementalButtonSetter on `button` becomes the button of `type` and refreshes. Waiting: the
    /// copy shows whatever it showed.
    Hook<void(GameObject& button, DataType type)> SetUpButton{this, "SetUpButton"};

    using CanvasController::Show;
    /// Teaches `dataType`: NewWorker and Merge show their hint; other types only the dimmed screen.
    void Show(DataType dataType);
    void Hide() override;
    void ActivateWorkerTutorial();
    void ActivateMergeTutorial();
    void ActivateTapTutorial();
    /// Both hints hidden and not interactable.
    void ResetView();
    /// Closes when `dataType` is the upgrade being taught.
    void OnUpgrade(DataType dataType);

    DataType TutorialType() const { return _tutorialType; }
    /// "worker" or "merge" while that hint shows; "" otherwise.
    std::string Showing() const;

    /// Parts beneath: "workerTutorial" (default "WorkerTutorial"), "mergeTutorial" ("MergeTutorial"): the
    /// hints' canvas groups; "workerButton", "mergeButton" ("NewWorkerButton",
    /// "MergeButton"): the copies of the upgrade buttons, named as the panel's so that a press by name
    /// reaches the one on top.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void FetchParts();
    static void ShowLayout(CanvasGroup* layout, bool shown);
    void Unsubscribe_();

    Ref<CanvasGroup> m_workerTutorial;
    Ref<CanvasGroup> m_mergeTutorial;
    Ref<GameObject> m_workerButton;
    Ref<GameObject> m_mergeButton;
    std::string m_workerTutorialName = "WorkerTutorial";
    std::string m_mergeTutorialName = "MergeTutorial";
    std::string m_workerButtonName = "NewWorkerButton";
    std::string m_mergeButtonName = "MergeButton";
    bool m_partsFetched = false;
    DataType _tutorialType = DataType::NewWorker;
    bool m_open = false;
    Unsubscribe m_upgradeSubscription;
};

}  // namespace heave
