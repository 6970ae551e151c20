/*
 * Turns each device's upload progress from the device list into lines on standard error through
 * the shared TerminalLines; m_shown keeps each device's last step so repeats are dropped.
 */
#include "cli/UploadProgressLines.h"

#include "cli/TerminalLines.h"

namespace quillon::cli {

UploadProgressLines::UploadProgressLines(DeviceListOwner& owner)
    : m_owner(owner), m_subscription(owner.Subscribe(*this))
{
}

void UploadProgressLines::UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total)
{
    TerminalLines& lines = TerminalLines::StandardError();
    const std::uint64_t percent = total ? sent * 100 / total : 100;
    // On a terminal every percent redraws the device's line; otherwise a line per tenth.
    const std::uint64_t step = lines.IsTerminal() ? percent : percent / 10 * 10;
    const auto shown = m_shown.find(key);
    // Off a terminal, 37 and 39 percent both give step 30, so the second returns here.
    if (shown != m_shown.end() && shown->second == step)
        return;
    m_shown[key] = step;
    const std::string line = m_owner.List().GetCellText(key, ColumnId::Address).value_or("?") +
                             ": uploaded " + std::to_string(step) + "% (" + std::to_string(sent) + " of " +
                             std::to_string(total) + " bytes)";
    // A finished upload, or any step off a terminal, ends the device's live line and prints a
    // finished one.
    if (lines.IsTerminal() && sent < total) {
        lines.SetLive(key, line);
        return;
    }
    lines.EndLive(key);
    lines.Print(line);
}

} // namespace quillon::cli
