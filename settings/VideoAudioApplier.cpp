/*
 * Configures a device's video and audio from the page's block. One SYSTEM_INFO request yields the
 * platform and audio codes. ApplyStreamSettings then runs for each listed channel, or for stream 1
 * on channel 1 and, when dual applies, stream 2 on channel 2. Each stream's requests go through
 * StreamRequests, which keeps the first failure's status and turns every later Send into a no-op,
 * so the order of the requests decides which status is returned.
 */
#include "settings/VideoAudioApplier.h"

#include "cgi/CgiUrl.h"
#include "cgi/DeviceInfoQuery.h"
#include "devices/TaskStatus.h"
#include "settings/VideoAudioPage.h"
#include "settings/VideoCapability.h"
#include "settings/VideoQueries.h"

#include <optional>

namespace quillon {
namespace {

constexpr const char* kSystemInfoTarget = "/cgi-bin/cmd/system?SYSTEM_INFO";

// A missing value and an empty value both give '\0', which IsKnownPlatform rejects.
char FirstOf(const std::optional<std::string>& value)
{
    return value && !value->empty() ? value->front() : '\0';
}

// For example ("encoder", 2) gives "/cgi-bin/cmd/encoder?CHANNEL=2"; callers append further
// "&KEY=value" pairs.
std::string ChannelTarget(const char* cgi, int channel)
{
    return std::string("/cgi-bin/cmd/") + cgi + "?CHANNEL=" + std::to_string(channel);
}

// The encoder a platform is given: W always MPEG-4, A no H.264, D and E no MPEG-4.
std::string EncoderFor(char platform, const std::string& encoder)
{
    if (platform == 'W')
        return std::string(kEncoderMpeg4);
    if (platform == 'A' && encoder == kEncoderH264)
        return std::string(kEncoderMpeg4);
    if ((platform == 'D' || platform == 'E') && encoder == kEncoderMpeg4)
        return std::string(kEncoderH264);
    // Any other pair passes unchanged, MJPEG included; for example 'D' with MPEG4 becomes H264.
    return encoder;
}

// The frame rate index's number: Max., Half and Quarter from the device's list, then 2 and 1.
std::optional<int> FrameRateFor(SettingsRequests& requests, int channel, int frameRate)
{
    // Indexes 1 and 2 pass divisors 2 and 4; with the list 1,2,3,5,6,10,15,30 they give 15 and 6.
    // An index outside 0..4 gives none.
    switch (frameRate) {
    case 0:
        return PickFrameRate(requests, channel, 0);
    case 1:
        return PickFrameRate(requests, channel, 2);
    case 2:
        return PickFrameRate(requests, channel, 4);
    case 3:
        return 2;
    case 4:
        return 1;
    default:
        return std::nullopt;
    }
}

// Sends the requests in order; the first that fails ends the stream with its status.
class StreamRequests
{
public:
    explicit StreamRequests(SettingsRequests& requests) : m_requests(requests) {}

