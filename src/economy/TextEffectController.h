#pragma once
// The floating texts of the race: money rising above a paying worker, upgrade amounts, emoji. Texts come
// from two pools that live as long as the scene; a finished text hides and goes back to its pool, so
// a long run reuses the same few texts. Each pool is also capped: when that many texts are in the air at
// once, the oldest is taken over instead of a new one being made.
//
// Money texts that land together join: a payment of a whole squad would otherwise print a dozen texts
// over each other. A text that lands in the same frame near one already landing (within JOIN_WIDTH_SHARE
// of the screen's width across and JOIN_HEIGHT_SHARE of its height up or down, in the same colour) adds
// its amount to that text, which moves to the middle of the workers it now speaks for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

class GameObject;
class MoneyText;

class TextEffectController : public SceneSingleton<TextEffectController> {
public:
    /// Above this income bonus (an income boost is running) money texts are green.
    static constexpr float BONUS_INCOME_THRESHOLD = 1.05f;
    /// Texts of one pool in the air at once before the oldest is reused.
    static constexpr std::size_t MAX_TEXTS_PER_POOL = 64;
    /// Emoji start at a random delay up to this many seconds, so a burst does not rise as one block.
    static constexpr float MAX_EMOJI_DELAY = 0.5f;
    /// How near (as shares of the screen's size) texts landing in one frame must be to join.
    static constexpr float JOIN_WIDTH_SHARE = 0.2f, JOIN_HEIGHT_SHARE = 0.1f;
    /// Texts that can take others in, per frame; past it texts land on their own.
    static constexpr std::size_t MAX_LANDING = 16;

    /// A rising money text above a paying worker; green when `bonusIncome` > 1.05, else white.
    void Display(double amount, Vector3 worldPosition, float bonusIncome);
    /// The same from the upgrade-text pool, always white.
    void GroundDisplay(double amount, Vector3 worldPosition);
    /// A random string of the emoji list, rising from the worker after a short random delay.
    void DisplayEmoji(Vector3 worldPosition);
    /// Shows none of these texts again for the rest of the scene.
    void Hide();
    bool IsHidden() const { return _hidden; }

    /// Texts of each pool: idle ones waiting for reuse, and every one made so far.
    std::size_t IdleTextCount() const;
    std::size_t IdleUpgradeTextCount() const;
    std::size_t CreatedTextCount() const { return _textPool.Created; }
    std::size_t CreatedUpgradeTextCount() const { return _upgradePool.Created; }

    /// Keys: "moneyText" and "upgradeText" (a resource name of a MoneyText template, such as
    /// "templates/money_text", or the template object itself; the upgrade text defaults to the money
    /// text), "parent" (name of the object the texts are created under: this one, one beneath it or any
    /// in the scene; default this one), "emoji" (array of strings).
    void Configure(const nlohmann::json& data) override;

private:
    struct Pool {
        nlohmann::json Source;                   // as configured: a resource name or the template itself
        std::optional<nlohmann::json> Template;  // read on first need
        bool TemplateRead = false;
        // Vectors held at their largest (a queue of blocks would allocate as it moves): both stay
        // within MAX_TEXTS_PER_POOL + 1 and are walked from the front.
        std::vector<Ref<MoneyText>> Idle;
        std::vector<Ref<MoneyText>> Busy;  // oldest first
        std::size_t Created = 0;
    };

    /// A money text started this frame, with the amounts and points it speaks for.
    struct Landing {
        Ref<MoneyText> Text;
        Vector2 PointSum;
        int Count = 0;
        double Amount = 0;
        bool Green = false;
    };
    /// The text landing this frame near `point` in that colour; null when none (or a new frame began).
    Landing* JoiningText(Vector2 point, bool green);

    /// The main camera's screen point of `worldPosition`; nothing while hidden, without a camera or for a
    /// point behind the camera.
    std::optional<Vector2> ScreenPoint(Vector3 worldPosition) const;
    MoneyText* Take(Pool& pool);
    void Return(Pool& pool, MoneyText* text);
    const nlohmann::json* TemplateOf(Pool& pool);
    GameObject* Parent();

    Pool _textPool;
    Pool _upgradePool;
    std::vector<Landing> m_landing;
    std::int64_t m_landingFrame = -1;
    std::vector<std::string> m_emoji;
    std::string m_parentName;
    Ref<GameObject> m_parent;
    bool _hidden = false;
};

}  // namespace heave
