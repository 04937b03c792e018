// Preloaded into the window build (LD_PRELOAD) by scripts/bench.sh: appends a line to the file
// named by KALMIRO_PROBE_LOG for every frame SDL presents, "SECONDS BLANK" with the wall-clock
// time and 1 when the frame's picture was all black. It wraps SDL's own functions, so the
// window backend needs no counter of its own.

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

void* lockedPixels = nullptr;
int lockedPitch = 0;
bool lastBlank = true;

}  // namespace

extern "C" {

int SDL_LockTexture(void* texture, const void* rect, void** pixels, int* pitch) {
    static auto next = Next<int (*)(void*, const void*, void**, int*)>("SDL_LockTexture");
    const int result = next(texture, rect, pixels, pitch);
    if (result == 0 && rect == nullptr) {
        lockedPixels = *pixels;
        lockedPitch = *pitch;
    }
    return result;
}

void SDL_UnlockTexture(void* texture) {
    static auto next = Next<void (*)(void*)>("SDL_UnlockTexture");
    if (lockedPixels) {
        // The game's texture: 320x200 ARGB, opaque black for colour 0.
        bool blank = true;
        for (int y = 0; y < 200 && blank; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(lockedPixels) + y * lockedPitch);
            for (int x = 0; x < 320 && blank; ++x) blank = (row[x] & 0xFFFFFFu) == 0;
        }
        lastBlank = blank;
        lockedPixels = nullptr;
    }
    next(texture);
}

void SDL_RenderPresent(void* renderer) {
    static auto next = Next<void (*)(void*)>("SDL_RenderPresent");
    next(renderer);
    if (std::FILE* log = Log()) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(log, "%ld.%09ld %d\n", static_cast<long>(now.tv_sec), now.tv_nsec, lastBlank ? 1 : 0);
        std::fflush(log);
    }
}

}  // extern "C"
