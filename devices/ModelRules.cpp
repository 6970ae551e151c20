/*
 * Derives device facts and file names from reported texts by exact substring and
 * character-position tests. Nothing here keeps state, so the functions can be called in any order.
 */
#include "devices/ModelRules.h"

#include "app/DeviceText.h"
#include "app/PathParts.h"

#include <array>

namespace quillon {
namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // Copies the text before each match, then the replacement, and scans on from the end of the
    // match, so inserted text is never searched again; e.g. replacing "RHK-" in "RHK-RHK-1" gives
    // "R9K-R9K-1".
    std::string out;
    std::size_t start = 0;
    for (std::size_t hit; (hit = text.find(from, start)) != std::string_view::npos;
         start = hit + from.size()) {
        out.append(text.substr(start, hit - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

// ISP version fields by character position: the code is characters 7 to 10, the version
// number the last 7 characters. Missing characters make shorter fields.
std::string_view IspCode(std::string_view isp)
{
    // For ISP-F-0211-V1.01.06 the code is 0211; a text of seven to nine characters gives a code
    // shorter than four characters.
    return isp.size() <= 6 ? std::string_view() : isp.substr(6, 4);
}

std::string_view IspVersionNumber(std::string_view isp)
{
    // The same example gives 1.01.06; a text of seven characters or fewer comes back whole.
    return isp.size() <= 7 ? isp : isp.substr(isp.size() - 7);
}

// Replaces the fifth character; names are ASCII in practice, but never split a character.
std::string ReplaceFifthCharacter(std::string_view name, char replacement)
{
    const std::string head = CutToUtf16Units(name, 4);
    // A name of four characters or fewer has no fifth character and is returned unchanged.
    if (head.size() == name.size())
        return std::string(name);
    std::size_t next = head.size() + 1;
    // Skips the UTF-8 continuation bytes after the fifth character's lead byte, so a multi-byte
    // character is replaced whole; e.g. "R9K-ABC" with 'U' gives "R9K-UBC".
    while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80)
        ++next;
    return head + replacement + std::string(name.substr(next));
}

} // namespace

int ChannelCount(std::string_view firmwareVersion)
{
    const std::string_view platform = firmwareVersion.substr(0, 4);
    if (platform == "R5K-")
        return 4;
    if (platform == "R9K-")
        return 8;
    if (platform == "RHK-")
        return 16;
    return 0;
}

std::string SharedPlatformName(std::string_view text)
{
    // Neither name can be formed across a replacement, so two passes equal one left-to-right pass.
    return ReplaceAll(ReplaceAll(text, "R5K-", "R9K-"), "RHK-", "R9K-");
}

bool IspListedCode(std::string_view ispVersion)
{
    static constexpr std::array<std::string_view, 4> listed{"0211", "0221", "0321", "0521"};
    const std::string_view code = IspCode(ispVersion);
    for (const std::string_view candidate : listed) {
        if (code == candidate)
            return true;
    }
    return false;
}

bool IspImageCapable(std::string_view ispVersion)
{
    const std::string_view code = IspCode(ispVersion);
    if (code == "0100")
        return false;
    // Code 0300 is capable only when its version number does not compare below 1.01.06; any code
    // other than 0100 and 0300, even an empty one, is capable.
    return !(code == "0300" && CompareUtf16(IspVersionNumber(ispVersion), "1.01.06") < 0);
}

std::string IspCompanionName(int updateKind, std::string_view name)
{
    switch (updateKind) {
    case 1:
        return ReplaceFifthCharacter(name, 'U');
    case 3:
        // For example "ISP-F-0211-V1.01.06" becomes "C0211-V1.01.06".
        return ReplaceAll(name, "ISP-F-", "C");
    case 4:
        return ReplaceFifthCharacter(name, 'H');
    default:
        return std::string(name);
    }
}

std::string FileNamePart(std::string_view path, bool withExtension)
{
    const std::string name = FileNameOf(path);
    if (withExtension)
        return name;
    const std::size_t dot = name.rfind('.');
    // From "pkg.tar.gz" this keeps "pkg.tar": only the last extension goes.
    return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

} // namespace quillon
