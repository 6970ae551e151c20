#pragma once
// The bytes of a file upload as a browser would post the device's form: a request head and
// a multipart/form-data body of two parts, the file and the submit field "Apply", ending in
// one zero byte that the Content-Length counts.
#include <cstdint>
#include <string>

namespace quillon {

inline constexpr const char* kUploadBoundary = "---------------------------7d72d818540206";

struct UploadRequest
{
    std::string targetPath; // where the form posts
    std::string referer;    // the upgrade page's path
    std::string host;       // the device's address, without a port
    std::string fileField;
    std::string fileName; // without folder
    std::string submitField;
    std::uint64_t fileSize = 0;

    // The body: FilePartHead, the file, FilePartEnd, SubmitPartAndEnd.
    std::uint64_t ContentLength() const;
    std::string Head() const;
    std::string FilePartHead() const;
    static const char* FilePartEnd() { return "\r\n"; }
    // The submit part, the closing boundary and the terminating zero byte.
    std::string SubmitPartAndEnd() const;
};

} // namespace quillon
