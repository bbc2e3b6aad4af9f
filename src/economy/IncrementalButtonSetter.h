#pragma once
// One upgrade button of the upgrade panel: shows the price of the upgrade's next level, switches between
// three looks (affordable, not affordable, watch an ad for free levels), handles the full squad (worker
// button) and the squad with nothing to merge (merge button, hidden), starts the first-time tutorials and,
// on a click, buys the level with money or plays a rewarded ad and grants free levels.
//
// Every click of any upgrade button is broadcast through the class-wide OnClick; each enabled button
// listens and only the clicked one acts, so a click always takes one path.
//
// The roster and the ad utility live in the subsystems above and are reached through the hooks below,
// which the app's wiring table binds. The first-time tutorials and the discount display are the UI
// shell's, below: they are called directly. Without a tutorial screen in the scene a tutorial stays owed
// (its first-time key stays set); without a discount display the price text shows the charged price.
//
// Object names in templates (children of the button, or the button itself): see Configure.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "economy/Cost.h"
#include "economy/IncrementalData.h"
#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Hook.h"

namespace heave {

class Button;
class DiscountComponent;
class GameObject;
class Text;

class IncrementalButtonSetter final : public Component {
public:
    enum class View { NotEnough = 0, Enough = 1, Rewarded = 2 };

    static constexpr const char* IS_FIRST_WORKER_PREF = "is_first_worker";
    static constexpr const char* IS_FIRST_MERGE_PREF = "is_first_merge";
    /// Price text of the worker button while the squad is full.
    static constexpr const char* MERGE_CHARACTER_TEXT = "Merge Character";
    /// Price text of a level that costs nothing (a full discount).
    static constexpr const char* FREE_PRICE_TEXT = "FREE";
    /// Badge text of the rewarded look; {0} is the record's rewardedIncreaseLevelCount.
    static constexpr const char* REWARDED_TEXT_FORMAT = "+{0} Free";
    /// Label of the level text; {0} is the stored level + 1 (a fresh upgrade reads "LVL 1").
    static constexpr const char* LEVEL_TEXT_FORMAT = "LVL {0}";
    /// Source label of a purchase.
    static constexpr const char* BUY_TYPE = "Incremental";
    static constexpr const char* START_COST = "currency_0";
    /// Seconds the price must stay out of reach before the rewarded look appears, unless the remote
    /// REWARDED_BUTTON_DELAY_VALUE says otherwise.
    static constexpr float DEFAULT_REWARDED_DELAY = 1.0f;

    /// Every click of an upgrade button, with the button clicked.
    static inline Event<IncrementalButtonSetter*> OnClick;

    /// The reactions a rewarded request reports back (AdUtility.DisplayRewarded's common form: a video
    /// that is not ready, fails or is skipped reports OnFailed).
    struct RewardedCallbacks {
        std::function<void()> OnStart;
        std::function<void()> OnFailed;
        std::function<void()> OnSuccess;
    };

    // --- Hooks into the folders above (the app's wiring table binds them) ---
    /// The player roster's IsMergeExist(): false without a roster (nothing to merge; the merge button
    /// stays hidden).
    Hook<bool()> IsMergeExist{this, "IsMergeExist"};
    /// The player roster's PlayerSpawnEnable() (fewer than twelve active workers).
    Hook<bool()> PlayerSpawnEnable{this, "PlayerSpawnEnable"};
    /// The player roster's SpawnCharacter(): one more bought worker.
    Hook<void()> SpawnCharacter{this, "SpawnCharacter"};
    /// AdUtility.DisplayRewarded(rewardType, …) with the RewardType named `rewardType` ("Income",
    /// "NewWorker", "Power", "Merge"). Waiting: reported as not ready (OnFailed).
    Hook<void(std::string_view rewardType, RewardedCallbacks callbacks)> DisplayRewarded{this,
                                                                                         "DisplayRewarded"};
    /// AdUtility.IsLifeTimeFirstInterShowed() and AdManager.GetEvents().IsRewardedAvailable(): both must
    /// hold for the rewarded look. Waiting: false, as an ad service that never becomes available.
    Hook<bool()> IsLifeTimeFirstInterShowed{this, "IsLifeTimeFirstInterShowed"};
    Hook<bool()> IsRewardedAvailable{this, "IsRewardedAvailable"};

    /// The RewardType name of an upgrade's ad placement ("Income", "NewWorker", "Power", "Merge").
    static std::string_view RewardTypeName(DataType type);

