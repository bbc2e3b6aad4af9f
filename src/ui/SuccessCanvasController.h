#pragma once
// The success screen, shown once all 1000 rivals are behind the player. Its button starts the game again
// from the beginning: every preference is deleted but the passed-rival total, the player gets a money
// bonus and the start-up sequence runs again.
//
// The level progression, the wallet and the upgrade panel live above the UI shell; the screen reaches
// them through its hooks.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Hook.h"
#include "ui/CanvasController.h"

namespace heave {

class Button;

class SuccessCanvasController : public CanvasController {
public:
    static constexpr double RESTART_BONUS = 500000;
    static constexpr const char* RESTART_BONUS_SOURCE = "Level completed";

    /// IncrementalCanvasController.Hide: the upgrade panel makes way for the screen. Waiting: it stays.
    Hook<void()> HideUpgradePanel{this, "HideUpgradePanel"};
    /// LevelManager.GetTotalPassedRival / SetTotalPassedRival: the one count the restart keeps.
    /// Waiting: 0, and nothing is stored.
    Hook<int()> GetTotalPassedRival{this, "GetTotalPassedRival"};
    Hook<void(int total)> SetTotalPassedRival{this, "SetTotalPassedRival"};
    /// CurrencyManager: the wallet reads the (now empty) save again, then AddMoney(amount, source).
    /// Waiting: no money is added.
    Hook<void()> ReloadWallet{this, "ReloadWallet"};
    Hook<void(double amount, std::string_view source)> AddMoney{this, "AddMoney"};

    /// Hides the upgrade panel and shows the screen; its button runs `onAction`, OnClick and hides it.
    void Show(std::function<void()> onAction = nullptr) override;
    /// The restart: keep the passed-rival total, delete every other preference, add the bonus and run the
    /// game manager's start-up sequence again.
    void OnClick();

    Button* ActionButton() const { return m_actionButton.Get(); }

    /// "actionButton": name of the button beneath (default "ActionButton").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Ref<Button> m_actionButton;
    std::string m_actionButtonName = "ActionButton";
};

}  // namespace heave
