#pragma once
// Fonts for the text tests, built in memory on the layout reference and written as memory-image
// files.

#include <cstdint>
#include <string>
#include <vector>

#include "support/layout_reference.h"
#include "support/temporary_directory.h"

// 26 letter glyphs of (w + 1) x (h + 1) pixels at their slots; glyph k has attribute k mod 16,
// so letters A to O have attributes 1 to 15.
reference::FontData letterFont(int glyphWidth, int glyphHeight);
// The same addressing, but glyph k is a single pixel of attribute k mod 16: where each glyph
// lands shows as one pixel.
reference::FontData dotFont(int glyphWidth, int glyphHeight);

// Writes the data as a memory-image file into the directory and returns its full name.
std::string writeFontFile(const TemporaryDirectory& directory, const std::vector<std::uint8_t>& data,
                          const std::string& name = "obli.fnt");
