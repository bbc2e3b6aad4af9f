#pragma once
// The top bar of the game screen: the player's money, the income per second (coloured while the squad is
// in rush mode), a pulse of the money icon whenever money is earned, and a debug stopwatch for test runs.
//
// The money texts and the income texts are every Text beneath their group objects, so a text and its
// drop shadow stay in step; of the income texts the second (the one drawn on top of its shadow) carries
// the rush colour.
//
// Object names in resources/templates/top_bar.json: see Configure.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "economy/IncrementalData.h"
#include "input/TapManager.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "platform/tween/Tween.h"
#include "ui/CanvasController.h"

namespace heave {

class GameObject;
class RectTransform;
class Text;

class TopBarCanvasController : public CanvasController {
public:
    /// Appended to the shortened income.
    static constexpr const char* PER_SECOND_SUFFIX = " / SEC";
    /// The icon grows to this size and back while it pulses, then rests at REST_SIZE.
    static constexpr Vector2 PULSE_SIZE{110, 110};
    static constexpr Vector2 REST_SIZE{93, 93};
    /// Seconds of one half of the pulse (growing, or shrinking back).
    static constexpr float PULSE_DURATION = 0.2f;

    /// Refreshes the income and the money texts, then shows the screen.
    void Show(std::function<void()> onComplete = nullptr) override;

    /// Money texts = the stored money, shortened.
    void OnMoneyChanged();
    /// Every upgrade but Power changes the income: refreshes the income texts.
    void OnUpgrade(DataType type);
    /// The income doubles with the tap meter and its colour follows rush mode: refreshes the income texts.
    void OnStatusChange(TapStates state);
    /// Income texts = `income` shortened + " / SEC"; the rush colour on the second of them.
    void SetPerMoneyText(double income);
    /// Money texts = `money` shortened.
    void SetTotalMoneyText(double money);
    /// Pulses the money icon, first jumping a running pulse to its end.
    void SetTween();

    /// Debug stopwatch: shows the timer text and counts whole seconds from 0 as "hh:mm:ss".
    void Probe_StartTimer();
    /// Stops the stopwatch (when it runs) and shows or hides its text.
    void StopAndDisableTimer(bool shouldShow);

    // --- Queries (tests, the app's state dump) ---
    /// The first money text's string; "" without one.
    std::string GetMoneyText() const;
    /// The coloured income text's string; "" without one.
    std::string GetIncomeText() const;
    /// The colour income texts get: the rush colour in rush mode, the normal one otherwise.
    Color GetTextColor() const { return _textColor; }
    Color GetGreenColor() const { return _greenColor; }
    Color GetWhiteColor() const { return _whiteColor; }
    RectTransform* GetMoneyImage() const { return m_moneyImage.Get(); }
    Text* GetDebugTimerText() const { return m_debugTimerText.Get(); }
    bool IsPulsing() const { return _animationTweenImage.IsActive(); }
    bool IsTimerRunning() const { return static_cast<bool>(m_stopwatch); }
    int GetTimerSeconds() const { return m_timerSeconds; }

    /// "hh:mm:ss" of a count of seconds; hours keep counting past 24.
    static std::string FormatStopwatch(int seconds);

    /// Keys: "moneyImage" (name of the money icon object, beneath this one; default "MoneyIcon"),
    /// "moneyGroup" ("MoneyGroup"), "incomeGroup" ("IncomeGroup"), "debugTimerText" ("DebugTimer"),
    /// "greenColor" (the income colour in rush mode; default #5CFF5C), "whiteColor" (otherwise; white),
    /// and the screen's own ("shine").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void FetchParts();
    void Subscribe();
    void Unsubscribe();
    void SetDebugTimerShown(bool shown);
    Routine Stopwatch();

    static void SetTexts(const std::vector<Ref<Text>>& texts, const std::string& value);

    Ref<RectTransform> m_moneyImage;
    std::vector<Ref<Text>> m_moneyTexts;
    std::vector<Ref<Text>> m_incomeTexts;
    Ref<Text> m_debugTimerText;
    Ref<TapManager> _tapManager;

    std::string m_moneyImageName = "MoneyIcon";
    std::string m_moneyGroupName = "MoneyGroup";
    std::string m_incomeGroupName = "IncomeGroup";
    std::string m_debugTimerTextName = "DebugTimer";
    bool m_partsFetched = false;

    Color _greenColor{0.36f, 1.0f, 0.36f, 1};
    Color _whiteColor = Color::White();
    Color _textColor = Color::White();
    Tween _animationTweenImage;
    CoroutineHandle m_stopwatch;
    int m_timerSeconds = 0;
};

}  // namespace heave
