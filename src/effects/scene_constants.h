#pragma once
// The numbers the scenes share: their world window and the attributes each of them gives a
// meaning to.

#include <cstdint>
#include <string_view>

// Both animated scenes draw in world (-200, -200)-(200, 200).
inline constexpr float sceneWindowLow = -200.0f;
inline constexpr float sceneWindowHigh = 200.0f;

namespace attributes {
inline constexpr std::int16_t black = 0;
// The near, middle and far stars; the near ones are also the star scene's foreground.
inline constexpr std::int16_t nearStar = 6;
inline constexpr std::int16_t middleStar = 7;
inline constexpr std::int16_t farStar = 8;
inline constexpr std::int16_t dot = 14;
// The last attribute, the background of the orbit scene.
inline constexpr std::int16_t background = 15;
}  // namespace attributes

// The star scene draws each credit line from row creditLineTop into the band of rows
// creditBandTop..creditBandBottom, which it clears before the next line; glyph rows below the
// band are never erased.
inline constexpr std::int16_t creditBandTop = 233;
inline constexpr std::int16_t creditBandBottom = 248;
inline constexpr float creditLineTop = 233.0f;
// The credits table's last item, which sends the scene back to the first.
inline constexpr std::string_view creditsEndMarker = ".end.";
