#include "cli/TerminalLines.h"

#include <algorithm>
#include <iostream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quillon::cli {
namespace {

// More live lines than this would scroll the block off a small terminal.
constexpr std::size_t kMostLive = 16;

std::size_t Columns()
{
    winsize size{};
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 ? size.ws_col : 80;
}

} // namespace

TerminalLines& TerminalLines::StandardError()
{
    static TerminalLines lines;
    return lines;
}

TerminalLines::TerminalLines() : m_terminal(isatty(STDERR_FILENO)) {}

void TerminalLines::Print(const std::string& line)
{
    Erase();
    std::cerr << line << '\n';
    Draw();
}

void TerminalLines::SetLive(DeviceKey key, const std::string& line)
{
    if (!m_terminal)
        return;
    const auto it =
        std::find_if(m_live.begin(), m_live.end(), [&](const auto& live) { return live.first == key; });
    if (it != m_live.end())
        it->second = line;
    else
        m_live.emplace_back(key, line);
    Erase();
    Draw();
}

void TerminalLines::EndLive(DeviceKey key)
{
    const auto it =
        std::find_if(m_live.begin(), m_live.end(), [&](const auto& live) { return live.first == key; });
    if (it == m_live.end())
        return;
    m_live.erase(it);
    Erase();
    Draw();
}

void TerminalLines::Erase()
{
    // To the start of the block's first line, then everything below the cursor away.
    if (m_drawn > 0)
        std::cerr << "\033[" << m_drawn << "F\033[J";
    m_drawn = 0;
}

void TerminalLines::Draw()
{
    if (!m_terminal || m_live.empty()) {
        std::cerr << std::flush;
        return;
    }
    // A line that wraps would throw the count of lines off.
    const std::size_t width = Columns() - 1;
    const std::size_t shown = std::min(m_live.size(), kMostLive);
    for (std::size_t i = m_live.size() - shown; i < m_live.size(); ++i)
        std::cerr << m_live[i].second.substr(0, width) << '\n';
    m_drawn = static_cast<int>(shown);
    if (m_live.size() > shown) {
        std::cerr << ("... and " + std::to_string(m_live.size() - shown) + " more uploading").substr(0, width)
                  << '\n';
        ++m_drawn;
    }
    std::cerr << std::flush;
}

} // namespace quillon::cli
