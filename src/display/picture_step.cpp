#include "display/picture_step.h"

#include "display/memory_image_file.h"

void putPicture(DisplaySurface& surface, std::vector<std::uint8_t>& pictureBuffer,
                const std::string& fileName) try {
    surface.floodFill(PointI{1, 1}, 15, -1);
    pictureBuffer.assign(pictureBufferBytes, 0);
    MemoryImageFile::load(fileName, pictureBuffer);
    surface.putBlock(picturePosition, pictureBuffer, PutAction::Copy);
} catch (ErrorStop& stop) {
    // The put knows the block; the file it came from is named here.
    stop.nameFile(fileName);
    stop.adviseOnContent("make it again with zarizuda-assets png2bsv");
    throw;
}
