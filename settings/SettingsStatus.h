#pragma once
// The statuses the settings appliers end in (string ids); success is TaskStatus::SettingsSuccess.

namespace quillon::SettingsStatus {

constexpr int DateTimeFailed = 528;
constexpr int MotionFailed = 529;
constexpr int AudioFailed = 530;
constexpr int StreamFailed = 531;
constexpr int EncoderFailed = 532;
constexpr int ResolutionFailed = 533;
constexpr int FrameRateFailed = 534;
constexpr int BitrateFailed = 535;
constexpr int QualityFailed = 536;
constexpr int UrlCommandFailed = 537;

} // namespace quillon::SettingsStatus
