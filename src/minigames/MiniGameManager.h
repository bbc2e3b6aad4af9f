#pragma once
// Base of a scene's mini-game manager: one manager of type T per scene, holding the mini-game its reward
// operations close, and the rewards themselves (money through the wallet, items as upgrades).

#include <string>

#include <fmt/format.h>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "minigames/MiniGame.h"
#include "minigames/MiniGameData.h"
#include "platform/base/Log.h"
#include "platform/scene/Singleton.h"

namespace heave {

template <class T>
class MiniGameManager : public SceneSingleton<T> {
public:
    /// Item → GiveItem; Money → GiveMoneyReward(amount); None and MoneyAndItem grant nothing. Then
    /// CloseMiniGame.
    void GiveReward(const MiniGameItemReward& reward) {
        switch (reward.type) {
            case MiniGameRewardType::Item:
                GiveItem(reward);
                break;
            case MiniGameRewardType::Money:
                GiveMoneyReward(reward.amount);
                break;
            default:
                break;
        }
        CloseMiniGame();
    }

    /// `amount` into the wallet, labelled "MiniGame reward {0}" with the mini-game's type.
    void GiveMoneyReward(double amount) {
        CurrencyManager* wallet = CurrencyManager::TryInstance();
        if (!wallet) {
            Log::Error("MiniGame: there is no wallet; a reward of {} is lost", amount);
            return;
        }
        const std::string kind = _miniGame ? std::string(MiniGameTypeName(_miniGame->GameType())) : "";
        wallet->AddMoney(amount, fmt::format("MiniGame reward {}", kind), 0);
    }

    /// Power → one Power upgrade; NewWorker → one NewWorker upgrade; Merge → one Merge upgrade; Money and
    /// Item05 grant nothing; any other value is refused with one error line.
    void GiveItem(const MiniGameItemReward& reward) {
        IncrementalManager* upgrades = IncrementalManager::TryInstance();
        switch (reward.ItemType) {
            case MiniGameItemType::Power:
                if (upgrades) upgrades->Upgrade(DataType::Power);
                return;
            case MiniGameItemType::NewWorker:
                if (upgrades) upgrades->Upgrade(DataType::NewWorker);
                return;
            case MiniGameItemType::Merge:
                if (upgrades) upgrades->Upgrade(DataType::Merge);
                return;
            case MiniGameItemType::Money:
            case MiniGameItemType::Item05:
                return;
        }
        Log::Error("MiniGame: item reward {} is not a MiniGameItemType; nothing is granted",
                   static_cast<int>(reward.ItemType));
    }

    /// Finished() on the mini-game; nothing without one.
    void CloseMiniGame() {
        if (_miniGame) _miniGame->Finished();
    }

    MiniGame* CurrentMiniGame() const { return _miniGame; }

protected:
    MiniGame* _miniGame = nullptr;
};

}  // namespace heave
