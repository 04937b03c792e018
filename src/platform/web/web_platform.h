#pragma once
// The web page's backend, for the page's main program (src/web_main.cpp).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kalmiro {

// The folder the page's storage is mounted on: files the game saves and loads by name.
inline constexpr const char* kFilesFolder = "/kalmiro";

// What a file the player opened from their disk becomes: the record the page stores and the
// name it is stored under, or, with `refusal` set, only the line the page shows instead.
struct WebImport {
    std::string record;
    std::string name;
    std::string refusal;
};
using WebImporter = std::function<WebImport(const std::string& name, std::string_view text)>;

// Called each time the game waits for a key, before the page sleeps, with the screen as it
// stands: the page's main program tells the page what the game shows.
using WebViewer = std::function<void(const Screen& screen)>;

// The page's platform: the canvas, its keys, its sound and its storage. `importer` says what a
// file opened from the player's disk becomes; `viewer` is told of every wait for a key.
std::unique_ptr<Platform> StartWebPlatform(WebImporter importer, WebViewer viewer);

// After "4" the page says the game has ended, and waits for the key or tap on the screen that
// starts it again (a page has no system to exit to).
void AwaitRestart(Platform& platform);

// Whether the player asked, beside the screen, for the game the page offered (the page's main
// program makes the offer): true once for each asking.
bool TakeResumeAsked(Platform& platform);

}  // namespace kalmiro
