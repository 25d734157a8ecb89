/*
 * Turns catalog questions into text requests to a COM server and its text answers into rows of
 * strings. A query builds its fields with Parameters and passes them through Impl::send to
 * Impl::transact, which adds the recorded supplier, limits the time of the call and turns a
 * non-zero status into a failure. The answer is then cut into tokens by splitResponse and grouped
 * into rows by the parsers. Open has to succeed before the queries, because it sets the server
 * pointer they share and makes sure a supplier is recorded. The supplier's name and the time limit
 * are read from the registry for each use, not cached, so a change applies to the next request.
 */
#include "catalog/pennicor/PennicorDataSource.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "catalog/pennicor/SupplierServer.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Remote.h"
#include "platform/os/CodePage.h"
#include "reusable/RegistryKey.h"

using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

constexpr char16_t kFieldEnd = 0x1D;      // GS
constexpr char16_t kSectionEnd = 0x1E;    // RS
constexpr char16_t kRequestEnd = 0x17;    // ETB, after a last RS

constexpr char kSupplierKey[] = "Software\\QSCommercial\\Pennicor Catalog";
constexpr char kSupplierValue[] = "Supplier";
constexpr char kTimeoutValue[] = "SupplierTimeout";
constexpr std::size_t kSupplierBuffer = 255;  // characters, with the terminating zero

// Allowed server kinds when the server is created: in-process, handler, local and remote.
constexpr DWORD kServerContext = 23;
// Models compares with this status after supplierError has packed it: 110 is 0x6E, so the failure
// it looks for is 0x9234006E.
constexpr std::uint32_t kStatusNoSuchVehicleCode = 110;

constexpr std::u16string_view kPreferredSupplier = u"Quelsand Electronic Ordering";
constexpr std::u16string_view kSecondSupplier = u"TS";

// HRESULT_FROM_WIN32 leaves 0 as S_OK, so callers must pass a real error code to report a failure;
// ERROR_FILE_NOT_FOUND (2) becomes 0x80070002.
HRESULT win32Error(LONG code) { return HRESULT_FROM_WIN32(code); }

bool isSeparator(char16_t c) { return c == kFieldEnd || c == kSectionEnd || c == kRequestEnd; }

// The parameter text of a request, field by field.
class Parameters {
public:
    Parameters& number(std::int32_t value)
    {
        // The digits and a possible minus sign are ASCII, so appending them char by char widens
        // them correctly to UTF-16.
        std::string digits = std::to_string(value);
        text_.append(digits.begin(), digits.end());
        text_ += kFieldEnd;
        return *this;
    }
    Parameters& field(std::u16string_view value)
    {
        // An empty value still adds its GS, which keeps the place of an empty field in the
        // request.
        text_ += value;
        text_ += kFieldEnd;
        return *this;
    }
    Parameters& flag(char16_t value)
    {
        text_ += value;
        text_ += kFieldEnd;
        return *this;
    }
    Parameters& section()
    {
        text_ += kSectionEnd;
        return *this;
    }
    // year, make, model, 0, engine of a vehicle
    Parameters& vehicle(const CVehicleInfo& v)
    {
        // The fourth field is a constant 0 between model and engine; the order of the five fields
        // is part of the request format.
        return number(v.yearId()).number(v.makeId()).number(v.modelId()).number(0).number(
            v.engineId());
    }
    // Returns a finished copy and leaves the object open for more fields. The fields 2010 and 5
    // give "2010" GS "5" GS RS ETB, and no fields at all give just RS ETB.
    std::u16string terminated() const { return text_ + kSectionEnd + kRequestEnd; }

private:
    std::u16string text_;
};

// No is for the supplier list, which Open requests before any name need be recorded.
enum class WithSupplier { No, Yes };

