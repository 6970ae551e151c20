#pragma once
// The quality and bit-rate fragments of a stream's requests; each begins with "&".
#include "settings/SettingsTask.h"
#include "settings/VideoAudioSettings.h"

#include <string>
#include <string_view>

namespace quillon {

// MJPEG: its quality number. H.264 and MPEG-4: "NONE" for constant bit rate (quality 0, no
// GOP), else "LOW" (1..32), "MIDDLE" (33..65) or "HIGH" (66..) with the GOP.
std::string BuildQualityQuery(std::string_view encoder, const StreamSettings& stream);

// The bit rates above 3M ("6M" to "3.5M") that some devices cannot take.
bool IsAbove3M(std::string_view bitrate);
// The maximum bit rate, or with "UNLIMITED" the bit rate too; capped at 3M for the capped
// product lines and for platforms A and W.
std::string BuildBitrateQuery(const StreamSettings& stream, const SettingsTask& task, char platform);
// Platform W takes no maximum: the bit rate alone, always capped at 3M.
std::string BuildWBitrateQuery(const StreamSettings& stream);

} // namespace quillon