    // --- Operations ---
    /// Refreshes the button from the model and the wallet; the argument is ignored (the button's own type
    /// counts). Subscribed to IncrementalManager::OnUpgrade while enabled; called by the panel.
    void SetButton(DataType type);
    void Refresh() { SetButton(m_dataType); }
    /// Acts when `button` is this one: buys, or plays the rewarded ad in the rewarded look.
    void OnClickAction(IncrementalButtonSetter* button);
    void SetInteraction(bool value);
    /// The panel's test pass: clicks the button when its look is Enough.
    void OnTest();
    /// Shows or hides the rewarded badge, its text set to REWARDED_TEXT_FORMAT (but for Merge).
    void RewardedVisibility(bool value);
    /// The free levels of a finished rewarded ad (see GrantRewardedLevels).
    void IncreaseLevelWithRewarded(DataType type);
    /// Income, Power: the model's rewarded increase. NewWorker: the same (its upgrade event spawns one
    /// worker), then rewardedIncreaseLevelCount − 1 more workers while the squad has room. Merge: one
    /// level (one merge).
    void GrantRewardedLevels(DataType type);
    /// The model's part of GrantRewardedLevels; returns how many more workers the grant owes.
    static long long GrantRewardedUpgrade(DataType type);

    // --- Queries ---
    DataType GetDataType() const { return m_dataType; }
    /// The tutorial's copies of the buttons are set up this way.
    void SetDataType(DataType type) { m_dataType = type; }
    View GetView() const { return _viewType; }
    /// The look as shown: "hidden" (the button's object is not active), "unaffordable" (the passive
    /// overlay is shown: the squad is full, or the price cannot be paid outside the rewarded look),
    /// "rewarded" or "affordable".
    std::string_view GetLook() const;
    /// The RewardType name of the last click's placement; "" before the first click.
    const std::string& GetRewardType() const { return _rewardType; }
    bool IsRewarded() const { return _isRewarded; }
    bool IsPassive() const { return _passive; }
    int GetActiveLevel() const { return _activeLevel; }
    int GetTimes() const { return _times; }
    const Cost& GetCost() const { return _cost; }
    float GetRewardedDelay() const { return _rewardedDelay; }
    Button* GetButton() const { return _button.Get(); }

    /// Keys: "dataType" ("Income", "NewWorker", "Power", "Merge", or 0–3; default Income) and the names of
    /// the parts, each the button's own object or one beneath it: "passiveView" (default "Passive", the
    /// dim overlay), "rewardedView" ("Rewarded", the ad badge), "moneyText" ("Price"), "rewardedText"
    /// ("RewardedText"), "discountGroup" ("Discount"), "levelText" ("Level"). A missing part is skipped.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void FetchParts();
    /// Worker button with a full squad: the "Merge Character" look. True when it applied.
    bool ApplyFullSquadLook();
    DiscountComponent* Discount() const;
    void ShowDiscount(std::int64_t cost, std::int64_t baseCost);
    void UpdateButton(bool canBuy);
    void ShowFirstTimeTutorial(const char* key, DataType type);
    void ReplaceClickListener();
    void TryUpgrade();
    void PlayRewarded();
    bool CanPay();
    bool AdsAllowRewarded() const { return IsLifeTimeFirstInterShowed() && IsRewardedAvailable(); }
    Routine RewardedDelay();

    void SetText(Text* text, const std::string& value) const;
    static void SetShown(GameObject* object, bool shown);

    DataType m_dataType = DataType::Income;
    Ref<GameObject> m_passiveView;
    Ref<GameObject> m_rewardedView;
    Ref<Text> m_moneyText;
    Ref<Text> m_rewardedText;
    Ref<GameObject> m_discountGroup;
    Ref<Text> m_levelText;
    Ref<Button> _button;
    Ref<Button> m_listenedButton;  // the button m_clickListener was added to
    Connection m_clickListener;

    std::string m_passiveViewName = "Passive";
    std::string m_rewardedViewName = "Rewarded";
    std::string m_moneyTextName = "Price";
    std::string m_rewardedTextName = "RewardedText";
    std::string m_discountGroupName = "Discount";
    std::string m_levelTextName = "Level";
    bool m_partsFetched = false;

    Cost _cost{START_COST};
    View _viewType = View::NotEnough;
    std::string _rewardType;
    int _activeLevel = 0;
    long long m_levelTextOf = -1;  // the level m_levelTextCache reads
    std::string m_levelTextCache;
    std::int64_t m_priceTextOf = 0;  // the price m_priceTextCache reads
    std::string m_priceTextCache;
    int _times = 0;
    bool _isRewarded = false;
    bool _passive = true;  // unaffordable until the first refresh says otherwise
    bool _squadFull = false;
    float _rewardedDelay = DEFAULT_REWARDED_DELAY;
};

}  // namespace heave
