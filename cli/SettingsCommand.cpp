// settings: the device settings pages sent to every selected device, from the settings file
// beside the application or from a recipe, or a recipe written from them.
#include "app/Clock.h"
#include "app/FieldText.h"
#include "app/FileLocations.h"
#include "app/IniFile.h"
#include "cli/BatchTask.h"
#include "cli/Commands.h"
#include "devices/TaskStatus.h"
#include "settings/SettingsApplyCheck.h"
#include "settings/SettingsRecipe.h"
#include "settings/SettingsWorker.h"
#include "settings/VideoAudioPage.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace quillon::cli {
namespace {

// Adds the settings-only options to the common ones. Each one is optional, so an option left out
// can be told apart from one given empty.
struct SettingsOptions : CommonOptions
{
    std::optional<std::string> from;
    std::optional<std::string> pages;
    std::optional<std::string> url;
    std::optional<std::string> saveRecipe;
};

SettingsRecipe ReadRecipe(const std::optional<std::string>& from)
{
    // Without --from, the recipe comes from the settings file whose path CurrentFileLocations
    // gives.
    if (!from)
        return ReadSettingsRecipe(IniFile::Load(CurrentFileLocations().settingsFile));
    // The open test turns an unreadable --from path into a usage error before IniFile::Load sees
    // it.
    if (!std::ifstream(*from))
        throw UsageError("cannot read the recipe " + *from + "; give a file in the settings file's format");
    return ReadSettingsRecipe(IniFile::Load(*from));
}

// "datetime,video,motion,url" in any order; the pages named are applied, the others not.
void SetPages(SettingsRecipe& recipe, const std::string& pages)
{
    // All four pages are switched off first, so only the named ones end up enabled. For example,
    // "video,url" enables videoAudio and urlCommand and leaves dateTime and motion off. An empty
    // name between two commas, as in "video,,url", matches no page and throws. An empty --pages
    // yields no names and leaves every page off.
    recipe.dateTime.enabled = recipe.videoAudio.enabled = recipe.motion.enabled = recipe.urlCommand.enabled =
        false;
    std::stringstream names(pages);
    for (std::string name; std::getline(names, name, ',');) {
        if (name == "datetime")
            recipe.dateTime.enabled = true;
        else if (name == "video")
            recipe.videoAudio.enabled = true;
        else if (name == "motion")
            recipe.motion.enabled = true;
        else if (name == "url")
            recipe.urlCommand.enabled = true;
        else
            throw UsageError("--pages: no page \"" + name + "\"; name some of datetime,video,motion,url");
    }
}

// "system:COMMANDS" or "encoder:COMMANDS": the URL page alone, with that program and text.
void SetUrlCommand(SettingsRecipe& recipe, const std::string& url)
{
    // Only the first colon splits the text, so COMMANDS may itself hold colons. With no colon,
    // substr returns the whole text and the npos test throws. For example,
    // "encoder:VIDEO_SATURATION=80" gives cgiIndex 1 and commands built from
    // "VIDEO_SATURATION=80", while "system:..." gives cgiIndex 0.
    const std::size_t colon = url.find(':');
    const std::string cgi = url.substr(0, colon);
    if (colon == std::string::npos || (cgi != "system" && cgi != "encoder"))
        throw UsageError("--url takes system:COMMANDS or encoder:COMMANDS, e.g. encoder:VIDEO_SATURATION=80");
    // This switches every other page off, so the URL page is applied alone whatever the recipe
    // enabled.
    SetPages(recipe, "url");
    recipe.urlCommand.cgiIndex = cgi == "encoder" ? 1 : 0;
    // As the page's edit box holds it.
    recipe.urlCommand.commands = FieldText(url.substr(colon + 1), kCommandsChars);
}

SettingsRecipe RecipeOf(const SettingsOptions& options)
{
    // Checked before the recipe is read, so this conflict is reported even when the recipe file is
    // unreadable.
    if (options.url && options.pages)
        throw UsageError("--url applies the URL page alone; leave out --pages");
    // The order is: read the recipe, then --pages, then --url. Both later steps change the enabled
    // flags of the recipe that was read.
    SettingsRecipe recipe = ReadRecipe(options.from);
    if (options.pages)
        SetPages(recipe, *options.pages);
    if (options.url)
        SetUrlCommand(recipe, *options.url);
    // What the page would store on Apply: list words in the language-neutral keywords.
    recipe.videoAudio = CollectedAsPage(recipe.videoAudio);
    return recipe;
}

int SaveRecipe(const SettingsRecipe& recipe, const std::string& path)
{
    // A false result from SaveAtomically becomes a usage error. On success, the note goes to
    // standard error and standard output stays empty.
    if (!SettingsRecipeFile(recipe).SaveAtomically(path))
        throw UsageError("cannot write the recipe " + path +
                         "; check that its folder exists and is writable");
    std::cerr << "quillon-cli: wrote the settings recipe " << path << "; nothing was sent\n";
    return 0;
}

int RunSettings(const SettingsOptions& options)
{
    // The language of the settings file decides the words of the recipe's defaults.
    CliSession session;
    const SettingsRecipe recipe = RecipeOf(options);
    // --save-recipe returns here, before the apply check, the --select requirement and any search,
    // so writing a recipe needs no devices or network.
    if (options.saveRecipe)
        return SaveRecipe(recipe, *options.saveRecipe);
    // A nonzero result from CheckSettingsApply refuses the run before any search. Zero lets the
    // run go on.
    if (const int warning =
            CheckSettingsApply(recipe.dateTime, recipe.videoAudio, recipe.motion, recipe.urlCommand))
        throw Refusal(warning, "; nothing was sent");
    // Checked before SearchFirst, so a missing --select fails without waiting on the network.
    RequireSelection(options);

    const std::string adapter = SearchFirst(session, options);
    BatchTask task;
    // Only TaskStatus::SettingsSuccess is listed in successStatuses for RunBatchTask to judge the
    // result.
    task.successStatuses = {TaskStatus::SettingsSuccess};
    // The setup lambda captures session and recipe by reference. Both are locals of this function
    // and live through RunBatchTask.
    task.setup = [&](WorkerThreads& threads, StatusSink& status) {
        // Each task copies its row (and its channel rows' numbers) on this thread, which owns the list.
        const DeviceList& list = session.Owner().List();
        for (const DeviceKey key : list.TickedDevices()) {
            const SettingsTask work = MakeSettingsTask(list, key, recipe.dateTime, recipe.motion,
                                                       recipe.videoAudio, recipe.urlCommand);
            // Each worker gets its own copy of work. Session and status are shared by reference,
            // so both must outlive every started worker.
            threads.Start([work, &session, &status] {
                // Each worker builds its own request object for its device's address, using the
                // session's access and the real clock.
                DeviceSettingsRequests requests(session.Access(), TheRealClock(), work.address);
                SettingsWorker(work, requests, status);
            });
        }
    };
    const int result = RunBatchTask(session, task);
    // As in search, the list is printed only after Finish. The exit status is the batch result,
    // not 0.
    session.Finish();
    PrintDeviceList(std::cout, session.Owner(), adapter, options.Format());
    return result;
}

} // namespace

void AddSettingsCommand(CLI::App& app, int& exitStatus)
{
    // Held in a shared_ptr that the callback copies, so CLI11's bound fields outlive this
    // function.
    auto options = std::make_shared<SettingsOptions>();
    CLI::App* command = app.add_subcommand(
        "settings", "Send date and time, video and audio, motion and URL settings to the selected devices");
    AddCommonOptions(*command, *options);
    command->add_option("--from", options->from,
                        "A settings recipe: the DT_DATA, AV_DATA, MT_DATA and URL_DATA sections of FILE "
                        "(default: the settings file, which --version shows)");
    command->add_option(
        "--pages", options->pages,
        "The pages to apply, from datetime,video,motion,url (default: those the file enables)");
    command->add_option("--url", options->url,
                        "Apply only the URL page: system:COMMANDS or encoder:COMMANDS");
    command->add_option("--save-recipe", options->saveRecipe,
                        "Write the settings as a recipe FILE instead of sending them");
    // The callback stores whatever RunSettings returns. Errors thrown there leave exitStatus
    // untouched.
    command->callback([options, &exitStatus] { exitStatus = RunSettings(*options); });
}

} // namespace quillon::cli
