/*
 * Builds the row view that the script-facing outputs print, gives a row's status in English, and
 * decides whether an English status text means a failure. ViewOf copies the texts of the cells
 * into one struct. The two status functions go through the English string catalogue, so a saved
 * list and a live list are judged by the same texts.
 */
#include "cli/RowView.h"

#include "app/DeviceText.h"
#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"

namespace quillon::cli {

RowView ViewOf(const DeviceList& list, DeviceKey key)
{
    RowView row;
    row.key = key;
    // Find is dereferenced without a check, so the key must name a row of the list.
    row.record = list.Find(key);
    row.isChannel = !row.record->isDevice;
    const auto cell = [&](int columnId) { return list.GetCellText(key, columnId).value_or(""); };
    row.address = cell(ColumnId::Address);
    row.serial = cell(ColumnId::Serial);
    row.cameraName = cell(ColumnId::CameraName);
    row.mac = cell(ColumnId::Mac);
    row.firmware = cell(ColumnId::Firmware);
    row.model = cell(ColumnId::Model);
    row.multicast = cell(ColumnId::Multicast);
    row.status = cell(ColumnId::Status);
    // A channel row's number is the leading integer of its address cell.
    if (row.isChannel)
        row.channel = static_cast<int>(LeadingInteger(row.address));
    return row;
}

std::string EnglishStatus(const DeviceRecord& record)
{
    // A status id of 0 means no status and gives the empty text.
    return record.statusId ? LoadUiString(record.statusId, kLanguageEnglish) : std::string();
}

bool IsFailureStatus(const std::string& englishStatus)
{
    if (englishStatus.empty())
        return false;
    bool failure = false;
    // Checks every id from Success to ManualFailed. A text that matches any success id is never a
    // failure, even if a failure id reads the same. A text that matches no id is also no failure.
    for (int id = TaskStatus::Success; id <= TaskStatus::ManualFailed; ++id) {
        if (LoadUiString(id, kLanguageEnglish) != englishStatus)
            continue;
        if (TaskStatus::IsSuccess(id))
            return false;
        failure = true;
    }
    return failure;
}

} // namespace quillon::cli
