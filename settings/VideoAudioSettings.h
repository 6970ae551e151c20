#pragma once
// The video and audio page's block and its AV_DATA section.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kVideoAudioSection = "AV_DATA";
// Widths of the text fields, NUL included.
inline constexpr std::size_t kEncoderChars = 8;
inline constexpr std::size_t kBitrateChars = 16;
inline constexpr std::size_t kSensitivityChars = 8;

// The keyword of the maximum bit rate that sets no limit.
inline constexpr std::string_view kUnlimitedBitrate = "UNLIMITED";

struct StreamSettings
{
    std::string encoder = "H264"; // "H264", "MPEG4" or "MJPEG", within kEncoderChars
    std::string maxBitrate;       // kUnlimitedBitrate or a bit-rate text ("6M"), within kBitrateChars
    std::string bitrate;          // a bit-rate text, within kBitrateChars
    int resolution = 0;           // index into the resolution list, 0 = "Max"
    int frameRate = 0;            // index into the frame-rate list, 0 = "Max."
    int quality = 0;              // 0 constant bit rate, else the variable bit rate's quality
    int gop = 1;

    bool operator==(const StreamSettings&) const = default;
};

// Owned by the main window for the whole run. The defaults of the three texts left empty here
// are words of the current language: take a block from DefaultVideoAudioSettings().
struct VideoAudioSettings
{
    bool enabled = false; // the page's enable box; stored but never read back
    bool audioEnabled = false;
    bool dualStream = false;
    int audioOutVolume = 84;
    std::string audioInSensitivity; // "HIGH" or "LOW", within kSensitivityChars
    StreamSettings stream1;
    StreamSettings stream2;

    bool operator==(const VideoAudioSettings&) const = default;
};

// The values a missing key reads as, the texts in the current language ("Unlimited", "2M",
// "High" in English); the page matches them against its lists in the same language.
VideoAudioSettings DefaultVideoAudioSettings();

// The page starts unticked after every start, whatever the file says.
VideoAudioSettings ReadVideoAudioSettings(const IniFile& file);
void WriteVideoAudioSettings(IniFile& file, const VideoAudioSettings& block);

} // namespace quillon
