/*
 * Feeds fault and chunked answer bodies to libmicrohttpd through its content-reader callback.
 * CreateResponse gives the StreamedBody to the response, which calls ReadCallback for each piece
 * and FreeCallback once at the end. ReadCallback adds each positive count to m_sent, which the
 * destructor logs. DeclaredSize sets the length the headers promise, and Read decides, per mode,
 * what to hand over at each position.
 */
#include "StreamedBody.h"

#include "ClientWait.h"

#include <microhttpd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace devsim {

namespace {

constexpr std::size_t kEndlessPiece = 4096; // bytes handed over per call, filler included
constexpr int kTrickleGapMs = 1000;

} // namespace

StreamedBody::StreamedBody(HttpMode mode, std::string body, int clientFd, int stopEvent, std::string label,
                           bool verbose)
    : m_mode(mode), m_body(std::move(body)), m_clientFd(clientFd), m_stopEvent(stopEvent),
      m_label(std::move(label)), m_verbose(verbose)
{
}

StreamedBody::~StreamedBody()
{
    if (m_verbose)
        std::fprintf(stderr, "devsim: http %s: body ended after %llu bytes\n", m_label.c_str(),
                     static_cast<unsigned long long>(m_sent));
}

MHD_Response* StreamedBody::CreateResponse(std::unique_ptr<StreamedBody> body)
{
    const uint64_t size = body->DeclaredSize();
    MHD_Response* response = MHD_create_response_from_callback(
        size, kEndlessPiece, &StreamedBody::ReadCallback, body.get(), &StreamedBody::FreeCallback);
    if (!response)
        return nullptr;
    // Released only after the response exists: on failure the unique_ptr still frees the body, and
    // after success FreeCallback deletes it.
    body.release(); // the response frees it
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    return response;
}

uint64_t StreamedBody::DeclaredSize() const
{
    switch (m_mode) {
    case HttpMode::Endless:
    case HttpMode::Chunked:
        return MHD_SIZE_UNKNOWN; // chunked transfer encoding for an HTTP/1.1 client
    case HttpMode::WrongLength:
        // Promises twice the body, e.g. 200 for a 100-byte body, so the client waits for bytes
        // that Read never sends.
        return 2 * static_cast<uint64_t>(m_body.size());
    default:
        return m_body.size();
    }
}

ssize_t StreamedBody::ReadCallback(void* cls, uint64_t pos, char* buffer, std::size_t max)
{
    auto* body = static_cast<StreamedBody*>(cls);
    const ssize_t n = body->Read(pos, buffer, max);
    if (n > 0)
        body->m_sent += static_cast<uint64_t>(n);
    return n;
}

void StreamedBody::FreeCallback(void* cls)
{
    delete static_cast<StreamedBody*>(cls);
}

ssize_t StreamedBody::Read(uint64_t pos, char* buffer, std::size_t max)
{
    const uint64_t size = m_body.size();
    auto copyBody = [&](std::size_t limit) {
        // At most the rest of the body, the caller's room and the mode's limit: with 10 bytes
        // left, max 4096 and limit 7, it copies 7.
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>({size - pos, max, limit}));
        std::memcpy(buffer, m_body.data() + pos, n);
        return static_cast<ssize_t>(n);
    };
    switch (m_mode) {
    // Only the first half is offered, size/2 rounded down, e.g. 5 of 11 bytes. The next call, at
    // the half, ends with an error, so the connection closes short of its Content-Length.
    case HttpMode::CloseMidAnswer:
        // Whatever was handed over before is on the wire when this is asked again.
        return pos < size / 2 ? copyBody(static_cast<std::size_t>(size / 2 - pos))
                              : MHD_CONTENT_READER_END_WITH_ERROR;
    case HttpMode::Trickle:
        if (pos >= size)
            return MHD_CONTENT_READER_END_OF_STREAM;
        // The first byte goes out at once and each later one waits a second; a client that left,
        // or a stop, ends the body with an error.
        if (pos > 0 && !WaitWhileConnected(m_clientFd, m_stopEvent, kTrickleGapMs))
            return MHD_CONTENT_READER_END_WITH_ERROR;
        return copyBody(1);
    case HttpMode::WrongLength:
        if (pos < size)
            return copyBody(max);
        // The promised rest never comes: hold the connection until the client gives up.
        WaitWhileConnected(m_clientFd, m_stopEvent, -1);
        return MHD_CONTENT_READER_END_WITH_ERROR;
    case HttpMode::Chunked:
        return pos < size ? copyBody(kChunkSize) : MHD_CONTENT_READER_END_OF_STREAM;
    case HttpMode::Endless: {
        if (ClientGoneOrStopping(m_clientFd, m_stopEvent))
            return MHD_CONTENT_READER_END_WITH_ERROR;
        if (pos < size)
            return copyBody(kEndlessPiece);
        // Filler lines, continuing where the last piece left off.
        const std::size_t fillerLength = std::strlen(kFiller);
        // Resumes the filler from the filler bytes already sent: with the 10-byte filler and 4096
        // filler bytes sent, it starts at offset 6.
        std::size_t offset = static_cast<std::size_t>((pos - size) % fillerLength);
        const std::size_t n = std::min(max, kEndlessPiece);
        for (std::size_t i = 0; i < n; ++i) {
            buffer[i] = kFiller[offset];
            offset = (offset + 1) % fillerLength;
        }
        return static_cast<ssize_t>(n);
    }
    default:
        return pos < size ? copyBody(max) : MHD_CONTENT_READER_END_OF_STREAM;
    }
}

} // namespace devsim
