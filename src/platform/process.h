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

// The run is to end: SIGINT, SIGTERM, SIGHUP and SIGQUIT ask it once EndRunOnSignals has been
// called, as the window's close does, and nothing waits for a program's answer from then on.
void EndRunOnSignals();
bool RunEnding();
// Readable from the moment the run is to end (-1 before EndRunOnSignals): a wait that also
// watches it returns at once.
int RunEndingDescriptor();
// Waits `seconds` of real time, or less when the run is to end.
void WaitRealSeconds(double seconds);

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

    // Starts `words[0]` (looked up in PATH) with the rest as its arguments, in a process group
    // of its own, so whatever it starts in turn ends with it; its standard error goes to
    // /dev/null. "" on success, else why it could not be started.
    std::string Start(const std::vector<std::string>& words);
    // Started, and not yet seen to end.
    bool Running() const { return pid_ > 0 && !ended_; }
    // Its process id (and its group's), -1 when none was started.
    pid_t Pid() const { return pid_; }

    // False when the program no longer reads (it ended or closed its input).
    bool Write(std::string_view text);

    enum class Read { Data, Nothing, Ended };
    // Appends what the program wrote within `seconds` of real time (0: only what is there).
    // Ended once its output is closed, or once the program itself has ended and nothing it
    // wrote is left, even where a program it started still holds the output open.
    Read ReadSome(std::string& into, double seconds);

    // Closes its input and gives it a moment to end; then its whole group is asked to end
    // (SIGTERM) and, after a short grace, killed. Always reaps the program.
    void Stop();
    // Stops every program still running: for a run that must end where no owner can stop its
    // own (the display has gone).
    static void StopAll();

private:
    // Reaps the program if it has ended; true once it has.
    bool Reaped();

    pid_t pid_ = -1;
    bool ended_ = false;  // reaped: only its group may be left
    int in_ = -1;         // the program's standard input, our end
    int out_ = -1;        // its standard output, our end
    int pidFd_ = -1;      // readable once the program ends; -1 where the system has none
};

}  // namespace kalmiro
