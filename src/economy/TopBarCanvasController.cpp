#include "economy/TopBarCanvasController.h"

#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "economy/NumberConverter.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {

void TopBarCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "moneyImage", m_moneyImageName, *this);
    TemplateJson::Read(data, "moneyGroup", m_moneyGroupName, *this);
    TemplateJson::Read(data, "incomeGroup", m_incomeGroupName, *this);
    TemplateJson::Read(data, "debugTimerText", m_debugTimerTextName, *this);
    if (auto color = TemplateJson::ReadColor(data, "greenColor", *this)) _greenColor = *color;
    if (auto color = TemplateJson::ReadColor(data, "whiteColor", *this)) _whiteColor = *color;
}

void TopBarCanvasController::Awake() {
    CanvasController::Awake();
    FetchParts();
}

// Parts are looked up once; a top bar shown before it woke (its object was inactive) fetches them then.
void TopBarCanvasController::FetchParts() {
    if (m_partsFetched) return;
    m_partsFetched = true;
    GameObject& self = GetGameObject();

    GameObject* icon = self.FindSelfOrChild(m_moneyImageName);
    m_moneyImage = icon ? icon->GetComponent<RectTransform>() : nullptr;
    if (!m_moneyImage)
        Log::Warning("TopBarCanvasController on '{}': no money icon '{}'; no pulse", self.Name(),
                     m_moneyImageName);

    const auto collect = [&self](const std::string& groupName, std::vector<Ref<Text>>& texts) {
        GameObject* group = self.FindSelfOrChild(groupName);
        if (!group) {
            Log::Warning("TopBarCanvasController on '{}': no text group '{}'", self.Name(), groupName);
            return;
        }
        for (Text* text : group->GetComponentsInChildren<Text>(true)) texts.emplace_back(text);
    };
    collect(m_moneyGroupName, m_moneyTexts);
    collect(m_incomeGroupName, m_incomeTexts);

    GameObject* timer = self.FindSelfOrChild(m_debugTimerTextName);
    m_debugTimerText = timer ? timer->GetComponent<Text>() : nullptr;
}

void TopBarCanvasController::Start() {
    Show();
    _tapManager = TapManager::Instance();
    SetDebugTimerShown(false);
}

// The subscriptions outlive a disable on purpose: the bar keeps its numbers current while it is
// switched off, so it never shows stale money when it comes back. Removing before adding keeps a
// disable/enable cycle from subscribing twice.
void TopBarCanvasController::OnEnable() {
    Subscribe();
}

// A disable drops the host's sequences, the stopwatch among them.
void TopBarCanvasController::OnDisable() {
    m_stopwatch = {};
}

void TopBarCanvasController::OnDestroy() {
    Unsubscribe();
    _animationTweenImage.Kill();
    CanvasController::OnDestroy();
}

void TopBarCanvasController::Subscribe() {
    Unsubscribe();
    CurrencyManager::OnMoneyChanged.Add(this, &TopBarCanvasController::OnMoneyChanged);
    IncrementalManager::OnUpgrade.Add(this, &TopBarCanvasController::OnUpgrade);
    TapManager::OnStateChange.Add(this, &TopBarCanvasController::OnStatusChange);
}

void TopBarCanvasController::Unsubscribe() {
    CurrencyManager::OnMoneyChanged.Remove(this, &TopBarCanvasController::OnMoneyChanged);
    IncrementalManager::OnUpgrade.Remove(this, &TopBarCanvasController::OnUpgrade);
    TapManager::OnStateChange.Remove(this, &TopBarCanvasController::OnStatusChange);
}

void TopBarCanvasController::Show(std::function<void()> onComplete) {
    FetchParts();
    OnUpgrade(DataType::Income);
    OnMoneyChanged();
    CanvasController::Show(std::move(onComplete));
}

// The stored money is shown through single precision; the shortened text has too few digits for the
// difference to appear below ten thousand trillion.
void TopBarCanvasController::OnMoneyChanged() {
    const CurrencyManager* wallet = CurrencyManager::Instance();
    if (!wallet) return;
    SetTotalMoneyText(static_cast<float>(wallet->GetPrefMoney()));
}

