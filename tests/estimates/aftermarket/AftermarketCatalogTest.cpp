/*
 * Checks that a catalog object stays usable after a failed create: with no server registered it
 * reports a message and holds no catalog, and once one is registered the same object succeeds. The
 * scripted answers must be in place before that second attempt.
 */
#include <gtest/gtest.h>

#include "estimates/aftermarket/AftermarketCatalog.h"
#include "resources/kez/AftermarketResources.h"
#include "tests/catalog/pennicor/ScriptedSupplier.h"

namespace kez {
namespace {

using AftermarketCatalogTest = test::SupplierFixture;
using test::wire;

TEST_F(AftermarketCatalogTest, AnUnregisteredCatalogIsReportedAndTriedAgain)
{
    AftermarketCatalog catalog;
    CatalogFailure failure;
    ASSERT_FALSE(catalog.create(failure));
    EXPECT_EQ(failure.messageId, static_cast<UINT>(IDS_AFT_CANNOT_CREATE));
    EXPECT_FALSE(failure.text.empty());
    EXPECT_EQ(catalog.get(), nullptr);

    ASSERT_EQ(test::registerCatalogServer(), 0);
    script_.answers[u"SL"] = {wire("Northside Parts|TS|$")};
    script_.answers[u"FT"] = {wire("2026-11|$")};
    recordSupplier("TS");
    ASSERT_TRUE(catalog.create(failure)) << failure.text;
    ASSERT_NE(catalog.get(), nullptr);
    EXPECT_EQ(catalog.releaseDate(), "2026-11");

    // "TS", recorded before create, is active although the answer lists it second.
    EXPECT_EQ(catalog.activeConfigurationName(), "TS");
    EXPECT_EQ(catalog.configurationNames(), (std::vector<std::string>{"Northside Parts", "TS"}));
    catalog.selectConfiguration("Northside Parts");
    EXPECT_EQ(catalog.activeConfigurationName(), "Northside Parts");
}

}  // namespace
}  // namespace kez
