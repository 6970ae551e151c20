// Any SYSTEM_INFO answer (with the further answers joined to it), read as the information
// query, the video applier and the backup read it.
#include "app/DeviceText.h"
#include "cgi/DeviceInfoQuery.h"
#include "firmware/DeviceProfile.h"
#include "settings/VideoAudioApplier.h"

#include <cstdlib>

namespace {

bool IsUtf8(std::string_view text)
{
    return quillon::DeviceText(text) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const int channel : {-1, 0, 2}) {
        DeviceInfo info;
        info[DeviceInfo::Firmware] = channel == 2 ? "R5K-110-K3-V3.0.2" : "R2K-T7Q-K3-V2.1.4";
        ReadInfoReplies(text, channel, info);
        // Every value is one line of the answer, made program text.
        for (const std::string& field : info.text)
            if (!IsUtf8(field) || field.find('\n') != std::string::npos ||
                field.find('\'') != std::string::npos)
                std::abort();
    }
    const std::string profile = ProfileOf(text);
    if (profile.find('-') != std::string::npos || !IsUtf8(profile))
        std::abort();
    ReadDeviceCodes(text);
    return 0;
}
