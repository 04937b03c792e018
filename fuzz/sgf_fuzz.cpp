// Any bytes as an SGF file to import. The reader and the conversion must refuse them with a
// reason and a place inside the text, or make a record that the game can load, that goes to
// SGF with no complaint (the rules agree with the record they made), that a strict judge of
// SGF takes, and that comes back from that SGF unchanged.
//
// Built with libFuzzer; built without it, the same program runs the files named on its command
// line once each, which is how the test suite replays the seed corpus and every input that
// once failed.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/game.h"
#include "sgf/convert.h"
#include "sgf/strict_sgf.h"

namespace kalmiro {
namespace {

[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "sgf_fuzz: %s\n", what.c_str());
    std::abort();
}

void CheckRefusal(const sgf::Error& e, std::string_view text) {
    if (std::string(e.what()).empty()) Fault("a refusal with no reason");
    if (!e.located) return;
    if (e.where.line < 1 || e.where.column < 1 || e.where.offset > text.size())
        Fault("a refusal at a place outside the text: " + std::string(e.what()));
}

bool Plain(const std::string& text, std::size_t longest) {
    if (text.size() > longest) return false;
    for (char c : text)
        if (c < 32 || c > 126 || c == ',') return false;
    return true;
}

void CheckRecord(const Gibo& gibo) {
    if (!Plain(gibo.Name[kBlack], 5) || !Plain(gibo.Name[kWhite], 5)) Fault("a name the record cannot hold");
    if (!Plain(gibo.ResultMessage, 40)) Fault("a message the record cannot hold");
    if (gibo.Entries.size() < static_cast<std::size_t>(kRecordLines)) Fault("fewer entries than a file holds");
    bool ended = false;
    for (float entry : gibo.Entries) {
        if (entry == kEndMarker) {
            ended = true;
            break;
        }
        // Read as the replay reads them: a removal, a black or a white stone, on the board.
        const double point = std::floor(static_cast<double>(entry));
        const double f = entry - point;
        if (point < 1 || point > kPoints) Fault("an entry off the board");
        if (!(f == 0 || (f >= 0.09 && f <= 0.11) || (f > 0.19 && f < 0.21))) Fault("an entry of no colour");
    }
    if (!ended) Fault("a record without its end marker");
    // A record without a result code is what the loader must still learn to take.
    if (gibo.ResultCode.empty()) return;
    std::string why;
    const auto read = ReadGibo(WriteGibo(gibo), &why);
    if (!read) Fault("the game cannot load the record made: " + why);
    if (read->Entries != gibo.Entries || read->Name != gibo.Name || read->ResultCode != gibo.ResultCode)
        Fault("the record made does not read back as made");
}

}  // namespace
}  // namespace kalmiro

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kalmiro;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Gibo gibo;
    try {
        gibo = sgf::SgfToGibo(text, nullptr);
    } catch (const sgf::Error& e) {
        CheckRefusal(e, text);
        return 0;
    } catch (const std::exception& e) {
        Fault(std::string("an exception other than a refusal: ") + e.what());
    }
    CheckRecord(gibo);

    std::vector<sgf::Note> notes;
    std::string sgf;
    try {
        sgf = sgf::GiboToSgf(gibo, &notes);
    } catch (const std::exception& e) {
        Fault(std::string("a record made from SGF does not go back to SGF: ") + e.what());
    }
    if (!notes.empty()) Fault("a record made from SGF goes back with a note: " + notes.front().text);
    const std::string complaint = test::StrictSgfComplaint(sgf);
    if (!complaint.empty()) Fault("the SGF written is not strict SGF: " + complaint + "\n" + sgf);
    Gibo again;
    try {
        again = sgf::SgfToGibo(sgf, &notes);
    } catch (const std::exception& e) {
        Fault(std::string("the SGF written does not convert back: ") + e.what());
    }
    // Only two notes may come again: a record without a result code has no RE, and a ko
    // retaken at once (or the count of those after the first) is retaken at once in the SGF too.
    for (const sgf::Note& note : notes)
        if (note.text.find("retakes the ko at once") == std::string::npos &&
            note.text.find("retaking a ko at once") == std::string::npos &&
            (note.text.find("has no result") == std::string::npos || !gibo.ResultCode.empty()))
            Fault("the SGF written converts back with a note: " + note.text);
    if (again.Entries != gibo.Entries || again.Name != gibo.Name || again.GameMode != gibo.GameMode ||
        again.ResultCode != gibo.ResultCode)
        Fault("a record goes to SGF and back changed");
    // From then on nothing changes: an unknown result has become "no result" in the message.
    const std::string second = sgf::GiboToSgf(again, nullptr);
    if (sgf::GiboToSgf(sgf::SgfToGibo(second, nullptr), nullptr) != second)
        Fault("the SGF of a record changes at every conversion");
    return 0;
}
