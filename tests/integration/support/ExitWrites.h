#pragma once
// The writes a run leaves on disk at its end, as a kill test replays them: the settings file
// as the window and quillon-cli rewrite it at exit, and the search list's line appends. A
// writer process repeats them until it is killed; a driver kills it with SIGKILL at random
// moments and checks after each kill that the file is whole.
#include "devices/DeviceInfo.h"

#include <string>
#include <vector>

namespace quillon::testing {

// Two exit states (0 and 1) of the settings file, different in size and content (many devices
// added by hand, so that one write takes long enough for kills to land inside it): the text,
// and the write the window and quillon-cli do at exit.
std::string SettingsTextAtExit(int which);
bool RewriteSettingsAtExit(const std::string& path, int which);

// The device of line `number` of the search list.
DeviceInfo ListedDevice(int number);

struct KillFigures
{
    int kills = 0;
    int midWrite = 0;                // kills that left a temporary file: the write was under way
    int oldOrNew = 0;                // kills after which the file was one of the complete states
    int replaced = 0;                // of those, kills after which another complete file stood there
    int broken = 0;                  // kills after which it was neither
    std::vector<std::string> faults; // what was wrong, for the first few broken files
};

enum class ExitWrite
{
    Settings,      // RewriteSettingsFile, alternating the two states
    SearchList,    // SearchExport::ExportDeviceLine, one device after another, in bursts
    PlainSettings, // the settings text written in place (fopen "w"): the check's control
};

// Starts `writer` (the exit_writer program) in a fresh folder `kills` times and kills it
// a random time (seeded) after it has started writing, checking the file after each kill.
KillFigures KillExitWrites(const std::string& writer, ExitWrite write, const std::string& folder, int kills,
                           unsigned seed);

} // namespace quillon::testing
