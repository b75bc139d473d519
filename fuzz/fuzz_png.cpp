// fuzz_png -- the PNG reader on any bytes: the header size, both decodes, and
// the combined scaler on what decodes (when small enough to scale quickly).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/graphics/scalers.h"
#include "engine/platform/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    consoleLog = 0;
    static const std::string path = "/tmp/fuzz_png_" + std::to_string(getpid()) + ".png";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    int32_t width = 0, height = 0;
    pngFileSize(path, width, height);
    PngPixels pixels;
    if (pngDecodeGlPixels(path, pixels)) pngReleaseGlPixels(pixels);
    Image* image = pngDecodeImage(path);
    if (image && int64_t(image->width) * image->height <= 256 * 256) IMAGESCALE2XANDEAGLE(image);
    pngReleaseImage(image);
    return 0;
}
