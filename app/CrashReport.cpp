#include "app/CrashReport.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

// Everything reached from OnCrash runs inside a signal handler, after an arbitrary fault:
// it may only make async-signal-safe calls (no malloc, no stdio, no streams, no locks) and
// touch memory that was set up before the crash.

namespace quillon {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int kMaxFrames = 128;
// Room for the handler itself: backtrace() and backtrace_symbols_fd() go through the
// unwinder and the dynamic loader, which want far more than MINSIGSTKSZ.
constexpr std::size_t kSignalStackSize = 256 * 1024;

// 0 until the first crash, then the id of the thread that writes the report.
std::atomic<pid_t> g_reportingThread{0};
std::atomic<bool> g_reportDone{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handler may only use lock-free atomics");

// Taken at install time: in the handler there is no safe way to find them.
char g_programName[256] = "program";
char g_executable[4096] = "";

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "unknown signal";
    }
}

// What the kernel says about the cause; nullptr when the code means nothing to us.
const char* CodeName(int signal, int code)
{
    switch (code) {
    case SI_USER:
        return "sent by kill";
    case SI_TKILL:
        return "sent by tkill";
    case SI_QUEUE:
        return "sent by sigqueue";
    default:
        break;
    }
    switch (signal) {
    case SIGSEGV:
        if (code == SEGV_MAPERR)
            return "address not mapped";
        if (code == SEGV_ACCERR)
            return "access not permitted";
        break;
    case SIGBUS:
        if (code == BUS_ADRALN)
            return "misaligned address";
        if (code == BUS_ADRERR)
            return "address does not exist";
        if (code == BUS_OBJERR)
            return "hardware error";
        break;
    case SIGFPE:
        if (code == FPE_INTDIV)
            return "integer division by zero";
        if (code == FPE_INTOVF)
            return "integer overflow";
        if (code == FPE_FLTDIV)
            return "floating-point division by zero";
        if (code == FPE_FLTINV)
            return "invalid floating-point operation";
        break;
    case SIGILL:
        if (code == ILL_ILLOPC)
            return "illegal opcode";
        if (code == ILL_PRVOPC)
            return "privileged opcode";
        break;
    case SIGTRAP:
        if (code == TRAP_BRKPT)
            return "breakpoint";
        if (code == TRAP_TRACE)
            return "trace trap";
        break;
    default:
        break;
    }
    return nullptr;
}

