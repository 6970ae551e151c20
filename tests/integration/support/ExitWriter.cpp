// Repeats one exit write until it is killed: "settings FOLDER" rewrites the settings file
// as an orderly exit does, alternating two states; "csv FOLDER FIRST" appends the search
// list's lines from device FIRST on, in bursts; "plain-settings FOLDER" writes the settings text in
// place, as a writer without a temporary file would (the kill check's control).
#include "ExitWrites.h"

#include "tasks/SearchExport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace quillon;

namespace {

void WriteInPlace(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    // Tells the driver that writing starts now.
    const auto ready = [] { return write(STDOUT_FILENO, "R", 1) == 1; };
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    if (mode == "csv") {
        SearchExport list;
        list.SetFolder(folder + "/");
        list.StartSearch(1402652701);
        if (!ready())
            return 1;
        // Bursts of lines, as a search's answers come; each burst waits for its write, so
        // the queue stays short and the writes keep coming until the kill.
        for (int device = argc > 3 ? std::atoi(argv[3]) : 0;; ++device) {
            list.ExportDeviceLine(testing::ListedDevice(device), true);
            if (device % 8 == 7)
                list.Flush();
        }
    }
    const std::string path = folder + "/Quillon_Setting.ini";
    const std::string states[] = {testing::SettingsTextAtExit(0), testing::SettingsTextAtExit(1)};
    if (!ready())
        return 1;
    for (int round = 1;; ++round) {
        if (mode == "settings")
            testing::RewriteSettingsAtExit(path, round % 2);
        else
            WriteInPlace(path, states[round % 2]);
    }
}
