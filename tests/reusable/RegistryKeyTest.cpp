/*
 * Checks the registry key wrapper: what a failed open leaves behind, how typed queries treat
 * values of another type, and when the shared handle is closed. The tests create their keys below
 * the local machine root and work on from the returned objects.
 */
#include <gtest/gtest.h>

#include "reusable/RegistryKey.h"

namespace {

using BRReusable::RegistryKey;

TEST(RegistryKeyTest, MissingSubkeyGivesAnInvalidKeyAndKeepsTheErrorOnTheParent)
{
    RegistryKey parent = RegistryKey::localMachine().createSubKey("SOFTWARE\\KeyTest", KEY_ALL_ACCESS);
    ASSERT_TRUE(parent.isOpen());
    RegistryKey missing = parent.openSubKey("Nope", KEY_READ);
    EXPECT_FALSE(missing.isOpen());
    // The error stays with the key that was asked, as the returned one has no handle to report
    // about.
    EXPECT_EQ(parent.lastError(), ERROR_FILE_NOT_FOUND);
    DWORD value = 0;
    DWORD length = 4;
    EXPECT_FALSE(missing.queryDword("x", value));
    EXPECT_FALSE(missing.queryBinary("x", &value, &length));
    EXPECT_FALSE(missing.setBinary("x", &value, 4));
    // Calls on an invalid key fail without recording an error of their own.
    EXPECT_EQ(missing.lastError(), ERROR_SUCCESS);
    EXPECT_FALSE(missing.openSubKey("deeper", KEY_READ).isOpen());
}

TEST(RegistryKeyTest, QueriesCheckTheValueType)
{
    RegistryKey key = RegistryKey::localMachine().createSubKey("SOFTWARE\\KeyTest", KEY_ALL_ACCESS);
    const unsigned char bytes[] = {1, 2, 3};
    ASSERT_TRUE(key.setBinary("Bin", bytes, sizeof bytes));
    ASSERT_TRUE(key.setString("Text", "hello"));

    DWORD value = 77;
    EXPECT_FALSE(key.queryDword("Bin", value));
    // A refused query leaves the caller's variable as it was.
    EXPECT_EQ(value, 77u);
    unsigned char buffer[8];
    DWORD length = sizeof buffer;
    EXPECT_FALSE(key.queryBinary("Text", buffer, &length));  // the read succeeds, the type does not
    length = 0;
    // A null buffer with length 0 asks for the size: the call succeeds and sets length to 3.
    EXPECT_TRUE(key.queryBinary("Bin", nullptr, &length));
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(key.queryBinary("", buffer, &length));
    std::string text;
    EXPECT_TRUE(key.queryString("Text", text));
    EXPECT_EQ(text, "hello");
}

TEST(RegistryKeyTest, CopiesShareTheHandleUntilTheLastGoes)
{
    HKEY handle = nullptr;
    {
        RegistryKey first = RegistryKey::localMachine().createSubKey("SOFTWARE\\Share", KEY_ALL_ACCESS);
        handle = first.handle();
        {
            RegistryKey second = first;
            EXPECT_EQ(second.handle(), handle);
        }
        // Flushing serves as a probe for whether the raw handle is still valid after the second
        // copy has gone.
        EXPECT_EQ(RegFlushKey(handle), ERROR_SUCCESS);  // still open
    }
    EXPECT_EQ(RegFlushKey(handle), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // roots are never closed
}

}  // namespace
