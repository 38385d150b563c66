#include "effects/star_lanes.h"

#include <utility>

#include "effects/scene_constants.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define STAR_LANES_AVX2
#endif

void StarLanes::assign(std::span<const Star> stars) {
    const std::size_t count = stars.size();
    x_.resize(count);
    y_.resize(count);
    z_.resize(count);
    screenX_.resize(count);
    screenY_.resize(count);
    prevX_.resize(count);
    prevY_.resize(count);
    under_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Star& star = stars[i];
        x_[i] = star.x;
        y_[i] = star.y;
        z_[i] = star.z;
        screenX_[i] = star.screenX;
        screenY_[i] = star.screenY;
        prevX_[i] = star.prevX;
        prevY_[i] = star.prevY;
        under_[i] = star.under;
    }
    // Resolved by the steps that need them, as updateStar and drawStar do.
    place_.assign(count, Place{unresolved, unresolved});
    prevPlace_.assign(count, Place{unresolved, unresolved});
    attribute_.assign(count, attributeUnknown);
    drawnSinceUpdate_ = false;
    prevResolved_ = false;
    special_.clear();
}

void StarLanes::clear() {
    // Swapping with empty vectors gives the memory back.
    StarLanes none(width_);
    std::swap(*this, none);
}

Star StarLanes::star(std::size_t index) const {
    return Star{.x = x_[index],
                .y = y_[index],
                .z = z_[index],
                .screenX = screenX_[index],
                .screenY = screenY_[index],
                .prevX = prevX_[index],
                .prevY = prevY_[index],
                .under = under_[index]};
}

// updateStar itself; the draw resolves the star's place and works out its attribute.
void StarLanes::updateOne(std::size_t index, Drift drift, const DisplaySurface& surface,
                          RandomGenerator& random) {
    Star star{
        .x = x_[index], .y = y_[index], .z = z_[index], .screenX = prevX_[index], .screenY = prevY_[index]};
    updateStar(star, drift, surface, random);
    x_[index] = star.x;
    y_[index] = star.y;
    z_[index] = star.z;
    screenX_[index] = star.screenX;
    screenY_[index] = star.screenY;
    place_[index] = Place{unresolved, unresolved};
    attribute_[index] = attributeUnknown;
    special_.push_back(static_cast<std::uint32_t>(index));
}

std::int16_t StarLanes::colourOf(std::int16_t kept, std::size_t index) const {
    return kept != attributeUnknown ? kept : starStep::attributeOf(z_[index]);
}

void StarLanes::respawn(std::size_t index, RandomGenerator& random) {
    x_[index] = randomFieldCoordinate(random);
    y_[index] = randomFieldCoordinate(random);
    z_[index] = respawnDepth;
}

#if defined(__SSE2__)
// The places, on-surface tests and respawns of `lanes` stars from `first` on, whose depths
// after the step were above 1.0 for the bits of farEnough: in star order, as the respawns draw
// random numbers and a place can stop the program.
[[gnu::always_inline]] inline void StarLanes::finishLanes(std::size_t first, int lanes, int farEnough,
                                                          const DisplaySurface& surface,
                                                          RandomGenerator& random) {
    for (int lane = 0; lane < lanes; ++lane) {
        const std::size_t index = first + static_cast<std::size_t>(lane);
        if ((farEnough >> lane) & 1) {
            const SurfacePixel place =
                starStep::placeOf(surface, screenX_[index], screenY_[index], starStep::updateStep);
            place_[index] = Place{static_cast<std::int16_t>(place.x), static_cast<std::int16_t>(place.y)};
            if (DisplaySurface::onSurface(place)) continue;
        } else {
            place_[index] = Place{unresolved, unresolved};  // too close: updateStar does not resolve it
        }
        respawn(index, random);
    }
}

// The attributes of the depths four stars are drawn with, and which of them were kept: for a
// quotient in [0, 256) the floor is the truncation and 6 + floor fits 16 bits; anything else is
// left to the draw.
[[gnu::always_inline]] inline int StarLanes::keepColours(std::size_t first) {
    const __m128 quotient = _mm_div_ps(_mm_loadu_ps(&z_[first]), _mm_set1_ps(starStep::depthPerAttribute));
    const __m128 exact =
        _mm_and_ps(_mm_cmpge_ps(quotient, _mm_setzero_ps()), _mm_cmplt_ps(quotient, _mm_set1_ps(256.0f)));
    const __m128i attribute = _mm_add_epi32(_mm_cvttps_epi32(quotient), _mm_set1_epi32(attributes::nearStar));
    const __m128i kept =
        _mm_or_si128(_mm_and_si128(_mm_castps_si128(exact), attribute),
                     _mm_andnot_si128(_mm_castps_si128(exact), _mm_set1_epi32(attributeUnknown)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&attribute_[first]), _mm_packs_epi32(kept, kept));
    return _mm_movemask_ps(exact);
}

