#include "platform/sdl/sdl_video.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "platform/icon.h"

namespace kalmiro {
namespace {

constexpr char kTitle[] = "KALMIRO";
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr int kBand = 8;  // rows of a text cell: changes are found band by band

// Rows of the picture a scale: the 4:3 picture is 320x240, as the old monitors stretched it.
int PictureRows(bool aspect) { return aspect ? 240 : Screen::kHeight; }

int ScaleFitting(int w, int h, bool aspect) {
    return std::max(1, std::min(w / Screen::kWidth, h / PictureRows(aspect)));
}

SdlVideo::Layout LayoutFor(int w, int h, bool aspect) {
    const int scale = ScaleFitting(w, h, aspect);
    const int pw = Screen::kWidth * scale, ph = PictureRows(aspect) * scale;
    return {{(w - pw) / 2, (h - ph) / 2, pw, ph}, scale};
}

// The changed parts of the screen, one rectangle a text row at most.
std::vector<SDL_Rect> ChangedRects(const std::uint8_t* now, const std::uint8_t* before) {
    std::vector<SDL_Rect> rects;
    for (int top = 0; top < Screen::kHeight; top += kBand) {
        int left = Screen::kWidth, right = -1;
        for (int y = top; y < top + kBand; ++y) {
            const std::uint8_t* a = now + y * Screen::kWidth;
            const std::uint8_t* b = before + y * Screen::kWidth;
            for (int x = 0; x < Screen::kWidth; ++x)
                if (a[x] != b[x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        }
        if (right >= 0) rects.push_back({left, top, right - left + 1, kBand});
    }
    return rects;
}

// Window rows of a picture at `scale` that show screen rows [top, bottom): at 4:3 the rows
// are stretched by linear filtering, so the rows either side blend in too.
std::pair<int, int> PictureRowsOf(int top, int bottom, int scale, bool aspect) {
    if (!aspect) return {top * scale, bottom * scale};
    const int rows = PictureRows(true) * scale;
    return {std::max(0, static_cast<int>(std::floor((top * scale - 1) * 1.2))),
            std::min(rows, static_cast<int>(std::ceil((bottom * scale + 1) * 1.2)))};
}

// Window pixels the picture is drawn into: 32 bits each, or 16 (a desktop of 16-bit colour).
bool DrawsInto(const SDL_Surface* surface) {
    return surface && (surface->format->BytesPerPixel == 4 || surface->format->BytesPerPixel == 2);
}

// Whether the renderer's GL is one that rasterizes on the CPU; `name` gets the renderer's name
// and the GL's.
bool DrawsOnCpu(SDL_Renderer* renderer, std::string* name) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer has just made its context current.
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    if (!text) return false;
    const char* gl = reinterpret_cast<const char*>(text);
    *name = std::string(info.name) + " renderer draws on the CPU here (" + gl + ")";
    // Mesa's llvmpipe (also under zink on lavapipe), softpipe and its old swrast.
    for (const char* cpu : {"llvmpipe", "softpipe", "software rasterizer"})
        if (SDL_strcasestr(gl, cpu)) return true;
    return false;
}

// SDL's software renderer, which draws into the window's pixels of any format.
SDL_Renderer* SoftwareRenderer(SDL_Window* window) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
            return SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
    }
    return nullptr;
}

}  // namespace

SdlVideo::SdlVideo(const SdlOptions& options) : aspect_(options.aspect), requestedScale_(options.scale) {
    // A first guess at the frame; FitDesktop corrects it once the window manager has framed it.
    SDL_Rect area;
    int scale = options.scale > 0 ? options.scale : 3;
    if (SDL_GetDisplayUsableBounds(0, &area) == 0) {
        const int fits = ScaleFitting(area.w - 8, area.h - 40, aspect_);
        scale = options.scale > 0 ? std::min(options.scale, fits) : fits;
    }
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Screen::kWidth * scale,
                               PictureRows(aspect_) * scale,
                               SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    bool drawable = false;
    if (window_) {
        // Never smaller than one whole picture.
        SDL_SetWindowMinimumSize(window_, Screen::kWidth, PictureRows(aspect_));
        const Icon icon = StoneIcon(4);
        if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(icon.pixels.data()), icon.size, icon.size, 32, icon.size * 4,
                SDL_PIXELFORMAT_ARGB8888)) {
            SDL_SetWindowIcon(window_, picture);
            SDL_FreeSurface(picture);
        }
        // The picture is drawn into the window's own pixels, and only its changed cells are
        // sent: a clock tick then costs the same in any window size. A renderer redraws and
        // sends the whole window for every frame, so it is taken only when named in
        // SDL_RENDER_DRIVER, or when the window has no pixels of its own to draw in, and then
        // only where a GPU draws.
        const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        const bool named = driver && *driver && SDL_strcasecmp(driver, "software") != 0;
        // Left to itself SDL would put the window's pixels in a texture of an accelerated
        // renderer, and send them whole again; the window system's own pixels it is (an
        // SDL_FRAMEBUFFER_ACCELERATION in the environment still decides).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = named ? nullptr : SDL_GetWindowSurface(window_);
        drawable = DrawsInto(surface);
        if (!drawable) {
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            // A GL that draws on the CPU (Mesa's, on a desktop without a GPU driver) redraws the
            // whole window for a clock tick, and wakes a thread a core a few times to do it: the
            // window's own pixels show the same picture for a few changed cells. Where they
            // cannot, SDL's software renderer draws into them and keeps no threads.
            std::string cpuGl;
            if (renderer_ && DrawsOnCpu(renderer_, &cpuGl)) {
                SDL_DestroyRenderer(renderer_);
                renderer_ = nullptr;
                surface = SDL_GetWindowSurface(window_);
                drawable = DrawsInto(surface);
                if (!drawable) renderer_ = SoftwareRenderer(window_);
                if (named)
                    std::fprintf(stderr, "kalmiro: the %s; drawing %s\n", cpuGl.c_str(),
                                 drawable ? "into the window's pixels" : "with SDL's software renderer");
            }
            if (renderer_) {
                texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             Screen::kWidth, Screen::kHeight);
                if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
                drawable = texture_ != nullptr;
            }
        }
    }
    if (!drawable) {
        const std::string why = SDL_GetError();
        Close();
        throw std::runtime_error("cannot open the window: " + why);
    }
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
        frameSeconds_ = 1.0 / mode.refresh_rate;
}

