// KALMIRO on a web page: the page's main program, over the page's backend (platform/web/).

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/flow.h"
#include "platform/web/web_platform.h"
#include "record/gibo.h"
#include "sgf/convert.h"
#include "sgf/tygem.h"

namespace {

using namespace kalmiro;

// The part of `name` after its last "/" or "\", and before its extension.
std::string_view BaseName(std::string_view name) {
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.substr(0, name.rfind('.'));
}

bool IsSgf(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".sgf";
}

// The record an imported game becomes: its name with ".gib" for its extension, in the same case.
std::string GiboNameFor(std::string_view name) {
    const bool capitals = name.size() >= 3 && name.substr(name.size() - 3) == "SGF";
    return std::string(BaseName(name)) + (capitals ? ".GIB" : ".gib");
}

// An SGF game or a Tygem record (told by its content, as --import tells it: Tygem's are named
// .gib too) becomes a GIBO record by the converter; any other file is taken as a GIBO record,
// kept under its own name only where the game's own reader takes it.
WebImport Import(const std::string& name, std::string_view text) {
    if (IsSgf(name) || KindOfRecord(text) != RecordKind::Gibo) {
        try {
            return {WriteGibo(sgf::ImportToGibo(text, nullptr)), GiboNameFor(name), ""};
        } catch (const sgf::Error& e) {
            const std::string where = e.located ? ":" + std::to_string(e.where.line) + ":" +
                                                      std::to_string(e.where.column)
                                                : "";
            return {"", "", name + where + ": " + e.what()};
        }
    }
    std::string failure;
    if (!ReadGibo(text, &failure)) return {"", "", name + " is not a game record KALMIRO can load: " + failure};
    return {std::string(text), name, ""};
}

}  // namespace

int main() {
    // The page mounted its storage here before the program started.
    if (::chdir(kFilesFolder) != 0) std::perror(kFilesFolder);
    const std::unique_ptr<Platform> platform = StartWebPlatform(Import);
    // A page has no system to exit to: menu "4" ends the game until the player starts it again.
    for (;;) {
        Game game;
        try {
            RunGame(game, *platform);
        } catch (const StopRun&) {
        }
        AwaitRestart(*platform);
    }
}
