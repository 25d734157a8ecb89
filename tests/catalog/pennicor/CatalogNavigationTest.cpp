// The catalog walk inside one process: the bridge's steps over a scripted supplier, the
// navigation elements, part lines and line filters.

#include <gtest/gtest.h>

#include <functional>

#include "catalog/pennicor/CatalogElements.h"
#include "catalog/pennicor/LineFilters.h"
#include "catalog/pennicor/PartLines.h"
#include "catalog/pennicor/PennicorQSCatalog.h"
#include "data/DataHost.h"
#include "platform/com/Variant.h"
#include "tests/catalog/pennicor/CatalogWalk.h"
#include "tests/catalog/pennicor/ScriptedSupplier.h"
#include "tools/sample/SampleApaaMap.h"
#include "tools/sample/SampleVehicles.h"

using namespace platform::com;
using kez::test::shown;
using kez::test::wire;

namespace {

// Public members: the steps' tables reach them from lambdas.
class CatalogNavigation : public kez::test::SupplierFixture {
public:
    using SupplierFixture::script_;

    // Each test gets its own catalog and bridge, so no chosen vehicle, open question or candidate
    // list passes from one test to the next. A failed ASSERT in here makes GoogleTest skip the
    // test body, so the bodies can use catalog_ without checking it.
    void SetUp() override
    {
        SupplierFixture::SetUp();
        // Points the installation folder at the fixture's directory, where the tests write
        // apaacar.map and brimolt.car for the catalog to read. It is written again for every test,
        // since one of them deletes the value to see the default folder.
        platform::Registry::writeString(kez::kInstallationKey, "Path", dir_.path());
        ASSERT_EQ(createInstance<CPennicorQSCatalog>(nullptr, ICatalog::iid, catalog_.outVoid()),
                  S_OK);
        ASSERT_EQ(catalog_->initialize(nullptr, 0, 0), S_OK);
    }
    // The catalog is released before the base fixture is torn down, so that its bridge does not
    // outlive the surroundings it was created in. Elements a test still held are gone by then, as
    // they are locals of the test body.
    void TearDown() override
    {
        catalog_.reset();
        SupplierFixture::TearDown();
    }
    // Scripts the reply to every request with this verb, whatever its arguments. A second call for
    // the same verb replaces the first, which tests use to change the supplier's mind between two
    // steps. A status other than 0 makes the request fail, and the tests then expect
    // supplierError(status) or a message element.
    void answer(const char* verb, const char* text, LONG status = 0)
    {
        script_.answers[platform::utf8ToUtf16(verb)] = {wire(text), status};
    }
    // Scripts the reply to one exact request, written as verb, slash and arguments, for instance
    // vE/555|1995|7|123|0|^$. It wins over the reply set for the verb alone, so a test can give
    // all models the same engines and then single out one model. The key has no leading TS/,
    // although the requests recorded in script_.seen do.
    void answerRequest(const char* request, const char* text, LONG status = 0)
    {
        script_.requests[request] = {wire(text), status};
    }
    // Reaches behind the interfaces to the concrete bridge, so that tests can set and read state
    // no interface shows. The downcasts hold because SetUp creates exactly this catalog class. The
    // reference belongs to the current catalog_: it must not be used after catalog_ is reset, nor
    // kept across a replacement.
    CPennicorBridge& bridge()
    {
        return *static_cast<CPennicorBridge*>(
            static_cast<CPennicorQSCatalog*>(catalog_.get())->bridge());
    }
    // A vehicle with an engine, as after a choice of candidate.
    void chooseVehicle()
    {
        // Fills in the vehicle directly, without a request to the supplier, and leaves the AAIA
        // code as it was. The ids reappear in later requests: after this call a part question is
        // sent with 1995|7|123|0|41|0 in front of the part type's name.
        bridge().vehicle().setYear(1995, u"1995");
        bridge().vehicle().setMake(7, u"Jeep");
        bridge().vehicle().setModel(123, u"Cherokee");
        bridge().vehicle().setEngine(41, u"4.0L");
    }
    // Car 1068's one code reaches two models of two engines each, four candidates; a search for
    // a rotor lists one part type, and the catalog one part category.
    void answerFourCandidates()
    {
        // The map entry ties AAIA code 12345 to car 1068. Among the verbs, vY, vM, vm and vE are
        // the ones asked under an AAIA code, while VE is asked for a vehicle without one. Both
        // engine verbs are scripted because the tests walk the car's code and then search with no
        // vehicle chosen yet.
        dir_.write("apaacar.map", kez::sample::apaaMapFile({{12345, 1068}}));
        answer("vY", "Y|1995|^$");
        answer("vM", "Y|Jeep|7|^$");
        answer("vm", "Y|Cherokee|123|Wagoneer|125|^$");
        answer("vE", "Y|4.0L|41|2.5L|42|^$");
        answer("VE", "Y|4.0L|41|2.5L|42|^$");
        answer("PD", "Y|BR|Brake rotor|102|1|^$");
        answer("CT", "Y|Brakes|1|^$");
    }
    // Writes each answer as its id, its state as one character, and a blank. An unanswered
    // question has a blank as its state, so two open questions read "601  602  " with two blanks
    // after each id, and answered ones "601Y 602N ".
    std::string answersText()
    {
        std::string out;
        for (const auto& [value, state] : bridge().answers())
            out += std::to_string(value) + static_cast<char>(state) + " ";
        return out;
    }

