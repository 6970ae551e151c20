#pragma once
// The two halves of a file path, split at its last slash.
#include <string>
#include <string_view>

namespace quillon {

// The folder with its trailing slash; empty for a bare file name.
inline std::string FolderOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The file name after the last slash; the whole path when there is none.
inline std::string FileNameOf(std::string_view path)
{
    return std::string(path.substr(path.rfind('/') + 1));
}

} // namespace quillon
