#pragma once
// A roadside sign: a main line and a bonus line of text over its picture. The road shows and hides the
// sign object; the controller only fills in its texts.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "levels/OfferSignSerializable.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Image;
class Text;

class RoadSignController : public Component {
public:
    /// The main line from the sign data's bottom text with `order` in place of "$1", then the bonus
    /// line from its bonus text.
    void Init(const OfferSignSerializable& signSerializable, int order);
    /// The main line becomes `text` with every "$1" replaced by `order`.
    void SetText(const std::string& text, int order);

    /// The texts as they stand ("" when the sign has no such text).
    std::string TargetText();
    std::string BonusText();
    Image* SignImage();

    /// "targetText", "bonusText", "image": names of the objects (on or under the sign) holding the main
    /// line's Text, the bonus line's Text and the sign's Image.
    void Configure(const nlohmann::json& data) override;

private:
    Text* TargetTextComponent();
    Text* BonusTextComponent();
    // Signs stand hidden until put up, so their parts are looked up when first needed, not at Awake.
    template <class T>
    T* Resolve(Ref<T>& ref, const std::string& name, bool& warned);

    std::string m_targetTextName;
    std::string m_bonusTextName;
    std::string m_imageName;
    Ref<Text> m_targetText;
    Ref<Text> m_bonusText;
    Ref<Image> m_image;
    bool _warnedTarget = false;
    bool _warnedBonus = false;
    bool _warnedImage = false;
};

/// The sign that tells how many levels remain to the next skill offer.
class RoadOfferSignController : public RoadSignController {};
/// The sign that announces the next vehicle (kept hidden).
class RoadNextVehicleController : public RoadSignController {};

}  // namespace heave
