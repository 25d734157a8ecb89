// kezcatalog: the parts catalog from the command line, through PennicorCatalog as an outside
// caller uses it.
//
//     kezcatalog source QUERY [ARGUMENTS]   one question through CPennicorDataSource; prints
//                                           its rows, one a line, columns parted by tabs
//                                           (parts: the answer's tokens, one a line)
//     kezcatalog root                       creates the catalog's root object by ProgID,
//                                           initialises it and prints its release date and
//                                           active configuration (the chosen supplier)
//     kezcatalog walk [--car ID | --aaia CODE] [--choose N,N,...] [--brimolt]
//                                           walks the catalog from a car id, an AAIA code or
//                                           the years, printing each element and choosing the
//                                           numbered entries; --brimolt ends with the car ids
//                                           of the vehicle reached

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "catalog/pennicor/PennicorDataSource.h"
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/os/CodePage.h"
#include "tools/ToolArguments.h"

namespace {

using platform::com::Bstr;
using platform::com::ComPtr;

constexpr const char* kUsage =
    "usage: kezcatalog source QUERY [ARGUMENTS]\n"
    "       kezcatalog root\n"
    "       kezcatalog walk [--car ID | --aaia CODE] [--choose N,N,...] [--brimolt]\n"
    "queries: suppliers | supplier [NAME] | release | years [CODE] | makes YEAR [CODE]\n"
    "         | models YEAR MAKE [CODE] | engines YEAR MAKE MODEL [CODE] | categories\n"
    "         | groups CATEGORY | types GROUP | search TEXT\n"
    "         | parts YEAR MAKE MODEL ENGINE PARTTYPE [ANSWER:STATE ...]\n"
    "Rows are printed one a line, columns parted by tabs; parts prints the tokens of the\n"
    "supplier's answer (tags and values in turn), one a line. CODE is an AAIA vehicle code.\n"
    "walk prints each element as [type N] title and its entries as i. text (value), part lines\n"
    "as i. number, catalog name, price; --choose picks entries by number, one per step.\n";

std::string utf8(const std::u16string& text) { return platform::utf16ToUtf8(text); }

// The number of columns comes from the row type, so one function serves the pairs, triples and
// quads of the data source. Tabs stand between columns, with none after the last.
template <std::size_t N>
void printRows(const CPennicorDataSource::Rows<N>& rows)
{
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < N; ++i)
            line += (i ? "\t" : "") + utf8(row[i]);
        std::printf("%s\n", line.c_str());
    }
}

void printTexts(const std::vector<std::u16string>& texts)
{
    for (const auto& t : texts)
        std::printf("%s\n", utf8(t).c_str());
}

// The failure in words; the supplier's own (a status, no answer in time) names the recorded
// supplier.
int failed(const char* what, HRESULT hr)
{
    // Reads the supplier through a data source of its own, so it also serves root and walk, which
    // hold none. The result of the call is not checked, since the name only adds to the message.
    // The return value is the exit code, which lets callers write "return failed(...)".
    std::u16string supplier;
    CPennicorDataSource().GetSupplier(supplier);
    std::fprintf(stderr, "kezcatalog: %s failed: 0x%08X %s\n", what, static_cast<unsigned>(hr),
                 CPennicorDataSource::failureText(hr, supplier).c_str());
    return 1;
}

// The numbers of a query: `count` required ones, then optionally one more (the code).
bool numbers(const std::vector<std::string_view>& args, std::size_t count, bool optionalCode,
             std::vector<std::int32_t>& out)
{
    // Without an optional code the count must match exactly. This check also keeps the loop below
    // inside out, which gets count + 1 places.
    if (args.size() < count || args.size() > count + (optionalCode ? 1 : 0))
        return false;
    // The extra place holds the code and stays 0 when none is given. For makes, "2004" gives
    // {2004, 0} and "2004 77" gives {2004, 77}, so callers read the code at index count without
    // asking whether it was there.
    out.assign(count + 1, 0);
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!kez::tools::parseNumber(args[i], out[i]))
            return false;
    return true;
}