// The stars of the bits of `special`, for the draw to take the long way.
[[gnu::always_inline]] inline void StarLanes::listSpecial(std::size_t first, int lanes, int special) {
    for (int lane = 0; special != 0 && lane < lanes; ++lane) {
        if ((special >> lane) & 1)
            special_.push_back(static_cast<std::uint32_t>(first + static_cast<std::size_t>(lane)));
    }
}

// Four stars from `first` on, false (and nothing changed) when a projection would stop with
// "Overflow": updateOne then takes them one by one and stops at the same star. cvtdq2ps converts
// 16-bit integers exactly, divps and subps round as divss and subss do, and cvtps2dq rounds a
// single to the nearest integer, ties to even, as roundToInt does with its double (exact) value,
// giving 0x80000000 for what is out of 32 bits or NaN, as cvtsd2si does.
[[gnu::always_inline]] inline bool StarLanes::updateFour(std::size_t first, Drift drift,
                                                         const DisplaySurface& surface,
                                                         RandomGenerator& random) {
    const __m128i positions =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&x_[first])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&y_[first])));
    const __m128i drifts =
        _mm_set_epi16(drift.y, drift.y, drift.y, drift.y, drift.x, drift.x, drift.x, drift.x);
    const __m128i moved = _mm_add_epi16(positions, drifts);  // wraps to 16 bits as add16
    const __m128i movedX = _mm_srai_epi32(_mm_unpacklo_epi16(moved, moved), 16);
    const __m128i movedY = _mm_srai_epi32(_mm_unpackhi_epi16(moved, moved), 16);
    const __m128 depth = _mm_loadu_ps(&z_[first]);
    const __m128i projectedX = _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(movedX), depth));
    const __m128i projectedY = _mm_cvtps_epi32(_mm_div_ps(_mm_cvtepi32_ps(movedY), depth));
    // A projection fits 16 bits when packing it with saturation leaves it as it was.
    const __m128i screen = _mm_packs_epi32(projectedX, projectedY);
    const __m128i fitsX = _mm_cmpeq_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(screen, screen), 16), projectedX);
    const __m128i fitsY = _mm_cmpeq_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(screen, screen), 16), projectedY);
    if (_mm_movemask_epi8(_mm_and_si128(fitsX, fitsY)) != 0xFFFF) return false;

    _mm_storel_epi64(reinterpret_cast<__m128i*>(&x_[first]), moved);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&y_[first]), _mm_unpackhi_epi64(moved, moved));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&screenX_[first]), screen);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&screenY_[first]), _mm_unpackhi_epi64(screen, screen));
    const __m128 stepped = _mm_sub_ps(depth, _mm_set1_ps(depthStep));
    _mm_storeu_ps(&z_[first], stepped);
    const int farEnough = _mm_movemask_ps(_mm_cmpgt_ps(stepped, _mm_set1_ps(nearestDepth)));

    finishLanes(first, 4, farEnough, surface, random);
    const int kept = keepColours(first);
    listSpecial(first, 4, (~farEnough | ~kept) & 0xF);
    return true;
}
#endif

#if defined(STAR_LANES_AVX2)
// Eight stars from `first` on, as updateFour does four: vdivps, vcvtps2dq and the rest round as
// their narrower forms do.
[[gnu::always_inline, gnu::target("avx2")]] inline bool StarLanes::updateEight(std::size_t first, Drift drift,
                                                                               const DisplaySurface& surface,
                                                                               RandomGenerator& random) {
    const __m128i movedX =
        _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&x_[first])), _mm_set1_epi16(drift.x));
    const __m128i movedY =
        _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&y_[first])), _mm_set1_epi16(drift.y));
    const __m256 depth = _mm256_loadu_ps(&z_[first]);
    const __m256i projectedX =
        _mm256_cvtps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(movedX)), depth));
    const __m256i projectedY =
        _mm256_cvtps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(movedY)), depth));
    const __m256i highest = _mm256_set1_epi32(32767);
    const __m256i lowest = _mm256_set1_epi32(-32768);
    const __m256i outside = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpgt_epi32(projectedX, highest), _mm256_cmpgt_epi32(lowest, projectedX)),
        _mm256_or_si256(_mm256_cmpgt_epi32(projectedY, highest), _mm256_cmpgt_epi32(lowest, projectedY)));
    if (!_mm256_testz_si256(outside, outside)) return false;

    _mm_storeu_si128(reinterpret_cast<__m128i*>(&x_[first]), movedX);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&y_[first]), movedY);
    // The pack works within each half: x 0-3, y 0-3, x 4-7, y 4-7, put in order.
    const __m256i screen = _mm256_permute4x64_epi64(_mm256_packs_epi32(projectedX, projectedY), 0xD8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&screenX_[first]), _mm256_castsi256_si128(screen));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&screenY_[first]), _mm256_extracti128_si256(screen, 1));
    const __m256 stepped = _mm256_sub_ps(depth, _mm256_set1_ps(depthStep));
    _mm256_storeu_ps(&z_[first], stepped);
    const int farEnough =
        _mm256_movemask_ps(_mm256_cmp_ps(stepped, _mm256_set1_ps(nearestDepth), _CMP_GT_OQ));

    finishLanes(first, 8, farEnough, surface, random);
    const int kept = keepColours(first) | (keepColours(first + 4) << 4);
    listSpecial(first, 8, (~farEnough | ~kept) & 0xFF);
    return true;
}

