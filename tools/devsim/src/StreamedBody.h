#pragma once

#include "Device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

struct MHD_Response;

namespace devsim {

// An answer body that libmicrohttpd asks for piece by piece, on the connection's own thread:
// the faults that break a body's framing or pace, and the chunked answer. It holds the real
// answer and a position, nothing more, however long it runs; a wait in it never holds the
// fleet's lock and ends when the client hangs up or devsim stops.
//
//   CloseMidAnswer  Content-Length of the whole body; half of it, then the connection closes
//   Trickle         the body, one byte a second
//   Endless         chunked: the body, then filler lines for ever
//   WrongLength     Content-Length twice the body's; the body, then silence on an open connection
//   Chunked         the body in chunks of a few bytes
class StreamedBody
{
public:
    // label names the device and request in the verbose log line written when the body ends.
    StreamedBody(HttpMode mode, std::string body, int clientFd, int stopEvent, std::string label,
                 bool verbose);
    ~StreamedBody();
    StreamedBody(const StreamedBody&) = delete;
    StreamedBody& operator=(const StreamedBody&) = delete;

    // A response that reads from body, which it then owns; nullptr when libmicrohttpd had no room.
    static MHD_Response* CreateResponse(std::unique_ptr<StreamedBody> body);

    static constexpr std::size_t kChunkSize = 7;
    static constexpr const char* kFiller = "# padding\n";

private:
    static ssize_t ReadCallback(void* cls, uint64_t pos, char* buffer, std::size_t max);
    static void FreeCallback(void* cls);
    ssize_t Read(uint64_t pos, char* buffer, std::size_t max);
    uint64_t DeclaredSize() const;

    HttpMode m_mode;
    std::string m_body;
    int m_clientFd;
    int m_stopEvent;
    std::string m_label;
    bool m_verbose;
    uint64_t m_sent = 0;
};

} // namespace devsim
