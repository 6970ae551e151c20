/*
 * Formats this build's version in two ways: the About line, with build and revision run together
 * and no dot between them, and a plain four-part dotted number.
 */
#include "app/AboutText.h"

#include <cstdio>

namespace quillon {

std::string AboutText(int major, int minor, int build, int revision)
{
    // snprintf truncates rather than overruns should the numbers be unusually long.
    char text[96];
    std::snprintf(text, sizeof text, "Tarvex Quillon V%d.%d.%d%d", major, minor, build, revision);
    return text;
}

std::string AboutText()
{
    return AboutText(QUILLON_VERSION_MAJOR, QUILLON_VERSION_MINOR, QUILLON_VERSION_BUILD,
                     QUILLON_VERSION_REVISION);
}

std::string VersionNumber()
{
    return std::to_string(QUILLON_VERSION_MAJOR) + "." + std::to_string(QUILLON_VERSION_MINOR) + "." +
           std::to_string(QUILLON_VERSION_BUILD) + "." + std::to_string(QUILLON_VERSION_REVISION);
}

} // namespace quillon
