#include "effects/curtain_columns.h"
#include "effects/scenes.h"

namespace {

constexpr int passes = 120;
constexpr std::int16_t columnWidth = 10;

}  // namespace

void runCurtainWipe(SceneContext& scene, const std::int16_t& colour) {
    CurtainTable columnTop{};
    const CurtainColumns columns = randomCurtainColumns(scene.random);
    for (int pass = 1; pass <= passes; ++pass) {
        for (std::int16_t x = 0; x <= curtainLastColumn; x = static_cast<std::int16_t>(x + columnWidth)) {
            const auto column = static_cast<std::size_t>(x);
            std::int16_t& top = columnTop[column];
            const std::int16_t step = columns.step[column];
            // The caller's variable is read again for every fill.
            scene.surface.fillBox(
                PointI{x, top},
                PointI{static_cast<std::int16_t>(x + columnWidth), static_cast<std::int16_t>(top + step)},
                colour);
            top = static_cast<std::int16_t>(top + step);
        }
        // A wipe drawn at full speed is over before anyone sees it: show each pass on a retrace
        // tick of its own, about two seconds for the 120 passes.
        scene.waitVerticalRetrace();
    }
    scene.surface.fillBox(PointI{0, 0}, PointI{640, 480}, colour);
}
