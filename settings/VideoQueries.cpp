/*
 * Turns a stream's quality, GOP and bit-rate settings into request fragments. QualityWord puts the
 * numeric quality into one of three bands. Capped swaps any rate that IsAbove3M lists for "3M"
 * when capping applies, and passes every other rate through TargetFieldText.
 */
#include "settings/VideoQueries.h"

#include "cgi/CgiUrl.h"
#include "settings/VideoAudioPage.h"

#include <array>

namespace quillon {
namespace {

constexpr const char* kCappedBitrate = "3M";

std::string QualityWord(int quality)
{
    // Band edges, worked: quality 32 gives "LOW", 33 and 65 give "MIDDLE", and 66 gives "HIGH".
    if (quality <= 32)
        return "LOW";
    return quality <= 65 ? "MIDDLE" : "HIGH";
}

std::string Capped(const std::string& bitrate, bool capped)
{
    return capped && IsAbove3M(bitrate) ? kCappedBitrate : TargetFieldText(bitrate);
}

} // namespace

std::string BuildQualityQuery(std::string_view encoder, const StreamSettings& stream)
{
    if (encoder == kEncoderMjpeg)
        return "&VIDEO_MJPEG_QUALITY=" + std::to_string(stream.quality);
    // Any encoder other than MJPEG or H.264 gets the MPEG-4 key.
    const std::string prefix = encoder == kEncoderH264 ? "&VIDEO_H264_QUALITY=" : "&VIDEO_MPEG4_QUALITY=";
    // Quality 0 is constant bit rate; a negative one only a hand-edited file holds.
    if (stream.quality <= 0)
        return prefix + "NONE";
    // For example, H.264 at quality 70 with GOP 30 gives "&VIDEO_H264_QUALITY=HIGH&VIDEO_GOP=30".
    return prefix + QualityWord(stream.quality) + "&VIDEO_GOP=" + std::to_string(stream.gop);
}

bool IsAbove3M(std::string_view bitrate)
{
    static constexpr std::array<std::string_view, 6> kAbove{"6M", "5.5M", "5M", "4.5M", "4M", "3.5M"};
    // The match is on the exact text, so "3M" or "7M" returns false.
    for (const std::string_view above : kAbove) {
        if (bitrate == above)
            return true;
    }
    return false;
}

std::string BuildBitrateQuery(const StreamSettings& stream, const SettingsTask& task, char platform)
{
    // Capping applies when the task's product-line flag is set or the platform letter is 'A' or
    // 'W'.
    const bool capped = task.productLineFlag || platform == 'A' || platform == 'W';
    if (stream.maxBitrate != kUnlimitedBitrate)
        return "&VIDEO_MAX_BITRATE=" + Capped(stream.maxBitrate, capped);
    // With no maximum, the capped value goes into VIDEO_BITRATE instead.
    return "&VIDEO_MAX_BITRATE=UNLIMITED&VIDEO_BITRATE=" + Capped(stream.bitrate, capped);
}

std::string BuildWBitrateQuery(const StreamSettings& stream)
{
    return "&VIDEO_BITRATE=" + Capped(stream.bitrate, true);
}

} // namespace quillon
