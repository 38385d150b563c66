// Draws the intro's picture, assets/mermer.png: run it after changing the marble or the carving
// (the build target `regenerate-picture` does), look at the result, and commit the PNG.

#include <iostream>
#include <string>

#include "asset_error.h"
#include "marble_slab.h"
#include "numeric/error_stop.h"
#include "output_file.h"
#include "palettes.h"
#include "png_io.h"

namespace {
constexpr int pictureWidth = 320;
constexpr int pictureHeight = 240;
}  // namespace

int main(int argc, char** argv) {
    const std::string usage = "usage: zarizuda-picture OUT.png [--force]";
    std::string output;
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--force") {
            force = true;
        } else if (output.empty() && !argument.starts_with("-")) {
            output = argument;
        } else {
            std::cerr << usage << '\n';
            return 1;
        }
    }
    if (output.empty()) {
        std::cerr << usage << '\n';
        return 1;
    }
    try {
        refuseExistingOutput(output, force);
        IndexedImage picture = paintMarbleSlab(pictureWidth, pictureHeight);
        picture.palette = gradientPalette();
        writeOutputFile(output, encodeIndexedPng(picture), force);
        return 0;
    } catch (const AssetError& error) {
        std::cerr << "zarizuda-picture: " << error.what() << '\n';
    } catch (const ErrorStop& error) {
        std::cerr << "zarizuda-picture: " << error.message() << '\n';
    }
    return 1;
}
