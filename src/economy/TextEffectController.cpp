/*
 * Turns world positions into floating texts on the screen, drawing them from two recycling pools.
 * A display call first asks ScreenPoint for a position and gives up quietly without one, then
 * takes a text from a pool and starts its animation with a callback that hands the text back. Take
 * and Return move a text between the Busy and Idle lists of its pool, so the callback must name
 * the pool the text was taken from. Templates and the parent object are looked up on first need
 * and then kept. Only money texts go through the joining step, which works on records that last
 * one frame.
 */
#include "economy/TextEffectController.h"

#include <algorithm>
#include <cmath>

#include "economy/MoneyText.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

constexpr Color GREEN{0, 1, 0, 1};

// Numbers, arrays and an explicit null are refused with a warning, and the pool keeps the source
// it had.
bool IsTemplateSource(const nlohmann::json& value) {
    return value.is_string() || value.is_object();
}

}  // namespace

void TextEffectController::Configure(const nlohmann::json& data) {
    const std::pair<const char*, Pool*> pools[] = {{"moneyText", &_textPool}, {"upgradeText", &_upgradePool}};
    for (const auto& [key, pool] : pools) {
        auto it = data.find(key);
        if (it == data.end()) continue;
        if (IsTemplateSource(*it)) {
            // A new source drops the template already read, so the next text that has to be
            // created reads the new one. Texts made earlier stay in the pool and are still reused.
            pool->Source = *it;
            pool->Template.reset();
            pool->TemplateRead = false;
        } else {
            TemplateJson::WarnBadValue(key, *this, "a template name or object");
        }
    }
    TemplateJson::Read(data, "parent", m_parentName, *this);
    if (auto it = data.find("emoji"); it != data.end()) {
        // An empty array passes the test and clears the list, which turns emoji off. One element
        // that is not a string rejects the whole array and keeps the old list.
        if (it->is_array() &&
            std::all_of(it->begin(), it->end(), [](const auto& e) { return e.is_string(); }))
            m_emoji = it->get<std::vector<std::string>>();
        else
            TemplateJson::WarnBadValue("emoji", *this, "an array of strings");
    }
}

void TextEffectController::Display(double amount, Vector3 worldPosition, float bonusIncome) {
    const std::optional<Vector2> screen = ScreenPoint(worldPosition);
    if (!screen) return;
    // The comparison is strict: a bonus equal to the threshold stays white, 1.1 is green.
    const bool green = bonusIncome > BONUS_INCOME_THRESHOLD;
    if (Landing* landing = JoiningText(*screen, green)) {
        landing->Amount += amount;
        // The sum is kept rather than the average, so each joining point weighs the same. With x
        // at 100 and then 140, the sum is 240 over a count of 2, and the text moves to 120.
        landing->PointSum = landing->PointSum + *screen;
        ++landing->Count;
        if (MoneyText* text = landing->Text.Get())
            text->Retarget(landing->Amount, landing->PointSum * (1.0f / static_cast<float>(landing->Count)));
        return;
    }
    MoneyText* text = Take(_textPool);
    if (!text) return;
    const Color colour = green ? GREEN : Color::White();
    // The animation can finish after this controller is gone, so the callback holds a Ref and
    // checks it instead of capturing the raw pointer.
    Ref<TextEffectController> self(this);
    text->Animate(
        amount, *screen,
        [self](MoneyText* done) {
            if (TextEffectController* owner = self.Get()) owner->Return(owner->_textPool, done);
        },
        colour);
    // Past the limit the text still rises, but it has no record, so later payments of this frame
    // cannot join it.
    if (m_landing.size() < MAX_LANDING)
        m_landing.push_back(
            {.Text = text, .PointSum = *screen, .Count = 1, .Amount = amount, .Green = green});
}

// Returns the first match, not the nearest. The pointer aims into m_landing, so it must be used
// before the list changes.
TextEffectController::Landing* TextEffectController::JoiningText(Vector2 point, bool green) {
    const std::int64_t frame = GetScene().GetClock().FrameCount;
    if (frame != m_landingFrame) {
        m_landing.clear();
        m_landingFrame = frame;
    }
    if (m_landing.capacity() < MAX_LANDING) m_landing.reserve(MAX_LANDING);  // once: no allocation later
    const float across = JOIN_WIDTH_SHARE * static_cast<float>(Screen::Width());
    const float upDown = JOIN_HEIGHT_SHARE * static_cast<float>(Screen::Height());
    for (Landing& landing : m_landing) {
        if (landing.Green != green || !landing.Text.Get()) continue;
        // Nearness is measured from the present middle, which shifts with each join. On a screen
        // 1000 wide and 600 high, a point joins within 200 across and 60 up or down of it.
        const Vector2 middle = landing.PointSum * (1.0f / static_cast<float>(landing.Count));
        if (std::abs(point.x - middle.x) <= across && std::abs(point.y - middle.y) <= upDown) return &landing;
    }
    return nullptr;
}

// There is no joining here: each call that gets a text starts one of its own.
void TextEffectController::GroundDisplay(double amount, Vector3 worldPosition) {
    const std::optional<Vector2> screen = ScreenPoint(worldPosition);
    if (!screen) return;
    MoneyText* text = Take(_upgradePool);
    if (!text) return;
    Ref<TextEffectController> self(this);
    text->Animate(
        amount, *screen,
        [self](MoneyText* done) {
            if (TextEffectController* owner = self.Get()) owner->Return(owner->_upgradePool, done);
        },
        Color::White());
}