// Answers one query. Each condition tests the name and the arguments together, so a known query
// with the wrong number of arguments falls through to the usage text. numbers() fills n as part of
// the condition, and the && keeps it from running for a query of another name.
int source(const std::vector<std::string_view>& words)
{
    if (words.empty())
        return kez::tools::usageError(kUsage);
    std::string_view query = words[0];
    std::vector<std::string_view> args(words.begin() + 1, words.end());
    CPennicorDataSource data;
    if (HRESULT hr = data.Open(); FAILED(hr))
        return failed("opening the supplier's server", hr);
    std::vector<std::int32_t> n;
    HRESULT hr = S_OK;
    if (query == "suppliers" && args.empty()) {
        std::vector<std::u16string> names;
        hr = data.Suppliers(names);
        printTexts(names);
    } else if (query == "supplier" && args.size() <= 1) {
        std::u16string name;
        if (args.size() == 1) {
            // Only a supplier the server offers is recorded; any other leaves the choice alone.
            const std::u16string wanted = platform::utf8ToUtf16(args[0]);
            std::vector<std::u16string> offered;
            if (hr = data.Suppliers(offered); FAILED(hr))
                return failed("asking for the suppliers", hr);
            // The name must match an offered one exactly, including upper and lower case.
            if (std::find(offered.begin(), offered.end(), wanted) == offered.end()) {
                std::fprintf(stderr, "kezcatalog: the server offers no supplier \"%s\"\n",
                             std::string(args[0]).c_str());
                return 1;
            }
            hr = data.SetSupplier(wanted);
        }
        // Both forms of the query end here: the name printed is read back from the data source,
        // not repeated from the command line.
        if (SUCCEEDED(hr))
            hr = data.GetSupplier(name);
        printTexts({name});
    } else if (query == "release" && args.empty()) {
        std::u16string date;
        hr = data.ReleaseDate(date);
        printTexts({date});
    } else if (query == "years" && numbers(args, 0, true, n)) {
        CPennicorDataSource::Pairs rows;
        hr = data.Years(n[0], rows);
        printRows(rows);
    } else if (query == "makes" && numbers(args, 1, true, n)) {
        CPennicorDataSource::Triples rows;
        // The data source takes the code first, the command line takes it last: "makes 2004 77"
        // becomes Makes(77, 2004, rows). The models and engines queries swap it in the same way.
        hr = data.Makes(n[1], n[0], rows);
        printRows(rows);
    } else if (query == "models" && numbers(args, 2, true, n)) {
        CPennicorDataSource::Pairs rows;
        hr = data.Models(n[2], n[0], n[1], rows);
        printRows(rows);
    } else if (query == "engines" && numbers(args, 3, true, n)) {
        CPennicorDataSource::Pairs rows;
        hr = data.Engines(n[3], n[0], n[1], n[2], rows);
        printRows(rows);
    } else if (query == "categories" && args.empty()) {
        CPennicorDataSource::Pairs rows;
        hr = data.Categories(rows);
        printRows(rows);
    } else if (query == "groups" && numbers(args, 1, false, n)) {
        CPennicorDataSource::Triples rows;
        hr = data.PartGroups(n[0], rows);
        printRows(rows);
    } else if (query == "types" && numbers(args, 1, false, n)) {
        CPennicorDataSource::Quads rows;
        hr = data.Components(n[0], rows);
        printRows(rows);
    } else if (query == "search" && args.size() == 1) {
        CPennicorDataSource::Quads rows;
        // The overload is picked by the argument: text searches the components, while the types
        // query passes a group number to the same name.
        hr = data.Components(platform::utf8ToUtf16(args[0]), rows);
        printRows(rows);
    } else if (query == "parts" && args.size() >= 5 &&
               numbers({args.begin(), args.begin() + 4}, 4, false, n)) {
        // The first four arguments are numbers already checked into n, the fifth is the part type
        // and is passed on as text, and the rest are answers.
        CVehicleInfo vehicle;
        // The vehicle is described by its ids alone; the second argument of each setter is left
        // empty.
        vehicle.setYear(n[0], {});
        vehicle.setMake(n[1], {});
        vehicle.setModel(n[2], {});
        vehicle.setEngine(n[3], {});
        CPennicorDataSource::Answers answers;
        // Any number of answers may follow, including none. A malformed one ends the command
        // before the supplier is asked for parts.
        for (std::size_t i = 5; i < args.size(); ++i) {
            std::string_view a = args[i];
            std::size_t colon = a.find(':');
            std::int32_t id = 0;
            // Asks for exactly one character after the colon. In "12:Y" the colon is at 2 and the
            // size is 4, which fits; "12:" and "12:YN" do not.
            if (colon == std::string_view::npos || colon + 2 != a.size() ||
                !kez::tools::parseNumber(a.substr(0, colon), id))
                return kez::tools::usageError(kUsage);
            answers.emplace_back(id, static_cast<char16_t>(a.back()));
        }
        std::vector<std::u16string> tokens;
        hr = data.PartsOrConditions(vehicle, platform::utf8ToUtf16(args[4]), answers, tokens);
        printTexts(tokens);
    } else {
        return kez::tools::usageError(kUsage);
    }
    // S_FALSE is a success code, so it passes this test and reaches the separate check for an
    // empty answer.
    if (FAILED(hr))
        return failed("the query", hr);
    // An answer that holds no row is an empty list, no failure: the data source's S_FALSE.
    if (hr == S_FALSE)
        std::fprintf(stderr, "kezcatalog: the supplier's answer lists no rows (S_FALSE)\n");
    return 0;
}

