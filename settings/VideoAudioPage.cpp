/*
 * Models the video and audio page without drawing it: which rows of a stream column are editable,
 * which encoders two streams may share, how stored texts are matched against the localized
 * bit-rate lists, and what Apply stores. CollectedAsPage chains these in page order: encoder lists
 * first, then quality, then list matching and range clamping.
 */
#include "settings/VideoAudioPage.h"

#include "app/StringCatalogue.h"

#include <algorithm>
#include <cctype>

namespace quillon {
namespace {

constexpr std::string_view kLow = "LOW";
constexpr std::string_view kHigh = "HIGH";

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    // An empty prefix matches any text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// An index stored outside its list selects nothing; collect then reads -1.
int IndexOrNone(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

// A number combo whose value is not listed selects nothing; collect then reads 0.
int ShownOrZero(int value, int first, int last)
{
    return value >= first && value <= last ? value : 0;
}

// Texts are replaced by the full list entry they select, or emptied when none matches;
// out-of-range numbers become -1 or 0.
void CollectStreamAsPage(StreamSettings& stream, const std::vector<std::string>& maxList,
                         const std::vector<std::string>& bitrateList)
{
    const std::optional<int> maxIndex = MaxBitrateIndex(stream.maxBitrate);
    stream.maxBitrate = maxIndex ? CollectMaxBitrate(*maxIndex, maxList) : "";
    const std::optional<int> bitrateIndex = EntryBeginningWith(bitrateList, stream.bitrate);
    // A stored prefix is widened to the whole first entry it begins, so the stored text may grow.
    stream.bitrate = bitrateIndex ? bitrateList[static_cast<std::size_t>(*bitrateIndex)] : "";
    stream.resolution = IndexOrNone(stream.resolution, kResolutionCount);
    stream.frameRate = IndexOrNone(stream.frameRate, kFrameRateCount);
    stream.gop = ShownOrZero(stream.gop, 1, kMaxGop);
}

// The quality a column collects once its rows follow the encoder and the bit-rate mode; a
// column switched off (stream 2 in single mode) has every combo disabled.
void CollectQualityAsPage(StreamSettings& stream, bool columnEnabled)
{
    // Examples: H264 with quality 0 is constant rate, so the row is off and 0 is stored. MJPEG
    // with quality 0 shows 70, the row is on, and 70 is stored. Quality 150 is not listed and
    // stores 0.
    const int mode = InitialBitrateMode(stream.quality);
    const int maxIndex = MaxBitrateIndex(stream.maxBitrate).value_or(-1);
    const bool enabled = columnEnabled && StreamRowsEnabled(stream.encoder, mode, maxIndex).quality;
    stream.quality =
        CollectQuality(enabled, ShownOrZero(InitialQualityShown(stream.quality), 1, kMaxQuality));
}

} // namespace

// MJPEG leaves only quality editable. Constant rate enables the maximum bit rate, and the bit rate
// only while the maximum is Unlimited (index 0). Variable rate enables quality and GOP.
StreamRows StreamRowsEnabled(std::string_view encoder, int bitrateMode, int maxBitrateIndex)
{
    const bool mjpeg = encoder == kEncoderMjpeg;
    const bool constant = bitrateMode == kBitrateConstant;
    StreamRows rows;
    rows.bitrateMode = !mjpeg;
    rows.maxBitrate = constant && !mjpeg;
    rows.bitrate = constant && maxBitrateIndex == 0 && !mjpeg;
    rows.quality = !constant || mjpeg;
    rows.gop = !constant && !mjpeg;
    return rows;
}

std::vector<std::string> FullEncoderList()
{
    return {std::string(kEncoderH264), std::string(kEncoderMpeg4), std::string(kEncoderMjpeg)};
}

std::vector<std::string> EncoderListBesides(std::string_view otherEncoder)
{
    if (otherEncoder == kEncoderMjpeg)
        return FullEncoderList();
    // Any text other than H264 or MJPEG, an unknown encoder included, yields MPEG4 and MJPEG.
    return {std::string(otherEncoder == kEncoderH264 ? kEncoderH264 : kEncoderMpeg4),
            std::string(kEncoderMjpeg)};
}

std::string SelectAgain(const std::vector<std::string>& list, const std::string& previous)
{
    // list.front() needs a non-empty list; the encoder lists built here have two or three entries.
    return std::find(list.begin(), list.end(), previous) != list.end() ? previous : list.front();
}

std::vector<std::string> MaxBitrateList()
{
    std::vector<std::string> list;
    for (int i = 0; i < kMaxBitrateCount; ++i)
        list.push_back(LoadUiString(kMaxBitrateText + i));
    return list;
}

std::vector<std::string> BitrateList()
{
    std::vector<std::string> list = MaxBitrateList();
    // Dropping the first entry shifts every bit-rate index one below the same text's maximum-list
    // index.
    list.erase(list.begin());
    return list;
}

std::optional<int> EntryBeginningWith(const std::vector<std::string>& list, std::string_view text)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The first match wins, so a short text selects the earliest entry it begins.
        if (StartsWithIgnoringCase(list[i], text))
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<int> MaxBitrateIndex(std::string_view maxBitrate)
{
    // Only the keyword is matched exactly; any other text is searched in the localized list, first
    // entry included.
    if (maxBitrate == kUnlimitedBitrate)
        return 0;
    return EntryBeginningWith(MaxBitrateList(), maxBitrate);
}

int InitialBitrateMode(int quality)
{
    return quality != 0 ? kBitrateVariable : kBitrateConstant;
}

int InitialQualityShown(int quality)
{
    return quality == 0 ? kQualityShownForConstant : quality;
}

int SensitivityIndex(std::string_view sensitivity)
{
    return sensitivity == kLow ? 1 : 0;
}

int CollectQuality(bool qualityEnabled, int qualityShown)
{
    return qualityEnabled ? qualityShown : 0;
}

std::string CollectMaxBitrate(int maxBitrateIndex, const std::vector<std::string>& list)
{
    if (maxBitrateIndex == 0)
        return std::string(kUnlimitedBitrate);
    // Negative or too large indexes collect an empty text.
    return maxBitrateIndex > 0 && maxBitrateIndex < static_cast<int>(list.size())
               ? list[static_cast<std::size_t>(maxBitrateIndex)]
               : "";
}

std::string CollectSensitivity(int sensitivityIndex)
{
    return std::string(sensitivityIndex == 0 ? kHigh : kLow);
}

VideoAudioSettings CollectedAsPage(const VideoAudioSettings& block)
{
    VideoAudioSettings page = block;
    // The encoder lists as the streaming mode rebuilds them when the page opens.
    page.stream1.encoder = SelectAgain(FullEncoderList(), page.stream1.encoder);
    // In dual mode, stream 1 is re-picked beside stream 2, then stream 2 beside the new stream 1:
    // H264 with MPEG4 becomes MPEG4 with MPEG4.
    if (page.dualStream) {
        page.stream1.encoder = SelectAgain(EncoderListBesides(page.stream2.encoder), page.stream1.encoder);
        page.stream2.encoder = SelectAgain(EncoderListBesides(page.stream1.encoder), page.stream2.encoder);
    }
    // The quality first: it depends on the maximum bit rate as stored.
    CollectQualityAsPage(page.stream1, true);
    CollectQualityAsPage(page.stream2, page.dualStream);
    const std::vector<std::string> maxList = MaxBitrateList();
    const std::vector<std::string> bitrateList = BitrateList();
    CollectStreamAsPage(page.stream1, maxList, bitrateList);
    CollectStreamAsPage(page.stream2, maxList, bitrateList);
    // Only the exact "LOW" stays low; other texts such as "Low" or "High" are stored as "HIGH".
    page.audioInSensitivity = CollectSensitivity(SensitivityIndex(page.audioInSensitivity));
    // Volumes outside 0..100 collect 0.
    page.audioOutVolume = ShownOrZero(page.audioOutVolume, 0, 100);
    return page;
}

} // namespace quillon
