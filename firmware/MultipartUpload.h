#pragma once
// Posting a file through a device's upload form over a TCP connection of its own, the way a
// browser submits the form. The file is streamed from disk in fixed-size chunks, so many
// uploads at once never hold a copy of the file each.
#include "app/Clock.h"
#include "cgi/CgiUrl.h"
#include "cgi/HttpGet.h"
#include "firmware/UploadForm.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quillon {

inline constexpr long kUploadConnectMs = 5000;
inline constexpr long kUploadAnswerMs = 600000;
inline constexpr std::size_t kUploadChunkBytes = 64 * 1024;

struct UploadReport
{
    // Just before the request goes out (the status "Uploading").
    std::function<void()> sending;
    // Bytes of the file sent so far, of its size: after every chunk.
    std::function<void(std::uint64_t sent, std::uint64_t total)> progress;
};

// One of the status ids: 508 when the device's first answer holds no error word; 522 (523
// for a configuration) when the file cannot be opened; 524 when no connection is made within
// 5 s; 525 when the answer holds "ERR", "err" or "Err", or the connection breaks while the
// request goes out; 526 when no answer comes within 600 s of the end of sending; 527 when the
// file changes its size while it is sent (the request would not match its Content-Length).
int SendUpload(const DeviceAccess& access, const std::string& address, UpdateKind kind,
               const std::string& file, const std::string& pagePath, const UploadForm& form, Clock& clock,
               const UploadReport& report);

} // namespace quillon