// A catalog root object made through its ProgID and initialised.
HRESULT newCatalog(ComPtr<ICatalog>& catalog, const char*& what)
{
    CLSID clsid{};
    // Set before each step, so that on failure the caller can name the step that failed. It must
    // point to text that outlives the call, which string literals do.
    what = "finding QSCatalogLibrary.QSCatalog";
    if (HRESULT hr = CLSIDFromProgID(u"QSCatalogLibrary.QSCatalog", &clsid); FAILED(hr))
        return hr;
    what = "creating the catalog";
    if (HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ICatalog::iid,
                                      catalog.outVoid());
        FAILED(hr))
        return hr;
    what = "initialize";
    return catalog->initialize(Bstr(u""), 0, 0);
}


// Prints two facts from one catalog object. Both are fetched before the printf, so a failure
// leaves no half answer on standard output.
int root()
{
    ComPtr<ICatalog> catalog;
    const char* what = "";
    if (HRESULT hr = newCatalog(catalog, what); FAILED(hr))
        return failed(what, hr);
    Bstr date;
    if (HRESULT hr = catalog->get_ReleaseDate(date.out()); FAILED(hr))
        return failed("ReleaseDate", hr);
    ComPtr<ILineFilterConfigList> configurations;
    Bstr active;
    // The configuration list is another interface of the same catalog object. The second call runs
    // only when the first succeeded and stores its result in the same hr, so the message carries
    // the code of whichever failed.
    if (HRESULT hr = catalog->QueryInterface(ILineFilterConfigList::iid,
                                             configurations.outVoid());
        FAILED(hr) || FAILED(hr = configurations->get_activeConfiguration(active.out())))
        return failed("activeConfiguration", hr);
    std::printf("ReleaseDate\t%s\nactiveConfiguration\t%s\n", date.utf8().c_str(),
                active.utf8().c_str());
    return 0;
}

