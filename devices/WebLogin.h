#pragma once
// Opening a device's own web page already logged in. Recorders (the addresses of the URL
// login set) take the credentials in the URL's fragment; every other device takes a login
// form posted to its configuration page.
#include <string>
#include <string_view>

namespace quillon {

// "http://address:port/index.html#name="account"&authenticate="token"", the token being
// the Base64 of "account:password".
std::string UrlLoginAddress(std::string_view address, int port, std::string_view account,
                            std::string_view password);

// Where the login form posts: the device's configuration page.
std::string FormLoginAction(std::string_view address, int port);

// A page that holds the login form (multipart POST of LOGIN_ACCOUNT and LOGIN_PASSWORD to
// the device) and submits it as soon as the browser has loaded it. Every value is written
// as HTML text, so no account or password can change the page.
std::string FormLoginPage(std::string_view address, int port, std::string_view account,
                          std::string_view password);

} // namespace quillon