// Writes everything, retrying after interruptions and short writes; gives up for good at
// the first error (a full disk must not make the handler spin).
class ReportWriter
{
public:
    explicit ReportWriter(int fd) : m_fd(fd) {}
    ~ReportWriter() { Flush(); }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    ReportWriter& Text(const char* text)
    {
        while (*text != '\0')
            Char(*text++);
        return *this;
    }
    ReportWriter& Char(char c)
    {
        if (m_used == sizeof(m_buffer))
            Flush();
        m_buffer[m_used++] = c;
        return *this;
    }
    ReportWriter& Decimal(std::uint64_t value, int minDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < static_cast<int>(sizeof(digits)));
        while (count < minDigits && count < static_cast<int>(sizeof(digits)))
            digits[count++] = '0';
        while (count > 0)
            Char(digits[--count]);
        return *this;
    }
    ReportWriter& SignedDecimal(std::int64_t value)
    {
        if (value < 0) {
            Char('-');
            return Decimal(0 - static_cast<std::uint64_t>(value));
        }
        return Decimal(static_cast<std::uint64_t>(value));
    }
    // "0x" and all sixteen digits, so that addresses line up.
    ReportWriter& Address(std::uintptr_t value)
    {
        Text("0x");
        for (int shift = static_cast<int>(sizeof(value) * 8) - 4; shift >= 0; shift -= 4)
            Char("0123456789abcdef"[(value >> shift) & 0xf]);
        return *this;
    }
    void Flush()
    {
        WriteAll(m_buffer, m_used);
        m_used = 0;
    }
    // Copies a file into the report as it is, through the same descriptor.
    void CopyFile(const char* path)
    {
        Flush();
        const int source = open(path, O_RDONLY | O_CLOEXEC);
        if (source < 0) {
            Text("(cannot be read)\n");
            return;
        }
        for (;;) {
            const ssize_t got = read(source, m_buffer, sizeof(m_buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            WriteAll(m_buffer, static_cast<std::size_t>(got));
        }
        close(source);
    }

private:
    void WriteAll(const char* data, std::size_t size)
    {
        while (size > 0 && !m_failed) {
            const ssize_t written = write(m_fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_failed = true;
                break;
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    int m_fd;
    bool m_failed = false;
    std::size_t m_used = 0;
    char m_buffer[512];
};

// Calendar date of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

void WriteTime(ReportWriter& out)
{
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
        out.Text("unknown");
        return;
    }
    const std::int64_t seconds = now.tv_sec;
    std::int64_t days = seconds / 86400;
    std::int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    out.SignedDecimal(year).Char('-').Decimal(month, 2).Char('-').Decimal(day, 2).Char(' ');
    out.Decimal(static_cast<std::uint64_t>(secondOfDay / 3600), 2).Char(':');
    out.Decimal(static_cast<std::uint64_t>(secondOfDay / 60 % 60), 2).Char(':');
    out.Decimal(static_cast<std::uint64_t>(secondOfDay % 60), 2).Text(" UTC");
}

// The instruction that was running when the signal came, where we know how to read it.
std::uintptr_t InterruptedInstruction(const void* context)
{
    if (context == nullptr)
        return 0;
    const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

void WriteReport(int fd, int signal, const siginfo_t* info, const void* context, pid_t thread)
{
    ReportWriter out(fd);
    out.Text(g_programName).Text(" crashed.\n");

    const int code = info != nullptr ? info->si_code : 0;
    out.Text("Signal: ")
        .Decimal(static_cast<std::uint64_t>(signal))
        .Text(" (")
        .Text(SignalName(signal))
        .Text("), code ")
        .SignedDecimal(code);
    if (const char* name = CodeName(signal, code))
        out.Text(" (").Text(name).Char(')');
    out.Char('\n');

    // A signal sent by a process (abort(), kill) carries the sender in place of an address.
    out.Text("Fault address: ");
    if (info == nullptr)
        out.Text("unknown\n");
    else if (code <= 0)
        out.Text("none (sent by process ")
            .SignedDecimal(info->si_pid)
            .Text(", user ")
            .Decimal(info->si_uid)
            .Text(")\n");
    else
        out.Address(reinterpret_cast<std::uintptr_t>(info->si_addr)).Char('\n');

    const std::uintptr_t instruction = InterruptedInstruction(context);
    if (instruction != 0)
        out.Text("Instruction: ").Address(instruction).Char('\n');
    out.Text("Thread: ").SignedDecimal(thread).Text(" (process ").SignedDecimal(getpid()).Text(")\n");
    out.Text("Time: ");
    WriteTime(out);
    out.Char('\n');
    if (g_executable[0] != '\0')
        out.Text("Executable: ").Text(g_executable).Char('\n');

    // The first frames are this handler and the kernel's signal trampoline; the unwinder
    // reports the interrupted frame with its exact instruction, so start there if it is found.
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    int first = 0;
    for (int i = 0; i < count && instruction != 0; ++i) {
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == instruction) {
            first = i;
            break;
        }
    }
    out.Text("Backtrace:\n");
    out.Flush();
    if (count > first)
        backtrace_symbols_fd(frames + first, count - first, fd);

    // Module bases, to turn the addresses above into source lines with addr2line.
    out.Text("Memory map:\n");
    out.CopyFile("/proc/self/maps");
}

// Gives a report being written on another thread time to be finished before this thread's
// signal ends the process.
void WaitForReport()
{
    const timespec step{0, 10 * 1000 * 1000};
    for (int waited = 0; waited < 500 && !g_reportDone.load(); ++waited)
        nanosleep(&step, nullptr);
}

void OnCrash(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const pid_t self = gettid();
    pid_t expected = 0;
    if (g_reportingThread.compare_exchange_strong(expected, self)) {
        const int fd =
            open(kCrashReportFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            WriteReport(fd, signal, info, context, self);
            close(fd);
        }
        g_reportDone.store(true);
    } else if (expected != self) {
        WaitForReport();
    }

    // Hand the signal to its default handling: it is blocked while we are here, so it stays
    // pending and ends the process (with a core dump where enabled) once the interrupted
    // context is restored, as if this handler had never been installed.
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    raise(signal);
    errno = savedErrno;
}

// An alternate signal stack with an inaccessible page below it, so that overrunning it
// faults instead of corrupting whatever lies there. Returns the stack, or nullptr.
void* MapSignalStack(std::size_t& mappingSize, stack_t& stack)
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t page = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 4096;
    std::size_t size = kSignalStackSize;
    const long minimum = sysconf(_SC_MINSIGSTKSZ);
    if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > size)
        size = static_cast<std::size_t>(minimum) * 4;
    size = (size + page - 1) / page * page;

    mappingSize = size + page;
    void* mapping =
        mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    mprotect(mapping, page, PROT_NONE);
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = size;
    stack.ss_flags = 0;
    return mapping;
}

void CopyText(char* to, std::size_t capacity, const char* from)
{
    std::size_t i = 0;
    for (; from != nullptr && from[i] != '\0' && i + 1 < capacity; ++i)
        to[i] = from[i];
    to[i] = '\0';
}

} // namespace

void InstallCrashHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        CopyText(g_programName, sizeof(g_programName), program_invocation_short_name);
        const ssize_t length = readlink("/proc/self/exe", g_executable, sizeof(g_executable) - 1);
        g_executable[length > 0 ? length : 0] = '\0';

        // The first backtrace() loads the unwinder, which allocates: never let that happen
        // in the handler.
        void* frames[4];
        backtrace(frames, 4);

        // Kept for the life of the process: the handler may run until the very end.
        std::size_t mappingSize = 0;
        stack_t stack{};
        if (MapSignalStack(mappingSize, stack) != nullptr)
            sigaltstack(&stack, nullptr);

        struct sigaction action = {};
        action.sa_sigaction = OnCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // A second fault inside the handler then ends the process at once by the kernel's
        // default handling, rather than re-entering it.
        sigemptyset(&action.sa_mask);
        for (int signal : kCrashSignals)
            sigaddset(&action.sa_mask, signal);
        for (int signal : kCrashSignals)
            sigaction(signal, &action, nullptr);
    });
}

CrashReportThreadStack::CrashReportThreadStack()
{
    stack_t stack{};
    m_mapping = MapSignalStack(m_mappingSize, stack);
    if (m_mapping == nullptr)
        return;
    if (sigaltstack(&stack, &m_previous) != 0) {
        munmap(m_mapping, m_mappingSize);
        m_mapping = nullptr;
    }
}

CrashReportThreadStack::~CrashReportThreadStack()
{
    if (m_mapping == nullptr)
        return;
    // Only unmap what the thread no longer uses.
    if (sigaltstack(&m_previous, nullptr) == 0)
        munmap(m_mapping, m_mappingSize);
}

} // namespace quillon
