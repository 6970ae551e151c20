#include "tasks/SearchExport.h"

#include "app/AtomicFile.h"
#include "app/CsvField.h"
#include "app/FileLocations.h"
#include "app/Utf16Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace quillon {
namespace {

// The texts of a device line come from the network; a spreadsheet would run one that starts
// like a formula, so such a text gets a leading apostrophe, which shows it as plain text.
std::string SpreadsheetText(const std::string& deviceText)
{
    if (!deviceText.empty() && std::string_view("=+-@").find(deviceText.front()) != std::string_view::npos)
        return "'" + deviceText;
    return deviceText;
}

} // namespace

SearchExport::SearchExport() : m_writer([this] { WriteQueuedLines(); }) {}

SearchExport::~SearchExport()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_queued.notify_one();
    m_writer.join();
}

void SearchExport::StartSearch(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", local.tm_year + 1900 - 2000,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    m_stamp = stamp;
    m_searchFolder = m_folder.empty() ? CurrentFileLocations().searchFolder : m_folder;
    ++m_search;
}

std::string SearchExport::FilePath() const
{
    return m_searchFolder + "Quillon_" + m_stamp + ".csv";
}

std::string SearchExport::HeaderLine(bool advanced)
{
    if (advanced)
        return CsvLine({"IP Address", "Serial No.", "Camera Name", "MAC Address", "FW Version", "Model",
                        "Multicast IP"});
    return CsvLine({"IP Address", "Serial No.", "MAC Address", "FW Version", "Model", "Multicast IP"});
}

std::string SearchExport::DeviceLine(const DeviceInfo& info, bool advanced)
{
    using F = DeviceInfo;
    const auto text = [&info](F::Field field) { return SpreadsheetText(info[field]); };
    if (advanced)
        return CsvLine({text(F::Address), text(F::Serial), text(F::CameraName), text(F::Mac),
                        text(F::Firmware), text(F::Model), text(F::Multicast)});
    return CsvLine({text(F::Address), text(F::Serial), text(F::Mac), text(F::Firmware), text(F::Model),
                    text(F::Multicast)});
}

void SearchExport::ExportDeviceLine(const DeviceInfo& info, bool advanced)
{
    QueuedLine line{FilePath(), m_search, advanced, Utf16LittleEndian(DeviceLine(info, advanced))};
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(line));
        ++m_queuedCount;
    }
    m_queued.notify_one();
}

void SearchExport::Flush()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t queued = m_queuedCount;
    m_written.wait(lock, [&] { return m_writtenCount >= queued; });
}

void SearchExport::WriteQueuedLines()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [this] { return !m_queue.empty() || m_ending; });
        if (m_queue.empty())
            return;
        // Everything queued meanwhile goes in one replacement per file: a burst of answers
        // costs one rewrite, not one per device.
        std::vector<QueuedLine> lines;
        lines.swap(m_queue);
        lock.unlock();
        const QueuedLine* const end = lines.data() + lines.size();
        for (const QueuedLine* first = lines.data(); first != end;) {
            const QueuedLine* const next = std::find_if(first, end, [first](const QueuedLine& line) {
                return line.search != first->search || line.path != first->path;
            });
            WriteLines(first, next);
            first = next;
        }
        lock.lock();
        m_writtenCount += lines.size();
        m_written.notify_all();
    }
}

void SearchExport::WriteLines(const QueuedLine* first, const QueuedLine* end)
{
    // An append that a crash cannot tear: the old lines and the new ones go to a temporary
    // file that replaces the old one, so the file always ends after a whole line. The folder
    // is not synced each time: a power cut may lose the last lines, never leave half of one.
    if (!CreateFolderFor(first->path))
        return;
    std::optional<std::string> old = ReadWholeFile(first->path);
    if (!old)
        return;
    std::string bytes = std::move(*old);
    if (m_headerWritten != first->search)
        bytes += Utf16LittleEndian(HeaderLine(first->advanced));
    for (const QueuedLine* line = first; line != end; ++line)
        bytes += line->bytes;
    if (WriteFileAtomically(first->path, bytes, FolderSync::Later))
        m_headerWritten = first->search;
}

} // namespace quillon
