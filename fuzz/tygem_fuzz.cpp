// Any bytes as a Tygem record to import. The reader and the conversion must refuse them with a
// reason and a place inside the text, or make a record that the game can load, with every
// note placed inside the text, that goes to SGF with no complaint, that a strict judge of SGF
// takes, and that comes back from that SGF unchanged; told by its content, the import takes a
// Tygem record to the same record.
//
// Built with libFuzzer; built without it, the same program runs the files named on its command
// line once each, which is how the test suite replays the seed corpus and every input that
// once failed.

#include <cstdint>
#include <string>

#include "import_checks.h"
#include "sgf/tygem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    CheckImport(std::string_view(reinterpret_cast<const char*>(data), size), sgf::TygemToGibo, RecordKind::Tygem);
    return 0;
}
