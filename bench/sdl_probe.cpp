// Preloaded into the window build (LD_PRELOAD) by scripts/bench.sh: appends a line to the file
// named by KALMIRO_PROBE_LOG for every frame SDL presents, "SECONDS BLANK" with the wall-clock
// time and 1 while nothing but black has been drawn. It wraps SDL's own functions (a renderer's
// present, or the window surface's update, whole or in rectangles), so the window backend
// needs no counter of its own.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::FILE* Log() {
    static std::FILE* log = [] {
        const char* name = std::getenv("KALMIRO_PROBE_LOG");
        return name ? std::fopen(name, "a") : nullptr;
    }();
    return log;
}

template <class Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool blank = true;  // nothing but black drawn so far

// Any colour in 32-bit pixels of w x h with the given pitch.
bool Coloured(const void* pixels, int pitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(pixels) + y * pitch);
        for (int x = 0; x < w; ++x)
            if (row[x] & 0xFFFFFFu) return true;
    }
    return false;
}

void Presented() {
    if (std::FILE* log = Log()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(log, "%ld.%09ld %d\n", static_cast<long>(now.tv_sec), now.tv_nsec, blank ? 1 : 0);
        std::fflush(log);
    }
}

// The first members of SDL_Surface, as SDL 2 lays them out.
struct Surface {
    std::uint32_t flags;
    void* format;
    int w, h, pitch;
    void* pixels;
};

struct Rect {
    int x, y, w, h;
};

}  // namespace

extern "C" {

// The renderer's path: the game's 320x200 texture, opaque black for colour 0.
int SDL_UpdateTexture(void* texture, const Rect* rect, const void* pixels, int pitch) {
    static auto next = Next<int (*)(void*, const Rect*, const void*, int)>("SDL_UpdateTexture");
    if (blank && Coloured(pixels, pitch, rect ? rect->w : 320, rect ? rect->h : 200)) blank = false;
    return next(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(void* renderer) {
    static auto next = Next<void (*)(void*)>("SDL_RenderPresent");
    next(renderer);
    Presented();
}

// The window surface's path.
static void LookAtSurface(void* window) {
    static auto surfaceOf = Next<Surface* (*)(void*)>("SDL_GetWindowSurface");
    if (!blank) return;
    if (const Surface* surface = surfaceOf(window))
        blank = !Coloured(surface->pixels, surface->pitch, surface->w, surface->h);
}

int SDL_UpdateWindowSurface(void* window) {
    static auto next = Next<int (*)(void*)>("SDL_UpdateWindowSurface");
    LookAtSurface(window);
    const int result = next(window);
    Presented();
    return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static auto next = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    LookAtSurface(window);
    const int result = next(window, rects, count);
    Presented();
    return result;
}

}  // extern "C"
