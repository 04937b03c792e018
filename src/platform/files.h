#pragma once
// Reading and replacing whole files, as the game's load and save and the record converters do:
// nothing here knows a screen or a backend, so a command that only converts a file uses it
// as it stands.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalmiro {

// The largest file read: far beyond any game record, and a bound on what a reader must hold.
inline constexpr std::size_t kLargestFile = 4 << 20;
// What a read says of a file beyond it.
inline constexpr std::string_view kTooLarge = "file too large";

// Only plain files are read and replaced: a folder, a pipe or a device is refused at once.
// The whole file, or nothing with `error` saying why.
std::optional<std::string> ReadWholeFile(const std::string& name, std::string* error);

// Writes to a temporary file beside the target and renames it over the target, so an existing
// file is never destroyed half-way; the temporary files a killed save left in that folder go
// first. The file replaced keeps its permission bits (a new one gets 0666 less the umask); a
// file no one may write is refused. A symbolic link is followed and its target replaced, but
// for a link of another user in a shared sticky folder (as /tmp), which is refused. The folder
// is held from the start, so a save into a folder renamed meanwhile ends there, whole.
// "" on success, else why it failed.
std::string ReplaceFile(const std::string& name, std::string_view contents);

// The same, for a file that `write` writes itself into the descriptor it is given (and leaves
// open): 0 once it is all written, else the errno of its failure.
std::string ReplaceFileWith(const std::string& name, const std::function<int(int fd)>& write);

// A run's output (a picture, a state dump) is replaced as a save is; but a device or a pipe
// named for it (/dev/null, a terminal, a pipe a test reads) is written straight into, as
// nothing there is a file to be replaced.
std::string WriteOutput(const std::string& name, std::string_view contents);
std::string WriteOutputWith(const std::string& name, const std::function<int(int fd)>& write);

}  // namespace kalmiro
