// Any SYSTEM_INFO or SYSTEM_LOG answer read for a part's version, as the upgrade and the
// restore read it, and the file name pattern made from that version.
#include "devices/ModelRules.h"
#include "firmware/FileSelection.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    for (const UpdateKind kind : {UpdateKind::Firmware, UpdateKind::IspImage, UpdateKind::IspFirmware,
                                  UpdateKind::IspDevice, UpdateKind::IspHardware, UpdateKind::ConfigSet}) {
        const std::optional<DeviceVersion> version = DeviceVersionOf(reply, kind);
        if (!version)
            continue;
        // A version is one line of the answer, at most the 2047 bytes a reply value keeps
        // (Latin-1 read as UTF-8 at most doubles them).
        if (version->reported.empty() || version->reported.size() > 2 * 2047 ||
            version->reported.find('\n') != std::string::npos)
            std::abort();
        const std::string pattern = BuildFilePattern(kind, version->reported, "00:1A:2B:00:00:20");
        MatchesFilePattern(version->asFileName, pattern);
        IspListedCode(version->reported);
        IspImageCapable(version->reported);
    }
    return 0;
}
