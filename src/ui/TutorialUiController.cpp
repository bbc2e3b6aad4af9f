/*
 * Shows a hint for one upgrade, worker or merge, and closes it when the player buys that upgrade.
 * Show remembers the type, subscribes to purchases, stops the squad's animations and reveals the
 * matching layout. OnUpgrade leads to Hide, which undoes this. The subscription and m_open must
 * stay in step with what is on screen, so both are cleared in Hide.
 */
#include "ui/TutorialUiController.h"

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/UiParts.h"

namespace heave {

void TutorialUiController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "workerTutorial", m_workerTutorialName, *this);
    TemplateJson::Read(data, "mergeTutorial", m_mergeTutorialName, *this);
    TemplateJson::Read(data, "workerButton", m_workerButtonName, *this);
    TemplateJson::Read(data, "mergeButton", m_mergeButtonName, *this);
}

void TutorialUiController::Awake() {
    CanvasController::Awake();
    FetchParts();
    ResetView();
}

void TutorialUiController::OnDestroy() {
    Unsubscribe_();
    CanvasController::OnDestroy();
}

void TutorialUiController::FetchParts() {
    if (m_partsFetched) return;
    // Set before the search, so the parts are looked up once even if some are missing.
    m_partsFetched = true;
    constexpr const char* OWNER = "TutorialUiController";
    GameObject& self = GetGameObject();
    m_workerTutorial = FindPart<CanvasGroup>(self, m_workerTutorialName, OWNER);
    m_mergeTutorial = FindPart<CanvasGroup>(self, m_mergeTutorialName, OWNER);
    m_workerButton = FindPartObject(self, m_workerButtonName, OWNER);
    m_mergeButton = FindPartObject(self, m_mergeButtonName, OWNER);
}

// The stored function ends the subscription when called. It is emptied afterwards, so Show, Hide
// and OnDestroy can each call this without ending it twice.
void TutorialUiController::Unsubscribe_() {
    if (m_upgradeSubscription) m_upgradeSubscription();
    m_upgradeSubscription = nullptr;
}

void TutorialUiController::Show(DataType dataType) {
    FetchParts();
    // Set before subscribing, because OnUpgrade compares each purchase with it.
    _tutorialType = dataType;
    // One subscription however often it is shown.
    Unsubscribe_();
    Ref<TutorialUiController> self(this);
    m_upgradeSubscription = SubscribeUpgrade([self](DataType bought) {
        if (TutorialUiController* tutorial = self.Get()) tutorial->OnUpgrade(bought);
    });
    StopSquadAnimations();
    if (dataType == DataType::Merge)
        ActivateMergeTutorial();
    else if (dataType == DataType::NewWorker)
        ActivateWorkerTutorial();
    m_open = true;
    CanvasController::Show(nullptr);
}

// The three settings change together: alpha alone would leave an invisible layout that still
// catches touches.
void TutorialUiController::ShowLayout(CanvasGroup* layout, bool shown) {
    if (!layout) return;
    layout->SetAlpha(shown ? 1.0f : 0.0f);
    layout->SetInteractable(shown);
    layout->SetBlocksRaycasts(shown);
}

void TutorialUiController::ResetView() {
    ShowLayout(m_workerTutorial.Get(), false);
    ShowLayout(m_mergeTutorial.Get(), false);
}

void TutorialUiController::ActivateWorkerTutorial() {
    // Both layouts are hidden first, so a switch from one hint to the other never leaves two on
    // screen.
    ResetView();
    ShowLayout(m_workerTutorial.Get(), true);
    if (GameObject* button = m_workerButton.Get()) SetUpButton(*button, DataType::NewWorker);
}

void TutorialUiController::ActivateMergeTutorial() {
    ResetView();
    ShowLayout(m_mergeTutorial.Get(), true);
    if (GameObject* button = m_mergeButton.Get()) SetUpButton(*button, DataType::Merge);
}

void TutorialUiController::ActivateTapTutorial() {
    ResetView();
    if (GameObject* button = m_mergeButton.Get()) SetUpButton(*button, DataType::Merge);
}

// Other purchases leave the hint open: while the worker hint shows, a merge does not close it.
void TutorialUiController::OnUpgrade(DataType dataType) {
    if (dataType == _tutorialType) Hide();
}

// Can be called when nothing is open. m_open guards the restart of the squad's animations, so a
// second Hide in a row does not start them again.
void TutorialUiController::Hide() {
    ResetView();
    Unsubscribe_();
    // The merge itself animates the workers it gathers; only the worker hint hands them back.
    if (m_open && _tutorialType != DataType::Merge) StartSquadAnimations();
    m_open = false;
    CanvasController::Hide();
}

std::string TutorialUiController::Showing() const {
    if (!m_open) return "";
    if (_tutorialType == DataType::NewWorker) return "worker";
    if (_tutorialType == DataType::Merge) return "merge";
    // Open for an upgrade type that has no layout here.
    return "";
}

}  // namespace heave
