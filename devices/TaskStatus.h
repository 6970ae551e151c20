/*
 * Gives each task outcome a fixed string id, 508 to 541 in one run and 1004 apart from it, and
 * sorts the ids into green and red for the Status cell. The numbers are the string ids themselves,
 * so changing one changes the text the cell shows.
 */
#pragma once
// Statuses are string ids: the Status cell shows the id's text in the current language.

namespace quillon::TaskStatus {

constexpr int Success = 508;
constexpr int ResetSuccess = 509;
constexpr int SaveRebootSuccess = 510;
constexpr int AddressSuccess = 511;
constexpr int SettingsSuccess = 512;
constexpr int Failed = 513;
constexpr int ResetFailed = 514;
constexpr int SaveRebootFailed = 515;
constexpr int AddressFailed = 516;
constexpr int AddressConflict = 517;
constexpr int Upgrading = 518;
constexpr int Rebooting = 519;
constexpr int Uploading = 520;
constexpr int ConflictUpgradeRule = 521;
constexpr int NoUpgradeFile = 522;
constexpr int NoConfigurationFile = 523;
constexpr int ConnectionFail = 524;
constexpr int FileUploadFail = 525;
constexpr int Timeout = 526;
constexpr int UpgradeFail = 527;
// The device settings pages' failures.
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
constexpr int InfoAuthenticationFailed = 538;
constexpr int Processing = 539;
constexpr int ManualAdded = 540;
constexpr int ManualFailed = 541;
constexpr int AddressChangeWaiting = 1004;

// The statuses shown in green; every other id is red.
constexpr bool IsSuccess(int statusId)
{
    // Finished successes and the states still in progress (upgrading, rebooting, uploading,
    // processing) are green; failures, rule conflicts, missing files, timeouts and
    // AddressChangeWaiting all fall to red.
    switch (statusId) {
    case Success:
    case ResetSuccess:
    case SaveRebootSuccess:
    case AddressSuccess:
    case SettingsSuccess:
    case Upgrading:
    case Rebooting:
    case Uploading:
    case Processing:
    // ManualAdded is green while ManualFailed is not.
    case ManualAdded:
        return true;
    default:
        return false;
    }
}

} // namespace quillon::TaskStatus
