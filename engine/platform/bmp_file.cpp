// bmp_file.cpp -- BMP reading and writing on SDL's BMP codec. SDL does not
// need to be initialised for either.
#include "engine/platform/bmp_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

bool bmpDecodeInto(const std::string& bytes, Image* image)
{
    if (!image || bytes.empty() || bytes.size() > size_t(INT32_MAX)) return false;
    SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!loaded) return false;
    // ARGB8888 words are the engine's 0xAARRGGBB; pictures without alpha come
    // out opaque.
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!surface) return false;
    if (SDL_LockSurface(surface) == 0) {
        int32_t width = std::min(image->width, surface->w);
        int32_t height = std::min(image->height, surface->h);
        for (int32_t y = 0; y < height; y++) {
            const auto* from = static_cast<const unsigned char*>(surface->pixels) + size_t(y) * surface->pitch;
            memcpy(image->row(y), from, size_t(width) * 4);
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return true;
}

bool bmpEncode(const Image* image, std::string& bytes)
{
    bytes.clear();
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels, image->width, image->height, 32,
                                                              image->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    // The headers (with the colour masks of a picture with alpha) stay well
    // under the room left for them beside the pixels.
    std::string buffer(size_t(image->width) * size_t(image->height) * 4 + 1024, '\0');
    SDL_RWops* memory = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    bool saved = memory && SDL_SaveBMP_RW(surface, memory, 0) == 0;
    if (saved) {
        const Sint64 length = SDL_RWtell(memory);
        saved = length > 0 && uint64_t(length) <= buffer.size();
        if (saved) buffer.resize(size_t(length));
    }
    if (memory) SDL_RWclose(memory);
    SDL_FreeSurface(surface);
    if (saved) bytes.swap(buffer);
    return saved;
}