void SdlVideo::Close() {
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    scaled_ = texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void SdlVideo::FitDesktop() {
    SDL_Rect area;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) return;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &area) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;  // none without a window manager
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    const int fits = ScaleFitting(area.w - left - right, area.h - top - bottom, aspect_);
    const int scale = requestedScale_ > 0 ? std::min(requestedScale_, fits) : fits;
    if (requestedScale_ > scale)
        std::fprintf(stderr, "kalmiro: --scale %d does not fit the desktop; the window has scale %d\n",
                     requestedScale_, scale);
    const int w = Screen::kWidth * scale, h = PictureRows(aspect_) * scale;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, area.x + left + std::max(0, (area.w - left - right - w) / 2),
                          area.y + top + std::max(0, (area.h - top - bottom - h) / 2));
    mustPresent_ = true;
}

void SdlVideo::Invalidate() {
    mustPresent_ = true;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int rows = PictureRows(aspect_);
    if ((w < Screen::kWidth || h < rows) && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        SDL_SetWindowSize(window_, std::max(w, Screen::kWidth), std::max(h, rows));
}

std::optional<SDL_Point> SdlVideo::ScreenPixelAt(int x, int y) const {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
    else
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    if (w <= 0 || h <= 0) return std::nullopt;
    // The picture is laid out in the window's pixels, which a high-density display has more of.
    const double px = (x + 0.5) * pw / w, py = (y + 0.5) * ph / h;
    const SDL_Rect picture = LayoutFor(pw, ph, aspect_).picture;
    const int sx = static_cast<int>(std::floor((px - picture.x) * Screen::kWidth / picture.w));
    const int sy = static_cast<int>(std::floor((py - picture.y) * Screen::kHeight / picture.h));
    if (sx < 0 || sx >= Screen::kWidth || sy < 0 || sy >= Screen::kHeight) return std::nullopt;
    return SDL_Point{sx, sy};
}

void SdlVideo::Present(const Screen& screen) {
    int w = 0, h = 0;
    if (renderer_)
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    else
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    const Layout layout = LayoutFor(w, h, aspect_);
    const bool whole = mustPresent_ || shown_.empty() || !SDL_RectEquals(&layout.picture, &shownPicture_);
    const std::vector<SDL_Rect> changed = whole ? std::vector<SDL_Rect>{{0, 0, Screen::kWidth, Screen::kHeight}}
                                                : ChangedRects(screen.Pixels(), shown_.data());
    shownGeneration_ = screen.Generation();
    mustPresent_ = false;
    if (changed.empty()) return;  // changed and changed back: the window already shows it
    shown_.assign(screen.Pixels(), screen.Pixels() + Screen::kWidth * Screen::kHeight);
    shownPicture_ = layout.picture;
    if (renderer_)
        PresentRendered(layout, changed, whole);
    else
        PresentSurface(layout, changed, whole);
}

// Through the renderer: only the changed cells go to the texture; the picture is then scaled
// by a whole factor, and at 4:3 that is stretched once more by linear filtering.
void SdlVideo::PresentRendered(const Layout& layout, const std::vector<SDL_Rect>& changed, bool whole) {
    std::vector<std::uint32_t> argb;
    for (const SDL_Rect& rect : changed) {
        argb.resize(static_cast<size_t>(rect.w) * rect.h);
        for (int y = 0; y < rect.h; ++y)
            for (int x = 0; x < rect.w; ++x)
                argb[static_cast<size_t>(y) * rect.w + x] =
                    0xFF000000u | kPalette[shown_[(rect.y + y) * Screen::kWidth + rect.x + x] & 3];
        SDL_UpdateTexture(texture_, whole ? nullptr : &rect, argb.data(), rect.w * 4);
    }
    SDL_Texture* picture = texture_;
    if (aspect_ && SDL_RenderTargetSupported(renderer_)) {
        if (scaledScale_ != layout.scale) {
            if (scaled_) SDL_DestroyTexture(scaled_);
            scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                        Screen::kWidth * layout.scale, Screen::kHeight * layout.scale);
            scaledScale_ = scaled_ ? layout.scale : 0;
            if (scaled_) SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
        }
        if (scaled_ && SDL_SetRenderTarget(renderer_, scaled_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            picture = scaled_;
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, picture, nullptr, &layout.picture);
    SDL_RenderPresent(renderer_);
}

// Straight into the window's surface, and only the changed cells go to the screen, so a
// clock tick costs the same in any window size. The same picture as the renderer's: whole
// pixels across, and at 4:3 each window row blends the two rows of the whole-scale picture
// it falls between.
void SdlVideo::PresentSurface(const Layout& layout, const std::vector<SDL_Rect>& changed, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || SDL_LockSurface(surface) != 0) return;
    const auto colour = [&](std::uint32_t rgb, std::uint32_t other, double share) {
        const auto channel = [&](int shift) {
            const double a = (rgb >> shift) & 0xFF, b = (other >> shift) & 0xFF;
            return static_cast<Uint8>(std::lround(a + (b - a) * share));
        };
        return SDL_MapRGB(surface->format, channel(16), channel(8), channel(0));
    };
    if (whole) SDL_FillRect(surface, nullptr, colour(0, 0, 0));
    const int scale = layout.scale;
    const int scaledRows = Screen::kHeight * scale;  // of the whole-scale picture
    const int pictureRows = PictureRows(aspect_) * scale;
    std::vector<SDL_Rect> updates;
    for (const SDL_Rect& rect : changed) {
        const auto [from, to] = PictureRowsOf(rect.y, rect.y + rect.h, scale, aspect_);
        const SDL_Rect out = {layout.picture.x + rect.x * scale, layout.picture.y + from, rect.w * scale, to - from};
        SDL_Rect shown;
        const SDL_Rect window = {0, 0, surface->w, surface->h};
        if (!SDL_IntersectRect(&out, &window, &shown)) continue;
        updates.push_back(shown);
        for (int wy = shown.y; wy < shown.y + shown.h; ++wy) {
            // Where the window row falls in the whole-scale picture, centres matched.
            const double at = aspect_ ? std::max(0.0, (wy - layout.picture.y + 0.5) * scaledRows / pictureRows - 0.5)
                                      : wy - layout.picture.y;
            const int upper = std::min(static_cast<int>(at), scaledRows - 1);
            const int lower = std::min(upper + 1, scaledRows - 1);
            const double share = at - std::floor(at);
            const std::uint8_t* rowA = shown_.data() + (upper / scale) * Screen::kWidth;
            const std::uint8_t* rowB = shown_.data() + (lower / scale) * Screen::kWidth;
            Uint32 mixed[4][4];
            bool made[4][4] = {};
            Uint8* pixels = static_cast<Uint8*>(surface->pixels) + wy * surface->pitch;
            const bool wide = surface->format->BytesPerPixel == 4;
            for (int wx = shown.x; wx < shown.x + shown.w; ++wx) {
                const int sx = (wx - layout.picture.x) / scale;
                const int a = rowA[sx] & 3, b = rowB[sx] & 3;
                if (!made[a][b]) {
                    mixed[a][b] = colour(kPalette[a], kPalette[b], share);
                    made[a][b] = true;
                }
                if (wide)
                    reinterpret_cast<Uint32*>(pixels)[wx] = mixed[a][b];
                else
                    reinterpret_cast<Uint16*>(pixels)[wx] = static_cast<Uint16>(mixed[a][b]);
            }
        }
    }
    SDL_UnlockSurface(surface);
    if (whole)
        SDL_UpdateWindowSurface(window_);
    else if (!updates.empty())
        SDL_UpdateWindowSurfaceRects(window_, updates.data(), static_cast<int>(updates.size()));
}

void SdlVideo::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    mustPresent_ = true;
}

void SdlVideo::ShowNote(const std::string& note, double now) {
    SDL_SetWindowTitle(window_, (std::string(kTitle) + " - " + note).c_str());
    noteEnds_ = now + 3;
}

void SdlVideo::EndNoteIfDue(double now) {
    if (now < noteEnds_) return;
    SetTitleMark(mark_);
}

void SdlVideo::SetTitleMark(const std::string& mark) {
    mark_ = mark;
    SDL_SetWindowTitle(window_, mark.empty() ? kTitle : (std::string(kTitle) + " - " + mark).c_str());
    noteEnds_ = kNever;
}

}  // namespace kalmiro
