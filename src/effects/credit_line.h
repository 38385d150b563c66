#pragma once
// Where the star scene shows its credit lines: each is drawn from row creditLineTop into the
// band of rows creditBandTop..creditBandBottom, which is cleared before the next line. Glyph
// rows below the band are never erased.

#include <cstdint>
#include <string_view>

inline constexpr std::int16_t creditBandTop = 233;
inline constexpr std::int16_t creditBandBottom = 248;
inline constexpr float creditLineTop = 233.0f;
// The credits table's last item, which sends the scene back to the first.
inline constexpr std::string_view creditsEndMarker = ".end.";
