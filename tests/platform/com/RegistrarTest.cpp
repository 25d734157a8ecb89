#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Registrar.h"
#include "tests/platform/com/ComTestSupport.h"

using namespace platform::com;
using kez::test::PrivateHive;

namespace {

const char kServerScript[] = R"(
HKCR
{
    NoRemove AppID
    {
        '{BB072C5E-824E-412C-8015-44DCCCD814D3}' = s 'Shop Server'
        'kezshop.so'
        {
            val AppID = s '{BB072C5E-824E-412C-8015-44DCCCD814D3}'
        }
    }
    Kez.Shop.1 = s 'Shop Class'
    {
        CLSID = s '{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02}'
    }
    Kez.Shop = s 'Shop Class'
    {
        CLSID = s '{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02}'
        CurVer = s 'Kez.Shop.1'
    }
    NoRemove CLSID
    {
        ForceRemove {6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02} = s 'Shop Class'
        {
            ProgID = s 'Kez.Shop.1'
            ForceRemove Programmable
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            val AppID = s '{BB072C5E-824E-412C-8015-44DCCCD814D3}'
        }
    }
}
)";

// A module path with a quote and braces: replaced after the script is read, it stays one value.
const RegistrarVariable kModule[] = {{"MODULE", "/opt/kez/it's {here}/kezshop.so"}};

HRESULT run(const char* script, RegistrarMode mode, std::string* error = nullptr)
{
    return runRegistrarScript(script, kModule, mode, error);
}

}  // namespace

TEST(Registrar, RegistersAServerAndUnregistersOnlyWhatItWrote)
{
    PrivateHive hive;
    ASSERT_EQ(run(R"(HKCR { NoRemove CLSID {
                   '{00000000-0000-0000-0000-000000000001}' = s 'Other'
                   {6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02} { Stale } } })",
                  RegistrarMode::Register),
              S_OK);

    ASSERT_EQ(run(kServerScript, RegistrarMode::Register), S_OK);
    const std::string classKey = "[HKEY_CLASSES_ROOT\\CLSID\\{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02}";
    EXPECT_EQ(PrivateHive::contents(),
              "[HKEY_CLASSES_ROOT\\AppID]\n\n"
              "[HKEY_CLASSES_ROOT\\AppID\\kezshop.so]\n"
              "\"AppID\"=\"{BB072C5E-824E-412C-8015-44DCCCD814D3}\"\n\n"
              "[HKEY_CLASSES_ROOT\\AppID\\{BB072C5E-824E-412C-8015-44DCCCD814D3}]\n"
              "@=\"Shop Server\"\n\n"
              "[HKEY_CLASSES_ROOT\\CLSID]\n\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}]\n"
              "@=\"Other\"\n\n" +
                  classKey + "]\n"
                  "@=\"Shop Class\"\n"
                  "\"AppID\"=\"{BB072C5E-824E-412C-8015-44DCCCD814D3}\"\n\n" +
                  classKey + "\\InprocServer32]\n"
                  "@=\"/opt/kez/it's {here}/kezshop.so\"\n"
                  "\"ThreadingModel\"=\"Apartment\"\n\n" +
                  classKey + "\\ProgID]\n"
                  "@=\"Kez.Shop.1\"\n\n" +
                  classKey + "\\Programmable]\n\n"
                  "[HKEY_CLASSES_ROOT\\Kez.Shop]\n"
                  "@=\"Shop Class\"\n\n"
                  "[HKEY_CLASSES_ROOT\\Kez.Shop\\CLSID]\n"
                  "@=\"{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02}\"\n\n"
                  "[HKEY_CLASSES_ROOT\\Kez.Shop\\CurVer]\n"
                  "@=\"Kez.Shop.1\"\n\n"
                  "[HKEY_CLASSES_ROOT\\Kez.Shop.1]\n"
                  "@=\"Shop Class\"\n\n"
                  "[HKEY_CLASSES_ROOT\\Kez.Shop.1\\CLSID]\n"
                  "@=\"{6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C02}\"\n");

    // A key that someone else added a subkey to stays, without what the script listed in it.
    ASSERT_TRUE(platform::Registry::writeString("HKEY_CLASSES_ROOT\\Kez.Shop\\Extra", "", "x"));
    ASSERT_EQ(run(kServerScript, RegistrarMode::Unregister), S_OK);
    EXPECT_EQ(PrivateHive::contents(),
              "[HKEY_CLASSES_ROOT\\AppID]\n\n"
              "[HKEY_CLASSES_ROOT\\CLSID]\n\n"
              "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-0000-0000-0000-000000000001}]\n"
              "@=\"Other\"\n\n"
              "[HKEY_CLASSES_ROOT\\Kez.Shop]\n"
              "@=\"Shop Class\"\n\n"
              "[HKEY_CLASSES_ROOT\\Kez.Shop\\Extra]\n"
              "@=\"x\"\n");
}