// An amount of currency with at least two places: 42.50, 2.675.
std::string amount(CY value)
{
    // CY counts ten-thousandths in a 64-bit integer: 42.50 is stored as 425000, giving 42 before
    // the point and 5000 after it.
    std::int64_t v = value.int64;
    std::string sign = v < 0 ? "-" : "";
    // Negates in unsigned arithmetic, because the smallest 64-bit value has no positive
    // counterpart and negating it as signed would overflow.
    std::uint64_t magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : v;
    char text[48];
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%04" PRIu64, sign.c_str(), magnitude / 10000,
                  magnitude % 10000);
    std::string out = text;
    // Drops trailing zeros until two places are left: "42.5000" becomes "42.500" and then "42.50",
    // where the third character from the end is the point. "2.6750" stops at "2.675" because its
    // last digit is no longer zero.
    while (out.size() > 3 && out.back() == '0' && out[out.size() - 3] != '.')
        out.pop_back();
    return out;
}

// Makes the text of one list entry. What the entry is gets decided by the interfaces it answers
// to, with the part line asked for first; an item that is neither a part line nor a query still
// gets a line, so the numbering on the screen stays unbroken.
std::string entryLine(IQSData* item)
{
    if (ComPtr<IQSPartLine> line; SUCCEEDED(item->QueryInterface(IQSPartLine::iid, line.outVoid()))) {
        Bstr number, name;
        // Starts at zero because the results of the getters are not checked.
        CY price{};
        line->get_PartNumber(number.out());
        line->get_CatalogName(name.out());
        line->get_Price(&price);
        return number.utf8() + ", " + name.utf8() + ", " + amount(price);
    }
    ComPtr<IQSQuery> query;
    if (FAILED(item->QueryInterface(IQSQuery::iid, query.outVoid())))
        return "(an item without text)";
    Bstr text;
    LONG value = 0;
    query->get_text(text.out());
    query->get_value(&value);
    return text.utf8() + " (" + std::to_string(value) + ")";
}

// Prints an element and answers its list.
HRESULT printElement(ICatalogElement* element, ComPtr<IDataCollection>& list)
{
    CatalogElementType type{};
    Bstr title;
    if (HRESULT hr = element->get_elementType(&type); FAILED(hr))
        return hr;
    if (HRESULT hr = element->get_title(title.out()); FAILED(hr))
        return hr;
    std::printf("[type %d] %s\n", static_cast<int>(type), title.utf8().c_str());
    // The list is handed back to the caller, so walk chooses from the same list whose numbers were
    // just printed.
    if (HRESULT hr = element->get(list.out()); FAILED(hr))
        return hr;
    LONG count = 0;
    list->get_Count(&count);
    // The collection counts from 1. The printed number is therefore the index for get_Item, and
    // the one --choose expects.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IQSData> item;
        if (HRESULT hr = list->get_Item(i, item.out()); FAILED(hr))
            return hr;
        std::printf("  %d. %s\n", static_cast<int>(i), entryLine(item.get()).c_str());
    }
    return S_OK;
}

