#pragma once
// Reading and replacing whole files, as the game's load and save and the record converters do:
// nothing here knows a screen or a backend, so a command that only converts a file uses it
// as it stands.

#include <cstddef>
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
// file no one may write is refused. A symbolic link is followed and its target replaced.
// "" on success, else why it failed.
std::string ReplaceFile(const std::string& name, std::string_view contents);

}  // namespace kalmiro
