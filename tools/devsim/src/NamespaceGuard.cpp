/*
 * Decides whether devsim may run in the current network namespace. It identifies namespaces by the
 * device and inode numbers of their /proc namespace files. When init's namespace file can be read,
 * the answer is simply whether ours differs from it. Otherwise ours must match one of the named
 * namespace files under /run/netns or /var/run/netns. Every refusal carries the reason and how to
 * run it instead.
 */
#include "NamespaceGuard.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace devsim {

namespace {

const char* const kHowTo = "run it inside a lab: tools/netlab/netlab exec LAB lan -- devsim ...";

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsNamedNamespace(const struct stat& own, const char* folder)
{
    DIR* dir = opendir(folder);
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        // Skips ".", ".." and hidden entries. An entry that cannot be stat'ed is passed over.
        if (entry->d_name[0] == '.')
            continue;
        struct stat named;
        std::string path = std::string(folder) + "/" + entry->d_name;
        if (stat(path.c_str(), &named) == 0 && SameFile(named, own)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::optional<std::string> RefuseToRunHere()
{
    struct stat own;
    if (stat("/proc/self/ns/net", &own) != 0)
        return std::string("cannot identify this network namespace (/proc/self/ns/net: ") +
               std::strerror(errno) + "); " + kHowTo;

    struct stat init;
    if (stat("/proc/1/ns/net", &init) == 0) {
        // Sharing init's namespace means this is the machine's own namespace.
        if (SameFile(own, init))
            return std::string("refusing to run in the machine's own network namespace; ") + kHowTo;
        return std::nullopt;
    }
    // errno is saved before the directory scans, which may overwrite it, so the message reports
    // why init's namespace could not be read.
    const int initError = errno;
    if (IsNamedNamespace(own, "/run/netns") || IsNamedNamespace(own, "/var/run/netns"))
        return std::nullopt;
    return std::string("refusing to run: this may be the machine's own network namespace (/proc/1/ns/net: ") +
           std::strerror(initError) + ", and it is not a named namespace under /run/netns); " + kHowTo;
}

} // namespace devsim
