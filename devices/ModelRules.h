#pragma once
// What a device is, and which files fit it, decided from the texts it reports: the
// platform at the start of its firmware version and its ISP firmware version
// ("ISP-F-" + four-digit ISP code + "-V" + version, e.g. ISP-F-0211-V1.01.06).
// All comparisons are exact and case-sensitive.
#include <string>
#include <string_view>

namespace quillon {

// 4, 8 or 16 for the multi-channel platforms "R5K-", "R9K-", "RHK-"; 0 for anything else.
int ChannelCount(std::string_view firmwareVersion);

// The 4- and 16-channel platforms use the 8-channel platform's firmware files.
std::string SharedPlatformName(std::string_view text);

bool IspListedCode(std::string_view ispVersion);
bool IspImageCapable(std::string_view ispVersion);

// The companion file name for an update kind: 1 ISP image, 3 ISP device, 4 ISP hardware.
std::string IspCompanionName(int updateKind, std::string_view name);

// The part of a path after its last '/': with the extension, or up to the last dot
// (empty when the name has no dot).
std::string FileNamePart(std::string_view path, bool withExtension);

} // namespace quillon
