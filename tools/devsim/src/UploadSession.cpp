/*
 * Checks and carries out one file upload through a device's upgrade form while its body streams
 * in. The constructor copies the target, the last page's word, the form's field names and the
 * upload fault, then either records a refusal or builds a multipart parser. Feed counts every byte
 * and hands it to the parser when there is one. Finish closes the parser, runs Check, and then
 * refuses, plays the fault or calls Apply to change the device and ask for a restart; Summary
 * formats the same state for the log.
 */
#include "UploadSession.h"

#include "DiscoveryWire.h"

#include <cstdio>

namespace devsim {
namespace {

// A configuration is kept whole; firmware images only as a digest.
constexpr std::size_t kMaxConfiguration = 1 << 20;
// Enough of any other part to check the submit field's value.
constexpr std::size_t kKeptOfOtherParts = 64;
// Compared byte for byte with the start of Content-Type, so other spacing or case is refused;
// everything after it is the boundary.
constexpr std::string_view kBoundaryPrefix = "multipart/form-data; boundary=";

// Cuts at the last dot only: "K3-V2.1.5.bin" gives "K3-V2.1.5", but "K3-V2.1.5" with no extension
// gives "K3-V2.1"; a name without a dot stays whole.
std::string BaseName(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// A backup file as the device stores it again: without its "#INFO," line, with bare line feeds.
std::string StoredConfiguration(std::string_view text)
{
    // A "#INFO," line without a line feed takes the whole text with it, leaving an empty
    // configuration.
    if (text.substr(0, 6) == "#INFO,") {
        const std::size_t end = text.find('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    std::string stored;
    // Only a carriage return directly before a line feed is dropped: "a\r\nb\r" is stored as
    // "a\nb\r".
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            stored += text[i];
    return stored;
}

// The 4- and 16-channel encoders take the 8-channel family's images and report their own platform.
std::string OwnPlatform(const std::string& current, std::string version)
{
    // Example: current "R5K-110-K3" and image "R9K-200-K3-V1.1" report "R5K-200-K3-V1.1"; any
    // other pair returns the image's version unchanged.
    const std::string platform = current.substr(0, 4);
    if ((platform == "R5K-" || platform == "RHK-") && version.compare(0, 4, "R9K-") == 0)
        version.replace(0, 4, platform);
    return version;
}

// The fifth character becomes 'F' ("ABCD-X" gives "ABCDFX"); names of four characters or fewer are
// kept.
std::string IspFirmwareOfImage(std::string name)
{
    if (name.size() > 4)
        name[4] = 'F';
    return name;
}

} // namespace

UploadSession::UploadSession(const Device& device, const DeviceRuntime& runtime, std::string target,
                             std::string_view contentType, std::optional<std::uint64_t> contentLength)
    : m_target(std::move(target)), m_word(runtime.update.pageWord), m_fileField(device.update.fileField),
      m_submitField(device.update.submitField), m_fault(device.update.fault), m_contentLength(contentLength)
{
    // Only the first failing condition is kept, in this order; any refusal means no parser. A
    // configuration keeps one byte more than its limit of each part, other uploads just enough to
    // compare the submit value.
    if (m_target != "/cgi-bin/" + device.update.formAction)
        m_refusal =
            "posted to " + m_target + ", not to the form's action /cgi-bin/" + device.update.formAction;
    else if (contentType.substr(0, kBoundaryPrefix.size()) != kBoundaryPrefix ||
             contentType.size() == kBoundaryPrefix.size())
        m_refusal =
            "Content-Type \"" + std::string(contentType) + "\" is not multipart/form-data with a boundary";
    else if (!m_contentLength)
        m_refusal = "no Content-Length";
    else
        m_parser.emplace(std::string(contentType.substr(kBoundaryPrefix.size())),
                         m_word == "CONFIG_SET" ? kMaxConfiguration + 1 : kKeptOfOtherParts);
}

void UploadSession::Feed(std::string_view bytes)
{
    // Counted even without a parser, so a refused request still logs how many bytes came.
    m_received += bytes.size();
    if (m_parser)
        m_parser->Feed(bytes);
}

// The empty string accepts the upload. The parser is dereferenced only after the refusal check,
// because the constructor sets exactly one of the two.
std::string UploadSession::Check() const
{
    if (!m_refusal.empty())
        return m_refusal;
    if (!m_parser->Fault().empty())
        return m_parser->Fault();
    if (m_contentLength != m_received)
        return "Content-Length " + std::to_string(*m_contentLength) + " but " + std::to_string(m_received) +
               " bytes came";
    const std::vector<MultipartParser::Part>& parts = m_parser->Parts();
    if (parts.size() != 2)
        return "the form has 2 fields, the body " + std::to_string(parts.size()) + " parts";
    if (parts[0].name != m_fileField || !parts[0].filename || parts[0].filename->empty())
        return "the first part is not the file field \"" + m_fileField + "\" with a file name";
    if (parts[1].name != m_submitField || parts[1].filename || parts[1].kept != "Apply")
        return "the second part is not the submit field \"" + m_submitField + "\" with the value Apply";
    if (m_word.empty())
        return "no upgrade page was opened before the upload";
    if (m_word == "CONFIG_SET" && parts[0].size > kMaxConfiguration)
        return "a configuration of " + std::to_string(parts[0].size) + " bytes is too large";
    return {};
}

// With the WrongVersion fault the new value is the fleet's versionAfter, or the unchanged field
// when that is empty. CONFIG_SET replaces index 0, the device's own text, never a channel's; an
// unknown word changes nothing.
void UploadSession::Apply(Device& device, DeviceRuntime& runtime, const std::string& version)
{
    const MultipartParser::Part& file = m_parser->Parts()[0];
    const bool wrong = m_fault == UploadFault::WrongVersion;
    auto next = [&](const std::string& current) {
        return wrong ? (device.update.versionAfter.empty() ? current : device.update.versionAfter) : version;
    };
    if (m_word == "FIRMWARE")
        device.firmware = OwnPlatform(device.firmware, next(device.firmware));
    else if (m_word == "ISP_IMAGE")
        device.ispFirmware = IspFirmwareOfImage(next(device.ispFirmware));
    else if (m_word == "ISP_FIRMWARE")
        device.ispFirmware = next(device.ispFirmware);
    else if (m_word == "ISP_DEV")
        device.update.ispResource = next(device.update.ispResource);
    else if (m_word == "ISP_HARDWARE")
        device.update.ispHardware = next(device.update.ispHardware);
    else if (m_word == "CONFIG_SET")
        runtime.update.config[0] = StoredConfiguration(file.kept);
    if (m_fault == UploadFault::NeverBack)
        device.rebootNeverReturns = true;
}

// The parser is finished first so Check sees the last part complete. Silent and Error answer
// without Apply or restart; only other fault values reach Apply.
UploadAnswer UploadSession::Finish(Device& device, DeviceRuntime& runtime)
{
    if (m_parser)
        m_parser->Finish();
    std::string fault = Check();
    if (!fault.empty()) {
        m_outcome = "refused: " + fault;
        return {false, "<html><body>Upload Error: " + fault + "</body></html>\n", false};
    }
    const std::string version = BaseName(*m_parser->Parts()[0].filename);
    // Recorders skip this check; for others the file's base name must fit the discovery answer's
    // firmware field.
    if (m_word == "FIRMWARE" && device.kind != DeviceKind::Recorder &&
        version.size() > FindTextField("firmware")->Capacity()) {
        m_outcome = "refused: the image name is too long for a version";
        return {false, "<html><body>Upload Error: the image name is too long</body></html>\n", false};
    }
    switch (m_fault) {
    case UploadFault::Silent:
        m_outcome = "taken, never answered (fault)";
        return {true, "", false};
    case UploadFault::Error:
        m_outcome = "answered with an error (fault)";
        return {false, "<html><body>Upload Error: the device refused the image</body></html>\n", false};
    default:
        break;
    }
    Apply(device, runtime, version);
    m_outcome = "accepted, restarting";
    return {false, "<html><body>Update accepted. The device restarts now.</body></html>\n", true};
}

// Before Finish the outcome is still empty. The 17-byte buffer holds sixteen hex digits and the
// terminating zero.
std::string UploadSession::Summary() const
{
    std::string text = "POST " + m_target + " " + (m_word.empty() ? "-" : m_word) + " content-length " +
                       (m_contentLength ? std::to_string(*m_contentLength) : "-") + " received " +
                       std::to_string(m_received);
    if (m_parser) {
        for (const MultipartParser::Part& part : m_parser->Parts()) {
            char digest[17];
            std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(part.digest));
            text += " part \"" + part.name + "\"" +
                    (part.filename ? " file \"" + *part.filename + "\"" : "") + " bytes " +
                    std::to_string(part.size) + " fnv1a64 " + digest;
        }
        text += " epilogue " + std::to_string(m_parser->EpilogueBytes());
    }
    return text + " -> " + m_outcome;
}

} // namespace devsim
