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

// The page's platform: the canvas, its keys, its sound and its storage. `importer` says what a
// file opened from the player's disk becomes.
std::unique_ptr<Platform> StartWebPlatform(WebImporter importer);

// The page is told the program has ended: its screen goes black.
void ShowProgramEnded(Platform& platform);

}  // namespace kalmiro
