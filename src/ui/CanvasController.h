#pragma once
// Base of every screen: a canvas and a canvas group on one object, shown and hidden with the same short
// fade, and an optional "shine" image that spins while the screen is up.
//
// Screens are never deactivated; hiding disables the canvas, so the UiManager's lookup always finds them.
// Whether a shown screen is really visible is the UiManager's call (remote switches); a screen it refuses
// still fades and still calls back, so flows that wait for it go on.
//
// Subclasses that override Awake, Show or Hide call the base first.

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Canvas;
class CanvasGroup;
class Image;

class CanvasController : public Component {
public:
    /// Seconds of the fade of Show and Hide.
    static constexpr float FadeAnimationDuration = 0.3f;
    /// One turn of the shine takes this long.
    static constexpr float ShineTurnDuration = 6.0f;

    /// Makes the screen visible (when the UiManager allows it) and fades it in; `onComplete` runs when the
    /// fade ends, allowed or not.
    virtual void Show(std::function<void()> onComplete = nullptr);
    /// Fades the screen out, then disables its canvas.
    virtual void Hide();

    /// The screen's canvas (null when its object has none). Inside subclasses the type is `heave::Canvas`.
    heave::Canvas* Canvas() const;
    CanvasGroup* GetCanvasGroup() const;

    /// Starts the shine's endless turn about z, replacing a running one; nothing when there is no shine or
    /// its object is inactive.
    void RotateShine();
    Image* Shine() const { return m_shine.Get(); }
    void SetShine(Image* shine);

    /// The class name the remote disabled-screen list names this screen by: the simple name of its
    /// dynamic type, without namespaces ("SettingsUIController").
    virtual std::string ScreenName() const;

    /// Keys: "shine" (name of the object, this one or beneath it, whose Image is the shine; optional).
    void Configure(const nlohmann::json& data) override;

protected:
    /// Fetches the canvas, the canvas group and the named shine from the own object.
    void Awake() override;
    void OnDestroy() override;

    Tween _rotationShineTween;

private:
    void FetchParts();
    /// The fade of the canvas group to `alpha`, or, without a group, a plain wait as long, so callbacks
    /// still come.
    Tween FadeTo(float alpha);

    Ref<heave::Canvas> _canvas;
    Ref<CanvasGroup> _canvasGroup;
    Ref<Image> m_shine;
    std::string m_shineName;
    // Every Show and Hide takes the next number; a fade's ending applies its canvas and raycast changes
    // only while it is still the latest request, so a Hide overtaken by a Show cannot blank the screen.
    std::uint64_t m_fadeRequest = 0;
};

/// The simple class name of a demangled type name: the part after the last "::" outside template
/// arguments ("heave::(anonymous namespace)::SettingsUIController" → "SettingsUIController").
std::string SimpleTypeName(const std::string& fullName);

}  // namespace heave
