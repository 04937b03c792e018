#pragma once
// The checks every importer's fuzz target makes of what it took: a refusal says why and where
// inside the text, and a refusal or a note says it in text a message may print as it stands
// (never a raw byte of the file); a record made is one the game loads, goes to SGF that a
// strict judge takes, and comes back from that SGF unchanged.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "record/entry.h"
#include "record/gibo.h"
#include "sgf/convert.h"
#include "sgf/strict_sgf.h"
#include "sgf/text.h"
#include "sgf/tygem.h"

namespace kalmiro {

[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "import fuzz: %s\n", what.c_str());
    std::abort();
}

// Well-formed UTF-8 without a control character: what Printable leaves as it is.
inline void CheckMessage(const std::string& message, const char* what) {
    if (sgf::Printable(message) != message)
        Fault(std::string(what) + " that holds a byte of the file as it stands: " + sgf::Printable(message));
}

inline void CheckRefusal(const sgf::Error& e, std::string_view text) {
    if (std::string(e.what()).empty()) Fault("a refusal with no reason");
    CheckMessage(e.what(), "a refusal");
    if (!e.located) return;
    if (e.where.line < 1 || e.where.column < 1 || e.where.offset > text.size())
        Fault("a refusal at a place outside the text: " + std::string(e.what()));
}

inline bool Plain(const std::string& text, std::size_t longest) {
    if (text.size() > longest) return false;
    for (char c : text)
        if (c < 32 || c > 126 || c == ',') return false;
    return true;
}

inline void CheckRecord(const Gibo& gibo) {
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

// Every note's place lies inside the text, and it says what it says in printable text.
inline void CheckNotes(const std::vector<sgf::Note>& notes, std::string_view text) {
    for (const sgf::Note& note : notes) {
        if (note.text.empty()) Fault("a note that says nothing");
        CheckMessage(note.text, "a note");
        if (note.located && (note.where.line < 1 || note.where.column < 1 || note.where.offset > text.size()))
            Fault("a note at a place outside the text: " + sgf::Printable(note.text));
    }
}

inline void CheckImported(const Gibo& gibo) {
    CheckRecord(gibo);
    std::vector<sgf::Note> notes;
    std::string sgf;
    try {
        sgf = sgf::GiboToSgf(gibo, &notes);
    } catch (const std::exception& e) {
        Fault(std::string("a record imported does not go to SGF: ") + e.what());
    }
    if (!notes.empty()) Fault("a record imported goes to SGF with a note: " + notes.front().text);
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
}

// One input through one importer: a refusal with its reason placed inside the text, or a
// record with every check above; told by its content as `kind`, the import by content makes
// the same record.
using Importer = Gibo (*)(std::string_view text, std::vector<sgf::Note>* notes);
inline void CheckImport(std::string_view text, Importer import, RecordKind kind) {
    Gibo gibo;
    std::vector<sgf::Note> notes;
    try {
        gibo = import(text, &notes);
    } catch (const sgf::Error& e) {
        CheckNotes(notes, text);
        CheckRefusal(e, text);
        return;
    } catch (const std::exception& e) {
        Fault(std::string("an exception other than a refusal: ") + e.what());
    }
    CheckNotes(notes, text);
    if (KindOfRecord(text) == kind && sgf::ImportToGibo(text, nullptr) != gibo)
        Fault("the import told by content makes another record");
    CheckImported(gibo);
}

}  // namespace kalmiro
