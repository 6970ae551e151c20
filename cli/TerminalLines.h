#pragma once
#include "devices/DeviceRecord.h"

#include <string>
#include <utility>
#include <vector>

namespace quillon::cli {

// Standard error as the batch commands write to it, from the user-interface thread: finished
// lines, and on a terminal a block of live lines below them (one per device whose upload is
// under way) that is redrawn in place as it changes. Off a terminal live lines are not shown.
class TerminalLines
{
public:
    static TerminalLines& StandardError();

    bool IsTerminal() const { return m_terminal; }
    // A finished line (without its line feed); it goes above the live block.
    void Print(const std::string& line);
    void SetLive(DeviceKey key, const std::string& line);
    void EndLive(DeviceKey key);

private:
    TerminalLines();
    void Erase();
    void Draw();

    bool m_terminal;
    std::vector<std::pair<DeviceKey, std::string>> m_live; // in the order they came
    int m_drawn = 0;                                       // lines of the block on the screen
};

} // namespace quillon::cli
