#pragma once
// The list of what a search found, left on disk: one CSV file per search beside the
// application or in the user's data folder, one line per device row the search added, written as each row
// appears.
#include "devices/DeviceInfo.h"

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

// Lines are written by a thread of its own: replacing the file costs milliseconds, and the
// lines come from the user-interface thread. Call the other functions from one thread.
class SearchExport
{
public:
    SearchExport();
    // Writes what is still queued.
    ~SearchExport();

    // A new file name for the search (its local start time, in the folder of the moment) and
    // a header before the next line; lines queued before still go to the earlier search's file.
    void StartSearch(std::time_t now);
    // Queues the device's line, which is appended after the header of the search mode when
    // that is pending; a file that cannot be written loses the line silently and keeps the
    // header pending. The file is replaced whole (old bytes and every line queued since the
    // last write), so a crash never leaves half a line.
    void ExportDeviceLine(const DeviceInfo& info, bool advanced);
    // Waits until every line queued so far has been written (or lost).
    void Flush();

    // The folder the files go to, ending in '/'; the search lists' folder of the user's file
    // locations unless set.
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    std::string FilePath() const;
    const std::string& SearchStamp() const { return m_stamp; }

    // The line of a report in a search mode, before encoding, line feed included. A device
    // text that starts with '=', '+', '-' or '@' is written after an apostrophe, so a
    // spreadsheet shows it instead of running it as a formula.
    static std::string DeviceLine(const DeviceInfo& info, bool advanced);
    static std::string HeaderLine(bool advanced);

private:
    struct QueuedLine
    {
        std::string path;
        std::uint64_t search = 0;
        bool advanced = false;
        std::string bytes; // encoded
    };
    void WriteQueuedLines();
    // One replacement of the file for lines of one search and one path.
    void WriteLines(const QueuedLine* first, const QueuedLine* end);

    std::string m_folder;
    std::string m_searchFolder; // the folder of the current search's file
    std::string m_stamp;
    std::uint64_t m_search = 1;

    std::mutex m_mutex;
    std::condition_variable m_queued;  // the writer: lines queued, or the end
    std::condition_variable m_written; // Flush: lines written
    std::vector<QueuedLine> m_queue;
    std::uint64_t m_queuedCount = 0;
    std::uint64_t m_writtenCount = 0;
    bool m_ending = false;
    std::uint64_t m_headerWritten = 0; // the last search whose header is on disk; the writer's own
    std::thread m_writer;              // last: it starts once the rest is built
};

} // namespace quillon
