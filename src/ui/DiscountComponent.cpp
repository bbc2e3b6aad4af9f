/*
 * Shows a price and its undiscounted base price in four texts and keeps the lined text's width in
 * step with the main one. SetMoneyText fills the texts and then sizes them; m_linedFits carries
 * from call to call whether the lined width follows its content. The methods that use the parts
 * can run before Awake, so they fetch them first.
 */
#include "ui/DiscountComponent.h"

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UiParts.h"

namespace heave {
namespace {

RectTransform* RectOf(Text* text) {
    return text ? text->GetComponent<RectTransform>() : nullptr;
}

std::size_t CharacterCount(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the top bits 10 and are not counted, so "5€" is four bytes but
    // two characters.
    for (const unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

void DiscountComponent::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "greenDiscountedText", m_greenName, *this);
    TemplateJson::Read(data, "discountedText", m_discountedName, *this);
    TemplateJson::Read(data, "mainText", m_mainName, *this);
    TemplateJson::Read(data, "linedText", m_linedName, *this);
}

void DiscountComponent::Awake() {
    FetchParts();
}

// The group may be hidden when the button first shows a discount, before it ever woke.
void DiscountComponent::FetchParts() {
    if (m_partsFetched) return;
    // Set before the lookups, so a part that is not found is not searched for again.
    m_partsFetched = true;
    constexpr const char* OWNER = "DiscountComponent";
    m_greenDiscountedText = FindPart<Text>(GetGameObject(), m_greenName, OWNER);
    m_discountedText = FindPart<Text>(GetGameObject(), m_discountedName, OWNER);
    m_mainText = FindPart<Text>(GetGameObject(), m_mainName, OWNER);
    m_linedText = FindPart<Text>(GetGameObject(), m_linedName, OWNER);
}

std::string DiscountComponent::Format(std::int64_t amount) {
    if (ConvertToKMB_Format.Bound()) return ConvertToKMB_Format(static_cast<double>(amount));
    return std::to_string(amount);
}

void DiscountComponent::SetMoneyText(std::int64_t cost, std::int64_t baseCost) {
    FetchParts();
    const std::string now = Format(cost), before = Format(baseCost);
    if (Text* text = m_greenDiscountedText.Get()) text->SetText(now);
    if (Text* text = m_discountedText.Get()) text->SetText(now);
    if (Text* text = m_mainText.Get()) text->SetText(before);
    if (Text* text = m_linedText.Get()) text->SetText(before);
    // Refitting to the new text first lets SetLinedTextSize compare an up-to-date width.
    if (m_linedFits) FitLinedText();
    SetLinedTextSize();
}

void DiscountComponent::FitLinedText() {
    Text* lined = m_linedText.Get();
    RectTransform* rect = RectOf(lined);
    if (!rect) return;
    rect->SetSizeDelta({lined->PreferredWidth(), rect->SizeDelta().y});
}

void DiscountComponent::SetLinedTextSize() {
    FetchParts();
    RectTransform* lined = RectOf(m_linedText.Get());
    RectTransform* main = RectOf(m_mainText.Get());
    if (!lined || !main) return;
    const float mainWidth = main->SizeDelta().x;
    // A lined text wider than the main one is cut to its width and stops following its content.
    // With main 100 and lined 130 it becomes 100; the next call finds 100 not above 100, and a
    // base text of at most four characters turns fitting on again, while a longer one leaves width
    // and flag as they are.
    if (lined->SizeDelta().x > mainWidth) {
        m_linedFits = false;
        lined->SetSizeDelta({mainWidth, lined->SizeDelta().y});
    } else if (CharacterCount(m_mainText.Get()->GetText()) <= 4) {
        m_linedFits = true;
        FitLinedText();
    }
}

void DiscountComponent::SetButtonActive(bool value) {
    FetchParts();
    // Only the green text is switched; the other three keep their state.
    if (Text* green = m_greenDiscountedText.Get()) green->GetGameObject().SetActive(value);
}

}  // namespace heave
