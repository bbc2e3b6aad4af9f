/*
 * Works out what the squad earned while the game was closed and offers it once, shortly after
 * start. OfferOnReturn reads the last stored time, turns the absence into an amount, and only then
 * overwrites that time and starts the loop that keeps it fresh. m_amount is the state the methods
 * share: above 0 an offer is open, and setting it to 0 closes it. Both buttons end in Pay, which
 * alone adds the money.
 */
#include "skills/AwayEarnings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "core/DataManager.h"
#include "economy/CurrencyManager.h"
#include "economy/NumberConverter.h"
#include "platform/base/Log.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/ActionButton.h"
#include "ui/UiParts.h"

namespace heave {
namespace {

/// How often the time of day is written down while the game runs.
constexpr float LAST_SEEN_INTERVAL_SECONDS = 1;
/// The return screen waits this long after start.
constexpr float OFFER_DELAY_SECONDS = 0.1f;

// The whole text must be a number: "120s" leaves a rest unparsed and is rejected. from_chars
// accepts "inf" and "nan", so the result is also tested for being finite.
std::optional<double> ParseSeconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

double AwayEarningsCanvasController::Earnings(const AwayEarningsSettings& settings, double incomePerSecond,
                                              double seconds) {
    // The negated comparisons also catch NaN, which fails them and yields 0.
    if (!settings.Enabled || !(seconds >= settings.MinMinutes * 60.0) || !(incomePerSecond > 0)) return 0;
    // With the default settings, an income of 10 per second and 6 hours away, 21600 s are cut to
    // 14400, and 0.25 × 10 × 14400 pays 36000.
    const double counted = std::min(seconds, std::max(0.0, static_cast<double>(settings.MaxHours)) * 3600.0);
    const double amount = std::floor(std::max(0.0f, settings.IncomeShare) * incomePerSecond * counted);
    return std::isfinite(amount) ? amount : 0;
}

// Has to run before Awake, which looks the parts up by these names.
void AwayEarningsCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "amountText", m_amountTextName, *this);
    TemplateJson::Read(data, "collectButton", m_collectButtonName, *this);
    TemplateJson::Read(data, "doubleButton", m_doubleButtonName, *this);
}

void AwayEarningsCanvasController::Awake() {
    CanvasController::Awake();
    m_settings =
        DataManager::InitSerializable<AwayEarningsSettings>(RemoteKey::AWAY_EARNINGS, "AWAY_EARNINGS");
    m_amountText = FindPart<Text>(GetGameObject(), m_amountTextName, "AwayEarningsCanvasController");
    m_collectButton = FindPart<Button>(GetGameObject(), m_collectButtonName, "AwayEarningsCanvasController");
    m_doubleButton = FindPart<Button>(GetGameObject(), m_doubleButtonName, "AwayEarningsCanvasController");
}

void AwayEarningsCanvasController::Start() {
    StartCoroutine(OfferOnReturn());
}

Routine AwayEarningsCanvasController::OfferOnReturn() {
    // A moment after start the game manager has set the squad up: the income is the squad's as it was left.
    co_await WaitForSecondsRealtime(OFFER_DELAY_SECONDS);
    std::string stored = PlayerPrefs::GetString(LAST_SEEN_PREF, "");
    // A tester's `set away_last_seen 1798700000` stores a whole number, not a text.
    if (stored.empty() && PlayerPrefs::HasKey(LAST_SEEN_PREF))
        stored = std::to_string(PlayerPrefs::GetInt(LAST_SEEN_PREF, 0));
    const std::optional<double> lastSeen = stored.empty() ? std::nullopt : ParseSeconds(stored);
    if (!stored.empty() && !lastSeen)
        Log::Warning("AwayEarnings: the stored time '{}' is no time; nothing is paid", stored);
    // No stored time, as on a first run, counts as no absence, so Earnings gives 0.
    const double away = lastSeen ? Time::Now() - *lastSeen : 0;
    const CurrencyManager* wallet = CurrencyManager::TryInstance();
    // The calm income: GetIncome is what two seconds pay.
    const double perSecond = wallet ? wallet->GetIncome() / 2.0 : 0;
    m_amount = Earnings(m_settings, perSecond, away);
    m_awaySeconds = m_amount > 0 ? away : 0;
    // Must follow the read above, or the absence would measure as zero. It precedes the early
    // return so that the time is kept current even when nothing is offered.
    StoreLastSeen();
    StartCoroutine(RememberLastSeen());
    if (m_amount <= 0) co_return;
    Log::Info("AwayEarnings: {:.0f} s away pay {:.0f}", away, m_amount);
    if (Text* text = m_amountText.Get()) text->SetText(NumberConverter::ConvertToKMB_Format(m_amount));
    Ref<AwayEarningsCanvasController> self(this);
    ReplaceAction(m_collectButton.Get(), [self] {
        if (AwayEarningsCanvasController* screen = self.Get()) screen->Collect();
    });
    ReplaceAction(m_doubleButton.Get(), [self] {
        if (AwayEarningsCanvasController* screen = self.Get()) screen->CollectDoubled();
    });
    CanvasController::Show(nullptr);
}

Routine AwayEarningsCanvasController::RememberLastSeen() {
    for (;;) {
        co_await WaitForSecondsRealtime(LAST_SEEN_INTERVAL_SECONDS);
        StoreLastSeen();
    }
}

void AwayEarningsCanvasController::StoreLastSeen() const {
    PlayerPrefs::SetString(LAST_SEEN_PREF, fmt::format("{:.0f}", Time::Now()));
}

// Takes the amount by value because Collect passes m_amount itself, which is zeroed before the
// money is added. A second call then stops at the guard. Without a wallet the offer still closes.
void AwayEarningsCanvasController::Pay(double amount) {
    if (m_amount <= 0) return;
    m_amount = 0;
    m_awaySeconds = 0;
    if (CurrencyManager* wallet = CurrencyManager::TryInstance()) wallet->AddMoney(amount, MONEY_SOURCE);
    Hide();
}

void AwayEarningsCanvasController::Collect() {
    Pay(m_amount);
}

void AwayEarningsCanvasController::CollectDoubled() {
    if (m_amount <= 0) return;
    AdUtility* ads = AdUtility::TryInstance();
    if (!ads) return;
    Ref<AwayEarningsCanvasController> self(this);
    // The amount is read when the callback runs, not when the video is requested: if the offer was
    // collected meanwhile it is 0 and Pay does nothing. A factor below 1 counts as 1.
    ads->DisplayRewarded(RewardType::AwayEarnings, nullptr, nullptr, [self] {
        if (AwayEarningsCanvasController* screen = self.Get())
            screen->Pay(screen->m_amount * std::max(1.0f, screen->m_settings.VideoMultiplier));
    });
}

nlohmann::json AwayEarningsCanvasController::GetStateJson() const {
    return {{"enabled", m_settings.Enabled},
            {"offered", IsOffered()},
            {"amount", m_amount},
            {"awaySeconds", m_awaySeconds}};
}

}  // namespace heave
