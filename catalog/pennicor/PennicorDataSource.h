#pragma once
// The catalog library's link to the supplier's COM server (SupplierServer.h), exported for
// outside callers too. It starts the server, keeps the chosen supplier in the registry
// (HKEY_LOCAL_MACHINE "Software\QSCommercial\Pennicor Catalog", value "Supplier"), turns each
// catalog question into one text request and the server's text answer into rows of strings.
//
// A request is three strings: the supplier's name (or empty), a two-letter verb and the
// parameters. Each parameter field ends in GS (U+001D), sections are parted by RS (U+001E), and
// RS then ETB (U+0017) ends every request. An answer is read as the flat list of the non-empty
// runs between GS, RS and ETB; a list answer may start with the status token "Y" or "N", which
// the row parsers skip.
//
// Every member answers an HRESULT: the server's own failures unchanged, a supplier status s as
// 0x92340000 | s (facility FACILITY_PENNICOR), registry failures as Win32 HRESULTs, and E_POINTER
// for a request before Open. Query members append to their lists; the failing Components and
// PartsOrConditions leave the supplier's message in place of their rows. A list answer that
// yields no token, or no whole row, is an empty list: S_FALSE, as every row parser answers it.
// Rows keep the supplier's texts as sent; the catalog reads a row's id (the column kIdColumn, for
// part types kPartTypeIdColumn) as its leading decimal number, 0 when it has no digit, so a row
// whose id is no number is listed like any other. Every call to the server has a deadline: the
// registry's "SupplierTimeout" beside "Supplier" (REG_DWORD, seconds, 1 to 3600), else 30
// seconds; a server that answers later fails the call with RPC_E_TIMEOUT.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalog/pennicor/VehicleInfo.h"
#include "platform/com/ComTypes.h"

class CPennicorDataSource {
public:
    static constexpr std::uint16_t FACILITY_PENNICOR = 0x1234;
    // The column of a row that holds its id: the second; of a part type's row of four (its
    // name second, the first and fourth not read), the third.
    static constexpr std::size_t kIdColumn = 1;
    static constexpr std::size_t kPartTypeIdColumn = 2;
    static constexpr std::chrono::seconds kAnswerDeadline{30};
    static constexpr std::chrono::seconds kLongestAnswerDeadline{3600};

    template <std::size_t N>
    using Rows = std::vector<std::array<std::u16string, N>>;
    using Pairs = Rows<2>;
    using Triples = Rows<3>;
    using Quads = Rows<4>;
    // Answers to application questions: (id, state) with the states ' ', 'Y', 'N' and 'D'.
    using Answers = std::vector<std::pair<std::int32_t, char16_t>>;

    CPennicorDataSource();
    // A copy is never open, whatever its source: it must call Open before use.
    CPennicorDataSource(const CPennicorDataSource& other);
    CPennicorDataSource& operator=(const CPennicorDataSource& other);
    ~CPennicorDataSource();

    // Creates and starts the server (once), checks that it is ready, and records a supplier
    // when none is: "Quelsand Electronic Ordering" when offered, else "TS", else the first.
    HRESULT Open();
    HRESULT SetSupplier(const std::u16string& name);
    HRESULT GetSupplier(std::u16string& name) const;

    HRESULT Suppliers(std::vector<std::u16string>& names) const;
    HRESULT ReleaseDate(std::u16string& text) const;
    // code: an AAIA vehicle code that filters the tree, 0 for the whole tree.
    HRESULT Years(std::int32_t code, Pairs& rows) const;
    HRESULT Makes(std::int32_t code, std::int32_t year, Triples& rows) const;
    HRESULT Models(std::int32_t code, std::int32_t year, std::int32_t make, Pairs& rows) const;
    HRESULT Engines(std::int32_t code, std::int32_t year, std::int32_t make, std::int32_t model,
                    Pairs& rows) const;
    HRESULT Categories(Pairs& rows) const;
    HRESULT PartGroups(std::int32_t category, Triples& rows) const;
    HRESULT Components(std::int32_t group, Quads& rows) const;
    HRESULT Components(const CVehicleInfo& vehicle, std::int32_t group, Quads& rows) const;
    HRESULT Components(const std::u16string& text, Quads& rows) const;
    HRESULT Components(const CVehicleInfo& vehicle, const std::u16string& text, Quads& rows) const;
    HRESULT Components(Quads& rows) const;
    HRESULT PartsOrConditions(const CVehicleInfo& vehicle, const std::u16string& partType,
                              const Answers& answers, std::vector<std::u16string>& tokens) const;

    // The answer's pieces (supplier answers are outside input: these never read past it).
    // splitResponse appends the tokens and answers whether the list is empty afterwards; the
    // row parsers answer S_FALSE when the answer or the rows come out empty.
    static bool splitResponse(std::u16string_view text, std::vector<std::u16string>& tokens);
    enum class PairMode { Consecutive, Single };  // Single: each token becomes (token, token)
    static HRESULT parsePairs(std::u16string_view text, Pairs& rows,
                              PairMode mode = PairMode::Consecutive);
    static HRESULT parseTriples(std::u16string_view text, Triples& rows);
    static HRESULT parseQuads(std::u16string_view text, Quads& rows);
    static void widenRows(const Pairs& pairs, Triples& rows);
    static void errorRow(const std::u16string& message, Quads& rows);
    static HRESULT supplierError(std::uint32_t status);
    // A failure of the catalog in words, naming the supplier where it is the supplier's: its
    // status, a server that did not answer in time, an answer not in its format. `supplier` is
    // the recorded supplier's name (empty when none is known); other failures give the text of
    // the code (platform::com::ComError::errorMessage).
    static std::string failureText(HRESULT hr, const std::u16string& supplier);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
