#pragma once
// The rules of the video and audio page that are not drawing: which rows of a stream column
// are editable, which encoders two streams may use together, how the lists are matched when
// the page opens and what Apply collects.
#include "settings/VideoAudioSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

inline constexpr std::string_view kEncoderH264 = "H264";
inline constexpr std::string_view kEncoderMpeg4 = "MPEG4";
inline constexpr std::string_view kEncoderMjpeg = "MJPEG";

// The lists' texts: maximum bit rates are strings 1208 ("Unlimited") to 1227, bit rates the
// same without the first; resolutions 1198 to 1206; frame rates 1191 to 1195.
inline constexpr int kMaxBitrateText = 1208;
inline constexpr int kMaxBitrateCount = 20;
inline constexpr int kResolutionCount = 9;
inline constexpr int kFrameRateCount = 5;
inline constexpr int kQualityShownForConstant = 70;
inline constexpr int kMaxQuality = 100;
inline constexpr int kMaxGop = 60;

enum BitrateMode : int
{
    kBitrateConstant = 0,
    kBitrateVariable = 1,
};

// Which rows of one stream column can be edited.
struct StreamRows
{
    bool bitrateMode = false;
    bool maxBitrate = false;
    bool bitrate = false;
    bool quality = false;
    bool gop = false;

    bool operator==(const StreamRows&) const = default;
};

// maxBitrateIndex 0 is "Unlimited".
StreamRows StreamRowsEnabled(std::string_view encoder, int bitrateMode, int maxBitrateIndex);

// The encoder list of one stream: all three, or in dual mode, when the other stream uses
// H.264 or MPEG-4, only that codec and MJPEG (so the two never mix H.264 and MPEG-4).
std::vector<std::string> FullEncoderList();
std::vector<std::string> EncoderListBesides(std::string_view otherEncoder);
// The text selected after a list was rebuilt: the previous one, or the first entry.
std::string SelectAgain(const std::vector<std::string>& list, const std::string& previous);

// The lists in the current language.
std::vector<std::string> MaxBitrateList();
std::vector<std::string> BitrateList();
// The entry whose text begins with `text`, ignoring case; none leaves the combo without a selection.
std::optional<int> EntryBeginningWith(const std::vector<std::string>& list, std::string_view text);
// The maximum bit-rate entry a stored value selects: "UNLIMITED" exactly is the first.
std::optional<int> MaxBitrateIndex(std::string_view maxBitrate);

int InitialBitrateMode(int quality);
// The quality entry shown: the stored quality, or 70 for constant bit rate.
int InitialQualityShown(int quality);
// 0 for "High", 1 for "Low": only "LOW" exactly is low.
int SensitivityIndex(std::string_view sensitivity);

// What Apply stores: the quality shown only while its combo is enabled, else 0 (constant bit
// rate); "UNLIMITED" for the first maximum bit rate, else its text; "HIGH" or "LOW".
int CollectQuality(bool qualityEnabled, int qualityShown);
std::string CollectMaxBitrate(int maxBitrateIndex, const std::vector<std::string>& list);
std::string CollectSensitivity(int sensitivityIndex);

// The block as the page stores it when it is opened on `block` and applied untouched, for
// settings that come from a file rather than through the page (a recipe on the command line):
// list texts matched as the page matches them, values outside the lists as the page reads
// an empty selection.
VideoAudioSettings CollectedAsPage(const VideoAudioSettings& block);

} // namespace quillon
