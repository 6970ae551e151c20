#pragma once
// The list of what a search found, left on disk: one CSV file per search beside the
// application, one line per device row the search added, written as each row appears.
#include "devices/DeviceInfo.h"

#include <ctime>
#include <string>

namespace quillon {

class SearchExport
{
public:
    // A new file name for the search (its local start time) and a header before the next line.
    void StartSearch(std::time_t now);
    // Appends the device's line, after the header of the search mode when it is pending; a
    // file that cannot be written loses the line silently and keeps the header pending. The
    // file is replaced whole (old bytes and the new line), so a crash never leaves half a line.
    void ExportDeviceLine(const DeviceInfo& info, bool advanced);

    // The folder the files go to, ending in '/'; the application's folder unless set.
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    std::string FilePath() const;
    const std::string& SearchStamp() const { return m_stamp; }

    // The line of a report in a search mode, before encoding, line feed included. A device
    // text that starts with '=', '+', '-' or '@' is written after an apostrophe, so a
    // spreadsheet shows it instead of running it as a formula.
    static std::string DeviceLine(const DeviceInfo& info, bool advanced);
    static std::string HeaderLine(bool advanced);

private:
    std::string m_folder;
    std::string m_stamp;
    bool m_headerPending = true;
};

// UTF-16 little-endian code units, without a byte-order mark.
std::string Utf16LittleEndian(const std::string& utf8);

} // namespace quillon
