/*
 * Checks the version line: build and two-digit revision join with no separator, so 0 and 7 give
 * "07".
 */
#include "app/AboutText.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(AboutText, BuildAndRevisionAreWrittenTogether)
{
    EXPECT_EQ(AboutText(4, 3, 0, 7), "Tarvex Quillon V4.3.07");
    EXPECT_EQ(AboutText(1, 10, 2, 15), "Tarvex Quillon V1.10.215");
    EXPECT_EQ(AboutText().rfind("Tarvex Quillon V", 0), 0u);
}

} // namespace
} // namespace quillon