    // The test's own reference to the root object. Resetting it is part of some tests: one starts
    // over with a new bridge, another checks that elements work on without the root.
    ComPtr<ICatalog> catalog_;
};

// One row of the big step table. The loop runs script to prepare the supplier, then call, and
// compares the HRESULT and the printed element. Both functions take the fixture as a parameter, so
// the table's lambdas need no capture.
struct Step {
    const char* name;
    std::function<void(CatalogNavigation&)> script;
    // Hands the element out through a raw pointer, just as the interfaces do; the loop takes over
    // that reference. Some calls also script further answers or check the bridge themselves,
    // because the loop replaces the vehicle before the next step.
    std::function<HRESULT(CatalogNavigation&, ICatalogElement**)> call;
    HRESULT result;
    const char* element;  // shown(); "" for none
};

// Walks the bridge through one navigation step per row. The expected text has the element's type
// number in brackets, its title, and then each entry as text=value, so one string checks which
// step came next, what it lists and in which order.
TEST_F(CatalogNavigation, BridgeStepsHandOutTheNextElement)
{
    // VY is the years request of the whole tree, asked without an AAIA code. The rows that do use
    // a code script it too: if the bridge fell back to the whole tree, they would show 1995 and
    // 1996 instead of the mapping message.
    auto years = [](CatalogNavigation& n) { n.answer("VY", "Y|1995|1996|^$"); };
    // Exactly one row at each level, so the bridge has nothing to ask and goes straight from the
    // code to a vehicle.
    auto oneVehicleByCode = [](CatalogNavigation& n) {
        n.answer("vY", "Y|1995|^$");
        n.answer("vM", "Y|Jeep|7|^$");
        n.answer("vm", "Y|Cherokee|123|^$");
    };
    // The rows share one bridge and one script. Replies set for a verb, other than VY, remain for
    // the rows after it, so a new row should script each verb its result depends on, and moving a
    // row can change what it sees.
    const Step steps[] = {
        {"the whole tree's years", years,
         [](CatalogNavigation& n, ICatalogElement** e) { return n.catalog_->get_AAIAVehicle(0, e); },
         S_OK, "[2] Select a Year: 1995=1995; 1996=1996"},
        // A year is read by its leading digits after blanks, 0 without any, beyond 32 bits as
        // the largest; such rows are listed beside the others.
        {"years whose texts are no plain numbers",
         [](CatalogNavigation& n) {
             // Only the value is computed; the listed text stays as the supplier sent it. That is
             // why the expected string has two blanks before 1996: one from the separator and one
             // from the text itself, while its value is plainly 1996.
             n.answer("VY", "Y|1995|12A|garbage| 1996|99999999999|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) { return n.catalog_->get_AAIAVehicle(0, e); },
         S_OK,
         "[2] Select a Year: 1995=1995; 12A=12; garbage=0;  1996=1996; "
         "99999999999=2147483647"},
        {"an AAIA code with two years", years,
         [](CatalogNavigation& n, ICatalogElement** e) {
             // A code must lead to a single year. With two the bridge does not offer a choice but
             // returns S_OK and a year list whose one entry carries the message and the value
             // -1001. Question lists use the same number for Show All, so a value means something
             // only together with its element's type.
             n.answer("vY", "Y|1995|1996|^$");
             return n.catalog_->get_AAIAVehicle(555, e);
         },
         S_OK, "[2] Select a Year: Unable to map AAIA ID=-1001"},
        {"an AAIA code without years", years,
         [](CatalogNavigation& n, ICatalogElement** e) {
             // N in place of Y is an answer without rows. It is no failure of the request, so the
             // result is the same message entry as for too many years.
             n.answer("vY", "N|^$");
             return n.catalog_->get_AAIAVehicle(77, e);
         },
         S_OK, "[2] Select a Year: Unable to map AAIA ID=-1001"},
        {"an AAIA code whose years answer is empty", years,
         [](CatalogNavigation& n, ICatalogElement** e) {
             // An empty text with status 0 counts as an answer without rows, not as an error. Only
             // a status other than 0 would turn the step into a failure.
             n.answer("vY", "");
             return n.catalog_->get_AAIAVehicle(77, e);
         },
         S_OK, "[2] Select a Year: Unable to map AAIA ID=-1001"},
        {"a negative AAIA code, which the data source refuses", years,
         [](CatalogNavigation& n, ICatalogElement** e) { return n.catalog_->get_AAIAVehicle(-7, e); },
         E_INVALIDARG, ""},
        {"one year, one make, one model", oneVehicleByCode,
         [](CatalogNavigation& n, ICatalogElement** e) { return n.catalog_->get_AAIAVehicle(555, e); },
         S_OK, "[1] Vehicle Mapping: 1995 Jeep Cherokee =65730"},
        {"one year, two makes",
         [](CatalogNavigation& n) {
             // The single year is taken over without a question, and the walk stops at the first
             // level with more than one row, here the makes.
             n.answer("vY", "Y|1995|^$");
             n.answer("vM", "Y|Jeep|7|Honda|12|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) { return n.catalog_->get_AAIAVehicle(555, e); },
         S_OK, "[3] Select a Make: Jeep=7; Honda=12"},
        {"the years query failing", [](CatalogNavigation& n) { n.answer("VY", "", 9); },
         [](CatalogNavigation& n, ICatalogElement** e) { return n.catalog_->get_AAIAVehicle(0, e); },
         CPennicorDataSource::supplierError(9), ""},
        {"the make's models without a code",
         [](CatalogNavigation& n) { n.answer("Vm", "Y|Cherokee|123|Grand Cherokee|124|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) { return n.bridge().selectMake(7, u"Jeep", e); },
         S_OK, "[4] Select a Model: Cherokee=123; Grand Cherokee=124"},
        {"every model and engine of a make under a code",
         [](CatalogNavigation& n) {
             // Under an AAIA code a make with several models is not answered with a model list, as
             // it is in the row before. Each model is combined with each of its engines: 2 models
             // times 2 engines give 4 vehicles, in the order the supplier named them.
             n.answer("vm", "Y|Cherokee|123|Wagoneer|125|^$");
             n.answer("vE", "Y|4.0L|41|2.5L|42|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // The code is what separates this from the plain model list; selectMake is called
             // with the same make in both rows. It has to be set after the loop's reset of the
             // vehicle and before the call.
             n.bridge().vehicle().setAaiaCode(555);
             n.bridge().vehicle().setYear(1995, u"1995");
             return n.bridge().selectMake(7, u"Jeep", e);
         },
         S_OK,
         "[1] Vehicle Mapping: 1995 Jeep Cherokee 4.0L=65731; 1995 Jeep Cherokee 2.5L=65732; "
         "1995 Jeep Wagoneer 4.0L=65751; 1995 Jeep Wagoneer 2.5L=65752"},
        {"the one listed vehicle becomes current, not the rows read last",
         [](CatalogNavigation& n) {
             // Two models are read but only the first has an engine, so one vehicle remains. The
             // engine replies are given per request, with the model id as the fourth argument,
             // since a reply for the verb alone would give both models the same engines.
             n.answer("vm", "Y|Cherokee|123|Wagoneer|125|^$");
             n.answerRequest("vE/555|1995|7|123|0|^$", "Y|4.0L|41|^$");
             n.answerRequest("vE/555|1995|7|125|0|^$", "N|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) {
             n.bridge().vehicle().setAaiaCode(555);
             n.bridge().vehicle().setYear(1995, u"1995");
             HRESULT hr = n.bridge().selectMake(7, u"Jeep", e);
             // The walk reads model 125 after model 123. If the bridge kept the last row it read,
             // the model would be 125 here while the list shows the Cherokee; 123 and 41 prove
             // that vehicle and list agree. The number 65731 is also the one this vehicle had
             // among four, so it does not depend on how many are listed.
             EXPECT_EQ(n.bridge().vehicle().modelId(), 123);
             EXPECT_EQ(n.bridge().vehicle().engineId(), 41);
             return hr;
         },
         S_OK, "[1] Vehicle Mapping: 1995 Jeep Cherokee 4.0L=65731"},
        {"a part search before an engine asks for the engine first",
         [](CatalogNavigation& n) { n.answer("VE", "Y|4.0L|41|2.5L|42|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // Year, make and model are set but no engine. The part search is then held back, and
             // the engine list comes in place of its result.
             n.bridge().vehicle().setYear(1995, u"1995");
             n.bridge().vehicle().setMake(7, u"Jeep");
             n.bridge().vehicle().setModel(123, u"Cherokee");
             return n.catalog_->getPartTypes(Bstr(u"rotor"), e);
         },
         S_OK, "[5] Select an Engine: 4.0L=41; 2.5L=42"},
        {"the chosen engine repeats the waiting search",
         [](CatalogNavigation& n) {
             n.answer("VE", "Y|4.0L|41|2.5L|42|^$");
             n.answer("PD", "Y|BR|Brake rotor|102|1|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // The engine list is kept apart from e, since only the element after the choice is
             // the row's result. Its reference is dropped when the lambda returns.
             ComPtr<ICatalogElement> engines;
             n.bridge().vehicle().setYear(1995, u"1995");
             n.bridge().vehicle().setMake(7, u"Jeep");
             n.bridge().vehicle().setModel(123, u"Cherokee");
             EXPECT_EQ(n.catalog_->getPartTypes(Bstr(u"rotor"), engines.out()), S_OK);
             HRESULT hr = kez::test::choose(engines.get(), 2, e);
             // The last request must be the search with its original text, sent after the engine
             // was chosen. Nothing in the choice itself contains the word rotor, so the bridge has
             // to remember it.
             EXPECT_EQ(n.script_.seen.back(), "TS/PD/rotor|^$");
             return hr;
         },
         S_OK, "[7] Select a Part Type: BRAKE ROTOR=102"},
        {"part types named by their second text and valued by their third, one of them chosen",
         [](CatalogNavigation& n) {
             // Each row has four fields. The list shows the second in upper case and returns the
             // third, so "BR|Brake rotor|102|1" becomes BRAKE ROTOR=102.
             n.answer("Pv", "Y|BP|Brake pad|101|1|BR|Brake rotor|102|1|^$");
             n.answer("P1", "SR|CL|Front rotor|601|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) {
             n.chooseVehicle();
             ComPtr<ICatalogElement> types;
             EXPECT_EQ(n.bridge().selectPartGroup(11, types.out()), S_OK);
             EXPECT_EQ(shown(types.get()),
                       "[7] Select a Part Type: BRAKE PAD=101; BRAKE ROTOR=102");
             HRESULT hr = kez::test::choose(types.get(), 2, e);
             // Choosing a part type sends its upper-case name, not its id 102. The numbers before
             // it are the vehicle from chooseVehicle, and the open ^ fields are there even when no
             // question has been answered.
             EXPECT_EQ(n.script_.seen.back(), "TS/P1/1995|7|123|0|41|0|BRAKE ROTOR|^|^|^|^$");
             return hr;
         },
         S_OK,
         "[9] Answer this Question: Front rotor=601; Show All=-1001; None of the above=-1002"},
        {"part types whose third text is no plain id",
         [](CatalogNavigation& n) {
             // Ids follow the same rule as years: 101x is read as 101 and x as 0. The row stays in
             // the list in both cases.
             n.answer("Pv", "Y|BP|Brake pad|101x|1|BR|Brake rotor|x|1|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) {
             n.chooseVehicle();
             return n.bridge().selectPartGroup(11, e);
         },
         S_OK, "[7] Select a Part Type: BRAKE PAD=101; BRAKE ROTOR=0"},
        {"part types of a group without rows",
         [](CatalogNavigation& n) { n.answer("Pv", "N|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // An empty group still gives an element with S_OK. Its single entry holds a message
             // for the user and the value -1.
             n.chooseVehicle();
             return n.bridge().selectPartGroup(11, e);
         },
         S_OK,
         "[7] Select a Part Type: No Data Available.  Back up and make a different selection=-1"},
        {"a failed part-type request shows the supplier's message",
         [](CatalogNavigation& n) { n.answer("Pv", "No part types match.", 3); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // From the part types on, a failed request is reported inside the walk: the
             // supplier's text becomes the only entry of a question element and the call returns
             // S_OK. A failed years request, by contrast, comes back as an HRESULT without an
             // element.
             n.chooseVehicle();
             return n.bridge().selectPartGroup(11, e);
         },
         S_OK, "[9] Answer this Question: No part types match.=-1"},
        {"a failed request without a text shows the failure",
         [](CatalogNavigation& n) { n.answer("P1", "", 4); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // Without a text from the supplier the entry describes the error code instead. The
             // status 4 can be seen as the last digit of 0x92340004.
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE PAD", e);
         },
         S_OK, "[9] Answer this Question: The catalog supplier's server failed (0x92340004).=-1"},
        {"an answer neither SR nor PD", [](CatalogNavigation& n) { n.answer("P1", "XX|1|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // The first field of the answer decides how the rest is read: SR as questions, PD as
             // part lines. With XX there is nothing to build, and unlike a failed request this
             // ends in an error with no element.
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE PAD", e);
         },
         E_UNEXPECTED, ""},
        {"a yes-or-no question list",
         [](CatalogNavigation& n) { n.answer("P1", "SR|BO|Rear discs?|501|Four wheel drive?|502|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // Every BO question becomes four entries: its text with -1, then Yes with the
             // question's own id, No with -1002 and Show All with -1001. Two questions therefore
             // give eight entries, and only the Yes entries tell them apart by value.
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE ROTOR", e);
         },
         S_OK,
         "[9] Answer this Question: Rear discs?=-1; Yes=501; No=-1002; Show All=-1001; "
         "Four wheel drive?=-1; Yes=502; No=-1002; Show All=-1001"},
        {"a choice list",
         [](CatalogNavigation& n) { n.answer("P1", "SR|CL|Front rotor|601|Rear rotor|602|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // In a CL list the rows are alternatives of one question, so Show All and None of the
             // above are added once at the end and not after every row.
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE ROTOR", e);
         },
         S_OK,
         "[9] Answer this Question: Front rotor=601; Rear rotor=602; Show All=-1001; "
         "None of the above=-1002"},
        {"part lines keep the priced lines, titled by the first GD",
         [](CatalogNavigation& n) {
             // A line is kept when it has a price in LP; the MR and HR lines have none and drop
             // out. The title is Pads although that GD stands on the second priced line, because
             // the first one has none. A-2 has no MN, which leaves two blanks before its price.
             n.answer("P1", "PD|MR|TX|Northside|PR|PN|A-1|LP|12.5|CP|7.99|MN|North|"
                            "PR|PN|A-2|LP|3|GD|Pads|HR|TX|Rear|GD|Rear pads|^$");
         },
         [](CatalogNavigation& n, ICatalogElement** e) {
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE PAD", e);
         },
         S_OK, "[8] Pads: A-1 North 12.5000; A-2  3.0000"},
        {"part lines none of which is priced",
         [](CatalogNavigation& n) { n.answer("P1", "PD|MR|TX|Northside|HR|TX|Rear|GD|Rear pads|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // With no priced line the result is still an element, with an empty list and a title
             // of one blank. The GD on the unpriced HR line does not become the title.
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE PAD", e);
         },
         S_OK, "[8]  :"},
        {"a part list that does not parse", [](CatalogNavigation& n) { n.answer("P1", "PD|ZZ|1|^$"); },
         [](CatalogNavigation& n, ICatalogElement** e) {
             // PD promises part lines, but ZZ is not a line the parser accepts. The whole answer
             // is rejected, and no partial list is handed out.
             n.chooseVehicle();
             return n.bridge().selectComponent(u"BRAKE PAD", e);
         },
         E_UNEXPECTED, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Removes only the whole tree's years, so that a row which does not script VY cannot be
        // served by an earlier one. The other verbs' replies stay in place.
        script_.answers.erase(u"VY");
        // Replies for exact requests must go before each row, because they win over what the row
        // scripts for the verb.
        script_.requests.clear();
        // Replaces the vehicle as a whole, AAIA code included. A code left over from an earlier
        // row would send the next selectMake down the path that lists vehicles instead of models.
        // The bridge itself is not replaced, so its other state carries over.
        bridge().vehicle() = CVehicleInfo();
        step.script(*this);
        // Starts as null, so a failing call that leaves the pointer untouched gives the same empty
        // text as one that clears it.
        ICatalogElement* element = nullptr;
        EXPECT_EQ(step.call(*this, &element), step.result);
        // Takes over the reference the call returned without adding another, and releases it at
        // the end of the round.
        auto held = ComPtr<ICatalogElement>::attach(element);
        EXPECT_EQ(shown(held.get()), step.element);
    }
}

// Checks how the chosen entry of a choice list becomes a mark on every answer, and that the marks
// go back to the supplier with the next request.
TEST_F(CatalogNavigation, AnswersAreMarkedByTheChosenEntry)
{
    answer("P1", "SR|CL|Front rotor|601|Rear rotor|602|^$");
    chooseVehicle();
    ComPtr<ICatalogElement> question;
    ASSERT_EQ(bridge().selectComponent(u"BRAKE ROTOR", question.out()), S_OK);
    EXPECT_EQ(answersText(), "601  602  ");
    // Choosing a row marks it Y and the others N. Show All marks all of them D, and None of the
    // above marks all of them N. The first two entries are the rows themselves; the last two are
    // the ones the bridge added.
    const struct {
        LONG entry;  // from 1: front, rear, Show All, None of the above
        const char* marks;
    } cases[] = {{1, "601Y 602N "}, {2, "601N 602Y "}, {3, "601D 602D "}, {4, "601N 602N "}};
    // Answering the question sends P1 again. The reply has to change to part lines here, since the
    // old one would produce the same question once more.
    answer("P1", "PD|PR|PN|R-1|LP|9|^$");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ComPtr<ICatalogElement> parts;
        // All four choices are made on the same question element. The marks are worked out anew
        // each time: after entry 1 the ids read Y and N, and entry 2 turns them round without
        // anything left from the first choice.
        ASSERT_EQ(kez::test::choose(question.get(), c.entry, parts.out()), S_OK);
        EXPECT_EQ(answersText(), c.marks);
        EXPECT_EQ(shown(parts.get()), "[8]  : R-1  9.0000");
    }
    // The last case was None of the above, so both ids must appear in the request with an N. This
    // ties the marks kept in the bridge to what the supplier is sent.
    EXPECT_NE(script_.seen.back().find("601|N|602|N|"), std::string::npos) << script_.seen.back();

    // A part type chosen again starts with fresh answers.
    ComPtr<ICatalogElement> again;
    // P1 still replies with part lines, so no new question fills the answers. The empty text
    // therefore shows that the old marks were dropped at the start of the selection.
    ASSERT_EQ(bridge().selectComponent(u"BRAKE ROTOR", again.out()), S_OK);
    EXPECT_EQ(answersText(), "");
}

TEST_F(CatalogNavigation, CandidatesOfACarAreChosenByIndexOrSequenceOnly)
{
    // Codes 12345 and 12347 both belong to car 1068, while 500 belongs to car 9 and must play no
    // part in the walk.
    dir_.write("apaacar.map", kez::sample::apaaMapFile({{12345, 1068}, {12347, 1068}, {500, 9}}));
    // Both codes reach the same vehicle; the tree is the same for each code.
    answer("vY", "Y|1995|^$");
    answer("vM", "Y|Jeep|7|^$");
    answer("vm", "Y|Cherokee|123|^$");
    answer("vE", "Y|4.0L|41|2.5L|42|^$");
    answer("CT", "Y|Brakes|1|^$");
    ComPtr<ICatalogElement> mapping;
    ASSERT_EQ(catalog_->get_Vehicle(1068, mapping.out()), S_OK);
    // Each of the two codes leads to the same two engines, so four vehicles are found and two are
    // kept. A candidate counts as a duplicate by its vehicle, even though its AAIA code differs.
    ASSERT_EQ(bridge().candidates().count(), 2u) << "the second code's vehicles are duplicates";
    // The first number is read from the list and not written down, so the test fixes only that the
    // numbers follow one another and that the mapping's entries carry them as values.
    const std::int32_t first = bridge().candidates()[0].sequence;
    EXPECT_EQ(bridge().candidates()[1].sequence, first + 1);
    EXPECT_EQ(shown(mapping.get()), "[1] Vehicle Mapping: 1995 Jeep Cherokee 4.0L=" +
                                        std::to_string(first) + "; 1995 Jeep Cherokee 2.5L=" +
                                        std::to_string(first + 1));

    ComPtr<ICatalogElement> next;
    // A negative value is no index: to AAIAVehicle it is an AAIA id, to selectCandidate an
    // unknown sequence number.
    EXPECT_EQ(catalog_->get_AAIAVehicle(-1, next.out()), E_INVALIDARG);
    EXPECT_FALSE(next);
    EXPECT_EQ(bridge().selectCandidate(-1, next.out()), DISP_E_BADINDEX);
    EXPECT_FALSE(next);
    // The list holds only first and first + 1, so first + 7 is a well-formed number that belongs
    // to no candidate. It fails the same way as -1, and the list keeps both its vehicles.
    EXPECT_EQ(bridge().selectCandidate(first + 7, next.out()), DISP_E_BADINDEX);
    EXPECT_EQ(bridge().candidates().count(), 2u);

    // An index makes the candidate current and keeps the list.
    ASSERT_EQ(catalog_->get_AAIAVehicle(1, next.out()), S_OK);
    EXPECT_EQ(shown(next.get()), "[20] Select a Part Category: Brakes=1");
    EXPECT_EQ(bridge().vehicle().engineId(), 42);
    // The vehicle was reached through both codes; the kept candidate carries 12345, the code that
    // comes first in the map.
    EXPECT_EQ(bridge().vehicle().aaiaCode(), 12345);
    EXPECT_EQ(bridge().candidates().count(), 2u);

    // The mapping's entry hands back the sequence number, which clears the list.
    ASSERT_EQ(kez::test::choose(mapping.get(), 1, next.out()), S_OK);
    EXPECT_EQ(bridge().vehicle().engineId(), 41);
    EXPECT_EQ(bridge().candidates().count(), 0u);

    // Car 0 reads no map; a car without codes fails.
    script_.seen.clear();
    answer("VY", "Y|1995|1996|^$");
    // Spoils the map on purpose. Car 0 must still succeed, which shows that it goes to the whole
    // tree without opening the file, while car 1068 finds no codes in it and fails.
    dir_.write("apaacar.map", "not a map");
    EXPECT_EQ(catalog_->get_Vehicle(0, next.out()), S_OK);
    EXPECT_EQ(shown(next.get()), "[2] Select a Year: 1995=1995; 1996=1996");
    EXPECT_EQ(catalog_->get_Vehicle(1068, next.out()), E_FAIL);
    EXPECT_FALSE(next);
}

// The catalog asked for an engine (a search before one was chosen), and the client takes another
// of the car's candidates instead: that candidate's whole vehicle becomes current, the waiting
// search runs for it, and the list stays until the mapping's own entry is chosen.
TEST_F(CatalogNavigation, AnotherCandidateChosenAfterAnEngineQuestion)
{
    // The candidates come in the order Cherokee 4.0L, Cherokee 2.5L, Wagoneer 4.0L, Wagoneer 2.5L.
    // The indexes used below count from 0 in this order, the entries of the mapping from 1.
    answerFourCandidates();
    // Held for the whole test, because the last case chooses an entry of this first mapping after
    // three other steps have gone by.
    ComPtr<ICatalogElement> mapping;
    ASSERT_EQ(catalog_->get_Vehicle(1068, mapping.out()), S_OK);
    ASSERT_EQ(bridge().candidates().count(), 4u);
    struct Case {
        const char* name;
        std::function<HRESULT(ICatalogElement**)> call;
        const char* element;
        // The text joins year, make, model and engine with blanks. Before a candidate is chosen
        // all four are empty and only the three blanks remain, which is what the first case
        // expects.
        const char* vehicle;  // the bridge's vehicle afterwards
        std::int32_t aaiaCode;
        std::size_t candidates;
    };
    // The cases build on one another and must run in this order. The first leaves the search for
    // rotor waiting; the two indexes both get it answered, so a candidate's answer does not use
    // the search up. The last goes through the sequence number, which shows the part categories
    // and empties the list.
    const Case cases[] = {
        {"a search before an engine asks for one",
         [&](ICatalogElement** e) { return catalog_->getPartTypes(Bstr(u"rotor"), e); },
         "[5] Select an Engine: 4.0L=41; 2.5L=42", "   ", 0, 4},
        {"the third candidate by its index answers the search",
         [&](ICatalogElement** e) { return catalog_->get_AAIAVehicle(2, e); },
         "[7] Select a Part Type: BRAKE ROTOR=102", "1995 Jeep Wagoneer 4.0L", 12345, 4},
        {"another one by its index replaces every level",
         [&](ICatalogElement** e) { return catalog_->get_AAIAVehicle(1, e); },
         "[7] Select a Part Type: BRAKE ROTOR=102", "1995 Jeep Cherokee 2.5L", 12345, 4},
        {"the mapping's last entry chooses it for good",
         [&](ICatalogElement** e) { return kez::test::choose(mapping.get(), 4, e); },
         "[20] Select a Part Category: Brakes=1", "1995 Jeep Wagoneer 2.5L", 12345, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ICatalogElement> next;
        EXPECT_EQ(c.call(next.out()), S_OK);
        EXPECT_EQ(shown(next.get()), c.element);
        // Comparing the full text catches a change that replaces only some levels. Going from
        // Wagoneer 4.0L to Cherokee 2.5L has to change model and engine together.
        EXPECT_EQ(platform::utf16ToUtf8(bridge().vehicle().text()), c.vehicle);
        EXPECT_EQ(bridge().vehicle().aaiaCode(), c.aaiaCode);
        EXPECT_EQ(bridge().candidates().count(), c.candidates);
    }
}

// A part search asked for an engine; once the engine is chosen the search is done, and another
// of the car's candidates shows its part categories. While the question is still open, the
// candidate answers the waiting search instead.
TEST_F(CatalogNavigation, AnotherCandidateAfterTheEngineAnswerShowsItsPartCategories)
{
    answerFourCandidates();
    // Two candidates with and without an answered engine question. Only engineChosen decides
    // between part types and part categories; the candidate decides just the vehicle.
    const struct {
        bool engineChosen;
        LONG candidate;
        const char* element;
        const char* vehicle;
    } cases[] = {
        {false, 0, "[7] Select a Part Type: BRAKE ROTOR=102", "1995 Jeep Cherokee 4.0L"},
        {false, 1, "[7] Select a Part Type: BRAKE ROTOR=102", "1995 Jeep Cherokee 2.5L"},
        {true, 0, "[20] Select a Part Category: Brakes=1", "1995 Jeep Cherokee 4.0L"},
        {true, 1, "[20] Select a Part Category: Brakes=1", "1995 Jeep Cherokee 2.5L"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.engineChosen ? "engine chosen" : "engine not chosen") +
                     ", candidate " + std::to_string(c.candidate));
        // A catalog of its own for each case: a fresh bridge.
        catalog_.reset();
        ASSERT_EQ(createInstance<CPennicorQSCatalog>(nullptr, ICatalog::iid, catalog_.outVoid()),
                  S_OK);
        ASSERT_EQ(catalog_->initialize(nullptr, 0, 0), S_OK);
        ComPtr<ICatalogElement> mapping, engines, types, next;
        ASSERT_EQ(catalog_->get_Vehicle(1068, mapping.out()), S_OK);
        ASSERT_EQ(bridge().candidates().count(), 4u);
        ASSERT_EQ(catalog_->getPartTypes(Bstr(u"rotor"), engines.out()), S_OK);
        // Makes sure the search really is waiting for an engine. Without that the expected part
        // types could have come from an ordinary search.
        ASSERT_EQ(shown(engines.get()), "[5] Select an Engine: 4.0L=41; 2.5L=42");
        if (c.engineChosen) {
            // Entry 2 is the 2.5L engine, and choosing it gets the search answered. In the case
            // with candidate 0 the vehicle must then change to 4.0L, so the candidate also
            // overrides an engine the client chose itself.
            ASSERT_EQ(kez::test::choose(engines.get(), 2, types.out()), S_OK);
            ASSERT_EQ(shown(types.get()), "[7] Select a Part Type: BRAKE ROTOR=102");
        }
        EXPECT_EQ(catalog_->get_AAIAVehicle(c.candidate, next.out()), S_OK);
        EXPECT_EQ(shown(next.get()), c.element);
        EXPECT_EQ(platform::utf16ToUtf8(bridge().vehicle().text()), c.vehicle);
    }
}

TEST_F(CatalogNavigation, AWalkFailingOnOneCodeKeepsTheOthers)
{
    // Two codes for car 5, with their years scripted per request so that one can fail while the
    // other succeeds.
    dir_.write("apaacar.map", kez::sample::apaaMapFile({{111, 5}, {222, 5}}));
    answerRequest("vY/111|^$", "", 7);
    answerRequest("vY/222|^$", "Y|1996|^$");
    answer("vM", "Y|Jeep|7|^$");
    answer("vm", "Y|Cherokee|123|^$");
    answer("vE", "Y|4.0L|41|^$");
    ComPtr<ICatalogElement> mapping;
    // Code 111 fails with status 7, yet the call succeeds because 222 still gives a vehicle. The
    // failure shows only in the single candidate and its code.
    ASSERT_EQ(catalog_->get_Vehicle(5, mapping.out()), S_OK);
    EXPECT_EQ(bridge().candidates().count(), 1u);
    EXPECT_EQ(bridge().candidates()[0].aaiaCode, 222);

    // Now neither code gives a vehicle. The call returns the failure of 222, status 8, and not the
    // 7 that came from 111, and it hands out no element.
    answerRequest("vY/222|^$", "", 8);
    EXPECT_EQ(catalog_->get_Vehicle(5, mapping.out()), CPennicorDataSource::supplierError(8));
    EXPECT_FALSE(mapping);
}

// A model whose engines answer lists none adds no candidate and the walk goes on to the next
// model; a failed engines answer ends the code's walk.
TEST_F(CatalogNavigation, AModelWithoutEnginesAddsNoCandidateAndTheWalkGoesOn)
{
    answerFourCandidates();
    // Gives the Wagoneer one engine of its own, so a listed vehicle shows by its engine which
    // model it came from. The Cherokee's reply is set in each case below.
    answerRequest("vE/12345|1995|7|125|0|^$", "Y|2.5L|42|^$");
    // The first two rows are the two forms of an answer without engines. In the last row the text
    // is just as empty, but status 7 makes it a failure: the Wagoneer after it is not listed, and
    // as this is the car's only code, the whole call fails.
    const struct {
        const char* cherokeeEngines;
        LONG status;
        HRESULT result;
        const char* candidates;
    } cases[] = {
        {"", 0, S_OK, "1995 Jeep Wagoneer 2.5L"},
        {"N|^$", 0, S_OK, "1995 Jeep Wagoneer 2.5L"},
        {"Y|4.0L|41|^$", 0, S_OK, "1995 Jeep Cherokee 4.0L; 1995 Jeep Wagoneer 2.5L"},
        {"", 7, CPennicorDataSource::supplierError(7), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cherokeeEngines) + " status " + std::to_string(c.status));
        // Replaces the reply for model 123 alone; for the other model the reply set before the
        // loop stays in force.
        answerRequest("vE/12345|1995|7|123|0|^$", c.cherokeeEngines, c.status);
        ComPtr<ICatalogElement> mapping;
        EXPECT_EQ(catalog_->get_Vehicle(1068, mapping.out()), c.result);
        std::string listed;
        for (std::size_t i = 0; i < bridge().candidates().count(); ++i)
            listed += (i ? "; " : "") + platform::utf16ToUtf8(bridge().candidates()[i].text());
        EXPECT_EQ(listed, c.candidates);
        // An element must be there exactly when the call succeeded, so a failure cannot leave a
        // half-filled mapping behind.
        EXPECT_EQ(mapping != nullptr, SUCCEEDED(c.result));
    }
}

// Checks the name comparison alone; the function is static and takes only the supplier's name and
// the target. A wrong answer here would show up elsewhere only as a car list that is too long or
// too short.
TEST_F(CatalogNavigation, SupplierModelNamesFitByTheRulesInOrder)
{
    // The targets are in lower case while the names are as a supplier writes them. The pairs show
    // how loose the fit is: blanks do not count in F 150 against f150, and the number carries
    // K1500 to silverado 1500 but keeps K2500 out. An empty target fits every name.
    const struct {
        const char* name;
        const char* target;
        bool fits;
    } cases[] = {
        {"Chevy Truck", "chevrolet truck", true}, {"Jeep", "jeep", true},
        {"Grand Cherokee", "cherokee", true},     {"Jeep", "jeep truck", true},
        {"F 150 Pickup", "f150", true},           {"K1500 Pickup", "silverado 1500", true},
        {"K2500 Pickup", "silverado 1500", false}, {"325i", "325", true},
        {"Civic", "accord", false},               {"Ram Van", "ram 1500", true},
        {"anything", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPennicorBridge::matchSupplierModelName(c.name, c.target), c.fits)
            << c.name << " / " << c.target;
}

TEST_F(CatalogNavigation, CarIdsOfTheSupplierVehicleComeFromTheCarFile)
{
    kez::sample::sampleVehicleFile().write(dir_.file("brimolt.car"));
    ComPtr<ICatalogElement> mapping;
    // The car file is already in place, so the refusal can only come from the vehicle that is not
    // set yet.
    EXPECT_EQ(catalog_->getBRIMOLTId(mapping.out()), E_INVALIDARG) << "no vehicle yet";
    // Blanks around the make and its case do not matter. Wagoneer/Limited still lists the
    // Cherokee. An unknown make is no error: the call returns S_OK without an element, so callers
    // have to check the pointer as well.
    const struct {
        const char* make;
        const char* model;
        HRESULT result;
        const char* contains;  // "" for no element
    } cases[] = {
        {"Jeep", "Cherokee", S_OK, "1995 Jeep Cherokee 4.0L L6 VIN S=1068"},
        {" JEEP ", "Wagoneer/Limited", S_OK, "1995 Jeep Cherokee 4.0L L6 VIN S=1068"},
        {"Nomake", "Cherokee", S_OK, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        bridge().vehicle().setYear(1995, u"1995");
        bridge().vehicle().setMake(7, platform::utf8ToUtf16(c.make));
        bridge().vehicle().setModel(123, platform::utf8ToUtf16(c.model));
        // Drops the element of the case before. Otherwise the case that expects S_OK and no
        // element could pass or fail on an old one.
        mapping.reset();
        EXPECT_EQ(catalog_->getBRIMOLTId(mapping.out()), c.result);
        std::string text = shown(mapping.get());
        if (*c.contains == 0) {
            EXPECT_EQ(text, "");
        } else {
            // Looks for one car within the text, as the file may list further cars that fit. Only
            // the start of the text, type and title, is fixed; rfind with position 0 tests just
            // that.
            EXPECT_NE(text.find(c.contains), std::string::npos) << text;
            EXPECT_EQ(text.rfind("[1] BRIMOLT Vehicle Mapping: ", 0), 0u) << text;
        }
    }
    ::remove(dir_.file("brimolt.car").c_str());
    // The vehicle is the one from the last case, which got S_OK while the file was there. The
    // failure is therefore due to the missing file.
    EXPECT_EQ(catalog_->getBRIMOLTId(mapping.out()), E_FAIL);
}

// Creates the elements the way an outside client would, by ProgID. Such an element knows its title
// and type but was given neither a list nor a bridge, so get and put have to refuse.
TEST_F(CatalogNavigation, ElementsMadeByTheirFactoriesHaveNoListAndNoBridge)
{
    const struct {
        const char16_t* progId;
        const char* title;
        CatalogElementType type;
        // The expected results of get and put. VehicleMappingBR stands out: its put gives
        // E_UNEXPECTED with a valid entry, since it is the end of a walk and leads to no next
        // element.
        HRESULT get, put;
    } cases[] = {
        {u"QSCatalogLibrary.VehicleYears", "Select a Year", VehicleYears, E_INVALIDARG,
         E_INVALIDARG},
        {u"QSCatalogLibrary.VechicleMapping", "Vehicle Mapping", BRVehicleMapping, E_INVALIDARG,
         E_INVALIDARG},
        {u"QSCatalogLibrary.VehicleMappingBR", "BRIMOLT Vehicle Mapping", BRVehicleMapping,
         E_INVALIDARG, E_UNEXPECTED},
        {u"QSCatalogLibrary.Components", "Select a Part Type", NavigationPartTypes, E_INVALIDARG,
         E_INVALIDARG},
        {u"PennicorQSCatalog.PartLines", " ", NavigationParts, E_INVALIDARG, E_INVALIDARG},
        {u"QSCatalogLibrary.LineFilterConfigs", "Line Filtering Configurations",
         LineFilterConfigurations, E_INVALIDARG, E_INVALIDARG},
    };
    // The lookups below depend on the server's registration, so it comes first and must succeed.
    ASSERT_EQ(kez::test::registerCatalogServer(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::utf16ToUtf8(c.progId));
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
        ComPtr<ICatalogElement> element;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ICatalogElement::iid,
                                   element.outVoid()),
                  S_OK);
        Bstr title;
        CatalogElementType type{};
        EXPECT_EQ(element->get_title(title.out()), S_OK);
        EXPECT_EQ(title.utf8(), c.title);
        EXPECT_EQ(element->get_elementType(&type), S_OK);
        EXPECT_EQ(type, c.type);
        ComPtr<IDataCollection> list;
        EXPECT_EQ(element->get(list.out()), c.get);
        // A real entry is passed so that the refusal of put cannot come from a null argument.
        auto entry = makeObject<CQuery>();
        ComPtr<ICatalogElement> next;
        EXPECT_EQ(element->put(entry.get(), next.out()), c.put);
    }
}

// Pins down which of several wrong arguments is reported. The elements differ here, and a client
// sees the difference in the HRESULT, so moving a check within one of these methods changes its
// behaviour.
TEST_F(CatalogNavigation, ElementsCheckTheirArgumentsInTheirOwnOrder)
{
    answer("VY", "Y|1995|1996|^$");
    ComPtr<ICatalogElement> years;
    ASSERT_EQ(catalog_->get_AAIAVehicle(0, years.out()), S_OK);
    // The year list from the catalog has a list and a bridge; the objects made here have neither.
    // That allows calls in which two things are wrong at once.
    auto entry = makeObject<CQuery>();
    auto empty = makeObject<CVehicleYears>();
    auto mapping = makeObject<CVehicleMapping>();
    auto groups = makeObject<CPartGroups>();
    auto final = makeObject<CVehicleMappingAAIA>();
    ICatalogElement* next = nullptr;
    // For put, a year list checks the out pointer before the entry, while a mapping checks the
    // entry, then its bridge, and the out pointer last. For get, a bare year list reports the
    // missing list first and a bare part-group list the null pointer.
    const struct {
        const char* call;
        HRESULT result;
        std::function<HRESULT()> run;
    } cases[] = {
        {"get of a year list without list, null out", E_INVALIDARG,
         [&] { return empty->get(nullptr); }},
        {"get of a part-group list without list, null out", E_POINTER,
         [&] { return groups->get(nullptr); }},
        {"start of a mapping without list, null out", E_POINTER,
         [&] { return mapping->start(nullptr); }},
        {"put with null out and null entry", E_POINTER, [&] { return years->put(nullptr, nullptr); }},
        {"put with a null entry", E_INVALIDARG, [&] { return years->put(nullptr, &next); }},
        {"mapping put: null entry before null out", E_INVALIDARG,
         [&] { return mapping->put(nullptr, nullptr); }},
        {"mapping put: no bridge before null out", E_INVALIDARG,
         [&] { return mapping->put(entry.get(), nullptr); }},
        {"final mapping put: null entry", E_INVALIDARG, [&] { return final->put(nullptr, &next); }},
        {"final mapping put: null out", E_POINTER, [&] { return final->put(entry.get(), nullptr); }},
        {"final mapping put", E_UNEXPECTED, [&] { return final->put(entry.get(), &next); }},
        {"title, null out", E_POINTER, [&] { return years->get_title(nullptr); }},
        {"element type, null out", E_POINTER, [&] { return years->get_elementType(nullptr); }},
        {"bridge step, null out", E_POINTER,
         [&] { return catalog_->get_AAIAVehicle(0, nullptr); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), c.result) << c.call;
    // All the calls share this pointer, and every one of them fails, so none may have stored
    // anything in it.
    EXPECT_EQ(next, nullptr);

    // Two gets hand out the element's own list.
    ComPtr<IDataCollection> first, second;
    ASSERT_EQ(years->get(first.out()), S_OK);
    ASSERT_EQ(years->start(second.out()), S_OK);
    EXPECT_EQ(first.get(), second.get());
    // Entries count from 1, so this removes 1995. The change is made through one of the two
    // pointers and shows in the element itself, which means a client that edits the list it got
    // edits the element.
    ASSERT_EQ(first->Remove(1), S_OK);
    EXPECT_EQ(shown(years.get()), "[2] Select a Year: 1996=1996");
}

TEST_F(CatalogNavigation, LateBindingReachesOnlyTheItemsOwnMembers)
{
    auto years = makeObject<CVehicleYears>();
    // The cast picks the interface whose IDispatch is tested, here and for the other objects
    // below.
    IDispatch* element = static_cast<IVehicleYears*>(years.get());
    DISPID id = 0;
    // GetIDsOfNames takes pointers to writable text, although the name is only read.
    LPOLESTR title[] = {const_cast<LPOLESTR>(u"title")};
    EXPECT_EQ(element->GetIDsOfNames(IID_NULL, title, 1, 0, &id), DISP_E_UNKNOWNNAME);
    VARIANT argument;
    VariantInit(&argument);
    DISPPARAMS none{nullptr, nullptr, 0, 0}, one{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    // The three calls differ only in their parameters: no block at all, one argument too many, and
    // a correct empty block. The last shows that even a well-formed call does not find member 3 on
    // this element.
    EXPECT_EQ(element->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr,
                              nullptr),
              DISP_E_BADVARTYPE);
    EXPECT_EQ(element->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &one, &result, nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(element->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                              nullptr),
              DISP_E_MEMBERNOTFOUND);

    PartRecord record;
    record.kind = PartLineType;
    record.XD = u"Front pads";
    auto line = makeObject<CPartLine>();
    line->setRecord(record);
    IDispatch* item = static_cast<IQSPartLine2*>(line.get());
    // Names are matched without regard to case, and the accessor's own name, get_LineType, works
    // as well. An unknown name also sets the id to DISPID_UNKNOWN, so the value of the round
    // before does not survive.
    const struct {
        const char16_t* name;
        HRESULT result;
        DISPID id;
    } names[] = {{u"extendeddescription", S_OK, 17}, {u"get_LineType", S_OK, 19},
                 {u"pVal", S_OK, 0}, {u"PartNumber", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN}};
    for (const auto& n : names) {
        LPOLESTR name[] = {const_cast<LPOLESTR>(n.name)};
        EXPECT_EQ(item->GetIDsOfNames(IID_NULL, name, 1, 0, &id), n.result);
        EXPECT_EQ(id, n.id);
    }
    EXPECT_EQ(item->Invoke(4, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // Member 17 is the id that extendeddescription resolved to, and it returns the XD text of the
    // record given to the line.
    ASSERT_EQ(item->Invoke(17, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(bstrView(result.bstrVal), u"Front pads");
    // Frees the string the call returned; the same VARIANT takes the results of the calls below.
    VariantClear(&result);

    auto guide = makeObject<CPBGData>();
    IDispatch* pbg = static_cast<IQSPBGData*>(guide.get());
    // Members 1 to 10 are known but not implemented, so they answer E_NOTIMPL and not
    // DISP_E_MEMBERNOTFOUND. A client can tell the two apart.
    for (DISPID member = 1; member <= 10; ++member)
        EXPECT_EQ(pbg->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                              nullptr),
                  E_NOTIMPL)
            << member;
    CY price{};
    EXPECT_EQ(guide->get_Price(&price), E_NOTIMPL);

    auto filter = makeObject<CLineFilter>();
    IDispatch* lateFilter = static_cast<ILineFilter*>(filter.get());
    // Automation passes arguments in reverse: element 0 is the last parameter and element 1 the
    // first. The string "12" is thus the first parameter, and the call succeeds only if it is
    // converted to a number.
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[0].vt = VT_I4;
    arguments[0].lVal = 9;
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = SysAllocString(u"12");
    DISPPARAMS two{arguments, nullptr, 2, 0};
    ASSERT_EQ(lateFilter->Invoke(104, IID_NULL, 0, DISPATCH_PROPERTYGET, &two, &result, nullptr,
                                 nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_UI1);
    // The member returns a signed char; its -1 arrives as the unsigned byte 255.
    EXPECT_EQ(result.bVal, 255);
    // Named arguments carry the parameter's position. Element 0 goes to parameter 1 and element 1
    // to parameter 0, the same assignment as in the call without names. Position 5 further down
    // does not exist and is refused.
    DISPID named[] = {1, 0};
    DISPPARAMS byName{arguments, named, 2, 2};
    EXPECT_EQ(lateFilter->Invoke(104, IID_NULL, 0, DISPATCH_PROPERTYGET, &byName, &result, nullptr,
                                 nullptr),
              S_OK);
    DISPID wrongName[] = {5, 0};
    DISPPARAMS badName{arguments, wrongName, 2, 2};
    EXPECT_EQ(lateFilter->Invoke(104, IID_NULL, 0, DISPATCH_PROPERTYGET, &badName, &result,
                                 nullptr, nullptr),
              DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(lateFilter->Invoke(2, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                                 nullptr),
              DISP_E_MEMBERNOTFOUND)
        << "the element members are not reached";
    LPOLESTR partTypes[] = {const_cast<LPOLESTR>(u"partTypes")};
    EXPECT_EQ(lateFilter->GetIDsOfNames(IID_NULL, partTypes, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 101);
    // The test allocated this string, and Invoke leaves the arguments to the caller, so it is
    // freed here after the last call that uses it.
    VariantClear(&arguments[1]);
}

TEST_F(CatalogNavigation, PartLinesReadTheirRecordsCopy)
{
    // Three kinds of line in one answer: PR and GR with a price and SR without. Only the first two
    // come through to the list.
    answer("P1", "PD|PR|PN|BP-1|LP|12.5|CP|7.99|MN|North|TX|Ceramic|CC|NB|PI|101|MT|2|GD|Pads|"
                 "GR|PN|KIT-1|LP|2.675|MN|North|"
                 "SR|PN|Semi-metallic|TX|Material|^$");
    chooseVehicle();
    ComPtr<ICatalogElement> parts;
    ASSERT_EQ(bridge().selectComponent(u"BRAKE PAD", parts.out()), S_OK);
    ComPtr<IDataCollection> list;
    ASSERT_EQ(parts->get(list.out()), S_OK);
    LONG count = 0;
    list->get_Count(&count);
    ASSERT_EQ(count, 2) << "the specification line has no price";
    ComPtr<IQSData> data[3];
    // The third place is for a specification line built by hand below, since the one in the answer
    // is not in the list.
    ComPtr<IQSPartLine2> line[3];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(list->get_Item(i + 1, data[i].out()), S_OK);
        ASSERT_EQ(data[i]->QueryInterface(IQSPartLine2::iid, line[i].outVoid()), S_OK);
    }
    CY price{};
    LONG number = 0;
    EXPECT_EQ(line[0]->get_Price(&price), S_OK);
    // CY counts ten-thousandths: 12.5 becomes 125000 and 2.675 becomes 26750. Going through a
    // rounded price of two decimals would lose the last digit of the second.
    EXPECT_EQ(price.int64, 125000);
    EXPECT_EQ(line[1]->get_Price(&price), S_OK);
    EXPECT_EQ(price.int64, 26750) << "the record's amount, exactly";
    EXPECT_EQ(line[0]->get_CoreValue(&number), S_OK);
    // CP is 7.99 and the core value 7, so the fraction is cut off and not rounded.
    EXPECT_EQ(number, 7);
    EXPECT_EQ(line[0]->get_Item(&number), S_OK);
    EXPECT_EQ(number, -50);
    EXPECT_EQ(line[0]->get_Callout(&number), S_OK);
    EXPECT_EQ(number, 2);
    PartRecord specification;
    specification.kind = SpecLineType;
    specification.specification = u"Semi-metallic";
    auto specLine = makeObject<CPartLine>();
    specLine->setRecord(specification);
    line[2] = static_cast<IQSPartLine2*>(specLine.get());
    LineTypes type{};
    EXPECT_EQ(line[2]->get_LineType(&type), S_OK);
    EXPECT_EQ(type, SpecLineType);
    // Each row names a line and a text member. The GR line's PN, KIT-1, does not appear as its
    // part number, and notes missing from the answer are read as empty.
    const struct {
        int line;
        HRESULT (IQSPartLine2::*member)(BSTR*);
        const char* text;
    } texts[] = {
        {0, &IQSPartLine2::get_PartNumber, "BP-1"},  {1, &IQSPartLine2::get_PartNumber, ""},
        {0, &IQSPartLine2::get_CatalogName, "North"}, {0, &IQSPartLine2::get_TechNote, "Ceramic"},
        {0, &IQSPartLine2::get_CatalogCode, "NB"},    {2, &IQSPartLine2::get_Specification, "Semi-metallic"},
        {0, &IQSPartLine2::get_QuickNote, ""},        {0, &IQSPartLine2::get_Warranty, ""},
    };
    for (const auto& t : texts) {
        Bstr text;
        EXPECT_EQ((line[t.line].get()->*t.member)(text.out()), S_OK);
        // A missing text is an empty string and not a null BSTR, so a client may read its
        // characters without a check.
        EXPECT_FALSE(text.isNull()) << t.text;
        EXPECT_EQ(text.utf8(), t.text);
    }
    EXPECT_EQ(line[0]->get_PartNumber(nullptr), E_POINTER);
    EXPECT_EQ(shown(parts.get()).substr(0, 9), "[8] Pads:");
}

TEST_F(CatalogNavigation, ConfigurationsAreTheSuppliers)
{
    // This answer has no leading Y: every field up to the end mark is a name, and the values 1 to
    // 3 are their positions.
    script_.answers[u"SL"] = {wire("North|South|East|^$")};
    ComPtr<ILineFilterConfigList> list;
    ASSERT_EQ(catalog_->QueryInterface(ILineFilterConfigList::iid, list.outVoid()), S_OK);
    ComPtr<ICatalogElement> configurations;
    ASSERT_EQ(list->get_configurations(configurations.out()), S_OK);
    EXPECT_EQ(shown(configurations.get()),
              "[17] Line Filtering Configurations: North=1; South=2; East=3");
    ComPtr<ICatalogElement> filter;
    // Choosing a configuration does two things: it returns the filter named after it and makes
    // South the active configuration, which the list reports afterwards.
    ASSERT_EQ(kez::test::choose(configurations.get(), 2, filter.out()), S_OK);
    Bstr name;
    EXPECT_EQ(filter->get_title(name.out()), S_OK);
    EXPECT_EQ(name.utf8(), "South");
    EXPECT_EQ(list->get_activeConfiguration(name.out()), S_OK);
    EXPECT_EQ(name.utf8(), "South");

    ComPtr<ILineFilter> lineFilter;
    ASSERT_EQ(filter->QueryInterface(ILineFilter::iid, lineFilter.outVoid()), S_OK);
    signed char valid = 0;
    VARIANT_BOOL readOnly = 0;
    CatalogElementType type{};
    // The numbers are arbitrary. This filter answers -1 for them, and since it is read-only,
    // setting a state is not implemented for any of the three states.
    EXPECT_EQ(lineFilter->get_isCatalogValid(-4, 123456, &valid), S_OK);
    EXPECT_EQ(valid, -1);
    EXPECT_EQ(lineFilter->get_readOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, VARIANT_TRUE);
    for (QSLineFilterState state : {Allow, Deny, DenyAll})
        EXPECT_EQ(lineFilter->setCatalogState(1, 2, state), E_NOTIMPL);
    // The filter has a title but no element type, so code that asks each element of a walk for its
    // type has to cope with E_NOTIMPL.
    EXPECT_EQ(lineFilter->get_elementType(&type), E_NOTIMPL);

    // A supplier list that fails leaves the list empty; the element is handed out all the same.
    script_.answers[u"SL"] = {wire(""), 5};
    ASSERT_EQ(list->get_configurations(configurations.out()), S_OK);
    EXPECT_EQ(shown(configurations.get()), "[17] Line Filtering Configurations:");
}

// A bridge whose supplier cannot be recorded.
class UnrecordedSupplierBridge : public CPennicorBridge {
public:
    // Refuses every supplier, so that the one step between choosing a configuration and handing
    // out its filter fails.
    HRESULT setSupplier(const std::u16string&) override { return E_ACCESSDENIED; }
};

TEST_F(CatalogNavigation, AConfigurationThatCannotBeRecordedGivesNoFilter)
{
    script_.answers[u"SL"] = {wire("North|^$")};
    BRReusable::counted_ref<IPennicorBridge> bridge(new UnrecordedSupplierBridge);
    ASSERT_EQ(bridge->initialize(), S_OK);
    auto configurations = makeObject<CLineFilterConfigurations>();
    // The list is filled from this bridge directly, since the catalog would bring its own.
    ASSERT_EQ(configurations->fill(bridge.get()), S_OK);
    ICatalogElement* filter = nullptr;
    // The error of setSupplier comes back unchanged and no filter is handed out, so a client never
    // holds a filter whose configuration was not recorded.
    EXPECT_EQ(kez::test::choose(configurations.get(), 1, &filter), E_ACCESSDENIED);
    EXPECT_EQ(filter, nullptr);
}

TEST_F(CatalogNavigation, AClientMayReleaseTheRootAndWalkOn)
{
    answer("VY", "Y|1995|^$");
    // There is one year but two makes, so the first element is the list of makes. From there on
    // entry 1 is chosen every time, and with a single model the make leads straight to the
    // vehicle.
    answer("VM", "Y|Jeep|7|JE|Honda|12|HO|^$");
    answer("Vm", "Y|Cherokee|123|^$");
    answer("CT", "Y|Brakes|1|^$");
    answer("PG", "Y|Disc Brakes|11|B|^$");
    answer("VE", "Y|4.0L|41|^$");
    answer("Pv", "Y|BP|Brake Pad|101|1|^$");
    answer("P1", "PD|PR|PN|BP-1|LP|12.5|^$");
    ComPtr<ICatalogElement> element;
    ASSERT_EQ(catalog_->get_AAIAVehicle(0, element.out()), S_OK);
    // From here on only the element keeps the bridge alive. Each element must hold its own
    // reference to it, or the first choice below would reach a destroyed object.
    catalog_.reset();
    for (const char* expected :
         {"[1] Vehicle Mapping: 1995 Jeep Cherokee =65730", "[20] Select a Part Category: Brakes=1",
          "[6] Select a Part Group: Disc Brakes=11", "[7] Select a Part Type: BRAKE PAD=101",
          "[8]  : BP-1  12.5000"}) {
        ComPtr<ICatalogElement> next;
        ASSERT_EQ(kez::test::choose(element.get(), 1, next.out()), S_OK) << expected;
        EXPECT_EQ(shown(next.get()), expected);
        // Gives up the element just used before the next choice, so each step rests on the newest
        // element alone.
        element = std::move(next);
    }
}

TEST_F(CatalogNavigation, StateOfAStepStaysWhenALaterOneFailsAndClonesKeepAllButTheVehicle)
{
    answer("Vm", "", 6);
    ComPtr<ICatalogElement> next;
    bridge().vehicle().setYear(1995, u"1995");
    // The models request fails after the make has been stored. The error is returned without an
    // element, but the bridge does not go back to the state before the call.
    EXPECT_EQ(bridge().selectMake(7, u"Jeep", next.out()), CPennicorDataSource::supplierError(6));
    EXPECT_FALSE(next);
    EXPECT_EQ(bridge().vehicle().makeId(), 7) << "the make chosen before the failure stays";

    answer("P1", "SR|CL|Front rotor|601|^$");
    chooseVehicle();
    ASSERT_EQ(bridge().selectPartGroup(11, next.out()), S_OK);
    ASSERT_EQ(bridge().selectComponent(u"BRAKE ROTOR", next.out()), S_OK);
    // clone returns a reference the caller owns; adopt takes it over without counting it a second
    // time.
    BRReusable::counted_ref<IPennicorBridge> copy =
        BRReusable::counted_ref<IPennicorBridge>::adopt(bridge().clone());
    auto& cloned = *static_cast<CPennicorBridge*>(copy.get());
    // The copy starts with no vehicle although the original has 1995 chosen, while the open
    // question 601 is carried over. The copy needs a vehicle of its own before its answers are of
    // use.
    EXPECT_EQ(cloned.vehicle().yearId(), 0);
    EXPECT_EQ(cloned.answers(), bridge().answers());

    // Without the registry value the fixed default folder applies. This comes last in the test, as
    // the catalog would no longer find its files in the fixture's directory.
    platform::Registry::deleteValue(kez::kInstallationKey, "Path");
    EXPECT_EQ(CPennicorBridge::getInstallFolder(), "c:\\brimoltw");
}

TEST_F(CatalogNavigation, CarFileMakesAndModelsAreChosenAsTheSupplierNamesThem)
{
    kez::sample::VehicleFileWriter file(2);
    // Ids are given in the order of adding: 2001 and 2002 for the two trucks, then 2003, 2004 and
    // 2005 for 325i, 325is and 530i. The table below refers to the cars by these numbers.
    int carId = 2001;
    for (const char* make : {"Chevrolet Truck", "Chevy Truck"})
        file.add({carId++, 1995, make, "K1500 Pickup", "5.7L V8", "", 'A'});
    for (const char* model : {"325i", "325is", "530i"})
        file.add({carId++, 1995, "BMW", model, "2.5L L6", "", 'A'});
    file.write(dir_.file("brimolt.car"));
    // For 325i/325is the slash and the character before it are cut, which leaves 325. That fits
    // 325i and 325is but not 530i, hence 2003 and 2004. With no target, or with one that fits no
    // model, the make's whole list is returned, so the result is never empty for a known make.
    const struct {
        const char* make;
        const char* model;
        const char* cars;  // the car ids listed
    } cases[] = {
        {"Chevrolet Truck", "Silverado 1500", "2001"},  // the first make is the target
        {"Chev", "Silverado 1500", "2002"},             // else the second
        {"BMW", "325i/325is", "2003 2004"},             // cut before the character ahead of '/'
        {"BMW", "/325i", "2003 2004 2005"},             // a '/' first leaves no target
        {"BMW", "M3", "2003 2004 2005"},                // no model fits: all of them
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.make) + " " + c.model);
        bridge().vehicle().setYear(1995, u"1995");
        // Make and model have the same id 9 in every case, so the different results can come only
        // from the names.
        bridge().vehicle().setMake(9, platform::utf8ToUtf16(c.make));
        bridge().vehicle().setModel(9, platform::utf8ToUtf16(c.model));
        ComPtr<ICatalogElement> mapping;
        ASSERT_EQ(catalog_->getBRIMOLTId(mapping.out()), S_OK);
        ComPtr<IDataCollection> list;
        ASSERT_EQ(mapping->get(list.out()), S_OK);
        std::string cars;
        // Goes through the items of the concrete collection to read only the values; the texts do
        // not matter here. The order of the ids is part of the comparison.
        for (const auto& item : static_cast<CDataCollection*>(list.get())->items()) {
            LONG value = 0;
            static_cast<IQSQuery*>(item.get())->get_value(&value);
            cars += (cars.empty() ? "" : " ") + std::to_string(value);
        }
        EXPECT_EQ(cars, c.cars);
    }
}

}  // namespace
