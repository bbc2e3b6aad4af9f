#pragma once
// The new-league screen: the league reached, its vehicle and a money reward, paid once by its claim
// button ("NewLeagueOffer" in the wallet's log).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "levels/SegmentCompleteOfferController.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Hook.h"
#include "ui/OfferCanvasController.h"

namespace heave {

class Button;
class Image;
class Text;

class NewLeagueOfferController : public OfferCanvasController {
public:
    static constexpr const char* MONEY_SOURCE = "NewLeagueOffer";

    /// IdleTester: whether it runs and accepts offers on its own. Waiting: it does not.
    Hook<bool()> IdleTesterAutoAccept{this, "IdleTesterAutoAccept"};

    using CanvasController::Show;
    void Show(const NewLeagueAchievedUIData& data);
    void InitButton();
    /// Pays the reward (once per Show) and hides.
    void OnClaim();

    bool IsOpen() const { return _open; }
    const NewLeagueAchievedUIData& Data() const { return _offerData; }
    /// The title of `league`: its entry of the template's list, else "League {league}".
    std::string LeagueTitle(int league) const;

    Text* LeagueText() const { return m_leagueText.Get(); }
    Text* MoneyText() const { return m_moneyText.Get(); }
    Image* CarImage() const { return m_carSprite.Get(); }
    Button* ClaimButton() const { return m_claimButton.Get(); }

    /// Keys: "leagueText", "moneyText", "carImage", "claimButton" (object names beneath) and
    /// "leagueTitles" (one title per league, the first for league 1).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Routine ClaimLater();

    Ref<Text> m_leagueText;
    Ref<Text> m_moneyText;
    Ref<Image> m_carSprite;
    Ref<Button> m_claimButton;
    std::string m_leagueTextName = "LeagueText";
    std::string m_moneyTextName = "LeagueMoney";
    std::string m_carImageName = "LeagueCar";
    std::string m_claimName = "NewLeagueClaimButton";
    std::vector<std::string> m_leagueTitles;
    NewLeagueAchievedUIData _offerData;
    bool _open = false;
    bool _paid = true;
};

}  // namespace heave
