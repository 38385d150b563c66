#pragma once
// The marble's texture: lattice value noise and its turbulence, built from integer hashing and
// plain arithmetic only (no library transcendentals), so that the picture comes out bit for bit
// the same wherever it is generated.

#include <cstdint>

// Smooth noise in [0, 1) over the plane, one lattice cell per unit.
float valueNoise(float x, float y, std::uint32_t seed);

// Sum of noise over `octaves` octaves, each of double frequency and half weight, scaled back to
// [0, 1): smooth clouds, for the slow bending of the veins.
float fractalNoise(float x, float y, int octaves, std::uint32_t seed);

// Sum of |2 noise - 1| over `octaves` octaves, each of double frequency and half weight, scaled
// back to [0, 1): the folded, cloudy pattern that bends the veins.
float turbulence(float x, float y, int octaves, std::uint32_t seed);

// A sine-shaped wave of period 1 in [-1, 1], from a smoothed triangle.
float smoothWave(float t);
