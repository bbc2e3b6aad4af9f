/*
 * Fills and opens the new-league screen and pays its money when it is claimed. Awake finds the
 * parts by the names Configure has read, so Configure has to run first. Show rearms the payment,
 * and both the button and the automatic accept end in OnClaim.
 */
#include "offers/NewLeagueOfferController.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "economy/CurrencyManager.h"
#include "economy/NumberConverter.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/ActionButton.h"
#include "ui/UiParts.h"

namespace heave {

void NewLeagueOfferController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "leagueText", m_leagueTextName, *this);
    TemplateJson::Read(data, "moneyText", m_moneyTextName, *this);
    TemplateJson::Read(data, "carImage", m_carImageName, *this);
    TemplateJson::Read(data, "claimButton", m_claimName, *this);
    TemplateJson::Read(data, "leagueTitles", m_leagueTitles, *this);
}

void NewLeagueOfferController::Awake() {
    CanvasController::Awake();
    GameObject& root = GetGameObject();
    m_leagueText = FindPart<Text>(root, m_leagueTextName, "NewLeagueOfferController");
    m_moneyText = FindPart<Text>(root, m_moneyTextName, "NewLeagueOfferController");
    m_carSprite = FindPart<Image>(root, m_carImageName, "NewLeagueOfferController");
    m_claimButton = FindPart<Button>(root, m_claimName, "NewLeagueOfferController");
}

std::string NewLeagueOfferController::LeagueTitle(int league) const {
    // Leagues count from 1 and the list from 0, so league 1 takes entry 0. League 0, or one past
    // the list's end, gets the generated title.
    if (league >= 1 && league <= static_cast<int>(m_leagueTitles.size()))
        return m_leagueTitles[static_cast<std::size_t>(league - 1)];
    return fmt::format("League {}", league);
}

void NewLeagueOfferController::Show(const NewLeagueAchievedUIData& data) {
    _offerData = data;
    // The flag starts out true, so a claim before the first Show pays nothing.
    _paid = false;
    _open = true;
    if (Text* money = m_moneyText.Get())
        money->SetText(NumberConverter::ConvertToKMB_Format_Integer(data.Money));
    if (Image* car = m_carSprite.Get()) car->SetPicture(data.CarSprite);
    if (Text* league = m_leagueText.Get()) league->SetText(LeagueTitle(data.League));
    InitButton();
    CanvasController::Show(nullptr);
    if (IdleTesterAutoAccept()) StartCoroutine(ClaimLater());
}

// A press during this second wins: unless Show has run again, the late call finds `_paid` set and
// returns.
Routine NewLeagueOfferController::ClaimLater() {
    co_await WaitForSecondsRealtime(1.0);
    OnClaim();
}

void NewLeagueOfferController::InitButton() {
    // The action holds a Ref and checks it on each press, so a press after the screen is gone does
    // nothing.
    const Ref<NewLeagueOfferController> self(this);
    ReplaceAction(m_claimButton.Get(), [self] {
        if (NewLeagueOfferController* screen = self.Get()) screen->OnClaim();
    });
}

void NewLeagueOfferController::OnClaim() {
    // One reward per league change: a second press while the screen fades out pays nothing.
    if (_paid) return;
    // Both flags change before the wallet is called, so code the payment triggers already sees the
    // offer as claimed. IsOpen therefore turns false when the hide begins, not when it ends.
    _paid = true;
    _open = false;
    if (CurrencyManager* wallet = CurrencyManager::TryInstance())
        wallet->AddMoney(_offerData.Money, MONEY_SOURCE);
    Hide();
}

}  // namespace heave
