#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kalmiro {

namespace {
// Only a plain file is a game record: a pipe or a device could keep a reader waiting for ever,
// or be destroyed by a rename over it. nullptr for a plain file, else what the name is.
const char* NotAPlainFile(mode_t mode) {
    if (S_ISREG(mode)) return nullptr;
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "not a plain file";
}

// A file no one may write is one its owner keeps as it is: an editor will not save over it,
// though its folder would let a rename replace it. Its bits decide, not who saves: the
// superuser may write anything, yet a file marked so is still not to be replaced.
bool ReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

std::string Unopened(int code) { return code == ENOENT || code == ENOTDIR ? "no such file" : std::strerror(code); }

// The file a name finally stands for: a symbolic link is followed to its target, which may not
// exist yet. Any other failure is left for opening the file to report. Links that go on past as
// many as the system itself follows, as a loop does, stand for no file: nullopt.
std::optional<std::string> FollowLinks(std::string name) {
    constexpr int kMostLinks = 40;
    for (int hop = 0;; ++hop) {
        struct stat link;
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
        if (hop == kMostLinks) return std::nullopt;
        std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(name.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return name;
        target.resize(static_cast<std::size_t>(length));
        // A relative target is taken from the link's own folder.
        name = std::filesystem::path(name).parent_path() / target;
    }
}

// A save's temporary file is named for the process writing it: ".kalmiro-save-PID-N".
constexpr std::string_view kTemporaryPrefix = ".kalmiro-save-";

// The process that wrote a temporary file of that name, 0 for any other name.
pid_t TemporaryWriter(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    const std::string_view pid = name.substr(0, dash), attempt = dash == name.npos ? "" : name.substr(dash + 1);
    auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 9 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(pid) || !digits(attempt)) return 0;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// A save killed between writing and renaming leaves its temporary file: the next save in that
// folder clears what a process no longer running left. Only "no such process" marks a writer
// gone: a running save's file, or one whose writer is not ours to ask, is left alone.
void ClearTemporariesOfDeadSaves(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const pid_t writer = TemporaryWriter(entry->path().filename().string());
        if (writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH) continue;
        struct stat status;
        if (::lstat(entry->path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(entry->path().c_str());
    }
}

// A new file of this name in `folder`, for writing only; -1 with errno when none can be made.
int CreateTemporary(const std::filesystem::path& folder, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = (folder / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt)))
                    .string();
        // 0666 as any program's new file: the umask takes away what the user wants taken.
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A rename changes only the folder: once the folder is written out too, the new name survives
// a crash. Where a file system cannot sync a folder, the game is in place all the same.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& name, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (name.empty()) return fail("no file name");
    // Looked at before opening, so no device is opened at all; and again once open, without
    // waiting for a writer, in case the name was given to something else meanwhile.
    struct stat status;
    if (::stat(name.c_str(), &status) != 0) return fail(Unopened(errno));
    if (const char* why = NotAPlainFile(status.st_mode)) return fail(why);
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fail(Unopened(errno));
    auto failClosing = [&](std::string why) {
        ::close(fd);
        return fail(std::move(why));
    };
    if (::fstat(fd, &status) != 0) return failClosing(std::strerror(errno));
    if (const char* why = NotAPlainFile(status.st_mode)) return failClosing(why);
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failClosing("cannot be read");
        if (got == 0) break;
        contents.append(buffer, static_cast<std::size_t>(got));
        if (contents.size() > kLargestFile) return failClosing(std::string(kTooLarge));
    }
    ::close(fd);
    return contents;
}

std::string ReplaceFile(const std::string& name, std::string_view contents) {
    if (name.empty()) return "no file name";
    // Saving through a link replaces its target and keeps the link, as editing the file would.
    const std::optional<std::string> followed = FollowLinks(name);
    if (!followed) return "too many levels of links";
    const std::filesystem::path target = *followed;
    struct stat old;
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing)
        if (const char* why = NotAPlainFile(old.st_mode)) return why;
    if (replacing && ReadOnly(old.st_mode)) return "it is read-only";
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    ClearTemporariesOfDeadSaves(folder);
    std::string temporary;
    const int fd = CreateTemporary(folder, &temporary);
    if (fd < 0) return std::strerror(errno);
    auto failWith = [&](int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::string(std::strerror(code));
    };
    // A file replaced keeps who may read and write it, before any of the game is written.
    // Where the file system keeps no such bits, the game is saved all the same.
    if (replacing) ::fchmod(fd, old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return failWith(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0) return failWith(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return std::strerror(code);
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return std::strerror(code);
    }
    SyncFolder(folder);
    return "";
}

}  // namespace kalmiro
