#include "tasks/SearchExport.h"

#include "app/CsvField.h"
#include "app/ExecutablePath.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace quillon {
namespace {

void AppendUnit(std::string& out, std::uint32_t unit)
{
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

} // namespace

std::string Utf16LittleEndian(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t cp = length == 1   ? lead
                           : length == 2 ? lead & 0x1F
                           : length == 3 ? lead & 0x0F
                                         : lead & 0x07;
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (cp < 0x10000) {
            AppendUnit(out, cp);
        } else {
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

void SearchExport::StartSearch(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", local.tm_year + 1900 - 2000,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    m_stamp = stamp;
    m_headerPending = true;
}

std::string SearchExport::FilePath() const
{
    return (m_folder.empty() ? ApplicationFolder() : m_folder) + "Quillon_" + m_stamp + ".csv";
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
    if (advanced)
        return CsvLine({info[F::Address], info[F::Serial], info[F::CameraName], info[F::Mac],
                        info[F::Firmware], info[F::Model], info[F::Multicast]});
    return CsvLine({info[F::Address], info[F::Serial], info[F::Mac], info[F::Firmware], info[F::Model],
                    info[F::Multicast]});
}

void SearchExport::ExportDeviceLine(const DeviceInfo& info, bool advanced)
{
    std::FILE* file = std::fopen(FilePath().c_str(), "ab");
    if (!file)
        return;
    std::string text;
    if (m_headerPending)
        text = HeaderLine(advanced);
    text += DeviceLine(info, advanced);
    const std::string bytes = Utf16LittleEndian(text);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) == 0 && written)
        m_headerPending = false;
}

} // namespace quillon
