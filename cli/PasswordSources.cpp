/*
 * Finds the devices' password from one of four sources: --password, --password-file,
 * QUILLON_PASSWORD, or the default, in that order of preference. The terminal prompt opens
 * /dev/tty and uses raw reads and writes, so it still works when standard input or output is
 * redirected.
 */
#include "cli/PasswordSources.h"

#include "app/UniqueFd.h"
#include "cgi/UserCredentials.h"
#include "cli/CliSession.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <termios.h>
#include <unistd.h>

namespace quillon::cli {
namespace {

void WriteAll(int fd, const std::string& text)
{
    // Retries after EINTR and continues after a partial write. An error or a zero-byte write stops
    // it without reporting.
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

std::string ReadLine(int fd)
{
    std::string line;
    char byte = 0;
    for (;;) {
        // Reads one byte at a time, so nothing typed after the newline is taken from the terminal.
        const ssize_t got = read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == '\n')
            break;
        line.push_back(byte);
    }
    // Drops a trailing carriage return left by terminals that send CR LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

std::string ReadPasswordFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError("--password-file: cannot read " + path + ": " + std::strerror(errno));
    std::string line;
    // Only the first line is used; an empty file gives an empty password.
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

std::string AskPasswordOnTerminal()
{
    // O_NOCTTY keeps the opened terminal from becoming the process's controlling terminal.
    const UniqueFd terminal(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!terminal.Valid())
        throw UsageError(
            "--password -: there is no terminal to ask on; use --password-file or QUILLON_PASSWORD");
    termios saved{};
    // When the attributes cannot be read, the prompt still appears, but the typing is echoed.
    const bool canHide = tcgetattr(terminal.Get(), &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        hidden.c_lflag |= ECHONL; // the line end still shows, so the next output starts on a new line
        // TCSAFLUSH also discards input typed before the prompt, so keys typed earlier do not end
        // up in the password.
        tcsetattr(terminal.Get(), TCSAFLUSH, &hidden);
    }
    WriteAll(terminal.Get(), "Password: ");
    const std::string password = ReadLine(terminal.Get());
    // The saved settings are put back before returning, so the terminal echoes again afterwards.
    if (canHide)
        tcsetattr(terminal.Get(), TCSAFLUSH, &saved);
    return password;
}

std::string ResolvePassword(const std::optional<std::string>& given, const std::optional<std::string>& file)
{
    if (given && file)
        throw UsageError("give the password either with --password or with --password-file, not both");
    if (given)
        return *given == "-" ? AskPasswordOnTerminal() : *given;
    if (file)
        return ReadPasswordFile(*file);
    // Read only when neither option was given.
    if (const char* fromEnvironment = std::getenv("QUILLON_PASSWORD"))
        return fromEnvironment;
    return UserCredentials::kDefaultPassword;
}

} // namespace quillon::cli
