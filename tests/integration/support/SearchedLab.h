#pragma once
// The start of the task tests: a fleet in a lab searched from the host into a list whose every
// status is recorded, and its rows found again by address.
#include "ListObserver.h"
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "app/StringCatalogue.h"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quillon::testing {

class SearchedLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RunningAsRoot())
            GTEST_SKIP() << "the lab needs root to create network namespaces";
        SetLanguage(kLanguageEnglish);
    }
    void TearDown() override
    {
        statusLines.reset();
        rig.reset();
        lab.reset();
    }

    // Starts the fleet (verbose: devsim logs every request it takes), searches it and waits
    // until `rows` rows, devices and channels, are listed.
    void StartLab(const nlohmann::json& devices, std::size_t rows, bool verbose = false)
    {
        lab = std::make_unique<Lab>();
        lab->StartFleet({{"devices", devices}}, verbose);
        lab->EnterHost();
        rig = std::make_unique<SearchRig>(lab->Folder());
        statusLines = std::make_unique<ListObserver>(
            rig->owner, [this](DeviceKey key, int status) { history[key].push_back(status); });
        rig->search.StartSearch(false, lab->AdapterAddress());
        ASSERT_TRUE(rig->ServeUntil([&] { return rig->owner.List().Rows().size() == rows; },
                                    std::chrono::seconds(5)))
            << rig->owner.List().Rows().size() << " rows\n"
            << lab->FleetLog();
    }

    // The device row listed at an address, 0 when none.
    DeviceKey Row(const std::string& address)
    {
        for (const DeviceKey key : rig->owner.List().TopLevelRows()) {
            if (rig->owner.List().GetCellText(key, ColumnId::Address) == address)
                return key;
        }
        return 0;
    }

    std::unique_ptr<Lab> lab;
    std::unique_ptr<SearchRig> rig;
    std::unique_ptr<ListObserver> statusLines;
    std::map<DeviceKey, std::vector<int>> history; // every status each row showed, in order
};

} // namespace quillon::testing
