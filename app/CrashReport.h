#pragma once
#include <csignal>
#include <cstddef>

namespace quillon {

// The crash report is written here, relative to the process's current directory at the
// time of the crash.
inline constexpr const char* kCrashReportFileName = "debugdmp.dmp";

// Installs the crash handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP and
// SIGSYS. On the first of these signals it writes a plain-text report to
// kCrashReportFileName (program, signal, fault address, thread, time, backtrace, memory
// map), then lets the signal's default handling end the process, so it still dies by that
// signal and dumps core where the system is set to. At most one report is written per run:
// a second crash, on another thread or inside the handler, writes nothing. If the file
// cannot be created nothing is written and nothing is said.
//
// Call it from the main thread at start, before other threads exist; later calls do
// nothing. It gives the calling thread an alternate signal stack, so that a stack overflow
// on that thread is reported too. Alternate stacks belong to one thread each: a stack
// overflow on any other thread kills the process without a report, unless that thread
// holds a CrashReportThreadStack.
void InstallCrashHandler();

// Gives the calling thread an alternate signal stack for the lifetime of the object, so
// that a stack overflow on that thread is reported as well. Create it at the top of the
// thread's function and let it end there, on the same thread; the thread's previous
// alternate stack, if any, is put back then. If no stack can be had, the object does
// nothing.
class CrashReportThreadStack
{
public:
    CrashReportThreadStack();
    ~CrashReportThreadStack();
    CrashReportThreadStack(const CrashReportThreadStack&) = delete;
    CrashReportThreadStack& operator=(const CrashReportThreadStack&) = delete;

private:
    void* m_mapping = nullptr;
    std::size_t m_mappingSize = 0;
    stack_t m_previous{};
};

} // namespace quillon
