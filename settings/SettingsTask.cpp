/*
 * Builds a settings worker's task on the user-interface thread. It copies the row's address,
 * firmware, serial-derived flag and the numbers of its child rows, so the worker never touches the
 * list. The four blocks are held by reference. AppliedChannels supplies channel 1 when there are
 * no channel rows.
 */
#include "settings/SettingsTask.h"

#include "devices/ColumnSet.h"

namespace quillon {

bool ProductLineFlag(std::string_view serial)
{
    for (const std::string_view code : {"VRB", "VRC", "VRE", "VRF"}) {
        // A code matches at any position, so "XVRC1" counts.
        if (serial.find(code) != std::string_view::npos)
            return true;
    }
    return false;
}

int ChannelNumberOfLabel(std::string_view label)
{
    int number = 0;
    // Reading stops at the first non-digit or once number reaches 100000, so the result is at most
    // 999999. "12ab" gives 12.
    for (std::size_t i = 0; i < label.size() && label[i] >= '0' && label[i] <= '9' && number < 100000; ++i)
        number = number * 10 + (label[i] - '0');
    return number;
}

SettingsTask MakeSettingsTask(const DeviceList& list, DeviceKey key, const DateTimeSettings& dateTime,
                              const MotionSettings& motion, const VideoAudioSettings& videoAudio,
                              const UrlCommandSettings& urlCommand)
{
    // Missing cells read as empty text, giving an empty address or firmware and a false flag.
    SettingsTask task{list.CellText(key, 0).value_or(""),
                      list.GetCellText(key, ColumnId::Firmware).value_or(""),
                      ProductLineFlag(list.GetCellText(key, ColumnId::Serial).value_or("")),
                      key,
                      {},
                      dateTime,
                      motion,
                      videoAudio,
                      urlCommand};
    for (const DeviceKey channel : list.ChildrenOf(key))
        task.channels.push_back(ChannelNumberOfLabel(list.CellText(channel, 0).value_or("")));
    return task;
}

std::vector<int> AppliedChannels(const SettingsTask& task)
{
    // Example: no channel rows gives {1}, and rows labelled 2 and 4 give {2, 4}.
    return task.channels.empty() ? std::vector<int>{1} : task.channels;
}

} // namespace quillon