// The groups of eight from the first star on; where they end.
[[gnu::target("avx2")]] std::size_t StarLanes::updateInEights(Drift drift, const DisplaySurface& surface,
                                                              RandomGenerator& random) {
    std::size_t i = 0;
    for (; i + 8 <= size(); i += 8) {
        if (updateEight(i, drift, surface, random)) continue;
        for (std::size_t k = i; k < i + 8; ++k) updateOne(k, drift, surface, random);
    }
    return i;
}
#endif

void StarLanes::update(Drift drift, const DisplaySurface& surface, RandomGenerator& random) {
    // Last frame's projection and place become the previous ones.
    std::swap(screenX_, prevX_);
    std::swap(screenY_, prevY_);
    std::swap(place_, prevPlace_);
    prevResolved_ = drawnSinceUpdate_;
    drawnSinceUpdate_ = false;
    special_.clear();
    std::size_t i = 0;
#if defined(STAR_LANES_AVX2)
    if (width_ == Width::widest && __builtin_cpu_supports("avx2")) i = updateInEights(drift, surface, random);
#endif
#if defined(__SSE2__)
    for (; width_ != Width::one && i + 4 <= size(); i += 4) {
        if (updateFour(i, drift, surface, random)) continue;
        for (std::size_t k = i; k < i + 4; ++k) updateOne(k, drift, surface, random);
    }
#endif
    for (; i < size(); ++i) updateOne(i, drift, surface, random);
}

void StarLanes::draw(DisplaySurface& surface) {
    if (!prevResolved_) {
        for (std::size_t i = 0; i < size(); ++i) drawAny(i, surface);
    } else {
        std::size_t next = 0;
        for (const std::uint32_t special : special_) {
            drawResolved(next, special, surface);
            drawAny(special, surface);
            next = std::size_t{special} + 1;
        }
        drawResolved(next, size(), surface);
    }
    drawnSinceUpdate_ = true;
}

namespace {

void prefetchPixel(const std::uint8_t* pixels, std::int16_t x, std::int16_t y) {
    if (!DisplaySurface::onSurface(SurfacePixel{x, y})) return;
    __builtin_prefetch(pixels + y * DisplaySurface::width + x, 1);
}

}  // namespace

// drawStar for stars whose places are resolved and whose colours are kept: the most of them.
void StarLanes::drawResolved(std::size_t begin, std::size_t end, DisplaySurface& surface) {
    // The pixel writes may alias anything, so the fields are held in locals the writes cannot reach.
    std::int16_t* const under = under_.data();
    const Place* const places = place_.data();
    const Place* const prevPlaces = prevPlace_.data();
    const std::int16_t* const colours = attribute_.data();
    // The pass runs just after the sleep to the retrace, in which the surface left the cache: the
    // pixel of the star 16 on is asked for while this one is drawn.
    const std::uint8_t* const pixels = surface.attributes().data();
    constexpr std::size_t ahead = 16;
    for (std::size_t i = begin; i < end; ++i) {
        if (i + ahead < end) prefetchPixel(pixels, places[i + ahead].x, places[i + ahead].y);
        if (under[i] == attributes::black) {
            surface.setPixelAt(SurfacePixel{prevPlaces[i].x, prevPlaces[i].y}, attributes::black);
        }
        const SurfacePixel at{places[i].x, places[i].y};
        const std::int16_t found = surface.pixelAt(at);
        under[i] = found;
        if (found == attributes::black) surface.setPixelAt(at, colours[i]);
    }
}

// drawStar for any star, resolving its places and working out its colour where the update did not.
void StarLanes::drawAny(std::size_t i, DisplaySurface& surface) {
    if (under_[i] == attributes::black) {
        Place last = prevPlace_[i];
        if (last.x == unresolved) {
            const SurfacePixel resolved =
                starStep::placeOf(surface, prevX_[i], prevY_[i], starStep::eraseStep);
            last = Place{static_cast<std::int16_t>(resolved.x), static_cast<std::int16_t>(resolved.y)};
        }
        surface.setPixelAt(SurfacePixel{last.x, last.y}, attributes::black);
    }
    Place now = place_[i];
    if (now.x == unresolved) {
        const SurfacePixel resolved =
            starStep::placeOf(surface, screenX_[i], screenY_[i], starStep::drawStep);
        now = Place{static_cast<std::int16_t>(resolved.x), static_cast<std::int16_t>(resolved.y)};
        place_[i] = now;
    }
    const SurfacePixel at{now.x, now.y};
    const std::int16_t found = surface.pixelAt(at);
    under_[i] = found;
    if (found == attributes::black) surface.setPixelAt(at, colourOf(attribute_[i], i));
}
