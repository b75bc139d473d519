// fuzz_flc -- the FLC decoder on any bytes: every frame in both frame-buffer
// layouts, and the sheet laid out from them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/graphics/flc.h"

namespace {

std::string inputPath()
{
    static const std::string path = "/tmp/fuzz_flc_" + std::to_string(getpid()) + ".flc";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    consoleLog = 0;
    const std::string path = inputPath();
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    for (int32_t layout : {0, 1}) {
        flcOpenglLayout = layout;
        flcTransparentZero = layout;
        FLCOPEN(path);
        while (FLCRENDERNEXTFRAME()) {
        }
    }
    releaseImage(FLCLOADSPRITE(path, 256, 128));
    return 0;
}