HRESULT readSupplier(std::u16string& name)
{
    BRReusable::RegistryKey root(HKEY_LOCAL_MACHINE, false);
    BRReusable::RegistryKey key = root.openSubKey(kSupplierKey, KEY_READ);
    // The root key made the attempt to open the subkey, so the error code is taken from the root
    // and not from the unopened key.
    if (!key.isOpen())
        return win32Error(root.lastError());
    std::string value;
    if (!key.queryString(kSupplierValue, value)) {
        // A value of another type names no supplier: treat it as not recorded, so that Open
        // chooses one rather than every request going out without a name.
        return key.lastError() != ERROR_SUCCESS ? win32Error(key.lastError())
                                                : win32Error(ERROR_FILE_NOT_FOUND);
    }
    // The limit counts the terminating zero: a name of 254 characters passes and one of 255 gives
    // ERROR_MORE_DATA. The output name is not touched on this or any earlier failure.
    if (value.size() >= kSupplierBuffer)
        return win32Error(ERROR_MORE_DATA);
    name = platform::cp1252ToUtf16(value);
    return S_OK;
}

HRESULT writeSupplier(const std::u16string& name)
{
    BRReusable::RegistryKey root(HKEY_LOCAL_MACHINE, false);
    // Creates the key if it is not there yet. Writing below HKEY_LOCAL_MACHINE normally needs
    // administrator rights, so this can fail for an ordinary user while reading works.
    BRReusable::RegistryKey key = root.createSubKey(kSupplierKey, KEY_WRITE);
    if (!key.isOpen())
        return win32Error(root.lastError());
    // Stored in code page 1252, the encoding readSupplier converts back from; the two must stay in
    // step.
    if (!key.setString(kSupplierValue, platform::utf16ToCp1252(name)))
        return win32Error(key.lastError());
    return S_OK;
}

// Skips the status token of a list answer.
std::size_t firstRowToken(const std::vector<std::u16string>& tokens)
{
    return !tokens.empty() && (tokens[0] == u"Y" || tokens[0] == u"N") ? 1 : 0;
}

// Groups the tokens into rows of N and appends them. With N = 2, the tokens "Y", "Ford", "5",
// "Audi" give one row ("Ford", "5"): the status token is skipped and the incomplete rest is
// dropped. The result looks at the whole list, so rows the caller already had also make it S_OK.
template <std::size_t N>
HRESULT parseGroups(std::u16string_view text, CPennicorDataSource::Rows<N>& rows)
{
    std::vector<std::u16string> tokens;
    if (CPennicorDataSource::splitResponse(text, tokens))
        return S_FALSE;
    // Testing at + N against the size before a row is taken keeps the moves below inside the
    // tokens.
    for (std::size_t at = firstRowToken(tokens); at + N <= tokens.size(); at += N) {
        std::array<std::u16string, N> row;
        std::move(tokens.begin() + static_cast<std::ptrdiff_t>(at),
                  tokens.begin() + static_cast<std::ptrdiff_t>(at + N), row.begin());
        rows.push_back(std::move(row));
    }
    return rows.empty() ? S_FALSE : S_OK;
}

// The part-type requests share their answer handling: rows of four, or on failure the
// supplier's message as the only row.
HRESULT componentsAnswer(HRESULT hr, const std::u16string& answer, CPennicorDataSource::Quads& rows)
{
    // The answer holds the supplier's message when the server replied with a non-zero status. When
    // the call itself failed the answer is still empty, and so is the text of the single row.
    if (FAILED(hr)) {
        CPennicorDataSource::errorRow(answer, rows);
        return hr;
    }
    return CPennicorDataSource::parseQuads(answer, rows);
}

// How long one call to the supplier's server may take: the registry's "SupplierTimeout" beside
// "Supplier", in seconds, else kAnswerDeadline.
std::chrono::seconds answerDeadline()
{
    BRReusable::RegistryKey root(HKEY_LOCAL_MACHINE, false);
    BRReusable::RegistryKey key = root.openSubKey(kSupplierKey, KEY_READ);
    DWORD seconds = 0;
    // Values outside 1 to 3600 are ignored rather than clamped: 3600 is used as it stands, while 0
    // and 3601 both fall back to 30 seconds. An absent key or value does the same.
    if (key.isOpen() && key.queryDword(kTimeoutValue, seconds) && seconds >= 1 &&
        seconds <= CPennicorDataSource::kLongestAnswerDeadline.count())
        return std::chrono::seconds(seconds);
    return CPennicorDataSource::kAnswerDeadline;
}

}  // namespace

