#pragma once
#include <string>
#include <string_view>

namespace quillon {

// A text as HTML (or inline SVG) text or attribute value: &, <, >, " and ' become
// references, so no text a device or a user gave can open an element or end an attribute.
std::string HtmlText(std::string_view text);

} // namespace quillon
