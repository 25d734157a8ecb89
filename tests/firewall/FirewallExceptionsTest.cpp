/*
 * Runs the exported firewall calls against a policy text file in a temporary folder, then checks
 * the codes they return and the policy they leave behind. The fixture makes two programs look
 * installed, each by a file on disk and a registry value naming its folder; tests write policy
 * lines, call the exports and read the result back parsed or as raw text. The questions answer 0
 * for yes and 1 for no, and failures are negative codes. The privilege override outlives a single
 * call, so a test that turns it off must turn it on again before its next privileged step.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "firewall/CollectionWalk.h"
#include "firewall/Gatemoor.h"
#include "platform/com/Apartment.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/EnumVariant.h"
#include "platform/com/Variant.h"
#include "platform/firewall/FirewallPolicy.h"
#include "platform/os/Registry.h"
#include "tests/firewall/GatemoorTestSupport.h"

namespace {

namespace fw = platform::firewall;
using kez::test::PrivateHive;

// These codes have the top bit set while the exports return signed numbers, so each is cast once
// here: 0x80070005 compares as -2147024891.
constexpr std::int32_t kAccessDenied = static_cast<std::int32_t>(0x80070005u);
constexpr std::int32_t kNotInstalled = static_cast<std::int32_t>(0x80070003u);
// Answered when the program is installed but the policy has no entry for it; kNotInstalled means
// the program itself was not found.
constexpr std::int32_t kNoEntry = static_cast<std::int32_t>(0x80070002u);
constexpr std::int32_t kExists = static_cast<std::int32_t>(0x80070050u);
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);

constexpr const char* kVTKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Microsoft SQL Server\\BRIMOLTVT\\Setup";
constexpr const char* kTMKey = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\TransactionManager";

// hive_ is a member, so the registry already points at the test's folder when SetUp runs and still
// does during TearDown.
class FirewallExceptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // Without the override the answers would depend on which user runs the tests.
        fw::overridePrivilegeForTests(true);
        install("sql/binn/sqlservr.exe", kVTKey, "SQLPath", "sql");
        install("tm/tm.exe", kTMKey, "InstallDirectory", "tm");
    }
    void TearDown() override
    {
        // nullopt removes the override rather than setting it to false, so the system's own check
        // applies again.
        fw::overridePrivilegeForTests(std::nullopt);
        CoUninitialize();
    }

    // The registry value holds a folder, not the program: for "sql" the file lies two levels
    // further down, for "tm" directly inside. Calling it again repairs a removed file, key or
    // value, which the not-installed cases rely on.
    void install(const std::string& file, const char* key, const char* value,
                 const std::string& folder)
    {
        std::filesystem::create_directories(
            std::filesystem::path(hive_.dir().file(file)).parent_path());
        hive_.dir().write(file, "program");
        platform::Registry::writeString(key, value, hive_.dir().file(folder));
    }

    // The separators are mixed on purpose of comparison: a created entry's imagePath must equal
    // this string exactly, registry folder first and then the backslashed rest.
    std::string vtPath() const { return hive_.dir().file("sql") + "\\binn\\sqlservr.exe"; }
    std::string tmPath() const { return hive_.dir().file("tm") + "\\tm.exe"; }

    void writePolicy(const std::string& text) const { hive_.dir().write("firewall-policy.txt", text); }
    // A missing file reads as empty text, so comparing with "" shows that no policy was written.
    std::string policy() const
    {
        return hive_.dir().exists("firewall-policy.txt") ? hive_.dir().read("firewall-policy.txt")
                                                        : std::string();
    }
    // Builds one tab-separated policy line; app("p", false) gives "application", 0, 0, "p", "x"
    // and a line end.
    static std::string app(const std::string& path, bool enabled, const char* name = "x")
    {
        return "application\t" + std::string(enabled ? "1" : "0") + "\t0\t" + path + "\t" + name +
               "\n";
    }

    PrivateHive hive_;
};

// Every test export against states of the recorded policy, as an administrator and as an
// ordinary user (who gets E_ACCESSDENIED from all of them).
TEST_F(FirewallExceptionsTest, TestsAnswerForEachPolicyState)
{
    struct Case {
        const char* what;
        std::string policy;  // empty: no policy file (the defaults)
        // Expected answers, in the order the loop asks for them.
        std::int32_t firewallOn, exceptions, exists, enabled, sharing;
    };
    const std::string sharingOff = "service\t0\tFile and Printer Sharing\n";
    // Names the installed program through ".." and in capitals, so it matches only if paths are
    // resolved and compared without regard to case.
    const std::string entryOther = app(hive_.dir().file("sql/binn/../binn/SQLSERVR.EXE"), true);
    // With no entry, "exists" answers 1 but "enabled" answers kNoEntry, since there is no state to
    // report; a disabled entry gives 0 and 1. A policy without the English service name gives
    // kFail for sharing, not 1.
    const std::vector<Case> cases = {
        {"defaults", "", 0, 0, 1, kNoEntry, 1},
        {"off, no exceptions, entry enabled",
         "firewall\toff\nexceptions\tnotallowed\nservice\t1\tFile and Printer Sharing\n" +
             app(vtPath(), true),
         1, 1, 0, 0, 0},
        {"entry disabled", "firewall\ton\n" + sharingOff + app(vtPath(), false), 0, 0, 0, 1, 1},
        {"entry under another written form of the path", sharingOff + entryOther, 0, 0, 0, 0, 1},
        {"entry whose file does not exist", sharingOff + app(hive_.dir().file("sql/binn/gone.exe"), true), 0,
         0, 1, kNoEntry, 1},
        {"translated service name", "service\t1\tDatei- und Druckerfreigabe\n", 0, 0, 1,
         kNoEntry, kFail},
        {"unreadable policy", "firewall\tmaybe\n", kFail, kFail, kFail, kFail, kFail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous row's file, so that the row with empty text really runs without one.
        // Removing a file that is not there is no error.
        std::filesystem::remove(hive_.dir().file("firewall-policy.txt"));
        if (!c.policy.empty())
            writePolicy(c.policy);
        EXPECT_EQ(IsFirewallEnabled(), c.firewallOn);
        EXPECT_EQ(AreFirewallExceptionsEnabled(), c.exceptions);
        EXPECT_EQ(DoesVTSQLServerExceptionExist(), c.exists);
        EXPECT_EQ(IsVTSQLServerExceptionEnabled(), c.enabled);
        EXPECT_EQ(IsFileSharingExceptionEnabled(), c.sharing);

        // Even the unreadable policy must answer kAccessDenied here, though it gave kFail above:
        // the privilege check comes before the policy is read.
        fw::overridePrivilegeForTests(false);
        for (auto* test : {&IsFirewallEnabled, &AreFirewallExceptionsEnabled,
                           &DoesVTSQLServerExceptionExist, &IsVTSQLServerExceptionEnabled,
                           &IsFileSharingExceptionEnabled, &CreateVTSQLServerException,
                           &RemoveTMException, &EnableFileSharingException})
            EXPECT_EQ(test(), kAccessDenied);
        fw::overridePrivilegeForTests(true);
    }
}

TEST_F(FirewallExceptionsTest, ProgramNotInstalledAnswersPathNotFoundAndCreatesNothing)
{
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    // Each row breaks one link of the chain from registry key to value, folder and file.
    const std::vector<Case> cases = {
        {"no key", [] { platform::Registry::deleteTree(kVTKey); }},
        {"no value", [] { platform::Registry::deleteValue(kVTKey, "SQLPath"); }},
        {"value not text", [] { platform::Registry::writeDword(kVTKey, "SQLPath", 7); }},
        {"no folder",
         [this] { platform::Registry::writeString(kVTKey, "SQLPath", hive_.dir().file("none")); }},
        {"no file",
         [this] { std::filesystem::remove(hive_.dir().file("sql/binn/sqlservr.exe")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous row's damage, so only one thing is broken at a time.
        install("sql/binn/sqlservr.exe", kVTKey, "SQLPath", "sql");
        c.breakIt();
        EXPECT_EQ(DoesVTSQLServerExceptionExist(), kNotInstalled);
        EXPECT_EQ(CreateVTSQLServerException(), kNotInstalled);
        EXPECT_EQ(RemoveVTSQLServerException(), kNotInstalled);
        EXPECT_EQ(policy(), "");
    }
    EXPECT_EQ(DoesSQLBrowserExceptionExist(), kNotInstalled);  // never installed
}

TEST_F(FirewallExceptionsTest, CreateAddsOneLocalSubnetEntryOnce)
{
    EXPECT_EQ(CreateVTSQLServerException(), 0);
    EXPECT_EQ(CreateVTSQLServerException(), kExists);
    auto recorded = fw::loadPolicy();
    // Stops the test here if the policy could not be loaded, before it is dereferenced.
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->applications.size(), 1u);
    const auto& entry = recorded->applications[0];
    EXPECT_EQ(entry.name, "SQL Server (BRIMOLTVT)");
    EXPECT_EQ(entry.imagePath, vtPath());
    EXPECT_EQ(entry.scope, NET_FW_SCOPE_LOCAL_SUBNET);
    EXPECT_TRUE(entry.enabled);
    EXPECT_EQ(DoesVTSQLServerExceptionExist(), 0);

    EXPECT_EQ(CreateTMException(), 0);
    // The second program is appended after the first. at() throws if the entry is absent, which
    // fails the test instead of reading past the end.
    EXPECT_EQ(fw::loadPolicy()->applications.at(1).name, "Quelsand Transaction Manager");
}

TEST_F(FirewallExceptionsTest, EntryUnderAnotherFormCountsAsExisting)
{
    writePolicy(app(hive_.dir().file("sql/./binn/SqlServr.exe"), true));
    EXPECT_EQ(CreateVTSQLServerException(), kExists);
    EXPECT_EQ(fw::loadPolicy()->applications.size(), 1u);
}

TEST_F(FirewallExceptionsTest, EntriesBeyondTheFirstBatchAreFound)
{
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += app(hive_.dir().file("other" + std::to_string(i) + ".exe"), true);
    // The wanted entry sits at index 150 and is the only disabled one, so the answer 1 below can't
    // have come from one of the entries before it.
    writePolicy(text + app(tmPath(), false));
    EXPECT_EQ(DoesTMExceptionExist(), 0);
    EXPECT_EQ(IsTMExceptionEnabled(), 1);
}

// A visit that throws ends the walk with its exception, and every item fetched in that batch is
// released: each item is held only by its list again.
TEST_F(FirewallExceptionsTest, TheWalkReleasesEveryFetchedItemWhenAVisitThrows)
{
    std::vector<platform::com::ComPtr<INetFwAuthorizedApplication>> apps(100);
    std::vector<platform::com::Variant> items;
    for (auto& app : apps) {
        ASSERT_EQ(CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_ALL,
                                   INetFwAuthorizedApplication::iid,
                                   reinterpret_cast<void**>(app.out())),
                  S_OK);
        items.push_back(platform::com::interfaceVariant(app.get()));
    }
    // Release returns the count that remains, so a matched AddRef and Release reads it without
    // changing it.
    auto references = [](IUnknown* item) {
        item->AddRef();
        return item->Release();
    };
    // Taken once the variants are filled, so whatever references they hold are part of the
    // baseline.
    std::vector<ULONG> before;
    for (auto& app : apps)
        before.push_back(references(app.get()));
    // Covers the first item, one in the middle, two neighbours further on and the last of the 100.
    for (int thrower : {0, 5, 63, 64, 99}) {
        SCOPED_TRACE(thrower);
        auto enumerator = platform::com::createEnumVariant(items, nullptr);
        int visited = 0;
        EXPECT_THROW(gatemoor::forEachItem(enumerator.get(),
                                           [&](IDispatch*) -> bool {
                                               // The count is compared before it goes up, so
                                               // thrower 5 throws on the sixth visit.
                                               if (visited++ == thrower)
                                                   throw std::runtime_error("visit failed");
                                               // False lets the walk go on; with thrower 99 it must
                                               // get through 99 items first.
                                               return false;
                                           }),
                     std::runtime_error);
        // Drops the enumerator before counting, so that references it may hold don't look like
        // leaked ones.
        enumerator = nullptr;
        for (size_t i = 0; i < apps.size(); ++i)
            EXPECT_EQ(references(apps[i].get()), before[i]) << "item " << i;
    }
}

TEST_F(FirewallExceptionsTest, EnableDisableAndRemoveTouchOnlyTheirEntry)
{
    // This program lies in the same folder as tm.exe, so matching by folder alone would wrongly
    // find it.
    const std::string other = app(hive_.dir().file("tm/other.exe"), true, "other");
    writePolicy(other);
    EXPECT_EQ(EnableTMException(), kNoEntry);
    EXPECT_EQ(DisableTMException(), kNoEntry);
    EXPECT_EQ(RemoveTMException(), kNoEntry);

    ASSERT_EQ(CreateTMException(), 0);
    EXPECT_EQ(DisableTMException(), 0);
    EXPECT_EQ(IsTMExceptionEnabled(), 1);
    EXPECT_EQ(EnableTMException(), 0);
    EXPECT_EQ(IsTMExceptionEnabled(), 0);
    EXPECT_EQ(RemoveTMException(), 0);
    EXPECT_EQ(DoesTMExceptionExist(), 1);
    // The saved policy gains the two state lines the written text lacked, at their default values,
    // and the other entry follows unchanged.
    EXPECT_EQ(policy(), "firewall\ton\nexceptions\tallowed\n" + other);
}

TEST_F(FirewallExceptionsTest, FileSharingServiceIsEnabledByName)
{
    EXPECT_EQ(IsFileSharingExceptionEnabled(), 1);
    EXPECT_EQ(EnableFileSharingException(), 0);
    EXPECT_EQ(IsFileSharingExceptionEnabled(), 0);

    // Unlike program paths, the service name is matched with its case: the lower-case name is not
    // found, which gives kFail.
    writePolicy("service\t0\tfile and printer sharing\n");
    EXPECT_EQ(EnableFileSharingException(), kFail);
}

// The stand-in itself refuses changes from an unprivileged caller, whoever asks, and answers
// late-bound callers through IDispatch.
TEST_F(FirewallExceptionsTest, PolicyObjectsRefuseChangesWithoutPrivilege)
{
    using platform::com::ComPtr;
    ComPtr<INetFwMgr> manager;
    ASSERT_EQ(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_ALL, INetFwMgr::iid,
                               reinterpret_cast<void**>(manager.out())),
              S_OK);
    ComPtr<INetFwPolicy> local;
    ASSERT_EQ(manager->get_LocalPolicy(local.out()), S_OK);
    ComPtr<INetFwProfile> profile;
    ASSERT_EQ(local->get_CurrentProfile(profile.out()), S_OK);

    // The profile was fetched with privilege, so the refusal shows that the check is made at each
    // change and not when the object is handed out.
    fw::overridePrivilegeForTests(false);
    EXPECT_EQ(profile->put_FirewallEnabled(VARIANT_FALSE), E_ACCESSDENIED);
    EXPECT_EQ(policy(), "");
    fw::overridePrivilegeForTests(true);
    EXPECT_EQ(profile->put_FirewallEnabled(VARIANT_FALSE), S_OK);

    // A late-bound caller turns the name into an id and then reads the property by that id. The
    // value must be the false just set through the typed interface.
    auto name = platform::com::Bstr::fromAnsi("FirewallEnabled");
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(profile->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    DISPPARAMS none{};
    platform::com::Variant result;
    ASSERT_EQ(profile->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                              nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);
}

// The real check, without the test switch: a process that is not root is no administrator.
TEST_F(FirewallExceptionsTest, OrdinaryUserIsRefusedByTheSystemCheck)
{
    fw::overridePrivilegeForTests(std::nullopt);
    if (!kez::test::runningAsRoot()) {
        EXPECT_EQ(IsFirewallEnabled(), kAccessDenied);
        return;
    }
    EXPECT_EQ(IsFirewallEnabled(), 0);
    // A child that could not run answers none, which does not equal kAccessDenied, so a failed
    // fork can't pass for a refusal.
    EXPECT_EQ(kez::test::runAsUser(kez::test::kNobody, [] { return IsFirewallEnabled(); }),
              kAccessDenied);
}

}  // namespace
