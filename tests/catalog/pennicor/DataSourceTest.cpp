// The supplier data source against a scripted supplier server in this process: the bytes of
// each request, the rows of each answer, the supplier's choice and failures.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalog/pennicor/PennicorDataSource.h"
#include "platform/os/CodePage.h"
#include "platform/os/Registry.h"
#include "tests/catalog/pennicor/RowsText.h"
#include "tests/catalog/pennicor/ScriptedSupplier.h"

using namespace platform::com;

namespace {

using DataSource = kez::test::SupplierFixture;
using kez::test::wire;

// Calls each query once and compares the last request the scripted supplier saw. A request reads
// supplier, verb and parameters between slashes, with a bar after each parameter and "^$" at the
// end.
TEST_F(DataSource, SendsEachQueryAsItsVerbAndParameters)
{
    // With a supplier recorded, Open keeps it, so the requests below start with "TS" whatever the
    // server offers.
    recordSupplier("TS");
    CPennicorDataSource source;
    ASSERT_EQ(source.Open(), S_OK);
    CVehicleInfo v;
    v.setYear(2004, u"2004");
    v.setMake(7, u"Jeep");
    v.setModel(123, u"Cherokee");
    v.setEngine(9, u"4.0L");
    CPennicorDataSource::Pairs pairs;
    CPennicorDataSource::Triples triples;
    CPennicorDataSource::Quads quads;
    std::vector<std::u16string> tokens;
    std::u16string text;
    // A code of 0 means none: the parameter is left out and the verb's first letter is a capital.
    // Makes(0, 1995) sends "VM/1995|", while Makes(12, 1995) sends "vM/12|1995|". The supplier
    // list is the one request with nothing before the first slash, since it is asked before a
    // supplier is known.
    const struct {
        const char* expected;
        std::function<HRESULT()> call;
    } cases[] = {
        {"/SL/^$", [&] { return source.Suppliers(tokens); }},
        {"TS/FT/^$", [&] { return source.ReleaseDate(text); }},
        {"TS/VY/^$", [&] { return source.Years(0, pairs); }},
        {"TS/vY/12345|^$", [&] { return source.Years(12345, pairs); }},
        {"TS/VM/1995|^$", [&] { return source.Makes(0, 1995, triples); }},
        {"TS/vM/12|1995|^$", [&] { return source.Makes(12, 1995, triples); }},
        {"TS/Vm/1995|7|^$", [&] { return source.Models(0, 1995, 7, pairs); }},
        {"TS/vm/12|1995|7|^$", [&] { return source.Models(12, 1995, 7, pairs); }},
        {"TS/VE/2004|7|123|0|0|^$", [&] { return source.Engines(0, 2004, 7, 123, pairs); }},
        {"TS/vE/12|2004|7|123|0|^$", [&] { return source.Engines(12, 2004, 7, 123, pairs); }},
        {"TS/CT/^$", [&] { return source.Categories(pairs); }},
        {"TS/PG/3|^$", [&] { return source.PartGroups(3, triples); }},
        {"TS/Pd/41|^|^$", [&] { return source.Components(41, quads); }},
        {"TS/Pv/41|^|^2004|7|123|0|9|^$", [&] { return source.Components(v, 41, quads); }},
        {"TS/PD/brake pad|^$", [&] { return source.Components(u"brake pad", quads); }},
        {"TS/PV/rotor|^2004|7|123|0|9|^$", [&] { return source.Components(v, u"rotor", quads); }},
        {"TS/PD/|^$", [&] { return source.Components(quads); }},
        {"TS/P1/2004|7|123|0|9|0|Pads|^|^5|Y|9|D|^|^$",
         [&] {
             // Of these five conditions only 5 with Y and 9 with D reach the request, as
             // "5|Y|9|D|"; the ids 0 and -2 and the letter X are dropped. In the next case the
             // blank letter is dropped too, which leaves nothing between the last two "^" marks.
             return source.PartsOrConditions(v, u"Pads",
                                             {{5, u'Y'}, {0, u'N'}, {7, u'X'}, {9, u'D'}, {-2, u'N'}},
                                             tokens);
         }},
        {"TS/P1/2004|7|123|0|9|0|Pads|^|^|^|^$",
         [&] { return source.PartsOrConditions(v, u"Pads", {{1, u' '}}, tokens); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Clearing first makes back() the request of this call and not one left by Open or an
        // earlier case.
        script_.seen.clear();
        // The result is ignored on purpose, as only the request counts here; no answer is scripted
        // for these verbs in this test.
        c.call();
        // Stops the test when nothing was sent, because back() on an empty vector is undefined.
        ASSERT_FALSE(script_.seen.empty());
        EXPECT_EQ(script_.seen.back(), c.expected);
    }
}

using kez::test::rowsText;

// Scripts one answer per case, makes the call and compares both the HRESULT and the rows as text.
// S_OK goes with at least one new row, S_FALSE with none, and a non-zero status with a failure
// code.
TEST_F(DataSource, ReadsAnswersIntoRows)
{
    recordSupplier("TS");
    CPennicorDataSource source;
    ASSERT_EQ(source.Open(), S_OK);
    const struct {
        const char* verb;
        const char* answer;
        // The supplier's status; a non-zero one comes back in the low bits of the result, so 5
        // gives 0x92340005.
        LONG status;
        std::function<HRESULT(std::string&)> call;
        HRESULT result;
        const char* rows;
    } cases[] = {
        {"VY", "Y|1999|2000|^$", 0, [&](std::string& out) {
             // A year is a single text that fills both halves of its pair, so two years make two
             // rows. The leading Y is a marker and not a row.
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Years(0, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(1999,1999)(2000,2000)"},
        {"CT", "Y|1999|2000|^$", 0, [&](std::string& out) {
             // The same answer as for the years, but a category takes two texts, so 1999 and 2000
             // become one row.
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Categories(rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(1999,2000)"},
        {"CT", "Brakes|1|2|^$", 0, [&](std::string& out) {
             // Without a leading Y the rows start at the first text. The 2 is left over, too
             // little for a second pair, and is dropped.
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Categories(rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Brakes,1)"},
        {"PG", "N|a|b|$", 0, [&](std::string& out) {
             // The leading N means no rows. Were it read as a text, N, a and b would make up one
             // whole triple.
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.PartGroups(1, rows);
             out = rowsText(rows);
             return hr;
         }, S_FALSE, ""},
        {"PG", "a|1|Y|d|$", 0, [&](std::string& out) {
             // A Y counts as a marker only in front; here it is the third text of the row, and the
             // lone d after it is dropped.
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.PartGroups(1, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(a,1,Y)"},
        // An answer without a token, or without one whole row, is an empty list.
        {"PG", "^$||", 0, [&](std::string& out) {
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.PartGroups(1, rows);
             out = rowsText(rows);
             return hr;
         }, S_FALSE, ""},
        {"vY", "", 0, [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Years(12345, rows);
             out = rowsText(rows);
             return hr;
         }, S_FALSE, ""},
        {"VE", "", 0, [&](std::string& out) {
             // The row put in beforehand shows that an empty answer leaves the caller's list as it
             // was and does not clear it.
             CPennicorDataSource::Pairs rows{{u"Old", u"9"}};
             HRESULT hr = source.Engines(0, 1995, 7, 123, rows);
             out = rowsText(rows);
             return hr;
         }, S_FALSE, "(Old,9)"},
        {"CT", "garbage", 0, [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Categories(rows);
             out = rowsText(rows);
             return hr;
         }, S_FALSE, ""},
        {"PD", "garbage", 0, [&](std::string& out) {
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(u"x", rows);
             out = rowsText(rows);
             return hr;
         }, S_FALSE, ""},
        // A row whose id is no number is a row like the others, its texts as sent (the catalog
        // reads such an id by its leading digits, 0 without any); the rows beside it stay. A lone
        // word is one year.
        {"VY", "garbage", 0, [&](std::string& out) {
             CPennicorDataSource::Pairs rows;
             HRESULT hr = source.Years(0, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(garbage,garbage)"},
        {"CT", "Y|Brakes|1|Engine|two|^$", 0, [&](std::string& out) {
             // New rows are added behind those already in the list, so a caller who wants only the
             // new ones must pass an empty list.
             CPennicorDataSource::Pairs rows{{u"Old", u"9"}};
             HRESULT hr = source.Categories(rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Old,9)(Brakes,1)(Engine,two)"},
        {"vM", "Y|Jeep| 7 |Eagle|-8|^$", 0, [&](std::string& out) {
             // A make takes two texts from the answer and leaves the third field of its triple
             // empty. The blanks around the 7 are kept.
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.Makes(12, 1995, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Jeep, 7 ,)(Eagle,-8,)"},
        {"PD", "Y|a|b|c|d|^$", 0, [&](std::string& out) {
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(u"x", rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(a,b,c,d)"},
        {"vM", "Y|Jeep|7|Eagle|8|x", 0, [&](std::string& out) {
             CPennicorDataSource::Triples rows;
             HRESULT hr = source.Makes(12, 1995, rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(Jeep,7,)(Eagle,8,)"},
        // A part type's id is its third text; the second is its name.
        {"PD", "Y|a|b|1|c|d|e|2|f|g", 0, [&](std::string& out) {
             // Nine texts follow the Y: two rows of four, and the g left over is dropped.
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(u"x", rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(a,b,1,c)(d,e,2,f)"},
        {"PD", "Y|a|1|b|2|^$", 0, [&](std::string& out) {
             CPennicorDataSource::Quads rows;
             HRESULT hr = source.Components(u"x", rows);
             out = rowsText(rows);
             return hr;
         }, S_OK, "(a,1,b,2)"},
        {"PD", "No such part", 5, [&](std::string& out) {
             // On a failure the old row is gone and the supplier's message stands alone in the
             // first field, which is how the caller gets at the text.
             CPennicorDataSource::Quads rows{{u"old", u"", u"", u""}};
             HRESULT hr = source.Components(rows);
             out = rowsText(rows);
             return hr;
         }, static_cast<HRESULT>(0x92340005), "(No such part,,,)"},
        {"P1", "Try again", 7, [&](std::string& out) {
             // The token list follows the same rule on failure: "old" is replaced by the message.
             CVehicleInfo v;
             std::vector<std::u16string> tokens{u"old"};
             HRESULT hr = source.PartsOrConditions(v, u"x", {}, tokens);
             for (const auto& t : tokens)
                 out += "[" + platform::utf16ToUtf8(t) + "]";
             return hr;
         }, static_cast<HRESULT>(0x92340007), "[Try again]"},
        {"P1", "Y|PD|^MR|TX|A$", 0, [&](std::string& out) {
             // Here the answer is handed over as plain tokens, so the leading Y stays as the first
             // one; only the "^" and "$" signs are taken out.
             CVehicleInfo v;
             std::vector<std::u16string> tokens;
             HRESULT hr = source.PartsOrConditions(v, u"x", {}, tokens);
             for (const auto& t : tokens)
                 out += "[" + platform::utf16ToUtf8(t) + "]";
             return hr;
         }, S_OK, "[Y][PD][MR][TX][A]"},
        {"FT", "||20261101|x", 0, [&](std::string& out) {
             // The date is the first text that is not empty: the two empty ones before it are
             // skipped and the x after it is ignored.
             std::u16string date;
             HRESULT hr = source.ReleaseDate(date);
             out = platform::utf16ToUtf8(date);
             return hr;
         }, S_OK, "20261101"},
        {"FT", "|^$", 0, [&](std::string& out) {
             // A date answer without any text is an error, where the row queries return S_FALSE
             // for an empty list.
             std::u16string date;
             HRESULT hr = source.ReleaseDate(date);
             out = platform::utf16ToUtf8(date);
             return hr;
         }, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + c.answer);
        // Answers are kept by verb, so each case sets its own just before the call. This also
        // replaces the status: the second P1 case would otherwise still fail with 7.
        script_.answers[platform::utf8ToUtf16(c.verb)] = {wire(c.answer), c.status};
        std::string rows;
        EXPECT_EQ(c.call(rows), c.result);
        EXPECT_EQ(rows, c.rows);
    }
}

// Status 110 to a models request with a code makes the source ask once more without the code, and
// the caller sees just the second answer.
TEST_F(DataSource, AsksModelsOfTheWholeTreeWhenTheCodeIsUnknown)
{
    recordSupplier("TS");
    CPennicorDataSource source;
    ASSERT_EQ(source.Open(), S_OK);
    script_.answers[u"vm"] = {wire("Unknown code"), 110};
    script_.answers[u"Vm"] = {wire("Y|Cherokee|123")};
    // The whole list of requests is compared below, so what Open sent must be gone first.
    script_.seen.clear();
    CPennicorDataSource::Pairs rows;
    EXPECT_EQ(source.Models(12, 1995, 7, rows), S_OK);
    EXPECT_EQ(rowsText(rows), "(Cherokee,123)");
    EXPECT_EQ(script_.seen, (std::vector<std::string>{"TS/vm/12|1995|7|^$", "TS/Vm/1995|7|^$"}));

    // Any other status goes to the caller: 111 is 0x6F in the low bits of the result, although an
    // answer for "Vm" is still scripted.
    script_.answers[u"vm"] = {wire("Other"), 111};
    EXPECT_EQ(source.Models(12, 1995, 7, rows), static_cast<HRESULT>(0x9234006F));
}

// A code of 0 stands for none and is allowed, but one below 0 is turned down before a request is
// built.
TEST_F(DataSource, RefusesNegativeCodesWithoutAsking)
{
    recordSupplier("TS");
    CPennicorDataSource source;
    ASSERT_EQ(source.Open(), S_OK);
    script_.seen.clear();
    CPennicorDataSource::Pairs pairs;
    CPennicorDataSource::Triples triples;
    EXPECT_EQ(source.Years(-3, pairs), E_INVALIDARG);
    EXPECT_EQ(source.Makes(-1, 1995, triples), E_INVALIDARG);
    EXPECT_EQ(source.Models(-1, 1995, 7, pairs), E_INVALIDARG);
    // INT32_MIN is the edge case, since its negation does not fit in 32 bits.
    EXPECT_EQ(source.Engines(INT32_MIN, 1995, 7, 1, pairs), E_INVALIDARG);
    EXPECT_TRUE(script_.seen.empty());
}

TEST_F(DataSource, OpenChoosesASupplierWhenNoneIsRecorded)
{
    // A recorded name is kept even if it is not offered. Otherwise the cases show "TS" taken from
    // the middle of the list, the long name taken ahead of "TS", and the first offer when neither
    // is there; "ts" in small letters does not count as "TS". Without any offer Open fails and
    // records nothing.
    const struct {
        const char* offered;
        const char* before;  // nullptr: no value; "#": a value that is not text
        HRESULT result;
        const char16_t* recorded;
    } cases[] = {
        {"Y|A1|TS|B1|$", nullptr, S_OK, u"TS"},
        {"A1|Quelsand Electronic Ordering|TS", nullptr, S_OK, u"Quelsand Electronic Ordering"},
        {"A1|ts|B1", nullptr, S_OK, u"A1"},
        {"A1|TS", "Northside Parts", S_OK, u"Northside Parts"},
        {"A1|TS", "#", S_OK, u"TS"},
        {"^$", nullptr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), u"(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        // Open records its choice, so without this the next case would find the supplier of the
        // one before and keep it.
        platform::Registry::deleteTree("HKEY_LOCAL_MACHINE\\Software\\QSCommercial");
        // A number under the value name "Supplier" is treated like no value, and Open replaces it
        // with its own choice.
        if (c.before && std::string(c.before) == "#")
            platform::Registry::writeDword(
                "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog", "Supplier", 5);
        else if (c.before)
            recordSupplier(c.before);
        script_.answers[u"SL"] = {wire(c.offered)};
        CPennicorDataSource source;
        EXPECT_EQ(source.Open(), c.result);
        EXPECT_EQ(recorded(), c.recorded);
    }
}

// Takes one source through its states in order: not open, failed to open, open, copied from, and
// open with its supplier setting removed. Later steps rely on what the earlier ones left in
// script_ and source.
TEST_F(DataSource, ReportsServerAndSupplierFailures)
{
    recordSupplier("TS");
    CPennicorDataSource source;
    CPennicorDataSource::Pairs rows;
    EXPECT_EQ(source.Categories(rows), E_POINTER) << "before Open";

    script_.ready = 0;
    // While the server is not ready, Open fails with this code in the low bits: 42 is 0x2A. The
    // same object can be opened again afterwards.
    script_.errorCode = 42;
    EXPECT_EQ(source.Open(), static_cast<HRESULT>(0x9234002A));
    script_.ready = 1;
    EXPECT_EQ(source.Open(), S_OK) << "a second Open asks for the suppliers again";

    // A copy does not take over the open state; it must be opened itself before it can ask
    // anything.
    CPennicorDataSource copy(source);
    EXPECT_EQ(copy.Categories(rows), E_POINTER);
    CPennicorDataSource assigned;
    // Opened first, so that the E_POINTER after the assignment shows that assigning also ends the
    // target's own open state.
    ASSERT_EQ(assigned.Open(), S_OK);
    assigned = source;
    EXPECT_EQ(assigned.Categories(rows), E_POINTER);
    script_.answers[u"CT"] = {wire("N|^$")};
    // The source that was copied from is still open and gets its answer; N gives the empty list.
    EXPECT_EQ(source.Categories(rows), S_FALSE);

    // The status outweighs the text: the answer holds a whole row, yet the call fails and the list
    // stays empty. Unlike the part type query above, no message is put into the rows.
    script_.answers[u"CT"] = {wire("Y|1|Brakes"), 5};
    EXPECT_EQ(source.Categories(rows), static_cast<HRESULT>(0x92340005));
    EXPECT_TRUE(rows.empty());

    // The supplier is looked up again for each query, so an open source fails once the setting is
    // gone, and it does so before anything is sent.
    platform::Registry::deleteTree("HKEY_LOCAL_MACHINE\\Software\\QSCommercial");
    script_.seen.clear();
    EXPECT_EQ(source.Categories(rows), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(script_.seen.empty());
}

// The setting holds one second to an hour; outside that the deadline is the 30 s default, and the
// message names the deadline that is kept.
TEST_F(DataSource, TheSupplierDeadlineIsTakenFromOneSecondToAnHour)
{
    const char* key = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\Pennicor Catalog";
    const struct {
        DWORD setting;
        // The end of the message. Both limits, 1 and 3600, are still accepted, and 1 is written in
        // the singular.
        const char* named;
    } cases[] = {
        {0, "30 seconds."}, {1, "1 second."}, {3600, "3600 seconds."}, {3601, "30 seconds."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        platform::Registry::writeDword(key, "SupplierTimeout", c.setting);
        // The text is made without a source or a server, and the setting is read at the time of
        // the call, so each value written above takes effect at once.
        EXPECT_EQ(CPennicorDataSource::failureText(RPC_E_TIMEOUT, u"TS"),
                  std::string("The catalog supplier \"TS\" did not answer within ") + c.named);
    }
}

}  // namespace
