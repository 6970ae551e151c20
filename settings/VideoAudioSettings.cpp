/*
 * Reads and writes the AV_DATA section of the settings file. DefaultVideoAudioSettings loads its
 * texts from the string catalogue in the current language. ReadVideoAudioSettings uses each
 * default field as the fallback of its key, so a missing key keeps the default.
 * WriteVideoAudioSettings stores the fields under the same keys, with the texts passed through
 * FieldText at the widths Read uses.
 */
#include "settings/VideoAudioSettings.h"

#include "app/FieldText.h"
#include "app/IniFile.h"
#include "app/StringCatalogue.h"

#include <algorithm>

namespace quillon {
namespace {

constexpr std::string_view kSection = kVideoAudioSection;

// These are string numbers of the default texts; the two bit-rate ones lie in the 1208..1227 list
// the page shows.
constexpr int kUnlimitedText = 1208;
constexpr int kDefaultBitrateText = 1217; // "2M"
constexpr int kHighText = 1228;

// A GOP below 1 is no GOP at all; older files could hold 0.
int ReadGop(const IniFile& file, std::string_view key, int fallback)
{
    // Example: a stored 0 or -5 reads as 1, and so does a missing key whose fallback is below 1.
    return std::max(file.GetInt(kSection, key, fallback), 1);
}

} // namespace

VideoAudioSettings DefaultVideoAudioSettings()
{
    VideoAudioSettings block;
    // Both streams get the same two localized bit-rate texts; other stream fields keep their
    // member initialisers.
    for (StreamSettings* stream : {&block.stream1, &block.stream2}) {
        stream->maxBitrate = FieldText(LoadUiString(kUnlimitedText), kBitrateChars);
        stream->bitrate = FieldText(LoadUiString(kDefaultBitrateText), kBitrateChars);
    }
    block.audioInSensitivity = FieldText(LoadUiString(kHighText), kSensitivityChars);
    return block;
}

VideoAudioSettings ReadVideoAudioSettings(const IniFile& file)
{
    // Each key falls back to the matching default field, so a file without this section reads as
    // DefaultVideoAudioSettings.
    const VideoAudioSettings d = DefaultVideoAudioSettings();
    VideoAudioSettings block = d;
    block.stream1.encoder = file.GetString(kSection, "Ch1_Encoder", d.stream1.encoder, kEncoderChars);
    block.stream2.encoder = file.GetString(kSection, "Ch2_Encoder", d.stream2.encoder, kEncoderChars);
    block.stream1.maxBitrate =
        file.GetString(kSection, "Ch1_MaxBitrate", d.stream1.maxBitrate, kBitrateChars);
    block.stream2.maxBitrate =
        file.GetString(kSection, "Ch2_MaxBitrate", d.stream2.maxBitrate, kBitrateChars);
    block.stream1.bitrate = file.GetString(kSection, "Ch1_Bitrate", d.stream1.bitrate, kBitrateChars);
    block.stream2.bitrate = file.GetString(kSection, "Ch2_Bitrate", d.stream2.bitrate, kBitrateChars);
    block.audioInSensitivity =
        file.GetString(kSection, "AudioSensitive", d.audioInSensitivity, kSensitivityChars);
    // Flags count as set only for a stored 1, so a stray value never ticks a box.
    block.audioEnabled = file.GetInt(kSection, "AudioEnable", 0) == 1;
    block.dualStream = file.GetInt(kSection, "Dual Mode", 0) == 1;
    // Integers are read as stored, without range checks; CollectedAsPage applies the page's
    // ranges.
    block.audioOutVolume = file.GetInt(kSection, "AudioVolume", d.audioOutVolume);
    block.stream1.resolution = file.GetInt(kSection, "Ch1_Resolution", d.stream1.resolution);
    block.stream2.resolution = file.GetInt(kSection, "Ch2_Resolution", d.stream2.resolution);
    block.stream1.frameRate = file.GetInt(kSection, "Ch1_FPS", d.stream1.frameRate);
    block.stream2.frameRate = file.GetInt(kSection, "Ch2_FPS", d.stream2.frameRate);
    block.stream1.quality = file.GetInt(kSection, "Ch1_Quality", d.stream1.quality);
    block.stream2.quality = file.GetInt(kSection, "Ch2_Quality", d.stream2.quality);
    block.stream1.gop = ReadGop(file, "Ch1_GOP", d.stream1.gop);
    block.stream2.gop = ReadGop(file, "Ch2_GOP", d.stream2.gop);
    return block;
}

void WriteVideoAudioSettings(IniFile& file, const VideoAudioSettings& block)
{
    const StreamSettings& s1 = block.stream1;
    const StreamSettings& s2 = block.stream2;
    // Texts go through FieldText with the same widths GetString is given on reading.
    file.WriteString(kSection, "Ch1_Encoder", FieldText(s1.encoder, kEncoderChars));
    file.WriteString(kSection, "Ch2_Encoder", FieldText(s2.encoder, kEncoderChars));
    file.WriteString(kSection, "Ch1_MaxBitrate", FieldText(s1.maxBitrate, kBitrateChars));
    file.WriteString(kSection, "Ch2_MaxBitrate", FieldText(s2.maxBitrate, kBitrateChars));
    file.WriteString(kSection, "Ch1_Bitrate", FieldText(s1.bitrate, kBitrateChars));
    file.WriteString(kSection, "Ch2_Bitrate", FieldText(s2.bitrate, kBitrateChars));
    file.WriteString(kSection, "AudioSensitive", FieldText(block.audioInSensitivity, kSensitivityChars));
    file.WriteInt(kSection, "Enable", block.enabled ? 1 : 0);
    file.WriteInt(kSection, "AudioEnable", block.audioEnabled ? 1 : 0);
    // Flags are written as 1 or 0, matching the read, which accepts only 1.
    file.WriteInt(kSection, "Dual Mode", block.dualStream ? 1 : 0);
    file.WriteInt(kSection, "AudioVolume", block.audioOutVolume);
    file.WriteInt(kSection, "Ch1_Resolution", s1.resolution);
    file.WriteInt(kSection, "Ch2_Resolution", s2.resolution);
    file.WriteInt(kSection, "Ch1_FPS", s1.frameRate);
    file.WriteInt(kSection, "Ch2_FPS", s2.frameRate);
    file.WriteInt(kSection, "Ch1_Quality", s1.quality);
    file.WriteInt(kSection, "Ch2_Quality", s2.quality);
    file.WriteInt(kSection, "Ch1_GOP", s1.gop);
    file.WriteInt(kSection, "Ch2_GOP", s2.gop);
}

} // namespace quillon
