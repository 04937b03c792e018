#pragma once
// A program the game talks to through pipes: started without a shell, its standard error kept
// away from the game's, read with a time limit so a silent program never stops the game.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kalmiro {

// The words of a command line split as a POSIX shell splits them: blanks between words,
// 'single quotes' taken as they stand, "double quotes" in which a backslash keeps only
// " \ $ ` and a line break, and a backslash outside quotes keeping the next character.
// Nothing is expanded. Nothing, with `error` saying why, for an unclosed quote.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line, std::string* error);

// Seconds of real time from an arbitrary start: what a program's answer is timed by, in the
// window and in headless runs alike.
double RealSeconds();

// A file in the machine's temporary folder for another program to read; removed with it.
class TemporaryFile {
public:
    // Writes `contents`; Name() is "" when that failed.
    explicit TemporaryFile(std::string_view contents);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `words[0]` (looked up in PATH) with the rest as its arguments; its standard error
    // goes to /dev/null. "" on success, else why it could not be started.
    std::string Start(const std::vector<std::string>& words);
    bool Running() const { return pid_ > 0; }

    // False when the program no longer reads (it ended or closed its input).
    bool Write(std::string_view text);

    enum class Read { Data, Nothing, Ended };
    // Appends what the program wrote within `seconds` of real time (0: only what is there).
    Read ReadSome(std::string& into, double seconds);

    // Closes its input, gives it a moment to end, then kills it; always reaps it.
    void Stop();

private:
    pid_t pid_ = -1;
    int in_ = -1;   // the program's standard input, our end
    int out_ = -1;  // its standard output, our end
};

}  // namespace kalmiro
