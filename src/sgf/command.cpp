#include "sgf/command.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/files.h"
#include "sgf/convert.h"
#include "sgf/text.h"
#include "sgf/tygem.h"

namespace kalmiro::sgf {

namespace {

// A file's name as every message prints it: never a raw byte, nor a line break.
std::string Place(const std::string& file, Where where, bool located) {
    if (!located) return Printable(file) + ": ";
    return Printable(file) + ":" + std::to_string(where.line) + (where.column > 0 ? ":" + std::to_string(where.column) : "") +
           ": ";
}

// Reads the input, converts it, and writes the result; one message a line on `err`.
int Convert(const std::vector<std::string>& files, std::ostream& out, std::ostream& err,
            const std::function<std::string(const std::string&, std::vector<Note>*)>& convert) {
    // Read and replaced exactly as the game's own load and save do.
    const std::string& input = files.front();
    std::string failure;
    const std::optional<std::string> text = ReadWholeFile(input, &failure);
    if (!text) {
        err << "kalmiro: " << Printable(input) << ": " << failure << "\n";
        return 2;
    }
    std::vector<Note> notes;
    auto warn = [&] {
        for (const Note& note : notes)
            err << "kalmiro: " << Place(input, note.where, note.located) << "warning: " << note.text << "\n";
    };
    std::string result;
    try {
        result = convert(*text, &notes);
    } catch (const Error& e) {
        warn();
        err << "kalmiro: " << Place(input, e.where, e.located) << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "kalmiro: " << Printable(input) << ": " << e.what() << "\n";
        return 2;
    }
    warn();
    if (files.size() < 2) {
        errno = 0;
        out << result;
        out.flush();
        if (out) return 0;
        // A full disk or a closed descriptor under the output: said, as a file's failure is.
        const int code = errno;
        err << "kalmiro: cannot write the standard output" << (code != 0 ? ": " + std::string(std::strerror(code)) : "")
            << "\n";
        return 2;
    }
    failure = ReplaceFile(files[1], result);
    if (!failure.empty()) {
        err << "kalmiro: cannot write " << Printable(files[1]) << ": " << failure << "\n";
        return 2;
    }
    return 0;
}

}  // namespace

// `files` must hold at least the input's name, as its first element is read unchecked.
int ToSgfCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    return Convert(files, out, err, [](const std::string& text, std::vector<Note>* notes) {
        std::string why;
        const auto gibo = ReadGibo(text, &why);
        if (!gibo) throw Error("not a GIBO record: " + why);
        return GiboToSgf(*gibo, notes);
    });
}

int FromSgfCommand(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    return Convert(files, out, err,
                   [](const std::string& text, std::vector<Note>* notes) { return WriteGibo(ImportToGibo(text, notes)); });
}

}  // namespace kalmiro::sgf