// Reads the options, then goes through the catalog one element at a time. Each element is printed
// before an entry of it is chosen, so the output shows the whole path up to the point where a
// choice failed.
int walk(const std::vector<std::string_view>& args)
{
    // Optional, because 0 is a valid number on the command line and must differ from an option not
    // given. Either one being set shuts out both options from then on.
    std::optional<std::int32_t> car, aaia;
    std::vector<std::int32_t> choices;
    bool brimolt = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::int32_t number = 0;
        bool hasValue = i + 1 < args.size();
        if (args[i] == "--car" && hasValue && !car && !aaia &&
            kez::tools::parseNumber(args[++i], number, 0, INT32_MAX)) {
            car = number;
        } else if (args[i] == "--aaia" && hasValue && !car && !aaia &&
                   kez::tools::parseNumber(args[++i], number)) {
            aaia = number;
        } else if (args[i] == "--choose" && hasValue && choices.empty()) {
            std::string_view list = args[++i];
            // Takes one number off the front in each round: "3,1" stores 3, goes on with "1",
            // stores that and ends with an empty view. Without a comma, substr takes all that is
            // left. Numbers below 1 are refused here, since entries count from 1.
            while (!list.empty()) {
                std::size_t comma = list.find(',');
                if (!kez::tools::parseNumber(list.substr(0, comma), number, 1, INT32_MAX))
                    return kez::tools::usageError(kUsage);
                choices.push_back(number);
                list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
            }
        } else if (args[i] == "--brimolt" && !brimolt) {
            brimolt = true;
        } else {
            return kez::tools::usageError(kUsage);
        }
    }
    ComPtr<ICatalog> catalog;
    const char* what = "";
    if (HRESULT hr = newCatalog(catalog, what); FAILED(hr))
        return failed(what, hr);
    ComPtr<ICatalogElement> element;
    // Without --car the walk goes through the AAIA call; when neither option is given it passes
    // the code 0.
    HRESULT hr = car ? catalog->get_Vehicle(*car, element.out())
                     : catalog->get_AAIAVehicle(aaia.value_or(0), element.out());
    if (FAILED(hr))
        return failed(car ? "Vehicle" : "AAIAVehicle", hr);
    // Prints one element more than there are choices as long as the catalog goes on: two choices
    // show the start, the element after the first choice and the one after the second. A null
    // element ends the walk early, and choices left over are then ignored.
    for (std::size_t step = 0; element; ++step) {
        ComPtr<IDataCollection> list;
        if (HRESULT shown = printElement(element.get(), list); FAILED(shown))
            return failed("reading the element", shown);
        // Tested after printing, so the last element reached is shown, and before choices is
        // indexed, so step stays in range.
        if (step == choices.size())
            break;
        ComPtr<IQSData> item;
        ComPtr<IQSQuery> chosen;
        // A number beyond the list and an entry that cannot be chosen, such as one without the
        // query interface, are reported alike. The || keeps the second call from using an item
        // that was not delivered.
        if (FAILED(list->get_Item(choices[step], item.out())) ||
            FAILED(item->QueryInterface(IQSQuery::iid, chosen.outVoid()))) {
            std::fprintf(stderr, "kezcatalog: the element has no entry %d to choose\n",
                         static_cast<int>(choices[step]));
            return 1;
        }
        ComPtr<ICatalogElement> next;
        // The answer to a choice is the next element, which can be null even when the call
        // succeeds.
        if (HRESULT put = element->put(chosen.get(), next.out()); FAILED(put))
            return failed("choosing an entry", put);
        // The walk keeps only the current element; its reference to the one before is given up
        // here.
        element = std::move(next);
        if (!element)
            std::printf("(no element)\n");
    }
    // Asks the catalog object, not the last element, so it has to come after the choices: they are
    // what led to the vehicle.
    if (brimolt) {
        ComPtr<ICatalogElement> mapping;
        if (HRESULT found = catalog->getBRIMOLTId(mapping.out()); FAILED(found))
            return failed("getBRIMOLTId", found);
        ComPtr<IDataCollection> list;
        // No mapping is an answer and not an error, so the command still ends with 0.
        if (!mapping)
            std::printf("(no car of the car file fits)\n");
        else if (HRESULT shown = printElement(mapping.get(), list); FAILED(shown))
            return failed("reading the element", shown);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    // The views point into argv, which lasts as long as main, so they can be handed on without
    // copying.
    std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.empty())
        return kez::tools::usageError(kUsage);
    // Comes after the early returns for help and an empty command line, so that each CoInitialize
    // is matched by the CoUninitialize below.
    CoInitialize(nullptr);
    int status = 2;
    if (words[0] == "source")
        status = source({words.begin() + 1, words.end()});
    else if (words[0] == "root" && words.size() == 1)
        status = root();
    else if (words[0] == "walk")
        status = walk({words.begin() + 1, words.end()});
    else
        status = kez::tools::usageError(kUsage);
    // The interface pointers are locals of source, root and walk, or of what those call, so they
    // have been released by the time COM is shut down here.
    CoUninitialize();
    return status;
}