void TextEffectController::DisplayEmoji(Vector3 worldPosition) {
    // An empty list has no valid index to draw, so this must come before the random pick.
    if (m_emoji.empty()) return;
    const std::optional<Vector2> screen = ScreenPoint(worldPosition);
    if (!screen) return;
    // Emoji share the money pool, and so count towards its cap.
    MoneyText* text = Take(_textPool);
    if (!text) return;
    const std::string& emoji =
        m_emoji[static_cast<std::size_t>(Random::Range(0, static_cast<int>(m_emoji.size())))];
    const float delay = Random::Range(0.0f, MAX_EMOJI_DELAY);
    Ref<TextEffectController> self(this);
    text->Animate(
        emoji, *screen,
        [self](MoneyText* done) {
            if (TextEffectController* owner = self.Get()) owner->Return(owner->_textPool, done);
        },
        delay, Color::White());
}

// Only new texts are held back, through ScreenPoint; those already rising are not touched. Nothing
// in this class clears the flag again.
void TextEffectController::Hide() {
    _hidden = true;
}

// A text destroyed while idle leaves an empty reference behind until Take reaches it, so only live
// ones are counted.
std::size_t TextEffectController::IdleTextCount() const {
    return static_cast<std::size_t>(
        std::count_if(_textPool.Idle.begin(), _textPool.Idle.end(), [](const auto& t) { return t.Get(); }));
}

std::size_t TextEffectController::IdleUpgradeTextCount() const {
    return static_cast<std::size_t>(std::count_if(_upgradePool.Idle.begin(), _upgradePool.Idle.end(),
                                                  [](const auto& t) { return t.Get(); }));
}

std::optional<Vector2> TextEffectController::ScreenPoint(Vector3 worldPosition) const {
    if (_hidden) return std::nullopt;
    const Camera* camera = Camera::Main();
    if (!camera) return std::nullopt;
    const Vector3 screen = camera->WorldToScreenPoint(worldPosition);
    // Behind the camera the projection comes out mirrored: such a worker is not on the screen.
    if (screen.z <= 0) return std::nullopt;
    return Vector2{screen.x, screen.y};
}

// Tries the cheapest source first: an idle text, then the oldest busy one if the pool is full, and
// only then a new object. Null means that no text could be made, and callers skip the display.
MoneyText* TextEffectController::Take(Pool& pool) {
    MoneyText* text = nullptr;
    while (!text && !pool.Idle.empty()) {
        text = pool.Idle.front().Get();
        pool.Idle.erase(pool.Idle.begin());
    }
    if (!text) {
        // Dead references must go first: they would count towards the cap, and the front entry is
        // used below without a null check.
        std::erase_if(pool.Busy, [](const Ref<MoneyText>& t) { return !t.Get(); });
        if (pool.Busy.size() >= MAX_TEXTS_PER_POOL) {
            // Texts that never finish (tweens stopped) must not make the pool grow without end.
            text = pool.Busy.front().Get();
            pool.Busy.erase(pool.Busy.begin());
            text->Stop();
        }
    }
    if (!text) {
        const nlohmann::json* objectTemplate = TemplateOf(pool);
        if (!objectTemplate) return nullptr;
        GameObject* object = GetScene().Instantiate(*objectTemplate, Parent());
        text = object ? object->GetComponentInChildren<MoneyText>(true) : nullptr;
        if (!text) {
            Log::Error(
                "TextEffectController: the floating-text template holds no MoneyText; no texts are shown");
            if (object) GetScene().Destroy(object);
            // TemplateRead stays true, so TemplateOf now returns null and the error is not logged
            // for every later text.
            pool.Template.reset();
            return nullptr;
        }
        ++pool.Created;
    }
    text->GetGameObject().SetActive(true);
    // Appending keeps the list oldest first, which the takeover above relies on.
    pool.Busy.emplace_back(text);
    return text;
}

void TextEffectController::Return(Pool& pool, MoneyText* text) {
    if (!text) return;
    std::erase_if(pool.Busy, [text](const Ref<MoneyText>& t) { return t.Get() == text || !t.Get(); });
    text->GetGameObject().SetActive(false);
    pool.Idle.emplace_back(text);
}

// The template is read on first need, so a bad resource costs one error line and no texts, not the game.
const nlohmann::json* TextEffectController::TemplateOf(Pool& pool) {
    if (!pool.TemplateRead) {
        // Set before the attempt, so a failed read is not repeated until Configure supplies a new
        // source.
        pool.TemplateRead = true;
        // The upgrade pool borrows only the source; it still keeps its own parsed template.
        const nlohmann::json& source =
            &pool == &_upgradePool && pool.Source.is_null() ? _textPool.Source : pool.Source;
        if (source.is_object()) {
            pool.Template = source;
        } else if (source.is_string()) {
            const std::string name = source.get<std::string>();
            std::string reason = "no such resource";
            if (const std::optional<std::string> text = Resources::LoadText(name))
                pool.Template = Json::ParseObject(*text, &reason);
            if (!pool.Template)
                Log::Error("TextEffectController: the floating-text template {} cannot be used ({})", name,
                           reason);
        } else {
            Log::Error("TextEffectController on '{}': no floating-text template; no texts are shown",
                       GetGameObject().Name());
        }
    }
    return pool.Template ? &*pool.Template : nullptr;
}

GameObject* TextEffectController::Parent() {
    if (GameObject* parent = m_parent.Get()) return parent;
    GameObject& self = GetGameObject();
    GameObject* found = &self;
    if (!m_parentName.empty() && self.Name() != m_parentName) {
        found = self.FindChild(m_parentName);
        if (!found) found = GetScene().Find(m_parentName);
        if (!found) {
            Log::Warning("TextEffectController: no parent '{}' for the floating texts; they go under '{}'",
                         m_parentName, self.Name());
            found = &self;
        }
    }
    // The fallback is remembered too, so the search and its warning do not recur while that object
    // lives.
    m_parent = found;
    return found;
}

}  // namespace heave
