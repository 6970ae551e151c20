// Choosing the adapter a search runs from, and the list `quillon-cli adapters` prints, over a
// host with the interfaces that make searches go wrong: two addresses on one, one down, a
// bridge without an address, loopback.
#include "cli/AdapterChoice.h"
#include "cli/AdapterOutput.h"
#include "cli/CliSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quillon::cli {
namespace {

// Four interfaces, one per branch of ChooseAdapter: loopback lo; eth0, up with two addresses;
// wlan0, down; and docker0, up with no address.
std::vector<NetworkInterface> Host()
{
    return {
        {"lo", true, true, {{"127.0.0.1", "255.0.0.0", "lo", 1}}},
        {"eth0",
         true,
         false,
         {{"192.168.0.5", "255.255.255.0", "eth0", 2}, {"10.0.0.5", "255.0.0.0", "eth0", 2}}},
        {"wlan0", false, false, {{"172.16.0.2", "255.255.0.0", "wlan0", 3}}},
        {"docker0", true, false, {}},
    };
}

// The address chosen, or the error's text.
std::string Choice(const std::optional<std::string>& requested, const std::vector<NetworkInterface>& host)
{
    // Turns a UsageError into "error: " followed by its text, so each case compares one string;
    // any other exception propagates and fails the test.
    try {
        return ChooseAdapter(requested, host);
    } catch (const UsageError& error) {
        return std::string("error: ") + error.what();
    }
}

TEST(AdapterChoice, AddressOrInterfaceNameAndAPlainErrorForEveryAdapterThatCannotSearch)
{
    struct Case
    {
        std::optional<std::string> requested;
        std::string expected; // the address, or a part of the error
    };
    const Case cases[] = {
        {std::nullopt, "192.168.0.5"},
        {"eth0", "192.168.0.5"},
        {"10.0.0.5", "10.0.0.5"},
        {"wlan0", "error: the interface wlan0 is down"},
        {"172.16.0.2", "error: the adapter with the address 172.16.0.2 (wlan0) is down"},
        {"docker0", "error: the interface docker0 has no IPv4 address"},
        {"eth9", "error: there is no network interface called eth9"},
        {"lo", "error: the interface lo is the loopback interface"},
        {"127.0.0.1", "error: 127.0.0.1 belongs to the loopback interface"},
        {"10.1.1.1",
         "error: no adapter has the address 10.1.1.1; use one of: 192.168.0.5 (eth0), 10.0.0.5 (eth0)"},
    };
    for (const Case& c : cases) {
        const std::string chosen = Choice(c.requested, Host());
        // Only the prefix of expected length is compared, so an error text may go on past the
        // expected part.
        EXPECT_EQ(chosen.substr(0, c.expected.size()), c.expected) << c.requested.value_or("(none)");
    }
    // A host whose only adapters cannot search.
    const std::vector<NetworkInterface> idle = {Host()[0], Host()[2], Host()[3]};
    // With or without a requested address, the whole-host error comes first, before any lookup by
    // name or address.
    for (const std::optional<std::string>& requested :
         {std::optional<std::string>(), std::optional<std::string>("10.1.1.1")})
        EXPECT_EQ(Choice(requested, idle),
                  "error: this host has no IPv4 network adapter that is up; connect one and try again");
}

TEST(AdapterOutput, EveryAddressAndEveryInterfaceWithoutOneLoopbackLeftOut)
{
    std::ostringstream table, csv, json;
    // There is one row per address, so eth0 appears twice. docker0 is still listed, with dashes in
    // the table and empty fields in CSV and JSON; wlan0 is listed as down; lo is left out.
    PrintAdapters(table, Host(), OutputFormat::Table);
    PrintAdapters(csv, Host(), OutputFormat::Csv);
    PrintAdapters(json, Host(), OutputFormat::Json);
    EXPECT_EQ(table.str(), "Address      Netmask        Interface  State\n"
                           "192.168.0.5  255.255.255.0  eth0       up\n"
                           "10.0.0.5     255.0.0.0      eth0       up\n"
                           "172.16.0.2   255.255.0.0    wlan0      down\n"
                           "-            -              docker0    up\n");
    EXPECT_EQ(csv.str(), "address,netmask,interface,state\n"
                         "192.168.0.5,255.255.255.0,eth0,up\n"
                         "10.0.0.5,255.0.0.0,eth0,up\n"
                         "172.16.0.2,255.255.0.0,wlan0,down\n"
                         ",,docker0,up\n");
    const nlohmann::json document = nlohmann::json::parse(json.str());
    // JSON keeps the same four rows, in the same order, under "adapters".
    ASSERT_EQ(document["adapters"].size(), 4u);
    EXPECT_EQ(document["adapters"][3],
              (nlohmann::json{{"address", ""}, {"netmask", ""}, {"interface", "docker0"}, {"state", "up"}}));
    EXPECT_EQ(document["adapters"][2]["state"], "down");
}

} // namespace
} // namespace quillon::cli
