#pragma once
// 16-bit mono PCM in a plain 44-byte RIFF/WAVE header, little-endian, nothing else.

#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::size_t wavHeaderBytes = 44;

std::vector<std::uint8_t> encodeWav(std::span<const std::int16_t> samples, int sampleRate);