struct CPennicorDataSource::Impl {
    // Null until Open has obtained the interface; transact answers E_POINTER while it is null.
    ComPtr<ISupplierServer> server;

    // Sends one request and waits for its answer. The response is written once the server has
    // replied, even with a non-zero status, so a caller can show the supplier's message along with
    // the failure; on earlier failures it stays as it was.
    HRESULT transact(std::u16string& response, std::u16string_view verb,
                     std::u16string_view parameters, WithSupplier withSupplier) const
    {
        std::u16string supplier;
        // The supplier is looked up before the server pointer is tested, so a failed registry read
        // is what the caller sees even when the server is not open.
        if (withSupplier == WithSupplier::Yes)
            if (HRESULT hr = readSupplier(supplier); FAILED(hr))
                return hr;
        if (!server)
            return E_POINTER;
        Bstr supplierText(supplier), verbText(verb), parameterText(parameters), answer;
        LONG status = 0;
        // Must be constructed before the request and stay in scope until it returns, so that the
        // limit covers the call.
        platform::com::CallDeadline deadline(answerDeadline());
        HRESULT hr = server->request(supplierText, verbText, parameterText, answer.out(), &status);
        if (FAILED(hr))
            return hr;
        std::u16string_view text = answer.view();
        // Keeps the text up to the first zero character. Without one, find gives npos and substr
        // takes the whole answer.
        response.assign(text.substr(0, text.find(u'\0')));
        return status == 0 ? S_OK : supplierError(static_cast<std::uint32_t>(status));
    }

    HRESULT send(std::u16string& response, std::u16string_view verb,
                 const Parameters& parameters, WithSupplier withSupplier = WithSupplier::Yes) const
    {
        return transact(response, verb, parameters.terminated(), withSupplier);
    }
};

CPennicorDataSource::CPennicorDataSource() : impl_(std::make_unique<Impl>()) {}

CPennicorDataSource::CPennicorDataSource(const CPennicorDataSource&)
    : impl_(std::make_unique<Impl>())
{
}

