/*
 * Reads a device's upgrade page and pulls out the form's action and the names of its file and
 * submit inputs, which the upload then uses. Matching is plain, case-sensitive text search, not
 * HTML parsing.
 */
#include "firmware/UploadForm.h"

#include "devices/TaskStatus.h"

namespace quillon {
namespace {

// The text from `from` up to the next double quote (to the end when there is none).
std::string QuotedValue(std::string_view page, std::size_t from)
{
    const std::size_t end = page.find('"', from);
    return std::string(
        page.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

// The name="..." value of the first input that begins with `input`.
std::string InputName(std::string_view page, std::string_view input)
{
    // The name is the first name=" found at or after the tag, searching to the end of the page.
    const std::size_t at = page.find(input);
    if (at == std::string_view::npos)
        return {};
    constexpr std::string_view kName = "name=\"";
    const std::size_t name = page.find(kName, at);
    return name == std::string_view::npos ? std::string() : QuotedValue(page, name + kName.size());
}

} // namespace

UploadForm ParseUploadForm(std::string_view page)
{
    // Only the first kReplyBufferSize - 1 bytes of the page are searched.
    page = page.substr(0, kReplyBufferSize - 1);
    UploadForm form;
    constexpr std::string_view kAction = "action=\"";
    const std::size_t action = page.find(kAction);
    form.targetPath =
        "/cgi-bin/" +
        (action == std::string_view::npos ? std::string() : QuotedValue(page, action + kAction.size()));
    form.fileField = InputName(page, "<input type=\"FILE\"");
    form.submitField = InputName(page, "<input type=\"submit\"");
    return form;
}

int ReadUploadForm(const DeviceAccess& access, const std::string& address, const std::string& pagePath,
                   UploadForm& form, Clock& clock)
{
    const HttpReply reply =
        HttpGet(access, address, pagePath, kReplyBufferSize, clock.TimeoutMs(kCgiTimeoutMs));
    // A failed fetch leaves an empty form, so the field check below reports failure; the target
    // path is not checked.
    form = reply.result > 0 ? ParseUploadForm(reply.body) : UploadForm{};
    return form.fileField.empty() || form.submitField.empty() ? TaskStatus::UpgradeFail : TaskStatus::Success;
}

} // namespace quillon
