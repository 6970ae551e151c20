#pragma once
// Files that survive a crash: a new content is written to a temporary file in the same
// folder, flushed to disk and renamed over the old one, so a reader (or the next start)
// always finds either the complete old file or the complete new one, never a torn one.
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

enum class FolderSync
{
    // The rename is on disk when the call returns.
    Now,
    // The rename reaches the disk with the file system's next commit: after a power cut the
    // file is still whole, old or new, at half the cost. For a file rewritten often.
    Later,
};

// Replaces the file at `path` with `bytes`. An existing file keeps its permission bits; a
// new one gets those an ordinary create would give (0666 less the umask). False, with the
// old file untouched and no temporary file left, when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         FolderSync folderSync = FolderSync::Now);

// The whole content of a file; an empty text when it does not exist, none when it exists
// but cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

} // namespace quillon
