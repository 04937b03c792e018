/*
 * Runs helper programs over a pair of pipes and lets a signal cut short the waits on them. A
 * signal sets a flag and writes to a pipe; WaitRealSeconds and ReadSome poll that pipe, then test
 * the flag. Start spawns the program and enters the object in a lock-guarded set, which StopAll
 * copies to stop each one. Reaped is the non-blocking check for the program's end that ReadSome
 * and Stop share. Stop may be called at any time, and Start calls it first, so one object can be
 * used for one program after another.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

extern char** environ;

namespace kalmiro {

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view line, std::string* error) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that a quoted empty argument counts: x '' y gives three
    // words, the second empty. Quotes don't end a word either: a"b c"'d' is the single word ab cd.
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            // A backslash before a line break joins the lines; before anything else keeps it.
            if (i + 1 < line.size() && line[i + 1] != '\n') word += line[i + 1];
            // Skips the character just dealt with. A backslash that ends the line adds nothing.
            ++i;
        } else if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos) {
                if (error) *error = "unclosed ' in the command";
                return std::nullopt;
            }
            word.append(line.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size()) {
                    if (error) *error = "unclosed \" in the command";
                    return std::nullopt;
                }
                if (line[i] == '"') break;
                // Before any other character the backslash itself stays: "a\b" gives a\b, while
                // "a\$" gives a$.
                if (line[i] == '\\' && i + 1 < line.size() && std::strchr("\"\\$`\n", line[i + 1])) {
                    if (line[++i] != '\n') word += line[i];
                } else {
                    word += line[i];
                }
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

double RealSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
volatile std::sig_atomic_t gRunEnding = 0;
int gEndingPipe[2] = {-1, -1};  // written once by the signal, never read: readable for good

// Runs inside a signal handler, so it does no more than set the flag and write one byte. The flag
// goes first, so whoever the byte wakes finds it set. errno is put back because the interrupted
// code may be about to read it.
void AskRunEnd(int) {
    const int saved = errno;
    gRunEnding = 1;
    if (gEndingPipe[1] >= 0) {
        [[maybe_unused]] const ssize_t written = write(gEndingPipe[1], "x", 1);
    }
    errno = saved;
}

// The programs started and not yet stopped.
std::mutex gRunningLock;
// Start, Stop and StopAll each hold gRunningLock while they touch this set.
std::set<ChildProcess*>& Started() {
    static std::set<ChildProcess*> running;
    return running;
}
}  // namespace

void EndRunOnSignals() {
    // Made before the handlers are installed, so the first signal already finds it, and kept on a
    // second call. Non-blocking, so a full pipe can't hold up the handler.
    if (gEndingPipe[0] < 0 && pipe2(gEndingPipe, O_CLOEXEC | O_NONBLOCK) != 0) gEndingPipe[0] = gEndingPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = AskRunEnd;
    sigemptyset(&action.sa_mask);
    // The flags stay zero, without SA_RESTART, so a signal makes a blocked poll or read return
    // EINTR instead of resuming it.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

bool RunEnding() { return gRunEnding != 0; }

int RunEndingDescriptor() { return gEndingPipe[0]; }

void WaitRealSeconds(double seconds) {
    const double deadline = RealSeconds() + seconds;
    for (double left = seconds; left > 0 && !RunEnding(); left = deadline - RealSeconds()) {
        pollfd ending{RunEndingDescriptor(), POLLIN, 0};  // none before EndRunOnSignals: poll skips it
        // Rounded up: 0.4 ms left waits 1 ms, where rounding down would give 0 and spin until the
        // deadline.
        poll(&ending, 1, static_cast<int>(std::ceil(left * 1000)));
    }
}

void ChildProcess::StopAll() {
    std::set<ChildProcess*> running;
    {
        const std::lock_guard<std::mutex> hold(gRunningLock);
        // A copy, because Stop takes the same lock and erases from the set: looping over the set
        // itself under the lock would deadlock.
        running = Started();
    }
    for (ChildProcess* process : running) process->Stop();
}

TemporaryFile::TemporaryFile(std::string_view contents) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/kalmiro-XXXXXX.sgf";
    // The 4 is the length of ".sgf", which must follow the XXXXXX that mkstemps replaces in place.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return;
    bool written = true;
    for (std::string_view rest = contents; written && !rest.empty();) {
        // write may take only part of the text, so the rest is offered again.
        const ssize_t n = write(fd, rest.data(), rest.size());
        written = n > 0;
        if (written) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. Its own failure counts too, and a partial file is then unlinked, leaving name_ empty.
    written = close(fd) == 0 && written;
    if (written) name_ = pattern;
    else unlink(pattern.c_str());
}

TemporaryFile::~TemporaryFile() {
    if (!name_.empty()) unlink(name_.c_str());
}

std::string ChildProcess::Start(const std::vector<std::string>& words) {
    Stop();
    if (words.empty()) return "no command given";
    // A program that ends while we write to it must not end the game with it.
    std::signal(SIGPIPE, SIG_IGN);
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) return std::strerror(errno);
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        const int saved = errno;
        close(toChild[0]);
        close(toChild[1]);
        return std::strerror(saved);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lose close-on-exec, so the program keeps just these two, while the
    // four original descriptors close when it is executed. If it kept the write end of its own
    // input, it would never see that input end.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The program gets SIGPIPE back as it would have it from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A group of its own: what it starts is ended with it, and the terminal's Ctrl+C is ours.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Returns the error number itself, which is why strerror gets `failed` and not errno.
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The program's ends must go from here: with fromChild[1] still open, out_ would never report
    // end of file, and with toChild[0] open, writing to a dead program would not fail.
    close(toChild[0]);
    close(fromChild[1]);
    if (failed != 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return std::strerror(failed);
    }
    pid_ = pid;
    ended_ = false;
    {
        const std::lock_guard<std::mutex> hold(gRunningLock);
        Started().insert(this);
    }
    in_ = toChild[1];
    out_ = fromChild[0];
#ifdef SYS_pidfd_open
    // Where the call fails this stays -1, and ReadSome falls back to short polls.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd_ >= 0) fcntl(pidFd_, F_SETFD, FD_CLOEXEC);
#endif
    return "";
}

bool ChildProcess::Reaped() {
    // Once reaped, the id may be given to another process, so it isn't waited for again.
    if (pid_ <= 0 || ended_) return ended_;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as ended.
    ended_ = done == pid_ || (done < 0 && errno == ECHILD);
    return ended_;
}

bool ChildProcess::Write(std::string_view text) {
    while (in_ >= 0 && !text.empty()) {
        const ssize_t n = write(in_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // With SIGPIPE ignored, a program that has gone shows up here as a failed write.
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return in_ >= 0;
}

ChildProcess::Read ChildProcess::ReadSome(std::string& into, double seconds) {
    if (out_ < 0) return Read::Ended;
    const double deadline = RealSeconds() + std::max(0.0, seconds);
    for (;;) {
        // The output and the program itself: a program it started may hold the output open
        // long after the program has ended.
        // And the run's end, which no program's silence may hold up.
        if (RunEnding()) return Read::Nothing;
        // pidFd_ comes last so that the count can leave it out. After reaping it would stay
        // readable and wake every poll at once.
        pollfd fds[3] = {{out_, POLLIN, 0}, {RunEndingDescriptor(), POLLIN, 0}, {pidFd_, POLLIN, 0}};
        const nfds_t count = pidFd_ >= 0 && !ended_ ? 3 : 2;
        int ms = static_cast<int>(std::ceil(std::max(0.0, deadline - RealSeconds()) * 1000));
        // The program is gone, so this is just a look for output still in the pipe.
        if (ended_) ms = 0;
        else if (pidFd_ < 0) ms = std::min(ms, 20);  // its end looked for every 20 ms instead
        const int ready = poll(fds, count, ms);
        if (ready < 0 && errno == EINTR) return Read::Nothing;
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t n = read(out_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) return Read::Nothing;
            // Zero bytes means every holder of the write end has closed it.
            if (n <= 0) return Read::Ended;
            into.append(buffer, static_cast<std::size_t>(n));
            return Read::Data;
        }
        // Nothing to read: once the program has ended, nothing more is coming from it.
        if (Reaped()) return Read::Ended;
        if (RealSeconds() >= deadline) return Read::Nothing;
    }
}

void ChildProcess::Stop() {
    {
        const std::lock_guard<std::mutex> hold(gRunningLock);
        Started().erase(this);
    }
    // Closed before the wait below, since end of input is what tells the program to finish. The
    // wait is up to 20 steps of 10 ms, about 200 ms.
    if (in_ >= 0) close(in_);
    in_ = -1;
    if (pid_ > 0) {
        auto awaitEnd = [&] {
            for (int i = 0; i < 20 && !Reaped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        // Most programs end at the end of their input. What is left of the group then, the
        // program itself if it is stuck, is asked to end and, after a short grace, killed.
        awaitEnd();
        // The negative id addresses the whole group. It fails when nobody is left in it, and the
        // grace period is then skipped.
        if (kill(-pid_, SIGTERM) == 0) {
            for (int i = 0; i < 10 && kill(-pid_, 0) == 0; ++i) {
                // An ended but unreaped program still counts as a group member, so without this
                // the loop would run all its 10 steps.
                Reaped();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            kill(-pid_, SIGKILL);
        }
        // Not reaped yet: after SIGKILL the blocking waitpid collects it, so no zombie is left.
        if (!ended_) {
            int status = 0;
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    // Back to the initial state, so a second Stop, such as the destructor's, finds nothing to
    // close or kill.
    pid_ = -1;
    ended_ = false;
    if (out_ >= 0) close(out_);
    out_ = -1;
    if (pidFd_ >= 0) close(pidFd_);
    pidFd_ = -1;
}

}  // namespace kalmiro
