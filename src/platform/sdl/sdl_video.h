#pragma once
// The window backend's window: the 320x200 screen shown scaled by a whole factor, or at 4:3,
// presented only where it changed.

#include <SDL.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/sdl/sdl_platform.h"

namespace kalmiro {

class SdlVideo {
public:
    // Opens the window; throws std::runtime_error with SDL's message if it cannot.
    explicit SdlVideo(const SdlOptions& options);
    ~SdlVideo() { Close(); }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    SDL_Window* Window() const { return window_; }
    // Once the window manager has framed the window: the scale whose framed window fits the
    // desktop's usable area, centred in it.
    void FitDesktop();
    // Seconds of one display refresh: the shortest time between two presents.
    double FrameSeconds() const { return frameSeconds_; }
    // Exposed or resized: draw again though nothing changed. A window made smaller than one
    // picture (by a window manager that ignores the minimum) gets its picture's size back.
    void Invalidate();
    bool Pending(const Screen& screen) const { return mustPresent_ || screen.Generation() != shownGeneration_; }
    void Present(const Screen& screen);
    void ToggleFullscreen();
    // A few words in the title for a moment (never in the picture): until NoteEndsAt().
    void ShowNote(const std::string& note, double now);
    // A state the title shows for as long as it holds ("sound off"; empty: the plain title),
    // at once and again after every note.
    void SetTitleMark(const std::string& mark);
    double NoteEndsAt() const { return noteEnds_; }
    void EndNoteIfDue(double now);

    // The screen's pixel under a point of the window (in the window's own units, as the mouse
    // reports it), through the scale, the 4:3 rows and the centring; none on the bars around it.
    std::optional<SDL_Point> ScreenPixelAt(int x, int y) const;

    // Where the picture goes in a window of w x h pixels: the largest whole scale that fits,
    // centred; at 4:3 it is 320 x 240 a scale.
    struct Layout {
        SDL_Rect picture;
        int scale;
    };

private:
    void Close();
    void PresentRendered(const Layout& layout, const std::vector<SDL_Rect>& changed, bool whole);
    void PresentSurface(const Layout& layout, const std::vector<SDL_Rect>& changed, bool whole);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;  // none: drawn straight into the window's surface
    SDL_Texture* texture_ = nullptr;    // the screen, 320x200
    SDL_Texture* scaled_ = nullptr;     // the screen at a whole scale, for the 4:3 picture
    int scaledScale_ = 0;
    double frameSeconds_ = 1.0 / 60;
    std::uint64_t shownGeneration_ = 0;
    std::vector<std::uint8_t> shown_;  // the screen's pixels as last presented
    SDL_Rect shownPicture_{};
    bool mustPresent_ = true;
    bool aspect_ = false;
    int requestedScale_ = 0;
    double noteEnds_ = std::numeric_limits<double>::infinity();  // no note in the title
    std::string mark_;
};

}  // namespace kalmiro
