/*
 * Turns a tween's time fraction into an eased value, and converts curve identifiers to and from
 * text. Evaluate settles both ends itself and hands only values strictly between 0 and 1 to Curve,
 * which picks the formula and sends the bounce cases through OutBounce. Name and Parse share one
 * table indexed by the enumeration's values, so its order has to follow the enumeration.
 */
#include "platform/tween/Ease.h"

#include <array>
#include <cctype>
#include <cmath>

namespace heave::Easing {
namespace {

// Curves are computed in double so that the float result at the ends is exact.
constexpr double Pi = 3.14159265358979323846;
constexpr double BackOvershoot = 1.70158;
constexpr double BackOvershootInOut = BackOvershoot * 1.525;

// Four parabolas, each with its own range of t. The later branches shift t to the middle of their
// arc and add the height of its lowest point. Neighbouring arcs meet at 1: at t = 1 / d the first
// gives k / d² = 1, and the second gives 0.25 + 0.75.
double OutBounce(double t) {
    constexpr double k = 7.5625;
    constexpr double d = 2.75;
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return k * t * t + 0.984375;
}

double Curve(Ease ease, double t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * Pi / 2);
        case Ease::OutSine:
            return std::sin(t * Pi / 2);
        case Ease::InOutSine:
            return -(std::cos(Pi * t) - 1) / 2;
        case Ease::InQuad:
        case Ease::InFlash:
            return t * t;
        case Ease::OutQuad:
        case Ease::OutFlash:
            return t * (2 - t);
        case Ease::InOutQuad:
        case Ease::InOutFlash:
            return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3);
        case Ease::InOutCubic:
            return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
        case Ease::InBack:
            // Negative until t reaches c / (c + 1), about 0.63 for c = BackOvershoot, so the value
            // dips below 0 before it rises.
            return (BackOvershoot + 1) * t * t * t - BackOvershoot * t * t;
        case Ease::OutBack: {
            const double u = t - 1;
            return 1 + (BackOvershoot + 1) * u * u * u + BackOvershoot * u * u;
        }
        case Ease::InOutBack: {
            constexpr double c = BackOvershootInOut;
            if (t < 0.5) return std::pow(2 * t, 2) * ((c + 1) * 2 * t - c) / 2;
            return (std::pow(2 * t - 2, 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case Ease::InElastic:
            return -std::pow(2, 10 * t - 10) * std::sin((t * 10 - 10.75) * (2 * Pi / 3));
        case Ease::OutElastic:
            return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * Pi / 3)) + 1;
        case Ease::InOutElastic: {
            constexpr double c = 2 * Pi / 4.5;
            if (t < 0.5) return -(std::pow(2, 20 * t - 10) * std::sin((20 * t - 11.125) * c)) / 2;
            return std::pow(2, -20 * t + 10) * std::sin((20 * t - 11.125) * c) / 2 + 1;
        }
        case Ease::InBounce:
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half is a bounce squeezed into half the time and height: t = 0.25 gives (1 -
            // OutBounce(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
            return t < 0.5 ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enumeration, which then plays as Linear, the same
    // fallback Name uses.
    return t;
}

constexpr std::array<std::string_view, 22> Names = {
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce", "InFlash",   "OutFlash",   "InOutFlash",
};
// Checks the count only; the order of the names must be kept in step by hand.
static_assert(Names.size() == static_cast<std::size_t>(Ease::InOutFlash) + 1);

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are pinned so that a finished tween lands exactly on its target.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    // The result is not clamped, so back and elastic curves can leave the range 0 to 1.
    return static_cast<float>(Curve(ease, t));
}

std::string_view Name(Ease ease) {
    const auto i = static_cast<std::size_t>(ease);
    return i < Names.size() ? Names[i] : std::string_view("Linear");
}

std::optional<Ease> Parse(std::string_view name) {
    for (std::size_t i = 0; i < Names.size(); ++i)
        if (SameIgnoringCase(Names[i], name)) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace heave::Easing
