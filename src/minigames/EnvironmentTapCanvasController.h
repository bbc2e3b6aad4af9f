#pragma once
// The bar of an environment mini-game: fill bars that show the score and a "tap faster" prompt that pulses
// while the bar is up.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/tween/Tween.h"
#include "ui/CanvasController.h"

namespace heave {

class FillImageWText;
class Image;

class EnvironmentTapCanvasController : public CanvasController {
public:
    static constexpr float PromptScale = 1.25f;
    static constexpr float PromptPulseDuration = 0.5f;

    /// Every bar empty, the prompt pulsing from scale 1 (a pulse still running is replaced), then the base
    /// Show.
    void Show(std::function<void()> onComplete = nullptr) override;
    /// Every bar to `ratio`: at once when `isInstant`, else through its animated fill.
    void UpdateBar(float ratio, bool isInstant);
    void UpdateInstant(float ratio);
    /// The prompt stops pulsing; the base Hide.
    void Hide() override;

    /// The first bar's fill (what the player sees).
    float BarProgress() const;
    Image* TapFasterImage() const { return m_tapFasterImage.Get(); }

    /// Keys: the base's, "bars" (names of objects beneath this one with a FillImageWText; default every
    /// one beneath it), "tapFasterImage" (name of the object beneath it with the prompt's Image).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CollectBars();

    std::vector<Ref<FillImageWText>> _fillImageWTexts;
    std::vector<std::string> m_barNames;
    Ref<Image> m_tapFasterImage;
    std::string m_tapFasterImageName;
    Tween _imageScaleTween;
    bool m_collected = false;
};

}  // namespace heave
