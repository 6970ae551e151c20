/*
 * Builds the upload's head and body parts from one set of fields, so the Content-Length in the
 * head is computed from the same strings that are sent.
 */
#include "firmware/UploadRequest.h"

namespace quillon {
namespace {

// Each part begins with "--" and the boundary, as multipart bodies require.
const std::string kDelimiter = std::string("--") + kUploadBoundary;

} // namespace

std::uint64_t UploadRequest::ContentLength() const
{
    // The 2 is FilePartEnd's CRLF; the size of SubmitPartAndEnd already includes its zero byte.
    return FilePartHead().size() + fileSize + 2 + SubmitPartAndEnd().size();
}

std::string UploadRequest::Head() const
{
    return "POST " + targetPath + " HTTP/1.1\r\nAccept: .\r\nReferer: " + referer +
           "\r\nAccept-Language: en-us\r\nContent-Type: multipart/form-data; boundary=" + kUploadBoundary +
           "\r\nUser-Agent: ZYLO\r\nHost: " + host +
           "\r\nContent-Length: " + std::to_string(ContentLength()) +
           "\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n";
}

std::string UploadRequest::FilePartHead() const
{
    return kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + fileField + "\"; filename=\"" +
           fileName + "\"\r\nContent-Type: application/x-gzip-compressed\r\n\r\n";
}

std::string UploadRequest::SubmitPartAndEnd() const
{
    std::string text = kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + submitField +
                       "\"\r\n\r\nApply\r\n" + kDelimiter + "--\r\n";
    // The zero byte is part of the string, so size() and ContentLength count it.
    text.push_back('\0');
    return text;
}

} // namespace quillon
