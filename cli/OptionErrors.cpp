/*
 * Provides option validators that say in plain words what a value must be, and turns CLI11 parse
 * errors into one readable sentence. Each validator returns an empty string when the value is
 * accepted, or a message that CLI11 shows. PlainParseError first finds which subcommand had been
 * parsed, then chooses its wording by the type of the error, and ends with a hint to the matching
 * --help.
 */
#include "cli/OptionErrors.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillon::cli {
namespace {

// Joins with ", ", leaving no separator before the first word.
std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    return text;
}

std::string CommandList(const CLI::App& app)
{
    std::vector<std::string> names;
    // An empty filter returns every subcommand.
    for (const CLI::App* command : app.get_subcommands({}))
        names.push_back(command->get_name());
    return Joined(names);
}

// The command the user named, if parsing got that far.
const CLI::App* ChosenCommand(const CLI::App& app)
{
    for (const CLI::App* command : app.get_subcommands({})) {
        // Returns the first subcommand that was parsed, or null when parsing stopped before any
        // command.
        if (command->parsed())
            return command;
    }
    return nullptr;
}

std::string HelpHint(const CLI::App* command)
{
    return command ? " (see quillon-cli " + command->get_name() + " --help)" : " (see quillon-cli --help)";
}

std::string Unexpected(const CLI::App& app, const CLI::App* command)
{
    // Uses the chosen command's leftover arguments, or the top level's when no command was parsed.
    const std::vector<std::string> extras = command ? command->remaining() : app.remaining();
    if (extras.empty())
        return "unexpected arguments";
    const std::string& first = extras.front();
    const std::string where = command ? command->get_name() : "quillon-cli";
    // A lone "-" counts as a value. Any longer word that starts with '-' is reported as an unknown
    // option.
    if (first.size() > 1 && first.front() == '-')
        return first + " is not an option of " + where;
    return where + " takes no further argument, and '" + first + "' is one too many";
}

std::string MissingCommand(const CLI::App& app)
{
    const std::vector<std::string> words = app.remaining();
    // A leftover word that does not start with '-' is treated as a misspelt command name.
    if (!words.empty() && words.front().front() != '-')
        return "'" + words.front() + "' is not a command; the commands are: " + CommandList(app);
    return "name a command: " + CommandList(app);
}

// "--wait: 1 required FLOAT:NONNEGATIVE missing" says that the option's value is missing.
std::string OptionOf(const std::string& message)
{
    // Returns the text before the first colon, or the whole message when there is none.
    return message.substr(0, message.find(':'));
}

} // namespace

CLI::Validator Seconds(double minimum)
{
    return CLI::Validator(
        [minimum](std::string& text) -> std::string {
            // errno is cleared first, so an ERANGE seen here can only come from this strtod call.
            errno = 0;
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // Rejects empty text, trailing characters ("5s"), overflow, nan and inf, and anything
            // below the minimum. For example, with a minimum of 1, "0.5" is refused.
            if (text.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value) || value < minimum) {
                char least[32];
                std::snprintf(least, sizeof least, "%g", minimum);
                // The example values fit the minimum: "15 or 2.5" when the minimum is above 0.5,
                // else "3 or 0.5".
                return "'" + text + "' is not a number of seconds; give " + least + " or more, for example " +
                       (minimum > 0.5 ? "15 or 2.5" : "3 or 0.5");
            }
            return {};
        },
        "SECONDS");
}

CLI::Validator WholeNumber(long least, long most)
{
    return CLI::Validator(
        [least, most](std::string& text) -> std::string {
            errno = 0;
            char* end = nullptr;
            // Base 10, so "0x10" stops at 'x' and is refused by the end check below.
            const long value = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno == ERANGE || value < least || value > most)
                return "'" + text + "' is not a whole number from " + std::to_string(least) + " to " +
                       std::to_string(most);
            return {};
        },
        "NUMBER");
}

CLI::Validator OneOf(std::vector<std::string> words)
{
    // The list is built before `words` is moved into the lambda; building it after the move would
    // read a moved-from vector.
    const std::string list = Joined(words);
    return CLI::Validator(
        [words = std::move(words), list](std::string& text) -> std::string {
            for (const std::string& word : words) {
                if (text == word)
                    return {};
            }
            return "'" + text + "' is not one of " + list;
        },
        "{" + list + "}");
}

std::string PlainParseError(const CLI::App& app, const CLI::ParseError& error)
{
    const CLI::App* command = ChosenCommand(app);
    const std::string message = error.what();
    std::string plain;
    // A RequiredError with no parsed command means the subcommand itself is missing. A
    // RequiredError inside a command is a missing required option and falls through to the message
    // as it is.
    if (dynamic_cast<const CLI::RequiredError*>(&error) && !command)
        plain = MissingCommand(app);
    else if (dynamic_cast<const CLI::ExtrasError*>(&error))
        plain = Unexpected(app, command);
    else if (dynamic_cast<const CLI::ExcludesError*>(&error))
        plain = "give either " + message.substr(0, message.find(" excludes ")) + " or " +
                message.substr(message.find(" excludes ") + 10) + ", not both";
    else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) &&
             message.find(" missing") != std::string::npos)
        plain = OptionOf(message) + " needs a value";
    else
        plain = message;
    return plain + HelpHint(command);
}

} // namespace quillon::cli