    void Send(const std::string& target, int failure)
    {
        // A result of 0 or below counts as failure; once a status is set, no further request is
        // made.
        if (m_status == 0 && m_requests.Get(target).result <= 0)
            m_status = failure;
    }
    void Fail(int failure)
    {
        // Records a failure found without a request, keeping any earlier status.
        if (m_status == 0)
            m_status = failure;
    }
    int Status() const { return m_status; }

private:
    SettingsRequests& m_requests;
    int m_status = 0;
};

void SendAudio(StreamRequests& send, char platform, int channel, const VideoAudioSettings& block)
{
    const std::string target = ChannelTarget("system", channel);
    send.Send(target + "&V2_AUDIO_ENABLED=" + std::to_string(block.audioEnabled ? 1 : 0),
              TaskStatus::AudioFailed);
    // Platform W gets only the enable flag; the others also get sensitivity and volume in a second
    // request.
    if (platform != 'W')
        send.Send(target + "&AUDIO_IN_SENSITIVITY=" + TargetFieldText(block.audioInSensitivity) +
                      "&AUDIO_OUT_VOLUME=" + std::to_string(block.audioOutVolume),
                  TaskStatus::AudioFailed);
}

} // namespace

DeviceCodes ReadDeviceCodes(std::string_view systemInfo)
{
    return {FirstOf(ExtractReplyValue(systemInfo, "Platform = ")),
            FirstOf(ExtractReplyValue(systemInfo, "Audio = "))};
}

bool IsKnownPlatform(char platform)
{
    return platform != '\0' && std::string_view("ATKWBIDE").find(platform) != std::string_view::npos;
}

bool IsDualStreamFirmware(std::string_view firmwareVersion)
{
    const std::string_view prefix = firmwareVersion.substr(0, 7);
    return prefix == "R2K-260" || prefix == "R2K-261" || prefix == "R2K-480";
}

int ApplyStreamSettings(char platform, const StreamSettings& stream, int channel, char audio,
                        const SettingsTask& task, SettingsRequests& requests)
{
    const VideoAudioSettings& block = task.videoAudio;
    StreamRequests send(requests);
    // An audio code of '0' sends no audio request; any other code, '\0' included, does.
    if (audio != '0')
        SendAudio(send, platform, channel, block);

    const std::string encoderTarget = ChannelTarget("encoder", channel);
    const std::string streamTarget =
        std::string("/cgi-bin/cmd/encoder?VIDEO_STREAM=") + (block.dualStream ? "DUAL" : "SINGLE");
    const std::string encoder = EncoderFor(platform, stream.encoder);
    // K sends the stream mode, then encoder and resolution in one request, both failing as
    // ResolutionFailed. The status check keeps PickResolution's capability queries from running
    // after a failure.
    if (platform == 'K') {
        send.Send(streamTarget, TaskStatus::ResolutionFailed);
        if (send.Status() == 0)
            send.Send(encoderTarget + "&VIDEO_ENCODER=" + TargetFieldText(encoder) +
                          "&VIDEO_RESOLUTION=" + TargetFieldText(PickResolution(requests, channel, stream)),
                      TaskStatus::ResolutionFailed);
    } else {
        // Of the other platforms, only T sends the stream mode.
        if (platform == 'T')
            send.Send(streamTarget, TaskStatus::StreamFailed);
        send.Send(encoderTarget + "&VIDEO_ENCODER=" + TargetFieldText(encoder),
                  TaskStatus::EncoderFailed);
        if (send.Status() == 0)
            send.Send(encoderTarget +
                          "&VIDEO_RESOLUTION=" + TargetFieldText(PickResolution(requests, channel, stream)),
                      TaskStatus::ResolutionFailed);
    }

    // This check spares the frame-rate capability query once a step has failed, since FrameRateFor
    // queries the device before Send can skip anything.
    if (send.Status() == 0) {
        // A frame rate the device's list cannot give is not made up: the page fails instead.
        const std::optional<int> frameRate = FrameRateFor(requests, channel, stream.frameRate);
        if (frameRate)
            send.Send(encoderTarget + "&VIDEO_FPS_NUM=" + std::to_string(*frameRate),
                      TaskStatus::FrameRateFailed);
        else
            send.Fail(TaskStatus::FrameRateFailed);
    }
    // W gets no quality request and its own bit-rate query.
    if (platform != 'W')
        send.Send(encoderTarget + BuildQualityQuery(encoder, stream), TaskStatus::QualityFailed);
    send.Send(encoderTarget +
                  (platform == 'W' ? BuildWBitrateQuery(stream) : BuildBitrateQuery(stream, task, platform)),
              TaskStatus::BitrateFailed);
    return send.Status();
}

int ApplyVideoAudio(const SettingsTask& task, SettingsRequests& requests)
{
    const VideoAudioSettings& block = task.videoAudio;
    const bool dual = IsDualStreamFirmware(task.firmwareVersion) && block.dualStream;
    // A failed SYSTEM_INFO leaves both codes unknown: the device then gets nothing more.
    const HttpReply info = requests.Get(kSystemInfoTarget);
    const DeviceCodes codes = ReadDeviceCodes(info.result > 0 ? info.body : "");
    // An unknown platform is let through only with audio code '0'.
    if (!IsKnownPlatform(codes.platform) && codes.audio != '0')
        return TaskStatus::AudioFailed;

    if (!task.channels.empty()) {
        // Every listed channel gets stream 1's settings; stream 2 and dual mode are not used here,
        // and the first failing channel ends the loop with its status.
        for (const int channel : task.channels) {
            if (const int result =
                    ApplyStreamSettings(codes.platform, block.stream1, channel, codes.audio, task, requests))
                return result;
        }
        return 0;
    }
    const int result = ApplyStreamSettings(codes.platform, block.stream1, 1, codes.audio, task, requests);
    // Stream 2 on channel 2 is tried only after stream 1 succeeded.
    if (result != 0 || !dual)
        return result;
    return ApplyStreamSettings(codes.platform, block.stream2, 2, codes.audio, task, requests);
}

} // namespace quillon
