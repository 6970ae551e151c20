#pragma once
// Where the devices' password comes from. A command line is readable by every user of the
// machine, so beside --password the password can come from a file, from the environment or
// from the terminal.
#include <optional>
#include <string>

namespace quillon::cli {

// --password (a password, or "-" to be asked on the terminal) or --password-file, never
// both; without either, QUILLON_PASSWORD when it is set; else the default password.
// Throws a UsageError that says what to do when a source cannot be read.
std::string ResolvePassword(const std::optional<std::string>& given, const std::optional<std::string>& file);

// The first line of the file, its line end left off.
std::string ReadPasswordFile(const std::string& path);

// Asks "Password: " on the process's terminal with the echo off and reads one line.
std::string AskPasswordOnTerminal();

} // namespace quillon::cli
