/*
 * Offers the restart and carries it out. Show clears the upgrade panel away, puts the caller's
 * action on the button and plays the confetti. A press runs that action, hides the screen and
 * calls OnClick, which wipes the save and rebuilds the running state from it.
 */
#include "ui/SuccessCanvasController.h"

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/ActionButton.h"
#include "ui/ConfettiUiController.h"
#include "ui/SettingsUIController.h"
#include "ui/UiParts.h"

namespace heave {

void SuccessCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "actionButton", m_actionButtonName, *this);
}

void SuccessCanvasController::Awake() {
    CanvasController::Awake();
    m_actionButton = FindPart<Button>(GetGameObject(), m_actionButtonName, "SuccessCanvasController");
}

void SuccessCanvasController::Show(std::function<void()> onAction) {
    HideUpgradePanel();
    Ref<SuccessCanvasController> self(this);
    ReplaceAction(m_actionButton.Get(), [self, onAction = std::move(onAction)] {
        if (onAction) onAction();
        // Looked up only after onAction, which may have destroyed the screen; the restart is then
        // skipped.
        SuccessCanvasController* screen = self.Get();
        if (!screen) return;
        // Hidden first: the start-up sequence it runs may show screens of its own.
        screen->Hide();
        screen->OnClick();
    });
    CanvasController::Show(nullptr);
    if (ConfettiUiController* confetti = ConfettiUiController::Instance()) confetti->Play();
}

void SuccessCanvasController::OnClick() {
    // Taken before DeleteAll and written back after it, so the wipe cannot lose the count: 1000
    // passed rivals are still 1000 afterwards.
    const int passed = GetTotalPassedRival();
    PlayerPrefs::DeleteAll();
    SetTotalPassedRival(passed);
    PlayerPrefs::Save();
    Log::Info("SuccessCanvasController: the game starts again; {} rivals passed so far", passed);
    // What was loaded from the save at start-up must forget the old game too.
    ReloadWallet();
    if (SettingsUIController* settings = SettingsUIController::Instance()) settings->ApplyStoredSettings();
    // Comes after ReloadWallet, so the 500000 is added to the emptied wallet and not to the old
    // balance.
    AddMoney(RESTART_BONUS, RESTART_BONUS_SOURCE);
    if (GameManager* game = GameManager::Instance()) game->Initialize();
}

}  // namespace heave
