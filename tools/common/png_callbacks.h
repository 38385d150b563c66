#pragma once
// The callbacks every PNG reader and writer of the tools gives libpng. libpng reports errors by
// longjmp: the message is kept in a plain buffer of the caller's context, and nothing with a
// destructor may be created between the setjmp and the libpng calls, so the jump skips no
// clean-up. A context has `char message[pngMessageCapacity]` and, for writing,
// `std::vector<std::uint8_t>* output`.

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr std::size_t pngMessageCapacity = 200;

template <typename Context>
void keepPngErrorAndJump(png_structp png, png_const_charp message) {
    auto* context = static_cast<Context*>(png_get_error_ptr(png));
    std::strncpy(context->message, message, pngMessageCapacity - 1);
    png_longjmp(png, 1);
}

template <typename Context>
void appendPngOutput(png_structp png, png_bytep bytes, png_size_t length) {
    auto* context = static_cast<Context*>(png_get_io_ptr(png));
    context->output->insert(context->output->end(), bytes, bytes + length);
}

inline void ignorePngWarning(png_structp, png_const_charp) {}
inline void flushNothing(png_structp) {}
