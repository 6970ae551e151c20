// Any file given to diff, watch's peers or report as a search list: it is read or refused in
// words, and a list compared with itself shows no change.
#include "cli/CliSession.h"
#include "cli/SiteDiff.h"
#include "cli/SiteList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon::cli;
    try {
        const SiteList site =
            SiteListFromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzzed");
        if (!DiffSites(site, site).empty())
            std::abort();
    } catch (const UsageError&) {
    }
    return 0;
}
