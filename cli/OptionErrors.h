#pragma once
// Option mistakes said in plain words: what was wrong and what the option takes.
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace quillon::cli {

// A number of seconds, `minimum` or more and finite ("nan" and "inf" are no waits).
CLI::Validator Seconds(double minimum = 0);
// A whole number from `least` to `most`.
CLI::Validator WholeNumber(long least, long most);
// One of the given words.
CLI::Validator OneOf(std::vector<std::string> words);

// The line that tells the user what was wrong in the command line, without the program's name.
std::string PlainParseError(const CLI::App& app, const CLI::ParseError& error);

} // namespace quillon::cli
