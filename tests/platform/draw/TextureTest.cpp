/*
 * Copies rectangles from the active render texture into a Texture2D and compares every pixel, with
 * sources and destinations that partly or wholly miss either picture. The active target is shared
 * by all code rather than passed to ReadPixels, so it must be set before the read. The other tests
 * cover a read with no active target and pictures of unusable size.
 */
#include "platform/draw/Texture.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "support/GameTestSupport.h"

namespace heave {
namespace {

// A 4 x 3 render texture whose pixel (x, y) holds 0xFF00YYXX.
void Fill(RenderTexture& target) {
    // Each pixel value encodes its own coordinates, so a copy that is shifted or swaps x and y
    // shows up in the comparison.
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            target.Pixels()[y * target.Width() + x] = 0xFF000000u | static_cast<std::uint32_t>(y << 8 | x);
}

TEST(TextureTest, ReadPixelsCopiesTheActiveTargetsRectangleAndLeavesOutWhatFallsOutside) {
    RenderTexture target(4, 3);
    Fill(target);
    RenderTexture::SetActive(&target);
    struct Case {
        const char* name;
        RectInt source;
        int destX, destY;
        // The texture's pixels (3 x 2) after the read; 0 where nothing was copied.
        std::uint32_t expected[2][3];
    };
    // Clipping must keep the offset between source and destination. For the negative corner only
    // source pixel (0, 0) exists; it lies one in from the corner at (-1, -1), so it lands on (1,
    // 1). In the last case corner plus width exceeds the int range.
    const Case cases[] = {
        {"the corner",
         {0, 0, 3, 2},
         0,
         0,
         {{0xFF000000, 0xFF000001, 0xFF000002}, {0xFF000100, 0xFF000101, 0xFF000102}}},
        {"a shifted block", {2, 1, 2, 2}, 1, 0, {{0, 0xFF000102, 0xFF000103}, {0, 0xFF000202, 0xFF000203}}},
        {"past the target's edge", {3, 2, 5, 5}, 0, 0, {{0xFF000203, 0, 0}, {0, 0, 0}}},
        {"past the texture's edge", {0, 0, 4, 3}, 2, 1, {{0, 0, 0}, {0, 0, 0xFF000000}}},
        {"a negative corner", {-1, -1, 2, 2}, 0, 0, {{0, 0, 0}, {0, 0xFF000000, 0}}},
        {"no size", {0, 0, 0, -4}, 0, 0, {{0, 0, 0}, {0, 0, 0}}},
        {"far outside",
         {std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max(), 3},
         std::numeric_limits<int>::min(),
         0,
         {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D texture(3, 2);
        texture.ReadPixels(c.source, c.destX, c.destY);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(texture.GetPixel(x, y), c.expected[y][x]) << x << "," << y;
    }
    RenderTexture::SetActive(nullptr);
}

TEST(TextureTest, WithoutAnActiveTargetNothingIsReadAndOneErrorIsLogged) {
    {
        // The inner scope destroys the target while it is still the active one.
        RenderTexture gone(2, 2);
        RenderTexture::SetActive(&gone);
    }
    EXPECT_EQ(RenderTexture::Active(), nullptr) << "a destroyed target is no longer active";
    Texture2D texture(2, 2);
    support::LogCapture log;
    texture.ReadPixels({0, 0, 2, 2}, 0, 0);
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(texture.GetPixels32(), (std::vector<std::uint32_t>(4, 0)));
}

TEST(TextureTest, ASizeOutsideTheRangeMakesAnEmptyPicture) {
    for (const auto& [width, height] :
         {std::pair{0, 5}, std::pair{5, -1}, std::pair{RenderTexture::MaxSize + 1, 1}}) {
        const RenderTexture target(width, height);
        const Texture2D texture(width, height);
        EXPECT_EQ(target.Width() * target.Height(), 0);
        EXPECT_TRUE(texture.GetPixels32().empty());
        // Even (0, 0) is outside an empty picture, and reading it gives 0.
        EXPECT_EQ(texture.GetPixel(0, 0), 0u);
    }
}

}  // namespace
}  // namespace heave
