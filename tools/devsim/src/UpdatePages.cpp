/*
 * Answers a device's update CGI and sets up its per-device update state. InitialUpdateState fills
 * the CONFIG_GET texts once. AnswerUpdatePage checks the query's leading USER= and PWD= fields and
 * an optional CHANNEL=, then answers CONFIG_GET from those texts or records a page word and
 * returns the upgrade page. For a device whose fault is Refuse, HTTP is turned off and the answer
 * asks the caller to stop serving.
 */
#include "UpdatePages.h"

#include "Ipv4.h"

#include <cctype>

namespace devsim {
namespace {

std::string PercentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Decodes only a '%' followed by two hex digits, e.g. "a%40b" becomes "a@b"; a stray '%'
        // and any '+' stay as they are.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The value of `name=` at the front of the query, taken off it.
std::optional<std::string_view> TakeField(std::string_view& query, std::string_view name)
{
    // Fields are taken strictly in order, so a field that is not at the front counts as absent.
    if (query.substr(0, name.size()) != name)
        return std::nullopt;
    const std::size_t end = query.find('&');
    const std::string_view value =
        query.substr(name.size(), end == std::string_view::npos ? end : end - name.size());
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    return value;
}

std::string UpgradePage(const UpdateBehaviour& update)
{
    if (update.page)
        return *update.page;
    return "<html><head><title>Upgrade</title></head><body>\n"
           "<form action=\"" +
           update.formAction +
           "\" method=\"post\" enctype=\"multipart/form-data\">\n"
           "<input type=\"FILE\" name=\"" +
           update.fileField +
           "\" size=\"40\">\n"
           "<input type=\"submit\" name=\"" +
           update.submitField +
           "\" value=\"Apply\">\n"
           "</form></body></html>\n";
}

bool IsPageWord(std::string_view word)
{
    return word == "FIRMWARE" || word == "ISP_IMAGE" || word == "ISP_FIRMWARE" || word == "ISP_DEV" ||
           word == "ISP_HARDWARE" || word == "CONFIG_SET";
}

} // namespace

UpdateState InitialUpdateState(const Device& device)
{
    UpdateState state;
    state.config = device.update.config;
    if (state.config.empty())
        state.config.push_back("[SYSTEM]\nMODEL=" + device.model + "\nMAC=" + device.mac +
                               "\nNAME=" + device.name + "\nPROFILE=" + device.profile + "\n");
    // Adds one text for each channel not covered by the given ones, so a four-channel encoder ends
    // with five texts. A name comes from channelNames only when that many names are listed.
    for (int channel = static_cast<int>(state.config.size()); channel <= device.channels; ++channel) {
        const std::string name = static_cast<std::size_t>(channel) <= device.channelNames.size()
                                     ? device.channelNames[static_cast<std::size_t>(channel - 1)]
                                     : "";
        state.config.push_back("[CHANNEL " + std::to_string(channel) + "]\nMAC=" + device.mac +
                               "\nNAME=" + name + "\n");
    }
    return state;
}

CgiResult AnswerUpdatePage(Device& device, DeviceRuntime& runtime, std::string_view query)
{
    const auto user = TakeField(query, "USER=");
    const auto password = TakeField(query, "PWD=");
    if (!user || !password)
        return {"ERROR: the update CGI needs USER= and PWD= first\n", CgiAfter::Nothing};
    if (PercentDecoded(*user) != device.account || PercentDecoded(*password) != device.password)
        return {"bad account/password\n", CgiAfter::Nothing};
    int channel = 0;
    if (const auto number = TakeField(query, "CHANNEL=")) {
        // Empty input, or input longer than three characters, gives -1, and any non-digit makes it
        // -1 for good: "12" gives 12 and "1x" gives -1.
        channel = number->empty() || number->size() > 3 ? -1 : 0;
        for (const char c : *number)
            channel =
                std::isdigit(static_cast<unsigned char>(c)) && channel >= 0 ? channel * 10 + (c - '0') : -1;
        // A camera's channel 1 is the camera itself.
        const int channels = device.channels ? device.channels : 1;
        // Refuses channel 0 as well as any channel past the last one.
        if (channel < 1 || channel > channels)
            return {"ERROR: no channel " + std::string(*number) + "\n", CgiAfter::Nothing};
    }
    if (query == "CONFIG_GET") {
        // A camera keeps a single text, so its accepted channel 1 still reads index 0.
        const std::size_t index = device.channels ? static_cast<std::size_t>(channel) : 0;
        return {runtime.update.config[index], CgiAfter::Nothing};
    }
    // A channel is only accepted together with CONFIG_GET.
    if (channel != 0 || !IsPageWord(query))
        return {"ERROR: unknown update command " + std::string(query) + "\n", CgiAfter::Nothing};
    runtime.update.pageWord = std::string(query);
    if (device.update.fault != UploadFault::Refuse)
        return {UpgradePage(device.update), CgiAfter::Nothing};
    device.http = HttpMode::Off;
    return {UpgradePage(device.update), CgiAfter::StopServing};
}

} // namespace devsim
