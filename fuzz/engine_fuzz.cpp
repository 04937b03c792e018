// Any bytes as what the engines of a game of two engines answer (fuzz/engine_game.h): the
// replies of both, in the order they are asked for, each ending at a byte 0x01. The seeds are
// made by engine_seeds (fuzz/engine_seeds.cpp) from the commands the player sends.
//
// Built with libFuzzer by scripts/fuzz.sh; built without it, the same program runs the files
// named on its command line once each, which is how the test suite replays the seed corpus
// and every input that once failed.

#include <cstdint>
#include <string_view>

#include "engine_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kalmiro::RepliesInOrder replies(std::string_view(reinterpret_cast<const char*>(data), size));
    kalmiro::PlayEngines(replies);
    return 0;
}
