// Any upgrade page a device serves, read for its upload form.
#include "firmware/UploadForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quillon::ParseUploadForm(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
