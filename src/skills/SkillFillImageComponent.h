#pragma once
// A fill ring: an image whose fill amount shows a ratio from 0 to 1 and moves to a new ratio with a short
// linear animation (skill durations and cooldowns, side-offer timers).

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Image;

class SkillFillImageComponent : public Component {
public:
    /// Stops a running animation where it stands (no completion) and animates from the current fill to
    /// `ratio` over the fill time.
    virtual void UpdateFillAmount(float ratio);
    /// Sets the fill at once; a running animation is left alone and goes on toward its own target.
    void ForceFillAmount(float ratio);

    Image* FillImage() const { return m_fillImage.Get(); }
    void SetFillImage(Image* image);
    /// Seconds one fill animation takes.
    float FillTime() const { return _fillTime; }

    /// Keys: "fillImage" (name of the object, this one or beneath it, whose Image is filled; without it,
    /// the Image on this object).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

    float _fillTime = 1;

private:
    /// The image, found on first need: the named object's, else the own object's.
    Image* ResolveFillImage();

    Ref<Image> m_fillImage;
    std::string m_fillImageName;
    Tween _tween;
};

}  // namespace heave
