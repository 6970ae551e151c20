/*
 * Cuts a text to its first line, then to the buffer's UTF-16 room; a zero-size buffer gives an
 * empty text.
 */
#include "app/FieldText.h"

#include "app/DeviceText.h"

namespace quillon {

std::string FieldText(std::string_view text, std::size_t bufferChars)
{
    text = text.substr(0, text.find_first_of("\r\n"));
    return CutToUtf16Units(text, bufferChars == 0 ? 0 : bufferChars - 1);
}

} // namespace quillon
