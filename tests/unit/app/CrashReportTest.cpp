/*
 * Forks a child for each case that installs the crash handler and then crashes on purpose, waits
 * for it, and reads the report the handler left in the child's current folder. Fault pages are
 * mapped before the fork so the parent knows which address the report must name, and the child's
 * standard error goes to a separate folder. The checks cover several points: the signal still
 * kills the process, and there is exactly one report with header, signal, fault address, time,
 * thread, backtrace frames and memory map. A stale report must be replaced, two threads crashing
 * together must leave one report, and held credentials must not leak. Per-thread signal stacks and
 * a folder that cannot be written are tested too.
 */
#include "app/CrashReport.h"

#include "TempFolder.h"

#include "app/Base64.h"
#include "cgi/CgiUrl.h"
#include "cgi/UserCredentials.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Every test crashes a child process on purpose, in a folder of its own, and reads what
// the child left there.

namespace quillon {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, which the tests treat as no report.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    // Searching again from at + 1 counts overlapping matches as well; for example, "aaa" holds
    // "aa" twice.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string AddressText(const void* address)
{
    char text[32];
    // Zero-padded to 16 lowercase hex digits after 0x, the form in which the report must give the
    // fault address.
    std::snprintf(text, sizeof(text), "0x%016llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    return text;
}

// How a child ended; `stderrText` is what it wrote on standard error.
struct ChildEnd
{
    // Stays -1 when fork fails, and finished then stays false.
    pid_t pid = -1;
    bool finished = false;
    int status = 0;
    std::string stderrText;

    // False for a child killed at the deadline, because finished is then false even though it died
    // by a signal.
    bool DiedBy(int signal) const { return finished && WIFSIGNALED(status) && WTERMSIG(status) == signal; }
    std::string Describe() const
    {
        std::ostringstream text;
        if (!finished)
            text << "did not end in time";
        else if (WIFSIGNALED(status))
            text << "died by signal " << WTERMSIG(status);
        else
            text << "exited with status " << WEXITSTATUS(status);
        text << "; standard error: \"" << stderrText << '"';
        return text.str();
    }
};

// Runs `body` in a child process whose current directory is `folder`; the body is meant to
// crash. The child writes no core file, so that nothing lands outside the folder.
ChildEnd RunChild(const fs::path& folder, const std::function<void()>& body)
{
    TempFolder errors("crash-report");
    const fs::path stderrPath = errors.Path() / "stderr";
    ChildEnd end;
    end.pid = fork();
    if (end.pid == 0) {
        // A core limit of 0 keeps the crash from writing a dump anywhere.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit code 90 marks failed setup and 91 a body that returned, so Describe tells both
        // apart from a real crash.
        if (err < 0 || dup2(err, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0)
            _exit(90);
        // With umask 0, the mode the handler asks for is the mode the file gets, which the
        // two-thread test checks as exactly 0644.
        umask(0);
        body();
        _exit(91); // did not crash
    }
    if (end.pid < 0)
        return end;
    // Polls with WNOHANG for up to 30 seconds instead of blocking, so a hanging handler fails the
    // test instead of stalling it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t ended = waitpid(end.pid, &end.status, WNOHANG);
        if (ended == end.pid) {
            end.finished = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!end.finished) {
        // The child is killed and reaped, leaving no zombie; finished stays false, so Describe
        // reports a timeout.
        kill(end.pid, SIGKILL);
        waitpid(end.pid, &end.status, 0);
    }
    // Read only after the child is reaped, so all of its writes are in the file; the errors folder
    // is removed only when RunChild returns.
    end.stderrText = ReadFile(stderrPath);
    return end;
}

// Today as YYYY-MM-DD in UTC.
std::string UtcDay()
{
    // Taken before and after the child runs, so a run that crosses midnight UTC still matches one
    // of the two days.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof(text), "%Y-%m-%d", &utc);
    return text;
}

std::string ProgramName()
{
    // The forked child runs this same executable, so its file name is what the report's first line
    // must carry.
    return fs::read_symlink("/proc/self/exe").filename().string();
}

// The lines between "Backtrace:" and "Memory map:".
std::vector<std::string> BacktraceLines(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    std::string line;
    bool inside = false;
    // Lines before "Backtrace:" are skipped; if "Memory map:" never comes, every line after the
    // backtrace header is returned.
    while (std::getline(in, line)) {
        if (line == "Backtrace:")
            inside = true;
        else if (line == "Memory map:")
            break;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

// A backtrace_symbols_fd() line: "module(symbol+offset) [0x...]" or "module(+offset) [0x...]".
bool IsFrameLine(const std::string& line)
{
    // Any line that starts with a non-space character and ends with a bracketed lowercase hex
    // address.
    static const std::regex frame(R"(^\S.*\[0x[0-9a-f]+\]$)");
    return std::regex_match(line, frame);
}

// Volatile and read in every call, so the compiler cannot treat Recurse as endless and fold it
// away; nothing here sets it, so the recursion runs until the stack overflows.
volatile bool g_stopRecursion = false;

int Recurse(int depth)
{
    // Each call takes at least 1024 bytes of stack, and the addition after the recursive call
    // keeps it from becoming a tail call that would reuse the frame.
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (g_stopRecursion)
        return depth;
    return Recurse(depth + 1) + frame[0];
}

// Excluding the undefined-behaviour sanitizer lets the division reach the processor and raise
// SIGFPE instead of a sanitizer report.
__attribute__((no_sanitize("undefined"))) void DivideByZero()
{
    volatile int numerator = 7; // a constant 1 / x would be folded into a comparison
    volatile int zero = 0;
    volatile int result = numerator / zero;
    (void)result;
}

// A page that faults when touched, and what touching it raises.
enum class Target
{
    None,
    InaccessiblePage,  // SIGSEGV
    PageBeyondFileEnd, // SIGBUS
};

// Maps the target before the child is forked, so the test knows the address the report must name.
class TargetPage
{
public:
    explicit TargetPage(Target target)
    {
        // One page is enough for a single faulting access.
        m_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        if (target == Target::InaccessiblePage) {
            m_page = mmap(nullptr, m_size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        } else if (target == Target::PageBeyondFileEnd) {
            const int fd = memfd_create("empty", MFD_CLOEXEC); // size 0: its first page is past the end
            if (fd >= 0) {
                // Mapping a file of size 0 succeeds, but the page has no file data behind it, so
                // touching it raises SIGBUS. The mapping keeps its own reference, which is why the
                // descriptor can be closed at once.
                m_page = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                close(fd);
            }
        }
        // On a failed mapping the address is null, which the tests assert against before forking.
        if (m_page == MAP_FAILED)
            m_page = nullptr;
    }
    ~TargetPage()
    {
        if (m_page != nullptr)
            munmap(m_page, m_size);
    }
    // Not copyable, so the page is unmapped exactly once.
    TargetPage(const TargetPage&) = delete;
    TargetPage& operator=(const TargetPage&) = delete;

    void* Address() const { return m_page; }

private:
    void* m_page = nullptr;
    std::size_t m_size = 0;
};

struct CrashCase
{
    const char* label;
    int signal;
    const char* signalName;
    Target target;
    void (*crash)(void* page);
    // How many times the child calls InstallCrashHandler; 2 checks that a second install still
    // leaves stack overflows reported.
    int installs = 1;
};

// The trap case is kept to x86, where the trap instruction raises the SIGILL the row expects.
const CrashCase kCrashCases[] = {
    {"write to an inaccessible page", SIGSEGV, "SIGSEGV", Target::InaccessiblePage,
     [](void* page) { *static_cast<volatile int*>(page) = 1; }},
    {"read past the end of a mapped file", SIGBUS, "SIGBUS", Target::PageBeyondFileEnd,
     [](void* page) { (void)*static_cast<volatile int*>(page); }},
    {"stack overflow", SIGSEGV, "SIGSEGV", Target::None, [](void*) { Recurse(0); }},
    {"stack overflow, handler installed twice", SIGSEGV, "SIGSEGV", Target::None, [](void*) { Recurse(0); },
     2},
    {"integer division by zero", SIGFPE, "SIGFPE", Target::None, [](void*) { DivideByZero(); }},
#if defined(__x86_64__) || defined(__i386__)
    {"trap instruction", SIGILL, "SIGILL", Target::None, [](void*) { __builtin_trap(); }},
#endif
    {"abort()", SIGABRT, "SIGABRT", Target::None, [](void*) { std::abort(); }},
    {"raised SIGILL", SIGILL, "SIGILL", Target::None, [](void*) { raise(SIGILL); }},
    {"raised SIGTRAP", SIGTRAP, "SIGTRAP", Target::None, [](void*) { raise(SIGTRAP); }},
    {"raised SIGSYS", SIGSYS, "SIGSYS", Target::None, [](void*) { raise(SIGSYS); }},
    {"raised SIGFPE", SIGFPE, "SIGFPE", Target::None, [](void*) { raise(SIGFPE); }},
};

TEST(CrashReport, EachFatalSignalLeavesOneReportAndStillKillsTheProcess)
{
    const std::string program = ProgramName();
    for (const CrashCase& test : kCrashCases) {
        SCOPED_TRACE(test.label);
        TempFolder folder("crash-report");
        TargetPage target(test.target);
        // A case that needs a page must have one, or the fault would hit a null address instead of
        // the intended mapping.
        ASSERT_TRUE(test.target == Target::None || target.Address() != nullptr);
        // A report from an earlier run is replaced, not overwritten in place.
        const fs::path reportPath = folder.Path() / kCrashReportFileName;
        // The stale file is longer than any report; a report written over it in place would leave
        // "STALE" at the tail, which is checked below.
        std::ofstream(reportPath) << std::string(200000, 'S') << "STALE\n";

        const std::string dayBefore = UtcDay();
        const ChildEnd end = RunChild(folder.Path(), [&] {
            for (int i = 0; i < test.installs; ++i)
                InstallCrashHandler();
            test.crash(target.Address());
        });
        // The handler must let the original signal end the child rather than exit normally.
        ASSERT_TRUE(end.DiedBy(test.signal)) << end.Describe();

        const std::string report = ReadFile(reportPath);
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report.substr(0, report.find('\n')), program + " crashed.");
        EXPECT_EQ(CountOf(report, " crashed.\n"), 1u);
        EXPECT_EQ(report.find("STALE"), std::string::npos);
        EXPECT_NE(report.find("Signal: " + std::to_string(test.signal) + " (" + test.signalName + ")"),
                  std::string::npos)
            << report.substr(0, 300);
        if (target.Address() != nullptr) {
            EXPECT_NE(report.find("Fault address: " + AddressText(target.Address()) + "\n"),
                      std::string::npos)
                << report.substr(0, 300);
        }
        const std::string dayAfter = UtcDay();
        EXPECT_TRUE(report.find("\nTime: " + dayBefore + " ") != std::string::npos ||
                    report.find("\nTime: " + dayAfter + " ") != std::string::npos)
            << report.substr(0, 300);
        const std::string pid = std::to_string(end.pid);
        // The child has only one thread, so the crashing thread's id equals the process id.
        EXPECT_NE(report.find("Thread: " + pid + " (process " + pid + ")\n"), std::string::npos);

        const std::vector<std::string> frames = BacktraceLines(report);
        ASSERT_FALSE(frames.empty()) << report.substr(0, 600);
        for (const std::string& line : frames)
            EXPECT_TRUE(IsFrameLine(line)) << line;
        EXPECT_NE(report.find("\nMemory map:\n"), std::string::npos);
    }
}

// Everything in a non-blocking descriptor whose writers are gone.
std::string ReadAll(int fd)
{
    // Stops when read returns 0 because no writer is left, or -1 because the non-blocking pipe is
    // empty.
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

TEST(CrashReport, TwoThreadsCrashingTogetherLeaveOneWholeReport)
{
    // The crashing threads' ids, shared with the parent.
    void* shared =
        mmap(nullptr, sizeof(pid_t) * 2, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    // The shared mapping survives fork, so the parent sees the thread ids that the child's threads
    // store.
    auto* threadIds = static_cast<pid_t*>(shared);

    // As a regular file a second writer would overlay the first report in place and could
    // hide there; as a FIFO every write of every writer reaches the reader, in order.
    for (const bool fifo : {false, true}) {
        // Best effort: both threads fault at once; a few rounds to meet the race.
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(std::string(fifo ? "FIFO" : "file") + ", round " + std::to_string(round));
            TempFolder folder("crash-report");
            const fs::path reportPath = folder.Path() / kCrashReportFileName;
            int reader = -1;
            if (fifo) {
                ASSERT_EQ(mkfifo(reportPath.c_str(), 0644), 0);
                // Opened non-blocking before the fork, so this open does not wait for a writer,
                // and the child's handler finds a reader when it opens the FIFO for writing.
                reader = open(reportPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                ASSERT_GE(reader, 0);
                // The parent reads only after the child has ended, so a full pipe would stall the
                // handler until the 30-second deadline.
                fcntl(reader, F_SETPIPE_SZ, 1 << 20); // room for both reports, should both come
            }
            TargetPage first(Target::InaccessiblePage);
            TargetPage second(Target::InaccessiblePage);
            ASSERT_TRUE(first.Address() != nullptr && second.Address() != nullptr);
            // Cleared each round so an id from an earlier round cannot match.
            threadIds[0] = threadIds[1] = 0;

            const ChildEnd end = RunChild(folder.Path(), [&] {
                InstallCrashHandler();
                // Spinning rather than sleeping, so that neither waits to be woken up.
                std::atomic<int> ready{0};
                // Each thread records its id, then spins until both have done so, and then faults
                // on its own page.
                const auto crash = [&](int index, void* page) {
                    threadIds[index] = gettid();
                    ready.fetch_add(1);
                    while (ready.load() < 2) {
                    }
                    *static_cast<volatile int*>(page) = 1;
                };
                std::thread a(crash, 0, first.Address());
                std::thread b(crash, 1, second.Address());
                a.join();
                b.join();
            });
            // Read before the status assert, so the reader is closed on every path.
            const std::string report = fifo ? ReadAll(reader) : ReadFile(reportPath);
            if (reader >= 0)
                close(reader);
            ASSERT_TRUE(end.DiedBy(SIGSEGV)) << end.Describe();

            // Two threads faulted, but only one report may be written.
            EXPECT_EQ(CountOf(report, " crashed.\n"), 1u);
            EXPECT_EQ(CountOf(report, "\nSignal: "), 1u);
            EXPECT_EQ(CountOf(report, "\nBacktrace:\n"), 1u);
            EXPECT_EQ(CountOf(report, "\nMemory map:\n"), 1u);
            EXPECT_EQ(report.find('\0'), std::string::npos); // no hole left by a second writer
            EXPECT_FALSE(BacktraceLines(report).empty());
            // The map got written: the other thread did not end the process before the report was done.
            EXPECT_NE(report.find("[stack]\n"), std::string::npos);

            // One thread's report, whole: its own id with its own fault address.
            const void* pages[] = {first.Address(), second.Address()};
            int named = 0;
            // For each thread, its fault address and its thread line must appear together or not
            // at all, and exactly one thread may be named, so the report is one thread's and not a
            // mix.
            for (int i = 0; i < 2; ++i) {
                const bool address =
                    report.find("Fault address: " + AddressText(pages[i]) + "\n") != std::string::npos;
                const bool thread = report.find("Thread: " + std::to_string(threadIds[i]) + " (process " +
                                                std::to_string(end.pid) + ")\n") != std::string::npos;
                EXPECT_EQ(address, thread) << report.substr(0, 400);
                named += address ? 1 : 0;
            }
            EXPECT_EQ(named, 1) << report.substr(0, 400);

            if (!fifo) {
                // Created new (an existing report keeps its mode when it is replaced).
                struct stat info = {};
                ASSERT_EQ(stat(reportPath.c_str(), &info), 0);
                // Mode 0644 with the child's umask 0.
                EXPECT_EQ(info.st_mode & 07777, 0644u);
            }
        }
    }
    munmap(shared, sizeof(pid_t) * 2);
}

TEST(CrashReport, HoldsNoneOfTheCredentialsTheProcessHeld)
{
    const std::string password = "Pw-crash-7q2";
    // The same secret encoded as "user:password" in base64, as Basic authentication sends it.
    const std::string token = Base64Encode("admin:" + password);
    TempFolder folder("crash-report");
    const ChildEnd end = RunChild(folder.Path(), [&] {
        InstallCrashHandler();
        UserCredentials credentials;
        credentials.Set("admin", password);
        // The password on the heap, in a request target and on the crashing stack.
        volatile const char* target = strdup(ConfigGetUrl(credentials, 0).c_str());
        char onStack[64];
        std::snprintf(onStack, sizeof onStack, "%s", token.c_str());
        (void)target;
        (void)*static_cast<volatile char*>(onStack);
        // Abort while the heap and stack copies are still live.
        std::abort();
    });
    ASSERT_TRUE(end.DiedBy(SIGABRT)) << end.Describe();
    const std::string report = ReadFile(folder.Path() / kCrashReportFileName);
    ASSERT_NE(report.find("Backtrace:"), std::string::npos) << report.substr(0, 300);
    // Neither the plain password nor its encoded form may appear anywhere in the report.
    EXPECT_EQ(report.find(password), std::string::npos);
    EXPECT_EQ(report.find(token), std::string::npos);
}

TEST(CrashReport, StackOverflowOnAThreadWithItsOwnSignalStackIsReported)
{
    TempFolder folder("crash-report");
    const ChildEnd end = RunChild(folder.Path(), [] {
        InstallCrashHandler();
        std::thread worker([] {
            // Gives this thread an alternate signal stack, so the handler can run after the
            // thread's own stack is exhausted.
            CrashReportThreadStack stack;
            Recurse(0);
        });
        worker.join();
    });
    ASSERT_TRUE(end.DiedBy(SIGSEGV)) << end.Describe();
    const std::string report = ReadFile(folder.Path() / kCrashReportFileName);
    EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report.substr(0, 300);
    // The thread line must carry the worker's id, not the process id of the main thread.
    EXPECT_EQ(report.find("Thread: " + std::to_string(end.pid) + " "), std::string::npos);
    EXPECT_FALSE(BacktraceLines(report).empty());
}

TEST(CrashReport, ThreadSignalStackIsGivenBackWhenItEnds)
{
    // The settings are captured first; the guard must install a different, enabled stack and
    // restore exactly these settings when it ends.
    stack_t before{};
    ASSERT_EQ(sigaltstack(nullptr, &before), 0);
    {
        CrashReportThreadStack stack;
        stack_t during{};
        ASSERT_EQ(sigaltstack(nullptr, &during), 0);
        EXPECT_EQ(during.ss_flags & SS_DISABLE, 0);
        EXPECT_NE(during.ss_sp, before.ss_sp);
    }
    stack_t after{};
    ASSERT_EQ(sigaltstack(nullptr, &after), 0);
    EXPECT_EQ(after.ss_flags, before.ss_flags);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
    EXPECT_EQ(after.ss_size, before.ss_size);
}

TEST(CrashReport, WithoutAWritableFolderTheProcessStillDiesSilently)
{
    TempFolder parent("crash-report");
    const fs::path gone = parent.Path() / "gone";
    ASSERT_TRUE(fs::create_directory(gone));
    TargetPage page(Target::InaccessiblePage);
    ASSERT_NE(page.Address(), nullptr);

    // As root every folder is writable; a folder that no longer exists is not.
    const ChildEnd end = RunChild(gone, [&] {
        // The child removes its own current directory, so opening a report relative to it fails
        // even when running as root.
        if (rmdir(gone.c_str()) != 0)
            _exit(92);
        InstallCrashHandler();
        *static_cast<volatile int*>(page.Address()) = 1;
    });
    EXPECT_TRUE(end.DiedBy(SIGSEGV)) << end.Describe();
    // An empty standard error shows the handler fails quietly when it cannot write a report.
    EXPECT_EQ(end.stderrText, "");
    EXPECT_FALSE(fs::exists(gone));
    // The parent folder stays empty, so no report landed beside the removed folder.
    EXPECT_TRUE(fs::is_empty(parent.Path()));
}

} // namespace
} // namespace quillon
