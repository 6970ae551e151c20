/*
 * Builds request targets as plain strings: UpdateTarget puts the encoded account and password
 * first, then an optional channel prefix and the update word. Both encoders share one
 * percent-encoding loop, each with its own test for which bytes to escape.
 */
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
    return "/cgi-bin/update?USER=" + TargetFieldText(account) + "&PWD=" + TargetFieldText(password) + "&" +
           prefix + word;
}

bool BreaksRequestLine(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Tested as an unsigned byte, so bytes from 0x80 up are not taken for control bytes.
    return byte < 0x20 || byte == 0x7F || c == ' ' || c == '#';
}

template <typename Encoded> std::string PercentEncoded(std::string_view text, Encoded encoded)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (encoded(c)) {
            out += '%';
            // High and low nibble as two hex digits: a space (0x20) becomes "%20", and '&' (0x26)
            // becomes "%26".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string TargetFieldText(std::string_view text)
{
    return PercentEncoded(text,
                          [](char c) { return BreaksRequestLine(c) || c == '&' || c == '%' || c == '+'; });
}

std::string RequestLineText(std::string_view text)
{
    return PercentEncoded(text, BreaksRequestLine);
}

std::string UpdateWord(int kind)
{
    static const char* const words[] = {"FIRMWARE",     "ISP_IMAGE",  "ISP_FIRMWARE", "ISP_DEV",
                                        "ISP_HARDWARE", "CONFIG_SET", "CONFIG_GET"};
    // Outside 0 to 6 the word is empty, so a target from UpdateUrl ends with the '&' after the
    // password.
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
    // Unlike CgiCommandUrl, channel -1 gets a prefix too, "CHANNEL=-1&"; channel 3 gives
    // "/cgi-bin/update?USER=...&PWD=...&CHANNEL=3&CONFIG_GET".
    return UpdateTarget(credentials, channel != 0 ? ChannelPrefix(channel) : "",
                        UpdateWord(static_cast<int>(UpdateKind::ConfigGet)));
}

} // namespace quillon
