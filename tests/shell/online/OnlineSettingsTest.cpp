// The online settings read from and written to a test settings file: which provider wins, what a
// store writes, and the base and start-address words each provider gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/WinApp.h"
#include "platform/resources/Modules.h"
#include "settings/ProfileFunctions.h"
#include "shell/urlpage/OnlineSettings.h"
#include "tests/support/TempDir.h"

namespace kez {
namespace {

// Exercises the settings object against a settings file in a temporary directory. The object holds
// a provider number and a custom address in memory; load() fills them from the [Online] section
// and store() writes them back, while currentOnlineBaseUrl() takes no object and so shows what was
// stored. The settings file and the resource module are process-wide, so the fixture sets both
// before each test and releases them afterwards.
class OnlineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        AfxSetResourceHandle(library_);
        setProfileFile(dir_.file("kez.ini"));
    }
    void TearDown() override
    {
        clearProfileFile();
        // Must come before FreeLibrary, or the resource handle would refer to an unloaded module.
        AfxSetResourceHandle(nullptr);
        FreeLibrary(library_);
    }

    test::TempDir dir_;
    HMODULE library_ = nullptr;
};

// The third case has the flag at 1 and the provider key at 0, and expects 0: a stored zero counts
// as a choice and is not taken for a missing key.
TEST_F(OnlineSettingsTest, LoadTakesTheProviderKeyOverTheOldFlag)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;  // key, value in [Online]
        int provider;
        std::string customUrl;
    };
    const std::vector<Case> cases = {
        {"an empty file gives the first provider", {}, 0, ""},
        {"the old flag alone gives the second", {{"UseAlternate", "1"}}, 1, ""},
        {"the provider key wins over the flag", {{"UseAlternate", "1"}, {"Provider", "0"}}, 0, ""},
        {"the provider key alone", {{"Provider", "2"}}, 2, ""},
        {"the custom address is read as it stands", {{"URL", "http://127.0.0.1:8080/base"}}, 0,
         "http://127.0.0.1:8080/base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one file, so the three keys are removed first; otherwise the flag from
        // the second case would still be there in later ones.
        deleteProfileEntry("Online", "UseAlternate");
        deleteProfileEntry("Online", "Provider");
        deleteProfileEntry("Online", "URL");
        for (auto [key, value] : c.entries)
            writeProfileString("Online", key, value);
        // A new object for each case, so loaded() starts out false and no value carries over.
        OnlineSettings settings;
        EXPECT_FALSE(settings.loaded());
        settings.load();
        EXPECT_TRUE(settings.loaded());
        EXPECT_EQ(settings.provider(), c.provider);
        EXPECT_EQ(settings.customUrl(), c.customUrl);
    }
}

// Works through the setters alone, without load() or store(). Provider 7 has no entry of its own
// and gets the base and word of provider 0.
TEST_F(OnlineSettingsTest, EachProviderHasItsBaseAndWordUnlessACustomAddressReplacesThem)
{
    struct Case {
        int provider;
        std::string base;
        std::string word;
    };
    const std::vector<Case> cases = {
        {0, "http://www.brimolt-online.example", "kez"},
        {1, "http://alt.brimolt-online.example", "kezalt"},
        {2, "http://fleet.brimolt-online.example", "fleet"},
        {7, "http://www.brimolt-online.example", "kez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider);
        OnlineSettings settings;
        settings.setProvider(c.provider);
        EXPECT_EQ(settings.baseUrl(), c.base);
        EXPECT_EQ(settings.startWord(), c.word);
        settings.setCustomUrl("http://localhost:5000/service");
        EXPECT_EQ(settings.baseUrl(), "http://localhost:5000/service");
        // The custom address replaces the base only; the word still follows the provider.
        EXPECT_EQ(settings.startWord(), c.word);
    }
}

TEST_F(OnlineSettingsTest, StoreWritesTheProviderAndAnEmptyAddressOnlyToClearOne)
{
    OnlineSettings settings;
    settings.setProvider(2);
    settings.store();
    // No address was ever set, so the section holds the provider key alone and no empty URL entry.
    EXPECT_EQ(getProfileKeys("Online"), std::vector<std::string>{"Provider"});
    EXPECT_EQ(currentOnlineBaseUrl(), "http://fleet.brimolt-online.example");

    settings.setCustomUrl("http://localhost:5000");
    settings.store();
    EXPECT_EQ(currentOnlineBaseUrl(), "http://localhost:5000");

    // Clearing the address writes it empty, so the provider's host serves again.
    settings.setCustomUrl("");
    settings.store();
    // The fallback "unset" tells an entry that is present but empty from one that is absent.
    EXPECT_EQ(getProfileString("Online", "URL", "unset"), "");
    EXPECT_EQ(currentOnlineBaseUrl(), "http://fleet.brimolt-online.example");

    // The old flag is read but never written.
    writeProfileInt("Online", "UseAlternate", 1);
    // The provider key still holds 2 from the earlier stores, so it outranks the flag on loading
    // and 2 is written again. The fallbacks 0 and -1 below differ from the expected values, so a
    // missing key would fail the check.
    settings.load();
    settings.store();
    EXPECT_EQ(getProfileInt("Online", "UseAlternate", 0), 1);
    EXPECT_EQ(getProfileInt("Online", "Provider", -1), 2);
}

}  // namespace
}  // namespace kez
