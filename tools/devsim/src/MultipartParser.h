#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

// A multipart/form-data body read strictly as it streams in, chunk by chunk, never held
// whole: it starts with the first delimiter (no preamble), each part has a Content-Disposition
// "form-data" header with a name (a file part also a filename) and at most a Content-Type
// header besides, every line ends with CR LF, and the closing delimiter ends the parts. Bytes
// after it (the epilogue) are counted, not read. The first fault stops the parser and is kept
// as a sentence.
class MultipartParser
{
public:
    struct Part
    {
        std::string name;
        std::optional<std::string> filename;
        std::string contentType;
        std::uint64_t size = 0;
        std::uint64_t digest = 0xcbf29ce484222325; // FNV-1a 64 of the content
        std::string kept;                          // the content's first bytes (up to the keep limit)
    };

    // keepBytes: how much of each part's content is kept in Part::kept.
    MultipartParser(std::string boundary, std::size_t keepBytes);

    // False once the body broke the format.
    bool Feed(std::string_view bytes);
    // At the end of the body: false when it ended before the closing delimiter.
    bool Finish();

    const std::string& Fault() const { return m_fault; }
    const std::vector<Part>& Parts() const { return m_parts; }
    std::uint64_t EpilogueBytes() const { return m_epilogue; }

private:
    enum class State
    {
        FirstDelimiter,
        Headers,
        Content,
        AfterDelimiter,
        CloseLine,
        Epilogue,
        Failed
    };

    bool Fail(std::string fault);
    bool ParseHeaders(std::string_view block);
    void Content(std::string_view bytes);

    std::string m_delimiter; // "\r\n--" + boundary: what ends a part's content
    std::size_t m_keep;
    State m_state = State::FirstDelimiter;
    std::string m_pending;
    std::vector<Part> m_parts;
    std::uint64_t m_epilogue = 0;
    std::string m_fault;
};

} // namespace devsim
