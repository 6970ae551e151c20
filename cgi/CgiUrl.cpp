#include "cgi/CgiUrl.h"

namespace quillon {
namespace {

std::string ChannelPrefix(int channel)
{
    return "CHANNEL=" + std::to_string(channel) + "&";
}

std::string UpdateTarget(const UserCredentials& credentials, const std::string& prefix,
                         const std::string& word)
{
    const auto [account, password] = credentials.Get();
    return "/cgi-bin/update?USER=" + account + "&PWD=" + password + "&" + prefix + word;
}

} // namespace

std::string UpdateWord(int kind)
{
    static const char* const words[] = {"FIRMWARE",     "ISP_IMAGE",  "ISP_FIRMWARE", "ISP_DEV",
                                        "ISP_HARDWARE", "CONFIG_SET", "CONFIG_GET"};
    return kind >= 0 && kind < 7 ? words[kind] : "";
}

std::string CgiCommandUrl(int channel, const std::string& cgi, const std::string& commands)
{
    return "/cgi-bin/cmd/" + cgi + "?" + (channel >= 1 ? ChannelPrefix(channel) : "") + commands;
}

std::string UpdateUrl(const UserCredentials& credentials, int kind)
{
    return UpdateTarget(credentials, "", UpdateWord(kind));
}

std::string ConfigGetUrl(const UserCredentials& credentials, int channel)
{
    return UpdateTarget(credentials, channel != 0 ? ChannelPrefix(channel) : "",
                        UpdateWord(static_cast<int>(UpdateKind::ConfigGet)));
}

} // namespace quillon
