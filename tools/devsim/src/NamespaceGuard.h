#pragma once

#include <optional>
#include <string>

namespace devsim {

// devsim adds addresses and broadcasts; it must only ever do that inside a private network
// namespace. Returns why it may not run here, or nothing when this is provably not the
// machine's own namespace: either it differs from init's, or, where init's cannot be read, it is
// one of the named namespaces under /run/netns (netlab and the tests create those).
std::optional<std::string> RefuseToRunHere();

} // namespace devsim
