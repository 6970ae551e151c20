#pragma once

#include "DigestAuth.h"
#include "FleetState.h"
#include "Lifecycle.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace devsim {

// The devices' web servers: one libmicrohttpd daemon (a thread per connection) for the whole fleet.
//
// Each serving device has a listening socket of its own on its address and HTTP port, so a device
// that is switched off, rebooting or without a web server refuses connections as a real one does
// (a socket on 0.0.0.0 would accept them for every address). One accept thread takes the
// connections of all listening sockets and hands them to the daemon; each request is answered by
// the device that serves at the connection's local address and port (getsockname), looked up when
// the request arrives. A slow or silent device holds only its own connection's thread.
class HttpServer
{
public:
    HttpServer(FleetState& state, Lifecycle& lifecycle, bool verbose);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts the daemon and opens the listening sockets of every serving device. Throws
    // std::runtime_error when one cannot be opened.
    void Start();

    // Opens and closes listening sockets to match the devices that serve now. Thread-safe; a
    // socket that cannot be opened is reported on standard error (and returned).
    std::vector<std::string> Reconcile();

    // Ends every waiting answer, closes the sockets and stops the daemon.
    void Stop();

    // libmicrohttpd's callbacks.
    int HandleRequest(MHD_Connection* connection, const char* method, void** context);
    void RequestDone(void* context);
    // The next piece of an upload's body (context: the request's), or, when none is left, its answer.
    int ContinueUpload(MHD_Connection* connection, void* context, const char* data, size_t* size);

private:
    struct Listener
    {
        int fd;
        uint64_t id;
    };

    void AcceptLoop();
    // A connection to a device whose web server answers garbage goes to a short-lived writer
    // thread instead of the daemon; true when it did (the connection is no longer ours).
    bool HandOffToGarbageWriter(int fd);
    void WriteGarbage(int fd, std::size_t index, Endpoint endpoint);

    FleetState& m_state;
    Lifecycle& m_lifecycle;
    bool m_verbose;

    MHD_Daemon* m_daemon = nullptr;
    int m_epoll = -1;
    int m_stopEvent = -1; // readable once stopping: wakes the accept thread and waiting answers
    std::thread m_acceptThread;
    DigestAuth m_digest;

    std::mutex m_reconcileMutex; // one reconcile at a time, in order; guards m_stopping
    bool m_stopping = false;
    std::mutex m_listenMutex; // guards the listeners against the accept thread
    std::map<Endpoint, Listener> m_listeners;
    std::unordered_map<uint64_t, int> m_fdById;
    uint64_t m_nextId = 1;

    std::mutex m_garbageMutex; // guards m_garbageWriters
    std::condition_variable m_garbageDone;
    int m_garbageWriters = 0; // running writer threads; Stop waits for them
};

} // namespace devsim
