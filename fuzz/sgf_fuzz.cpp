// Any bytes as an SGF file to import. The reader and the conversion must refuse them with a
// reason and a place inside the text, each note they make placed inside it, refusal and notes
// in printable text, or make a record that the game can load, that goes to SGF with no
// complaint (the rules agree with the record they made), that a strict judge of SGF takes,
// and that comes back from that SGF unchanged.
//
// Built with libFuzzer; built without it, the same program runs the files named on its command
// line once each, which is how the test suite replays the seed corpus and every input that
// once failed.

#include <cstdint>
#include <string>

#include "import_checks.h"
#include "sgf/tygem.h"
#include "sgf/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    CheckImport(std::string_view(reinterpret_cast<const char*>(data), size), sgf::SgfToGibo, RecordKind::Sgf);
    return 0;
}
