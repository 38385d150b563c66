#pragma once
// The picture shown behind the orbiting dots: a bevelled slab of marble with the game's name cut
// through it. Attributes 0..14 are the stone in the fade-in gradient's colours (0..2 its red
// veins, 3..14 dark to pale); 15 is the background that shows through the openings, where
// dots passing behind the stone appear.

#include "indexed_image.h"

inline constexpr std::uint8_t openingAttribute = 15;

// Deterministic: the same size gives the same pixels on every machine.
IndexedImage paintMarbleSlab(int width, int height);
