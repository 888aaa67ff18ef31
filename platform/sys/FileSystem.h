#pragma once
#include <string>

// Every path here is UTF-8 text, whatever the system's own encoding of names.
namespace sys {

// True when a file (not a directory) exists at `path`; links are followed.
bool FileExists(const std::string& path);

// The user's own temporary directory, ending in a directory separator.
std::string TempDirectory();

// The running executable's full path.
std::string ExecutablePath();

// `path` made absolute against the current folder, so that what is checked now is what
// is opened later, wherever the current folder has moved by then.
std::string AbsolutePath(const std::string& path);

// Reads the whole file; raises std::runtime_error naming the file on failure.
std::string ReadFile(const std::string& path);

// Replaces the file at `path` with `content` so that a failure never leaves a half
// written file: the text goes to a sibling first, which is then renamed over it.
// With `ownerOnly` the file can be read and written by its owner alone. A link planted
// at `path` is replaced, never followed. Raises std::runtime_error naming the file.
void WriteFileAtomically(const std::string& path, const std::string& content, bool ownerOnly);

// Creates an empty file at `path`, which must not exist yet (nothing there is replaced
// or followed); its folder must exist. Raises std::runtime_error naming the file.
void CreateNewFile(const std::string& path);

// Removes a file if it exists; never raises.
void RemoveFile(const std::string& path);

}  // namespace sys
