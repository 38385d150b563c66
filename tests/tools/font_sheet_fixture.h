#pragma once
// Glyph sheets for the font command: `count` glyphs from A of (w + 1) x (h + 1) cells, each
// drawn with one '#' in its top-left corner.

#include <sstream>
#include <string>

inline std::string glyphSheet(int w, int h, int count, char firstLabel = 'A') {
    std::ostringstream text;
    text << "font width " << w << " height " << h << "\nlegend . 0\nlegend # 9\n";
    for (int k = 0; k < count; ++k) {
        text << "glyph " << static_cast<char>(firstLabel + k) << "\n";
        for (int y = 0; y <= h; ++y)
            text << (y == 0 ? "#" : ".") << std::string(static_cast<std::size_t>(w), '.') << "\n";
    }
    return text.str();
}
