// bmp_file.cpp -- BMP reading and writing on SDL's BMP codec. SDL does not
// need to be initialised for either.
#include "engine/platform/bmp_file.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

bool bmpDecodeInto(const std::string& path, Image* image)
{
    if (!image) return false;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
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

bool bmpSave(const Image* image, const std::string& path)
{
    if (!image || !image->pixels) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels, image->width, image->height, 32,
                                                              image->pitch, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}
