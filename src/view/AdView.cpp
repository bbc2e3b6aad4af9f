/*
 * Turns the ad network's current state into quads and labels appended to the draw list. Draw takes
 * the state and the layout from the network and hands them to Banner and Card, which convert the
 * layout's rectangles to the list's pixels and place their pieces inside them. Nothing is kept
 * between calls, so countdown and progress come from the network each time. Items are appended
 * from back to front, so the order of the calls decides what covers what.
 */
#include "view/AdView.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "platform/sdk/Ads.h"

namespace heave::AdView {
namespace {

// The game's own colours: its dark panels, the green of its buttons, the orange of its badges, the gold
// of the player's rank.
constexpr Color DIM{0.02f, 0.03f, 0.06f, 0.88f};
constexpr Color PANEL{0.13f, 0.15f, 0.22f, 1};
constexpr Color PANEL_DARK{0.08f, 0.08f, 0.12f, 1};
constexpr Color BADGE{0.95f, 0.55f, 0.10f, 1};
constexpr Color GREEN{0.22f, 0.62f, 0.30f, 1};
constexpr Color GOLD{1.0f, 0.84f, 0.2f, 1};
constexpr Color ROAD{0.32f, 0.32f, 0.35f, 1};
constexpr Color PLAYER_BLUE{0.20f, 0.45f, 0.90f, 1};
constexpr Color SKIN{0.96f, 0.78f, 0.62f, 1};
constexpr Color WHITE{1, 1, 1, 1};
constexpr Color GREY{0.75f, 0.77f, 0.82f, 1};
// Translucent, so the card stays visible beneath the close button's patch.
constexpr Color SHADE{0, 0, 0, 0.45f};

// Layout rectangles are the screen's (origin bottom-left, y up); the list's pixels run from the top.
PixelRect ToPicture(const AdRect& r, float pictureHeight) {
    // The top edge in the picture is the height less the rectangle's upper edge: in a picture 1000
    // high, y 0 with height 100 gives top 900.
    return {r.x, pictureHeight - (r.y + r.height), r.width, r.height};
}

void Quad(DrawList& list, PixelRect box, Color color) {
    ScreenQuad quad;
    quad.box = box;
    quad.shown = box;
    quad.color = color;
    list.items.emplace_back(std::move(quad));
}

void Label(DrawList& list, std::string text, PixelRect box, float size, Color color,
           TextColumn column = TextColumn::Center, bool wrap = true) {
    ScreenText label;
    label.text = std::move(text);
    label.box = box;
    label.size = size;
    label.column = column;
    label.color = color;
    label.wrap = wrap;
    list.items.emplace_back(std::move(label));
}

// A piece of the card, in fractions of it from its top-left corner.
PixelRect Part(const PixelRect& card, float left, float top, float width, float height) {
    // For a card at left 100 and 400 wide, left 0.1 and width 0.8 give a piece starting at 140 and
    // 320 wide.
    return {card.left + left * card.width, card.top + top * card.height, width * card.width,
            height * card.height};
}

// The house picture: the player's full squad of twelve pulling its vehicle up the road.
void Squad(DrawList& list, const PixelRect& card) {
    Quad(list, Part(card, 0.38f, 0.24f, 0.24f, 0.43f), ROAD);
    Quad(list, Part(card, 0.40f, 0.25f, 0.20f, 0.09f), PLAYER_BLUE);
    for (int row = 0; row < 4; ++row)
        for (int rope = 0; rope < 3; ++rope) {
            // The columns start at 0.405, 0.475 and 0.545 and are 0.045 wide, so the last ends at
            // 0.59, inside the road's right edge at 0.62. Wider steps or bodies must still fit
            // there.
            const float left = 0.405f + 0.07f * static_cast<float>(rope);
            const float top = 0.37f + 0.073f * static_cast<float>(row);
            Quad(list, Part(card, left, top + 0.012f, 0.045f, 0.045f), GREEN);
            // The head comes after the body because it overlaps the body's top by 0.002 of the
            // card; its inset of 0.01 on either side centres it.
            Quad(list, Part(card, left + 0.01f, top, 0.025f, 0.014f), SKIN);
        }
}

// Places are fractions of the card, but text sizes are fractions of the whole picture's width, so
// a layout with a narrower card does not shrink its text.
void Card(const AdScreen& screen, const AdLayout& layout, DrawList& list) {
    const auto w = static_cast<float>(list.width), h = static_cast<float>(list.height);
    Quad(list, {0, 0, w, h}, DIM);
    const PixelRect card = ToPicture(layout.card, h);
    Quad(list, card, PANEL);
    Quad(list, Part(card, 0, 0, 1, 0.2f), BADGE);
    Label(list, AD_TAG, Part(card, 0.05f, 0.02f, 0.15f, 0.06f), 0.035f * w, PANEL_DARK, TextColumn::Left);
    Label(list, TITLE, Part(card, 0.1f, 0.05f, 0.8f, 0.13f), 0.12f * w, WHITE);
    Squad(list, card);
    Label(list, TAGLINE, Part(card, 0.08f, 0.68f, 0.84f, 0.1f), 0.045f * w, GREY);

    const bool video = screen.kind == AdScreen::Kind::Rewarded;
    const int left = screen.SecondsLeft();
    // The format is picked while running, so it needs fmt::runtime in place of the compile-time
    // check. Both countdown texts take one number: a rewarded ad with 7 seconds left reads "Reward
    // in 7".
    const std::string status = left > 0 ? fmt::format(fmt::runtime(video ? REWARD_IN : BACK_IN), left)
                                        : (video ? REWARD_EARNED : BACK_NOW);
    Label(list, status, Part(card, 0.05f, 0.8f, 0.9f, 0.08f), 0.05f * w, left > 0 ? WHITE : GOLD);
    // An ad without a length counts as complete, which also avoids dividing by zero. The clamp
    // keeps the fill within the bar once the ad has run past its length: 3 of 15 seconds fill 0.2
    // of it, 20 of 15 fill it all.
    const float progress =
        screen.lengthSeconds > 0
            ? std::clamp(static_cast<float>(screen.shownSeconds / screen.lengthSeconds), 0.f, 1.f)
            : 1.f;
    const PixelRect bar = Part(card, 0.1f, 0.9f, 0.8f, 0.03f);
    Quad(list, bar, PANEL_DARK);
    Quad(list, {bar.left, bar.top, bar.width * progress, bar.height}, GREEN);

    // Everything below belongs to the close button; a piece meant to show during the countdown has
    // to be added above this return.
    if (!screen.closeShown) return;
    const PixelRect close = ToPicture(layout.close, h);
    Quad(list, close, SHADE);
    Label(list, CLOSE, close, 0.7f * close.height, WHITE);
}

void Banner(const AdLayout& layout, DrawList& list) {
    const auto w = static_cast<float>(list.width), h = static_cast<float>(list.height);
    const PixelRect strip = ToPicture(layout.banner, h);
    Quad(list, strip, PANEL_DARK);
    Quad(list, {strip.left, strip.top, 0.015f * w, strip.height}, BADGE);
    // Wrapping is off to keep the text on one line. In a picture 1000 wide it spans 40 to 840 from
    // the strip's left edge and the tag 860 to 980, so the two boxes do not meet.
    Label(list, BANNER_TEXT, {strip.left + 0.04f * w, strip.top, 0.8f * w, strip.height},
          0.36f * strip.height, GOLD, TextColumn::Left, false);
    Label(list, AD_TAG, {strip.left + 0.86f * w, strip.top, 0.12f * w, strip.height}, 0.3f * strip.height,
          GREY);
}

}  // namespace

void Draw(const Scene&, DrawList& list) {
    if (list.width <= 0 || list.height <= 0) return;
    const AdNetwork& network = KelsoAds::Network();
    // One copy of the state serves the whole call, so the banner and the card are drawn from the
    // same moment.
    const AdScreen screen = network.Screen();
    if (!screen.bannerShown && !screen.FullScreen()) return;
    const AdLayout layout = network.Layout({list.width, list.height});
    // The banner goes first so that the card's dimming, which spans the whole picture, lies over
    // it when both show.
    if (screen.bannerShown) Banner(layout, list);
    if (screen.FullScreen()) Card(screen, layout, list);
}

}  // namespace heave::AdView
