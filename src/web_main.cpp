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

// A GIBO is kept as it is; an SGF game becomes a GIBO record by the converter, under its
// name with ".GIB".
WebImport Import(const std::string& name, std::string_view text) {
    if (!IsSgf(name)) return {std::string(text), name, ""};
    try {
        return {WriteGibo(sgf::SgfToGibo(text, nullptr)), std::string(BaseName(name)) + ".GIB", ""};
    } catch (const sgf::Error& e) {
        const std::string where = e.located ? ":" + std::to_string(e.where.line) + ":" +
                                                  std::to_string(e.where.column)
                                            : "";
        return {"", "", name + where + ": " + e.what()};
    }
}

}  // namespace

int main() {
    // The page mounted its storage here before the program started.
    if (::chdir(kFilesFolder) != 0) std::perror(kFilesFolder);
    const std::unique_ptr<Platform> platform = StartWebPlatform(Import);
    Game game;
    try {
        RunGame(game, *platform);
    } catch (const StopRun&) {
    }
    ShowProgramEnded(*platform);
    return 0;
}
