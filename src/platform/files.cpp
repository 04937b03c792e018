#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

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

// A link in a folder anyone may write to but only each file's owner may empty (the sticky bit,
// as /tmp) is one anyone may have put there, to point a save at a file of the one saving: the
// kernel follows such a link only for its owner or the folder's owner, and so does a save.
bool AnotherUsersLink(const std::string& name, const struct stat& link) {
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    struct stat shared;
    if (::stat(folder.empty() ? "." : folder.c_str(), &shared) != 0) return false;
    const bool sticky = (shared.st_mode & S_ISVTX) != 0 && (shared.st_mode & S_IWOTH) != 0;
    return sticky && link.st_uid != ::geteuid() && link.st_uid != shared.st_uid;
}

// The file a name finally stands for: a symbolic link is followed to its target, which may not
// exist yet. Any other failure is left for opening the file to report. Links that go on past as
// many as the system itself follows, as a loop does, stand for no file, nor does a link the
// kernel would not follow: nullopt, with `why`.
std::optional<std::string> FollowLinks(std::string name, std::string* why) {
    constexpr int kMostLinks = 40;
    for (int hop = 0;; ++hop) {
        struct stat link;
        if (::lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
        if (hop == kMostLinks) {
            *why = "too many levels of links";
            return std::nullopt;
        }
        if (AnotherUsersLink(name, link)) {
            *why = "a link of another user";
            return std::nullopt;
        }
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

bool TemporaryName(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix)) return false;
    name.remove_prefix(kTemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    const std::string_view pid = name.substr(0, dash), attempt = dash == name.npos ? "" : name.substr(dash + 1);
    auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 9 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(pid) && digits(attempt);
}

// The folder's own descriptor: where its name leads now is no matter once it is open. Only
// searching it is needed to make, rename and remove files in it.
int OpenFolder(const char* name) {
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
    return ::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    return ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// A save holds a lock on its temporary file from making it to its rename, and the lock goes
// with the process: a file no one holds locked is what a killed save left, whatever process
// its name tells (one of another PID namespace sharing the folder is no process here).
// The next save in that folder clears it. Where locks cannot be taken, nothing is cleared.
void ClearTemporariesOfDeadSaves(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!TemporaryName(entry->d_name)) continue;
        constexpr int kOpen = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::openat(folder, entry->d_name, O_RDONLY | kOpen);
        if (fd < 0 && errno == EACCES) fd = ::openat(folder, entry->d_name, O_WRONLY | kOpen);
        if (fd < 0) continue;
        struct stat opened, named;
        // Removed only while locked, and only the file locked: not one put under the name since.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(entries);
}

// A new file of this name in `folder`, for writing only and locked as a running save's;
// -1 with errno when none can be made.
int CreateTemporary(int folder, std::string* name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        // 0666 as any program's new file: the umask takes away what the user wants taken.
        const int fd = ::openat(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return fd;
        // Another save may have found the file before the lock, taken it for a killed one's and
        // removed it: then this one takes another name.
        struct stat status;
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (::fstat(fd, &status) == 0 && status.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// A rename changes only the folder: once the folder is written out too, the new name survives
// a crash. Where a file system cannot sync a folder, the game is in place all the same.
void SyncFolder(int folder) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Closes a descriptor when it goes out of scope.
struct Closing {
    int fd;
    ~Closing() {
        if (fd >= 0) ::close(fd);
    }
};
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

std::string ReplaceFileWith(const std::string& name, const std::function<int(int fd)>& write) {
    if (name.empty()) return "no file name";
    // Saving through a link replaces its target and keeps the link, as editing the file would.
    std::string refusal;
    const std::optional<std::string> followed = FollowLinks(name, &refusal);
    if (!followed) return refusal;
    const std::filesystem::path target = *followed;
    const std::string base = target.filename().string();
    // A name ending in "/", "." or ".." stands for a folder, or for nothing.
    struct stat old;
    if (base.empty() || base == "." || base == "..") {
        if (::stat(target.c_str(), &old) != 0) return std::strerror(errno);
        if (const char* why = NotAPlainFile(old.st_mode)) return why;
    }
    // Everything from here is done in the folder as it is opened now, even if its name is given
    // to another folder meanwhile: the save and its temporary file stay together.
    const int folder = OpenFolder(target.has_parent_path() ? target.parent_path().c_str() : ".");
    if (folder < 0) return std::strerror(errno);
    const Closing closeFolder{folder};
    const bool replacing = ::fstatat(folder, base.c_str(), &old, 0) == 0;
    if (replacing)
        if (const char* why = NotAPlainFile(old.st_mode)) return why;
    if (replacing && ReadOnly(old.st_mode)) return "it is read-only";
    ClearTemporariesOfDeadSaves(folder);
    std::string temporary;
    const int fd = CreateTemporary(folder, &temporary);
    if (fd < 0) return std::strerror(errno);
    // The lock is held, with the descriptor, until the file has its name.
    const Closing closeFile{fd};
    auto fail = [&](int code) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return std::string(std::strerror(code));
    };
    // A file replaced keeps who may read and write it, before any of the game is written.
    // Where the file system keeps no such bits, the game is saved all the same.
    if (replacing) ::fchmod(fd, old.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    if (const int code = write(fd)) return fail(code);
    if (::fsync(fd) != 0) return fail(errno);
    if (::renameat(folder, temporary.c_str(), folder, base.c_str()) != 0) return fail(errno);
    SyncFolder(folder);
    return "";
}

std::string WriteOutputWith(const std::string& name, const std::function<int(int fd)>& write) {
    struct stat status;
    if (name.empty() || ::stat(name.c_str(), &status) != 0 || !(S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)))
        return ReplaceFileWith(name, write);
    const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    int code = write(fd);
    if (::close(fd) != 0 && code == 0 && errno != EINTR) code = errno;
    return code == 0 ? "" : std::strerror(code);
}

namespace {
// Writes all of `contents` into `fd`: 0, or the errno of the failure.
int WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}
}  // namespace

std::string WriteOutput(const std::string& name, std::string_view contents) {
    return WriteOutputWith(name, [&](int fd) { return WriteAll(fd, contents); });
}

std::string ReplaceFile(const std::string& name, std::string_view contents) {
    return ReplaceFileWith(name, [&](int fd) { return WriteAll(fd, contents); });
}

}  // namespace kalmiro
