#pragma once
// Away earnings, an addition of our own beside the game clock: the clock rightly stands while the game is
// closed, but an idle player expects the squad to have earned something meanwhile. On start the screen
// offers a share of the income per second for the time away (up to a cap of hours), collected as it is
// or doubled for a rewarded video. The AWAY_EARNINGS remote record tunes it or switches it off.
//
// The time away is measured on the clock's time of day (Time::Now): a window session's clock starts at
// the wall clock, a headless one at a fixed date, so headless runs stay reproducible (a tester moves
// "away_last_seen" back with `set` to see the screen).

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "ui/CanvasController.h"

namespace heave {

class Button;
class Text;

/// The AWAY_EARNINGS record.
struct AwayEarningsSettings {
    bool Enabled = true;
    /// Share of the calm income per second paid for each second away.
    float IncomeShare = 0.25f;
    /// At most this many hours count.
    float MaxHours = 4;
    /// A shorter absence offers nothing (a quick restart is not a return).
    float MinMinutes = 5;
    /// The video's factor.
    float VideoMultiplier = 2;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AwayEarningsSettings, Enabled, IncomeShare, MaxHours,
                                                MinMinutes, VideoMultiplier)

class AwayEarningsCanvasController : public CanvasController {
public:
    /// Preference: the time of day (seconds since 1970, as text) when the game last ran, written once a
    /// second (not at exit, so that a `set` just before quitting stands).
    static constexpr const char* LAST_SEEN_PREF = "away_last_seen";
    static constexpr const char* MONEY_SOURCE = "Away earnings";

    /// What `seconds` away pay with this income per second (0 when switched off or too short).
    static double Earnings(const AwayEarningsSettings& settings, double incomePerSecond, double seconds);

    const AwayEarningsSettings& Settings() const { return m_settings; }
    /// The offer on screen: the amount and the seconds it pays for; 0 when none is offered.
    double OfferedAmount() const { return m_amount; }
    double AwaySeconds() const { return m_awaySeconds; }
    bool IsOffered() const { return m_amount > 0; }

    /// Takes the offer as it is, or for a video at the video's factor (nothing when the video fails).
    void Collect();
    void CollectDoubled();

    /// {"offered", "amount", "awaySeconds", "enabled"}.
    nlohmann::json GetStateJson() const;

    /// "amountText", "collectButton", "doubleButton": names of the parts beneath.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;

private:
    Routine OfferOnReturn();
    Routine RememberLastSeen();
    void StoreLastSeen() const;
    void Pay(double amount);

    AwayEarningsSettings m_settings;
    double m_amount = 0;
    double m_awaySeconds = 0;
    Ref<Text> m_amountText;
    Ref<Button> m_collectButton;
    Ref<Button> m_doubleButton;
    std::string m_amountTextName = "AmountText";
    std::string m_collectButtonName = "CollectButton";
    std::string m_doubleButtonName = "DoubleButton";
};

}  // namespace heave
