#pragma once
// An image: a named picture (pictures are keys the window backend resolves; there are no image files
// here) tinted by a colour, drawn in part when its fill amount is below 1.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/Graphic.h"

namespace heave {

/// How a partly filled image is cut: a bar along x, a bar along y, or a ring sweeping a full turn.
enum class FillMethod { Horizontal, Vertical, Radial360 };
/// Where the fill starts: the edge a bar grows from, or the point of a ring where its sweep begins.
/// Horizontal takes Left or Right, Vertical takes Bottom or Top, Radial360 any of the four.
enum class FillOrigin { Bottom, Right, Top, Left };

const char* FillMethodName(FillMethod method);
const char* FillOriginName(FillOrigin origin);
std::optional<FillMethod> ParseFillMethod(std::string_view name);
std::optional<FillOrigin> ParseFillOrigin(std::string_view name);
/// Whether `origin` is one of the edges `method` can start from.
bool FillOriginFits(FillMethod method, FillOrigin origin);
/// The origin a method starts from unless told otherwise (Left for Horizontal, Bottom otherwise).
FillOrigin DefaultFillOrigin(FillMethod method);

class Image : public Graphic {
public:
    Image() : Graphic(true) {}

    const std::string& Picture() const { return m_picture; }
    void SetPicture(std::string key) { m_picture = std::move(key); }

    /// The part drawn, from 0 (nothing) to 1 (all).
    float FillAmount() const { return m_fillAmount; }
    /// Clamped to [0, 1]; NaN (a ratio of zero by zero) reads as 0.
    void SetFillAmount(float amount);

    FillMethod GetFillMethod() const { return m_fillMethod; }
    /// Also moves the origin to the method's default when the current one does not fit it.
    void SetFillMethod(FillMethod method);
    FillOrigin GetFillOrigin() const { return m_fillOrigin; }
    /// An origin the method cannot start from is refused with a warning.
    void SetFillOrigin(FillOrigin origin);
    /// The direction a ring sweeps in, seen on the screen.
    bool FillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool value) { m_fillClockwise = value; }

    /// Keys: "picture", "color", "raycastTarget", "fillAmount", "fillMethod" ("Horizontal", "Vertical",
    /// "Radial360"), "fillOrigin" ("Bottom", "Right", "Top", "Left"), "fillClockwise".
    void Configure(const nlohmann::json& data) override;

private:
    std::string m_picture;
    float m_fillAmount = 1;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::Left;
    bool m_fillClockwise = true;
};

}  // namespace heave
