#pragma once
// zarizuda-assets credits CREDITS.txt FONT: the maker's credits drawn item by item with the
// intro's own table reader and text renderer, in the given font (a font file or its glyph sheet).

#include "command_line.h"

// Prints each problem on a line of its own, or one summary line; 0 only without problems.
int checkCreditsSource(const CommandLine& line);
