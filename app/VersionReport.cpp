/*
 * Builds the --version text from the program name, the version number, the about text, and the
 * current user's settings file and search folder.
 */
#include "app/VersionReport.h"

#include "app/AboutText.h"
#include "app/FileLocations.h"

namespace quillon {

std::string VersionReport(std::string_view program)
{
    const FileLocations locations = CurrentFileLocations();
    return std::string(program) + " " + VersionNumber() + " (" + AboutText() +
           ")\nSettings file: " + locations.settingsFile + "\nSearch lists: " + locations.searchFolder + "\n";
}

} // namespace quillon
