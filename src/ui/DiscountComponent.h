#pragma once
// The price of an upgrade while a discount holds: the new price (green while the player can afford it)
// over the old one, struck through. The struck-through text sizes itself to the old price, but never
// grows wider than the plain old-price text beside it.
//
// The money format lives with the economy, above the UI shell: the component reaches it through a hook.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"

namespace heave {

class Text;

class DiscountComponent final : public Component {
public:
    /// NumberConverter.ConvertToKMB_Format: the short money form ("12.5K"). Waiting: the plain number.
    Hook<std::string(double amount)> ConvertToKMB_Format{this, "ConvertToKMB_Format"};

    /// Both discounted texts show `cost`, both old-price texts `baseCost`, in short form; then
    /// SetLinedTextSize.
    void SetMoneyText(std::int64_t cost, std::int64_t baseCost);
    /// A struck-through text wider than the old-price text stops fitting its content and takes that
    /// text's width; otherwise, when the old price is at most 4 characters, it fits its content again.
    void SetLinedTextSize();
    /// Shows or hides the green (affordable) discounted price.
    void SetButtonActive(bool value);

    /// Whether the struck-through text sizes itself to its content.
    bool LinedTextFitsContent() const { return m_linedFits; }
    Text* GreenDiscountedText() const { return m_greenDiscountedText.Get(); }
    Text* DiscountedText() const { return m_discountedText.Get(); }
    Text* MainText() const { return m_mainText.Get(); }
    Text* LinedText() const { return m_linedText.Get(); }

    /// Names of the four texts beneath: "greenDiscountedText" (default "GreenDiscountedPrice"),
    /// "discountedText" ("DiscountedPrice"), "mainText" ("BasePrice"), "linedText" ("LinedPrice").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void FetchParts();
    std::string Format(std::int64_t amount);
    /// The struck-through text's width follows its string.
    void FitLinedText();

    Ref<Text> m_greenDiscountedText;
    Ref<Text> m_discountedText;
    Ref<Text> m_mainText;
    Ref<Text> m_linedText;
    std::string m_greenName = "GreenDiscountedPrice";
    std::string m_discountedName = "DiscountedPrice";
    std::string m_mainName = "BasePrice";
    std::string m_linedName = "LinedPrice";
    bool m_partsFetched = false;
    bool m_linedFits = true;
};

}  // namespace heave
