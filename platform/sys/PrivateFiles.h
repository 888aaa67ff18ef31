#pragma once
#include <optional>
#include <string>

// Files that hold secrets of one user (saved passwords) and must stay that user's alone.
namespace sys {

// The folder for such files beside the program's temporary files, ending in a directory
// separator; it follows TempDirectory() (TMPDIR). On Windows the temporary folder is the
// user's own and is the folder itself. Elsewhere all users share it, and the folder is
// its subfolder `name` followed by "-" and the user's numeric id.
std::string PrivateTempDirectory(const std::string& name);

// Replaces the file at `path` with `content` as WriteFileAtomically does, readable and
// writable by the user alone, in a folder of the user's own: the folder is created for
// the owner alone when missing, and must then be a directory, not a link, owned by the
// user, that nobody else may write to (another user could otherwise replace the file).
// Raises std::runtime_error naming the file or the folder and what is wrong with it.
// On Windows the folder is only created when missing.
void WritePrivateFile(const std::string& path, const std::string& content);

// The content of the file at `path` when it is the user's own: a regular file, not a
// link, owned by the user, that nobody else may write to. Nothing when no file is there
// or it is someone else's; a file that is there but cannot be read raises
// std::runtime_error naming it. On Windows any file there is the user's.
std::optional<std::string> ReadOwnFile(const std::string& path);

}  // namespace sys
