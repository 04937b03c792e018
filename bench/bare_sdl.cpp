// The floor a waiting SDL2 program stands on: a window and a loop that only calls
// SDL_WaitEventTimeout(..., 1000) until the window is closed. scripts/bench.sh measures it in
// the same run as the game.

#include <SDL.h>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare SDL2", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 600, 0);
    if (!window) return 1;
    for (bool open = true; open;) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 1000) && event.type == SDL_QUIT) open = false;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
