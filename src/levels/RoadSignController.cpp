/*
 * Fills in a sign's two lines of text and finds the parts that hold them by name. Init goes
 * through SetText for the main line and writes the bonus line as it is. All access to the parts
 * runs through Resolve, which keeps what it has found, so a sign without one of its parts still
 * works with the rest.
 */
#include "levels/RoadSignController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

// The search goes on after the inserted text, so a replacement that contained the pattern would
// not be replaced again. `from` must not be empty. With "$1" and "12", "$1 of $1" becomes "12 of
// 12".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void RoadSignController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "targetText", m_targetTextName, *this);
    TemplateJson::Read(data, "bonusText", m_bonusTextName, *this);
    TemplateJson::Read(data, "image", m_imageName, *this);
}

void RoadSignController::Init(const OfferSignSerializable& signSerializable, int order) {
    SetText(signSerializable.bottomText, order);
    // The bonus line gets no number: a "$1" in it would be shown as written.
    if (Text* bonus = BonusTextComponent()) bonus->SetText(signSerializable.bonusText);
}

void RoadSignController::SetText(const std::string& text, int order) {
    if (Text* target = TargetTextComponent()) target->SetText(ReplaceAll(text, "$1", std::to_string(order)));
}

// Not const, because reading the text may first have to look the part up and store it.
std::string RoadSignController::TargetText() {
    const Text* text = TargetTextComponent();
    return text ? text->GetText() : std::string();
}

std::string RoadSignController::BonusText() {
    const Text* text = BonusTextComponent();
    return text ? text->GetText() : std::string();
}

Image* RoadSignController::SignImage() {
    return Resolve(m_image, m_imageName, _warnedImage);
}

Text* RoadSignController::TargetTextComponent() {
    return Resolve(m_targetText, m_targetTextName, _warnedTarget);
}

Text* RoadSignController::BonusTextComponent() {
    return Resolve(m_bonusText, m_bonusTextName, _warnedBonus);
}

// Returns the stored part while it exists and otherwise searches by name, so a part that turns up
// later is still found. The caller passes a warning flag for each part, so a missing one is
// reported once even though every call repeats the search.
template <class T>
T* RoadSignController::Resolve(Ref<T>& ref, const std::string& name, bool& warned) {
    if (T* found = ref.Get()) return found;
    // A part with no name in the template is optional and gives null without a warning.
    if (name.empty()) return nullptr;
    GameObject* holder = GetGameObject().FindNearest(name);
    T* component = holder ? holder->GetComponent<T>() : nullptr;
    if (!component && !warned) {
        warned = true;
        if (holder)
            Log::Warning("RoadSignController on '{}': '{}' holds no {}", GetGameObject().Name(), name,
                         TypeName<T>());
        else
            Log::Warning("RoadSignController on '{}': no object '{}'", GetGameObject().Name(), name);
    }
    ref = component;
    return component;
}

}  // namespace heave
