#include "cli/UploadProgressLines.h"

#include <iostream>
#include <unistd.h>

namespace quillon::cli {

UploadProgressLines::UploadProgressLines(DeviceListOwner& owner)
    : m_owner(owner), m_terminal(isatty(STDERR_FILENO)), m_subscription(owner.Subscribe(*this))
{
}

void UploadProgressLines::UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total)
{
    const std::uint64_t percent = total ? sent * 100 / total : 100;
    const std::uint64_t step = m_terminal ? percent : percent / 10 * 10;
    const auto shown = m_shown.find(key);
    if (shown != m_shown.end() && shown->second == step)
        return;
    m_shown[key] = step;
    const std::string address = m_owner.List().GetCellText(key, ColumnId::Address).value_or("?");
    if (m_terminal)
        std::cerr << "\r\033[K" << address << ": uploaded " << percent << "% (" << sent << " of " << total
                  << " bytes)" << (sent == total ? "\n" : "") << std::flush;
    else
        std::cerr << address << ": uploaded " << step << "% (" << sent << " of " << total << " bytes)\n";
}

} // namespace quillon::cli
