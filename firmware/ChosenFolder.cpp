/*
 * A '/' is added only when missing, so "a/b" and "a/b/" both give "a/b/".
 */
#include "firmware/ChosenFolder.h"

namespace quillon {

std::string ChosenFolder(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace quillon