void TopBarCanvasController::OnUpgrade(DataType type) {
    if (type == DataType::Power) return;
    const CurrencyManager* wallet = CurrencyManager::Instance();
    SetPerMoneyText(wallet ? wallet->GetIncome() : 0.0);
}

void TopBarCanvasController::OnStatusChange(TapStates /*state*/) {
    OnUpgrade(DataType::Income);
}

void TopBarCanvasController::SetPerMoneyText(double income) {
    FetchParts();
    if (const TapManager* tap = _tapManager.Get())
        _textColor = tap->GetState() == TapStates::RushMode ? _greenColor : _whiteColor;
    SetTexts(m_incomeTexts, NumberConverter::ConvertToKMB_Format(income) + PER_SECOND_SUFFIX);
    // The second text is the one on top of its shadow; a group of one text colours that one.
    const std::size_t coloured = m_incomeTexts.size() >= 2 ? 1 : 0;
    if (coloured < m_incomeTexts.size())
        if (Text* text = m_incomeTexts[coloured].Get()) text->SetColor(_textColor);
}

void TopBarCanvasController::SetTotalMoneyText(double money) {
    FetchParts();
    SetTexts(m_moneyTexts, NumberConverter::ConvertToKMB_Format(money));
}

void TopBarCanvasController::SetTexts(const std::vector<Ref<Text>>& texts, const std::string& value) {
    for (const Ref<Text>& ref : texts)
        if (Text* text = ref.Get()) text->SetText(value);
}

void TopBarCanvasController::SetTween() {
    FetchParts();
    // Jumping the running pulse to its end leaves the icon at rest size, so the new pulse starts there.
    _animationTweenImage.Kill(true);
    RectTransform* icon = m_moneyImage.Get();
    if (!icon) return;
    Ref<RectTransform> target(icon);
    _animationTweenImage = UiTweens::SizeDelta(*icon, PULSE_SIZE, PULSE_DURATION)
                               .SetEase(Ease::Linear)
                               .SetLoops(2, LoopType::Yoyo)
                               .OnComplete([target] {
                                   if (RectTransform* rect = target.Get()) rect->SetSizeDelta(REST_SIZE);
                               });
}

std::string TopBarCanvasController::GetMoneyText() const {
    for (const Ref<Text>& ref : m_moneyTexts)
        if (const Text* text = ref.Get()) return text->GetText();
    return {};
}

std::string TopBarCanvasController::GetIncomeText() const {
    const std::size_t coloured = m_incomeTexts.size() >= 2 ? 1 : 0;
    if (coloured < m_incomeTexts.size())
        if (const Text* text = m_incomeTexts[coloured].Get()) return text->GetText();
    return {};
}

// --- Debug stopwatch ---

// A new run counts from zero; a stopwatch already running is replaced, not doubled.
void TopBarCanvasController::Probe_StartTimer() {
    if (m_stopwatch) StopCoroutine(std::exchange(m_stopwatch, {}));
    m_timerSeconds = 0;
    SetDebugTimerShown(true);
    if (Text* text = m_debugTimerText.Get()) text->SetText(FormatStopwatch(0));
    if (!IsActiveAndEnabled()) {
        Log::Warning("TopBarCanvasController: the top bar is not active; the stopwatch does not run");
        return;
    }
    m_stopwatch = StartCoroutine(Stopwatch());
}

void TopBarCanvasController::StopAndDisableTimer(bool shouldShow) {
    if (m_stopwatch) StopCoroutine(std::exchange(m_stopwatch, {}));
    SetDebugTimerShown(shouldShow);
}

Routine TopBarCanvasController::Stopwatch() {
    while (true) {
        co_await WaitForSeconds(1.0);
        ++m_timerSeconds;
        if (Text* text = m_debugTimerText.Get()) text->SetText(FormatStopwatch(m_timerSeconds));
    }
}

void TopBarCanvasController::SetDebugTimerShown(bool shown) {
    if (Text* text = m_debugTimerText.Get()) text->GetGameObject().SetActive(shown);
}

std::string TopBarCanvasController::FormatStopwatch(int seconds) {
    if (seconds < 0) seconds = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buffer;
}

}  // namespace heave
