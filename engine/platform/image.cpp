// image.cpp -- storage and the whole-picture operations of the engine's
// 32-bit pictures. Plain C++; nothing here needs the window system.
#include "engine/platform/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The part of `source` placed at (x, y) that lands inside `target`.
struct Overlap {
    int32_t sourceX, sourceY, targetX, targetY, width, height;
};

// Works in the source's coordinates: left, top, right and bottom bound the part of it that is
// visible, and adding x and y turns them into target positions. With x = -3, a source 10 wide and
// a target 5 wide, left is 3 and right is min(10, 8) = 8, so 5 columns go from source column 3 to
// target column 0. `out` is filled only when the result is true.
bool overlap(const Image* source, const Image* target, int32_t x, int32_t y, Overlap& out)
{
    if (!source || !target || !source->pixels || !target->pixels) return false;
    // 64-bit arithmetic keeps -x and width - x from overflowing for extreme positions.
    int64_t left = x < 0 ? -int64_t(x) : 0;
    int64_t top = y < 0 ? -int64_t(y) : 0;
    int64_t right = std::min<int64_t>(source->width, int64_t(target->width) - x);
    int64_t bottom = std::min<int64_t>(source->height, int64_t(target->height) - y);
    if (left >= right || top >= bottom) return false;
    out.sourceX = int32_t(left);
    out.sourceY = int32_t(top);
    out.targetX = int32_t(x + left);
    out.targetY = int32_t(y + top);
    out.width = int32_t(right - left);
    out.height = int32_t(bottom - top);
    return true;
}

}  // namespace

bool imageSizeAllowed(int64_t width, int64_t height)
{
    // The sides are tested before the product, which therefore stays within 2^30. A 32768 x 2048
    // picture is exactly at the pixel limit and passes.
    return width >= 0 && height >= 0 && width <= maxImageSide && height <= maxImageSide &&
           width * height <= maxImagePixels;
}

Image* createImage(int32_t width, int32_t height, bool cleared)
{
    if (!imageSizeAllowed(width, height)) return nullptr;
    Image* image = new Image;
    image->width = width;
    image->height = height;
    // A width of 5 needs 20 bytes and gets a pitch of 32. The multiple of 16 also makes the total
    // a valid size for aligned_alloc and keeps the pitch / 4 in row() exact.
    image->pitch = (width * 4 + 15) & ~15;
    size_t bytes = size_t(image->pitch) * size_t(height);
    if (bytes > 0) {
        image->pixels = static_cast<uint32_t*>(std::aligned_alloc(16, bytes));
        if (!image->pixels) {
            delete image;
            return nullptr;
        }
        if (cleared) {
            memset(image->pixels, 0, bytes);
        } else if (image->pitch > width * 4) {
            for (int32_t y = 0; y < height; y++) {
                memset(image->row(y) + width, 0, size_t(image->pitch - width * 4));
            }
        }
    }
    return image;
}

void releaseImage(Image* image)
{
    // Null is accepted, so an error path can pass a picture that was never created.
    if (!image) return;
    std::free(image->pixels);
    delete image;
}

uint32_t imagePixel(const Image* image, int32_t x, int32_t y)
{
    // A picture with a side of 0 has null pixels, but no coordinate passes this test for it.
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
    return image->row(y)[x];
}

void setImagePixel(Image* image, int32_t x, int32_t y, uint32_t color)
{
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return;
    image->row(y)[x] = color;
}

void fillImageRect(Image* image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color)
{
    if (!image || !image->pixels) return;
    // The edges are clipped in 64 bits, so x + width cannot overflow; a negative width or height
    // leaves the loops nothing to do.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, image->width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, image->height);
    for (int64_t row = top; row < bottom; row++) {
        uint32_t* pixel = image->row(int32_t(row));
        for (int64_t column = left; column < right; column++) pixel[column] = color;
    }
}

void copyImage(const Image* source, Image* target, int32_t x, int32_t y)
{
    Overlap o;
    if (!overlap(source, target, x, y, o)) return;
    for (int32_t row = 0; row < o.height; row++) {
        // Copied row by row because the two pitches may differ.
        memcpy(target->row(o.targetY + row) + o.targetX, source->row(o.sourceY + row) + o.sourceX,
               size_t(o.width) * 4);
    }
}

void copyImageMasked(const Image* source, Image* target, int32_t x, int32_t y)
{
    Overlap o;
    if (!overlap(source, target, x, y, o)) return;
    for (int32_t row = 0; row < o.height; row++) {
        const uint32_t* from = source->row(o.sourceY + row) + o.sourceX;
        uint32_t* to = target->row(o.targetY + row) + o.targetX;
        for (int32_t column = 0; column < o.width; column++) {
            if (!isMaskColor(from[column])) to[column] = from[column];
        }
    }
}

void blendImage(const Image* source, Image* target, int32_t x, int32_t y, int32_t alpha)
{
    // At 255 the factor would be 256, which yields the source exactly, so the masked copy gives
    // the same result without the arithmetic.
    if (alpha >= 255) {
        copyImageMasked(source, target, x, y);
        return;
    }
    Overlap o;
    if (!overlap(source, target, x, y, o)) return;
    // A negative strength counts as 0. The factor is then 1, and since channels differ by at most
    // 255, the division gives 0 and the target stays unchanged.
    int32_t factor = (alpha < 0 ? 0 : alpha) + 1;
    for (int32_t row = 0; row < o.height; row++) {
        const uint32_t* from = source->row(o.sourceY + row) + o.sourceX;
        uint32_t* to = target->row(o.targetY + row) + o.targetX;
        for (int32_t column = 0; column < o.width; column++) {
            uint32_t s = from[column];
            // Blending equal pixels changes nothing, so they are skipped merely to save work.
            if (isMaskColor(s) || s == to[column]) continue;
            to[column] = blendPixel(to[column], s, factor);
        }
    }
}

void blendImageByAlpha(const Image* source, Image* target, int32_t x, int32_t y)
{
    Overlap o;
    if (!overlap(source, target, x, y, o)) return;
    for (int32_t row = 0; row < o.height; row++) {
        const uint32_t* from = source->row(o.sourceY + row) + o.sourceX;
        uint32_t* to = target->row(o.targetY + row) + o.targetX;
        for (int32_t column = 0; column < o.width; column++) {
            uint32_t s = from[column];
            uint32_t a = s >> 24;
            if (a == 0) continue;
            uint32_t d = to[column];
            uint32_t mixed = blendPixel(d, s, int32_t(a) + 1);
            // blendPixel mixes the alpha channel too, so its top byte is replaced by the target's
            // own. The mask colour has no special meaning here.
            to[column] = (mixed & 0x00FFFFFFu) | (d & 0xFF000000u);
        }
    }
}
