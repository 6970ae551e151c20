/*
 * Builds the two ways into a device's web page: a URL that carries the credentials in its
 * fragment, and a self-submitting page that posts them. Both start from the same http base of
 * address and port.
 */
#include "devices/WebLogin.h"

#include "app/Base64.h"
#include "app/HtmlText.h"

namespace quillon {
namespace {

std::string HttpBase(std::string_view address, int port)
{
    return "http://" + std::string(address) + ":" + std::to_string(port);
}

} // namespace

std::string UrlLoginAddress(std::string_view address, int port, std::string_view account,
                            std::string_view password)
{
    // The token covers account and password joined by one colon; the account also appears by
    // itself in the fragment.
    const std::string token = Base64Encode(std::string(account) + ":" + std::string(password));
    return HttpBase(address, port) + "/index.html#name=\"" + std::string(account) + "\"&authenticate=\"" +
           token + "\"";
}

std::string FormLoginAction(std::string_view address, int port)
{
    return HttpBase(address, port) + "/cgi-bin/videoconfiguration.cgi";
}

std::string FormLoginPage(std::string_view address, int port, std::string_view account,
                          std::string_view password)
{
    // The form is hidden and the body's onload submits it, so the page shows nothing before the
    // browser goes to the device.
    return "<!DOCTYPE html>\n"
           "<html><head><meta charset=\"utf-8\"><title>Quillon</title></head>\n"
           "<body onload=\"document.frmConfig2.submit()\">\n"
           "<form name=\"frmConfig2\" method=\"POST\" enctype=\"multipart/form-data\" action=\"" +
           HtmlText(FormLoginAction(address, port)) +
           "\" style=\"display:none\">\n"
           "<input type=\"hidden\" name=\"LOGIN_ACCOUNT\" value=\"" +
           HtmlText(account) +
           "\">\n"
           "<input type=\"hidden\" name=\"LOGIN_PASSWORD\" value=\"" +
           HtmlText(password) +
           "\">\n"
           "<input type=\"submit\" value=\"Login\" name=\"btnSubmit\">\n"
           "<input type=\"reset\" value=\"Reset\" name=\"btnReset\">\n"
           "</form>\n"
           "</body></html>\n";
}

} // namespace quillon
