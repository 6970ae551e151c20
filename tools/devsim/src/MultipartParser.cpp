/*
 * Parses a multipart/form-data body incrementally with a state machine. Feed appends each chunk to
 * a pending buffer and loops, letting the current state consume what it can and returning true
 * whenever more bytes are needed. A complete header block becomes a new Part in ParseHeaders.
 * Content bytes go through Content, which updates the part's size, digest and kept prefix without
 * storing the rest. Any fault goes through Fail, which stops the parser for good. Finish must be
 * called after the last chunk to catch a body cut short.
 */
#include "MultipartParser.h"

#include <algorithm>
#include <cctype>

namespace devsim {
namespace {

constexpr std::size_t kMaxHeaderBlock = 8192;

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The value of `key="..."` among the parameters of a header value.
std::optional<std::string> Parameter(std::string_view value, std::string_view key)
{
    // The leading "; " anchors the match to a whole parameter name. In `form-data; name="a";
    // filename="b"`, the key name matches only `; name="` and never the tail of `; filename="`.
    const std::string wanted = "; " + std::string(key) + "=\"";
    const std::size_t at = value.find(wanted);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t start = at + wanted.size();
    const std::size_t end = value.find('"', start);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(value.substr(start, end - start));
}

} // namespace

MultipartParser::MultipartParser(std::string boundary, std::size_t keepBytes)
    : m_delimiter("\r\n--" + boundary), m_keep(keepBytes)
{
}

bool MultipartParser::Fail(std::string fault)
{
    m_state = State::Failed;
    m_fault = std::move(fault);
    m_pending.clear();
    return false;
}

void MultipartParser::Content(std::string_view bytes)
{
    // Only called once ParseHeaders has pushed a part, so m_parts is never empty here.
    Part& part = m_parts.back();
    part.size += bytes.size();
    for (const char c : bytes) {
        // FNV-1a step: xor the byte in, then multiply by the 64-bit FNV prime, with wrap-around on
        // overflow.
        part.digest ^= static_cast<unsigned char>(c);
        part.digest *= 0x100000001b3;
    }
    // Keeps only up to m_keep bytes across all chunks of a part; later chunks add nothing once the
    // limit is reached.
    if (part.kept.size() < m_keep)
        part.kept.append(bytes.substr(0, m_keep - part.kept.size()));
}

bool MultipartParser::ParseHeaders(std::string_view block)
{
    Part part;
    bool disposition = false;
    while (!block.empty()) {
        const std::size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
        // The block was split on CR LF, so a CR or LF still left in a line is a bare one.
        if (line.find_first_of("\r\n") != std::string_view::npos)
            return Fail("a part header line does not end with CR LF");
        const std::size_t colon = line.find(':');
        // Requires exactly ": " after the name; "Name:value" and a line with nothing after the
        // colon both fail.
        if (colon == std::string_view::npos || colon + 1 >= line.size() || line[colon + 1] != ' ')
            return Fail("part header line \"" + std::string(line) + "\" is not \"Name: value\"");
        const std::string name = Lower(line.substr(0, colon));
        const std::string_view value = line.substr(colon + 2);
        if (name == "content-disposition") {
            if (disposition)
                return Fail("a part has two Content-Disposition headers");
            disposition = true;
            if (value.substr(0, 9) != "form-data")
                return Fail("Content-Disposition is \"" + std::string(value) + "\", not form-data");
            const auto fieldName = Parameter(value, "name");
            if (!fieldName || fieldName->empty())
                return Fail("a part's Content-Disposition has no name");
            part.name = *fieldName;
            // filename stays empty when the parameter is absent, which marks the part as a
            // non-file field.
            part.filename = Parameter(value, "filename");
        } else if (name == "content-type") {
            part.contentType = std::string(value);
        } else {
            return Fail("unexpected part header \"" + std::string(line) + "\"");
        }
    }
    if (!disposition)
        return Fail("a part has no Content-Disposition header");
    m_parts.push_back(std::move(part));
    return true;
}

bool MultipartParser::Feed(std::string_view bytes)
{
    if (m_state == State::Failed)
        return false;
    if (m_state == State::Epilogue) {
        m_epilogue += bytes.size();
        return true;
    }
    m_pending.append(bytes);
    for (;;) {
        switch (m_state) {
        case State::FirstDelimiter: {
            // The first delimiter has no CR LF before it, and ends its line.
            const std::string first = m_delimiter.substr(2) + "\r\n";
            const std::size_t have = std::min(m_pending.size(), first.size());
            if (m_pending.compare(0, have, first, 0, have) != 0)
                return Fail("the body does not start with the boundary line");
            if (have < first.size())
                return true;
            m_pending.erase(0, first.size());
            m_state = State::Headers;
            break;
        }
        case State::Headers: {
            const std::size_t end = m_pending.find("\r\n\r\n");
            if (end == std::string::npos) {
                // Without the blank line, the pending buffer is capped so that a header block with
                // no end cannot grow it without bound.
                if (m_pending.size() > kMaxHeaderBlock)
                    return Fail("a part's headers run longer than " + std::to_string(kMaxHeaderBlock) +
                                " bytes");
                return true;
            }
            if (!ParseHeaders(std::string_view(m_pending).substr(0, end)))
                return false;
            m_pending.erase(0, end + 4);
            m_state = State::Content;
            break;
        }
        case State::Content: {
            const std::size_t at = m_pending.find(m_delimiter);
            if (at == std::string::npos) {
                // Keep what could still be the start of a delimiter.
                const std::size_t safe =
                    m_pending.size() >= m_delimiter.size() ? m_pending.size() - (m_delimiter.size() - 1) : 0;
                Content(std::string_view(m_pending).substr(0, safe));
                m_pending.erase(0, safe);
                return true;
            }
            Content(std::string_view(m_pending).substr(0, at));
            m_pending.erase(0, at + m_delimiter.size());
            m_state = State::AfterDelimiter;
            break;
        }
        case State::AfterDelimiter:
            if (m_pending.size() < 2)
                return true;
            if (m_pending.compare(0, 2, "\r\n") == 0) {
                m_state = State::Headers;
            } else if (m_pending.compare(0, 2, "--") == 0) {
                m_state = State::CloseLine;
            } else {
                return Fail("a boundary is followed by neither CR LF nor \"--\"");
            }
            m_pending.erase(0, 2);
            break;
        case State::CloseLine:
            if (m_pending.size() < 2)
                return true;
            if (m_pending.compare(0, 2, "\r\n") != 0)
                return Fail("the closing boundary does not end its line with CR LF");
            // Whatever followed the closing line in this chunk starts the epilogue count. Later
            // chunks are added to it at the top of Feed.
            m_epilogue = m_pending.size() - 2;
            m_pending.clear();
            m_state = State::Epilogue;
            return true;
        case State::Epilogue:
        case State::Failed:
            return m_state == State::Epilogue;
        }
    }
}

bool MultipartParser::Finish()
{
    if (m_state == State::Failed)
        return false;
    // Any state other than Epilogue means the closing delimiter was never seen, including a body
    // with no bytes at all.
    if (m_state != State::Epilogue)
        return Fail("the body ended before the closing boundary");
    return true;
}

} // namespace devsim
