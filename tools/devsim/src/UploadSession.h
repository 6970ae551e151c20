#pragma once

#include "FleetState.h"
#include "MultipartParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devsim {

// How the device answers an upload once its body is in.
struct UploadAnswer
{
    bool silent = false; // keep the connection and never answer
    std::string body;    // the answer's text
    bool reboot = false; // the device restarts once the answer is out
};

// One POST of a file through a device's upgrade form, read as it streams in: the target must
// be the form's action, the body multipart/form-data with the form's file field (with a file
// name) and its submit field "Apply", nothing else. What the upload does depends on the
// upgrade page served last: firmware and ISP images change the versions the device reports,
// a configuration becomes the device's configuration; then the device restarts.
class UploadSession
{
public:
    // With the fleet lock held.
    UploadSession(const Device& device, const DeviceRuntime& runtime, std::string target,
                  std::string_view contentType, std::optional<std::uint64_t> contentLength);

    void Feed(std::string_view bytes);
    // With the fleet lock held: carries the upload out and says how to answer.
    UploadAnswer Finish(Device& device, DeviceRuntime& runtime);
    // What came and what became of it, for the log: every upload is logged.
    std::string Summary() const;

private:
    std::string Check() const;
    void Apply(Device& device, DeviceRuntime& runtime, const std::string& version);

    std::string m_target;
    std::string m_word;
    std::string m_fileField;
    std::string m_submitField;
    UploadFault m_fault;
    std::optional<std::uint64_t> m_contentLength;
    std::uint64_t m_received = 0;
    std::optional<MultipartParser> m_parser;
    std::string m_refusal; // why the request was refused before its body was read
    std::string m_outcome;
};

} // namespace devsim