TEST(Registrar, ValueKindsQuotingVariablesAndKeywordsAsNames)
{
    struct Case {
        const char* before;  // run first, to set the scene
        const char* script;
        const char* hive;
    };
    const Case cases[] = {
        {nullptr, "HKCU { K = s 'it''s' }", "[HKEY_CURRENT_USER\\K]\n@=\"it's\"\n"},
        {nullptr, "HKEY_LOCAL_MACHINE { K { val N = d '0x2A' val 'M x' = d 7 } }",
         "[HKEY_LOCAL_MACHINE\\K]\n\"N\"=dword:0000002a\n\"M x\"=dword:00000007\n"},
        {nullptr, "HKCU { K { val B = b '00 ff10' } }",
         "[HKEY_CURRENT_USER\\K]\n\"B\"=hex:00,ff,10\n"},
        {nullptr, "HKCU { '%module%.key' = s '100%%' }",
         "[HKEY_CURRENT_USER\\/opt/kez/it's {here}/kezshop.so.key]\n@=\"100%\"\n"},
        {nullptr, "HKCU { Delete { NoRemove = s 'n' val { } } }",
         "[HKEY_CURRENT_USER\\Delete]\n\n[HKEY_CURRENT_USER\\Delete\\NoRemove]\n@=\"n\"\n\n"
         "[HKEY_CURRENT_USER\\Delete\\val]\n"},
        {"HKCU { Old { Sub } Kept }", "HKCU { Delete Old { Sub = s 'ignored' } }",
         "[HKEY_CURRENT_USER\\Kept]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PrivateHive hive;
        if (c.before) {
            ASSERT_EQ(run(c.before, RegistrarMode::Register), S_OK);
        }
        std::string error;
        ASSERT_EQ(run(c.script, RegistrarMode::Register, &error), S_OK) << error;
        EXPECT_EQ(PrivateHive::contents(), c.hive);
    }
}

TEST(Registrar, AScriptThatDoesNotParseChangesNothing)
{
    std::string deep = "HKCR {";
    for (int i = 0; i < 40; ++i)
        deep += " K {";
    const struct {
        std::string script;
        const char* error;
    } cases[] = {
        {"HKCR { K = s 'open }", "line 1: a quoted text is not closed"},
        {"HKXX { }", "line 1: unknown root key 'HKXX'"},
        {"HKCR K", "line 1: '{' is expected after a root key"},
        {"HKCR {\n K {\n  val V = x 'a'\n }\n}", "line 3: a value type (s, d or b) is expected"},
        {"HKCR { K = d '12z' }", "line 1: '12z' is not a number"},
        {"HKCR { K = d 0x100000000 }", "line 1: a number is larger than 32 bits"},
        {"HKCR { K = b 'ABC' }", "line 1: binary data has an odd number of digits"},
        {"HKCR { K = s '%NOPE%' }", "line 1: unknown variable %NOPE%"},
        {"HKCR { K = s '50%' }", "line 1: a '%' has no closing '%'"},
        {"HKCR { K {\n", "line 2: a '}' is missing"},
        {"HKCR { 'a\\b' }", "line 1: a key name is empty or holds a backslash or a control character"},
        {"HKCR { 'a\nb' }", "line 1: a key name is empty or holds a backslash or a control character"},
        {"HKCR { K { val 'a\tb' = s 'x' } }", "line 1: a value name holds a control character"},
        {"HKCR { {6C1E0A41 x} }", "line 1: a name in braces is not closed"},
        {"HKCR { K { val V } }", "line 1: '=' is expected after a value name"},
        {deep, "line 1: keys are nested too deep"},
    };
    PrivateHive hive;
    ASSERT_EQ(run("HKCU { Kept = s 'x' }", RegistrarMode::Register), S_OK);
    const std::string before = PrivateHive::contents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        for (RegistrarMode mode : {RegistrarMode::Register, RegistrarMode::Unregister}) {
            std::string error;
            EXPECT_EQ(runRegistrarScript(c.script + " HKCU { Kept = s 'changed' }", kModule, mode,
                                         &error),
                      DISP_E_EXCEPTION);
            EXPECT_EQ(error, c.error);
        }
    }
    EXPECT_EQ(PrivateHive::contents(), before);
}