CPennicorDataSource& CPennicorDataSource::operator=(const CPennicorDataSource&)
{
    // Replaces the target's own Impl along with its server pointer, so an open target has to call
    // Open again after an assignment, even an assignment from itself.
    impl_ = std::make_unique<Impl>();
    return *this;
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header just
// declares that type.
CPennicorDataSource::~CPennicorDataSource() = default;

// Packs a status into a failure HRESULT: the top bit marks failure, the facility sits above the
// low 16 bits and the status fills those. Status 110 gives 0x9234006E, which failureText takes
// apart again.
HRESULT CPennicorDataSource::supplierError(std::uint32_t status)
{
    return static_cast<HRESULT>(0x80000000u | (std::uint32_t{FACILITY_PENNICOR} << 16) | status);
}

std::string CPennicorDataSource::failureText(HRESULT hr, const std::u16string& supplier)
{
    const auto code = static_cast<std::uint32_t>(hr);
    const std::string named =
        supplier.empty() ? "The catalog supplier"
                         : "The catalog supplier \"" + platform::utf16ToUtf8(supplier) + "\"";
    // Shifting 0x9234006E right by 16 gives 0x9234; the mask 0x7FFF drops the failure bit and
    // leaves 0x1234, the facility. The low 16 bits then give status 110.
    if (FAILED(hr) && (code >> 16 & 0x7FFF) == FACILITY_PENNICOR)
        return named + " refused the request with status " + std::to_string(code & 0xFFFF) + ".";
    if (hr == RPC_E_TIMEOUT) {
        const auto seconds = answerDeadline().count();
        return named + " did not answer within " + std::to_string(seconds) +
               (seconds == 1 ? " second." : " seconds.");
    }
    return platform::com::ComError(hr).errorMessage();
}

// Starts the server when there is no pointer yet, then fetches the supplier list and records a
// supplier if none can be read. A repeated call skips the start but still requests the list, so it
// can fail when that request does.
HRESULT CPennicorDataSource::Open()
{
    if (!impl_->server) {
        // Covers creation and the readiness check, and ends with this block; the later supplier
        // request sets its own deadline in transact.
        platform::com::CallDeadline deadline(answerDeadline());
        platform::com::addInterfaceDescriptions(supplierServerLibrary());
        ComPtr<IUnknown> object;
        if (HRESULT hr = CoCreateInstance(CLSID_SupplierServer, nullptr, kServerContext,
                                          IID_IUnknown, object.outVoid());
            FAILED(hr))
            return hr;
        // OleRun brings an object that supports IRunnableObject into the running state and
        // succeeds without effect for others. It comes before the query for the supplier interface
        // because a handler may not offer the server's interfaces until the server runs.
        if (HRESULT hr = OleRun(object.get()); FAILED(hr))
            return hr;
        if (HRESULT hr = object->QueryInterface(ISupplierServer::iid,
                                                impl_->server.outVoid());
            FAILED(hr))
            return hr;
        LONG ready = 0;
        if (HRESULT hr = impl_->server->checkReady(&ready); FAILED(hr))
            return hr;
        // A server that is not ready is asked for its error; the second number is reported as a
        // supplier status and the first is not used.
        if (ready == 0) {
            LONG unused = 0, code = 0;
            if (HRESULT hr = impl_->server->lastError(&unused, &code); FAILED(hr))
                return hr;
            return supplierError(static_cast<std::uint32_t>(code));
        }
    }
    std::vector<std::u16string> offered;
    if (HRESULT hr = Suppliers(offered); FAILED(hr))
        return hr;
    std::u16string recorded;
    // A name that can be read is kept without comparing it with the offered list. A failed read,
    // whatever its cause, leads to the choice below.
    if (SUCCEEDED(readSupplier(recorded)))
        return S_OK;
    if (offered.empty())
        return win32Error(ERROR_FILE_NOT_FOUND);
    auto offers = [&](std::u16string_view name) {
        return std::find(offered.begin(), offered.end(), name) != offered.end();
    };
    // Names are compared exactly, including case. An offer of "A" and "TS" records "TS"; an offer
    // of "A" and "B" records "A".
    std::u16string choice = offers(kPreferredSupplier) ? std::u16string(kPreferredSupplier)
                            : offers(kSecondSupplier)  ? std::u16string(kSecondSupplier)
                                                       : offered.front();
    return writeSupplier(choice);
}

// Writes the name without asking the server about it; the next request that carries a supplier
// reads it back.
HRESULT CPennicorDataSource::SetSupplier(const std::u16string& name) { return writeSupplier(name); }

HRESULT CPennicorDataSource::GetSupplier(std::u16string& name) const { return readSupplier(name); }

HRESULT CPennicorDataSource::Suppliers(std::vector<std::u16string>& names) const
{
    std::u16string answer;
    if (HRESULT hr = impl_->send(answer, u"SL", Parameters(), WithSupplier::No); FAILED(hr))
        return hr;
    return splitResponse(answer, names) ? win32Error(ERROR_FILE_NOT_FOUND) : S_OK;
}

HRESULT CPennicorDataSource::ReleaseDate(std::u16string& text) const
{
    std::u16string answer;
    if (HRESULT hr = impl_->send(answer, u"FT", Parameters()); FAILED(hr))
        return hr;
    std::vector<std::u16string> tokens;
    if (splitResponse(answer, tokens))
        return win32Error(ERROR_FILE_NOT_FOUND);
    // Takes the first token alone; the test above guarantees there is one. On failure the caller's
    // text is unchanged.
    text = tokens.front();
    return S_OK;
}

HRESULT CPennicorDataSource::Years(std::int32_t code, Pairs& rows) const
{
    if (code < 0)
        return E_INVALIDARG;
    std::u16string answer;
    // The verbs differ just in the case of their first letter: upper case asks for the whole tree,
    // lower case takes the vehicle code as an extra first field. The other tree queries follow the
    // same pattern.
    HRESULT hr = code == 0 ? impl_->send(answer, u"VY", Parameters())
                           : impl_->send(answer, u"vY", Parameters().number(code));
    // Years arrive as single values, so "2010" becomes the row ("2010", "2010"), serving as both
    // text and id.
    return FAILED(hr) ? hr : parsePairs(answer, rows, PairMode::Single);
}

HRESULT CPennicorDataSource::Makes(std::int32_t code, std::int32_t year, Triples& rows) const
{
    if (code < 0)
        return E_INVALIDARG;
    std::u16string answer;
    if (code == 0) {
        HRESULT hr = impl_->send(answer, u"VM", Parameters().number(year));
        return FAILED(hr) ? hr : parseTriples(answer, rows);
    }
    HRESULT hr = impl_->send(answer, u"vM", Parameters().number(code).number(year));
    if (FAILED(hr))
        return hr;
    Pairs pairs;
    // The filtered request answers in pairs, the unfiltered one in triples, so the pairs get an
    // empty third column. The parser's result can be ignored because the test on rows decides the
    // outcome.
    parsePairs(answer, pairs);
    widenRows(pairs, rows);
    return rows.empty() ? S_FALSE : S_OK;
}

HRESULT CPennicorDataSource::Models(std::int32_t code, std::int32_t year, std::int32_t make,
                                   Pairs& rows) const
{
    if (code < 0)
        return E_INVALIDARG;
    std::u16string answer;
    if (code == 0) {
        HRESULT hr = impl_->send(answer, u"Vm", Parameters().number(year).number(make));
        return FAILED(hr) ? hr : parsePairs(answer, rows);
    }
    HRESULT hr = impl_->send(answer, u"vm", Parameters().number(code).number(year).number(make));
    // When the supplier refuses the code with status 110, the models are requested again
    // unfiltered. Passing 0 takes the branch above, so this recursion goes one level deep; other
    // failures are returned as they are.
    if (hr == supplierError(kStatusNoSuchVehicleCode))
        return Models(0, year, make, rows);
    return FAILED(hr) ? hr : parsePairs(answer, rows);
}

HRESULT CPennicorDataSource::Engines(std::int32_t code, std::int32_t year, std::int32_t make,
                                    std::int32_t model, Pairs& rows) const
{
    if (code < 0)
        return E_INVALIDARG;
    std::u16string answer;
    // Both requests carry five fields. For year 2010, make 5 and model 7 they are 2010, 5, 7, 0,
    // 0; with code 42 they are 42, 2010, 5, 7, 0.
    HRESULT hr =
        code == 0
            ? impl_->send(answer, u"VE",
                          Parameters().number(year).number(make).number(model).number(0).number(0))
            : impl_->send(answer, u"vE",
                          Parameters().number(code).number(year).number(make).number(model).number(
                              0));
    return FAILED(hr) ? hr : parsePairs(answer, rows);
}

HRESULT CPennicorDataSource::Categories(Pairs& rows) const
{
    std::u16string answer;
    HRESULT hr = impl_->send(answer, u"CT", Parameters());
    return FAILED(hr) ? hr : parsePairs(answer, rows);
}

HRESULT CPennicorDataSource::PartGroups(std::int32_t category, Triples& rows) const
{
    std::u16string answer;
    HRESULT hr = impl_->send(answer, u"PG", Parameters().number(category));
    return FAILED(hr) ? hr : parseTriples(answer, rows);
}

// The second letter of the verb selects the kind of part-type request: "d" and "v" search by
// group, "D" and "V" by text, and the "v" forms add a vehicle section. Group 12 is sent as "12" GS
// RS GS RS ETB, the second section holding one empty field.
HRESULT CPennicorDataSource::Components(std::int32_t group, Quads& rows) const
{
    std::u16string answer;
    HRESULT hr = impl_->send(answer, u"Pd", Parameters().number(group).section().field({}));
    return componentsAnswer(hr, answer, rows);
}

HRESULT CPennicorDataSource::Components(const CVehicleInfo& vehicle, std::int32_t group,
                                        Quads& rows) const
{
    std::u16string answer;
    // The empty middle section must stay, since it keeps the vehicle in the third section.
    HRESULT hr = impl_->send(
        answer, u"Pv",
        Parameters().number(group).section().field({}).section().vehicle(vehicle));
    return componentsAnswer(hr, answer, rows);
}

HRESULT CPennicorDataSource::Components(const std::u16string& text, Quads& rows) const
{
    std::u16string answer;
    HRESULT hr = impl_->send(answer, u"PD", Parameters().field(text));
    return componentsAnswer(hr, answer, rows);
}

HRESULT CPennicorDataSource::Components(const CVehicleInfo& vehicle, const std::u16string& text,
                                        Quads& rows) const
{
    std::u16string answer;
    HRESULT hr =
        impl_->send(answer, u"PV", Parameters().field(text).section().vehicle(vehicle));
    return componentsAnswer(hr, answer, rows);
}

HRESULT CPennicorDataSource::Components(Quads& rows) const
{
    std::u16string answer;
    // An empty search text, the same request the text overload sends for an empty string.
    HRESULT hr = impl_->send(answer, u"PD", Parameters().field({}));
    return componentsAnswer(hr, answer, rows);
}

// Sends four sections: the vehicle with a 0 and the part type, an empty one, the answers, and
// another empty one. On success the tokens are appended raw, including any leading status token,
// for the caller to interpret.
HRESULT CPennicorDataSource::PartsOrConditions(const CVehicleInfo& vehicle,
                                               const std::u16string& partType,
                                               const Answers& answers,
                                               std::vector<std::u16string>& tokens) const
{
    Parameters parameters;
    parameters.vehicle(vehicle).number(0).field(partType).section().field({}).section();
    bool anyAnswer = false;
    for (const auto& [id, state] : answers) {
        // Unanswered questions (state ' ') and ids below 1 are left out. The answers (3, 'Y') and
        // (4, ' ') send "3" GS "Y" GS.
        if (id > 0 && (state == u'D' || state == u'N' || state == u'Y')) {
            parameters.number(id).flag(state);
            anyAnswer = true;
        }
    }
    // With no answer to send, one empty field fills the section, as in the other empty sections.
    if (!anyAnswer)
        parameters.field({});
    parameters.section().field({});
    std::u16string answer;
    HRESULT hr = impl_->send(answer, u"P1", parameters);
    if (FAILED(hr)) {
        // Replaces the caller's tokens with the supplier's message, or with one empty string when
        // the call failed before an answer came.
        tokens.assign(1, answer);
        return hr;
    }
    return splitResponse(answer, tokens) ? S_FALSE : S_OK;
}

// Collects the runs between separators and drops empty ones, so "A" GS GS "B" RS ETB gives "A" and
// "B". A text with n separators has at most n + 1 runs, which is the room reserved.
bool CPennicorDataSource::splitResponse(std::u16string_view text,
                                        std::vector<std::u16string>& tokens)
{
    auto separator = isSeparator;
    // A part list runs to thousands of tokens: room for them all spares moving them as it grows.
    tokens.reserve(tokens.size() + 1 +
                   static_cast<std::size_t>(std::count_if(text.begin(), text.end(), separator)));
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && separator(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !separator(text[end]))
            ++end;
        // The run is empty here when the text ends in separators; without this test an empty token
        // would be added.
        if (end > at)
            tokens.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return tokens.empty();
}

HRESULT CPennicorDataSource::parsePairs(std::u16string_view text, Pairs& rows, PairMode mode)
{
    if (mode == PairMode::Consecutive)
        return parseGroups<2>(text, rows);
    std::vector<std::u16string> tokens;
    if (splitResponse(text, tokens))
        return S_FALSE;
    // Each token after the status token fills both columns, so no token is left over as it can be
    // with consecutive pairs.
    for (std::size_t at = firstRowToken(tokens); at < tokens.size(); ++at)
        rows.push_back({tokens[at], tokens[at]});
    return rows.empty() ? S_FALSE : S_OK;
}

HRESULT CPennicorDataSource::parseTriples(std::u16string_view text, Triples& rows)
{
    return parseGroups<3>(text, rows);
}

HRESULT CPennicorDataSource::parseQuads(std::u16string_view text, Quads& rows)
{
    return parseGroups<4>(text, rows);
}

void CPennicorDataSource::widenRows(const Pairs& pairs, Triples& rows)
{
    for (const auto& [text, id] : pairs)
        rows.push_back({text, id, std::u16string()});
}

void CPennicorDataSource::errorRow(const std::u16string& message, Quads& rows)
{
    // Discards rows already in the list and puts the message in the first column, leaving the name
    // and id columns empty.
    rows.assign(1, {message, std::u16string(), std::u16string(), std::u16string()});
}
