#pragma once
// The offer popup: one offer (a speed, income or auto-tap boost, or one more worker) with a claim button
// that plays a rewarded video and a refuse button. The game clock stands still while it is open; claimed
// or refused, the offer then stays on the side bar. The popup also holds the grant routines, which the
// side bar uses too, and the boosts they start.
//
// Running boosts are kept under "offer_boosts_pref" with the clock time they end at, so a boost paid for
// with a video runs its full time across a restart.
//
// closed → open (clock paused) → closed after a claim or a refusal; a video that fails, is skipped or is
// not ready leaves it open. An offer that arrives while the skill offer or the new-league screen is up
// waits for them to close (the newest waiting offer replaces an older one). The popup takes no presses
// but its buttons': the game behind it plays on, only its clock stands.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/RewardType.h"
#include "core/ULogger.h"
#include "offers/OfferData.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Hook.h"
#include "platform/sdk/Analytics.h"
#include "skills/TimeTask.h"
#include "ui/OfferCanvasController.h"

namespace heave {

class Button;
class Image;
class Text;

class OfferUIController : public OfferCanvasController {
public:
    static constexpr const char* BOOSTS_PREF = "offer_boosts_pref";

    /// A timed boost that runs.
    struct RunningBoost {
        OfferData Offer;
        std::shared_ptr<TimeTask> Task;
        /// Game-clock seconds at which it ends.
        double EndsAt = 0;
        std::function<void()> OnFinish;
    };

    /// IdleTester: whether it runs and accepts offers on its own. Waiting: it does not.
    Hook<bool()> IdleTesterAutoAccept{this, "IdleTesterAutoAccept"};

    using CanvasController::Show;
    /// Opens with `offer` when OfferManager.ShouldShow() allows it; pauses the game clock.
    void Show(const OfferData& offer, std::function<void()> onComplete);
    /// Resumes the game clock and hides.
    void OnHide();

    void GiveCharacterReward(const CharacterOfferData& offer);
    void GiveSpeedOfferReward(const SpeedOfferData& offer, std::function<void()> onFinish);
    void GiveInComeOfferReward(const IncomeOfferData& offer, std::function<void()> onFinish);
    void GiveAutoTap(const AutoTapOfferData& offer);
    /// The boosts stored at the last close start again for the time they had left (once per scene).
    void RestoreBoosts();

    bool IsOpen() const { return _open; }
    const std::optional<OfferData>& CurrentOffer() const { return _current; }
    const std::optional<OfferData>& WaitingOffer() const { return _waiting; }
    const std::vector<RunningBoost>& Boosts() const { return _boosts; }
    /// Whole seconds left of `boost` on the game clock.
    static int Remaining(const RunningBoost& boost);

    Button* ClaimButton() const { return m_claimButton.Get(); }
    Button* LoseItButton() const { return m_loseItButton.Get(); }
    Text* OfferText() const { return m_offerText.Get(); }
    Text* DescriptionText() const { return m_offerDescriptionText.Get(); }
    Image* OfferImage() const { return m_offerImage.Get(); }

    /// Keys: "offerText", "descriptionText", "offerImage", "claimButton", "loseItButton" (object names
    /// beneath the screen).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    bool Blocked() const;
    /// The idle tester measures the game's own pace: it turns the offer down after a second.
    Routine RefuseLater(std::uint64_t serial);
    /// The worker catalogue's income per second of `level`; 0 without a squad.
    float WorkerIncome(int level) const;
    Routine ShowWhenFree();
    void Open(const OfferData& offer, std::function<void()> onComplete);
    void InitButtons(RewardType rewardType, std::function<void()> grant, const OfferData& offer,
                     Params parameters);
    void StartBoost(const OfferData& offer, int seconds, std::function<void()> onFinish);
    void EndBoost(const TimeTask* task);
    void SaveBoosts() const;

    Ref<Text> m_offerText;
    Ref<Text> m_offerDescriptionText;
    Ref<Image> m_offerImage;
    Ref<Button> m_claimButton;
    Ref<Button> m_loseItButton;
    std::string m_offerTextName = "OfferText";
    std::string m_descriptionName = "OfferDescription";
    std::string m_imageName = "OfferImage";
    std::string m_claimName = "OfferClaimButton";
    std::string m_loseItName = "OfferRefuseButton";

    bool _open = false;
    // Every opening takes the next number: buttons wired for an earlier offer do nothing.
    std::uint64_t _serial = 0;
    std::optional<OfferData> _current;
    std::optional<OfferData> _waiting;
    std::function<void()> _waitingComplete;
    bool _waitRunning = false;
    std::vector<RunningBoost> _boosts;
    bool _restored = false;
    ULogger _logger{"OfferUIController", true};
};

}  // namespace heave
