/*
 * Turns the catalog's tab-separated text into an ordered list of answers and looks requests up in
 * it. Parsing splits a line at its tabs before it decodes escapes, so an escaped tab stays inside
 * its field, and writing encodes each text field before joining with tabs. A lookup walks the list
 * from the front and stops at the first fit, so the order of lines, or of calls to add, decides
 * between overlapping patterns.
 */
#include "tools/kezsupplier/SupplierCatalog.h"

#include <charconv>

#include "platform/os/CodePage.h"

namespace kez::supplier {

namespace {

constexpr char16_t kFieldEnd = 0x1D;
constexpr char16_t kSectionEnd = 0x1E;
constexpr char16_t kRequestEnd = 0x17;
constexpr std::size_t kFields = 5;

std::string escape(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case kFieldEnd: out += u"\\g"; break;
        // The letter r stands for RS here, not for a carriage return; unescapeField must keep the
        // same letters.
        case kSectionEnd: out += u"\\r"; break;
        case kRequestEnd: out += u"\\e"; break;
        case u'\t': out += u"\\t"; break;
        case u'\\': out += u"\\\\"; break;
        default: out += c;
        }
    }
    return platform::utf16ToUtf8(out);
}

// Whether a text matches a pattern whose "*" match any run of characters.
bool matches(std::u16string_view pattern, std::u16string_view text)
{
    // On a mismatch the latest "*" takes one more character and matching restarts behind it;
    // earlier stars need no retry. With "a*bc" and "abbc", the star first takes nothing, "c" fails
    // against the second "b", then the star takes one "b" and "bc" fits the rest.
    std::size_t p = 0, t = 0;
    std::size_t star = std::u16string_view::npos, resume = 0;
    while (t < text.size()) {
        // Tested before the literal comparison, so that a "*" in the request's text cannot use up
        // the pattern's star as a plain character.
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run: "ab*" fits "ab".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string_view> splitTabs(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        std::size_t tab = line.find('\t', at);
        // Empty fields are kept: "a", two tabs and "b" give three fields, the middle one empty.
        fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
        if (tab == std::string_view::npos)
            return fields;
        at = tab + 1;
    }
}

}  // namespace

std::optional<std::u16string> unescapeField(std::string_view field)
{
    std::u16string text = platform::utf8ToUtf16(field);
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // A backslash as the last character has no letter to decode, so the field is refused.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case u'g': out += kFieldEnd; break;
        case u'r': out += kSectionEnd; break;
        case u'e': out += kRequestEnd; break;
        case u't': out += u'\t'; break;
        case u'\\': out += u'\\'; break;
        default: return std::nullopt;
        }
    }
    return out;
}

std::optional<SupplierCatalog> SupplierCatalog::parse(std::string_view text, std::string* problem)
{
    SupplierCatalog catalog;
    std::size_t lineNumber = 0;
    auto fail = [&](const std::string& reason) -> std::optional<SupplierCatalog> {
        if (problem)
            *problem = "line " + std::to_string(lineNumber) + ": " + reason;
        return std::nullopt;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? text.size() : end + 1;
        // Counted before comments and blank lines are skipped, so a reported number is the line's
        // place in the file.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string_view> fields = splitTabs(line);
        if (fields.size() != kFields)
            return fail("expected 5 fields parted by tabs, found " + std::to_string(fields.size()));
        CatalogAnswer answer;
        std::string_view status = fields[3];
        auto [ptr, ec] = std::from_chars(status.data(), status.data() + status.size(),
                                         answer.status);
        // from_chars stops at the first character that is no digit, so the end is compared too:
        // "12x" is refused, as is a number too large for 32 bits.
        if (status.empty() || ec != std::errc() || ptr != status.data() + status.size())
            return fail("the status is not a number");
        auto supplier = unescapeField(fields[0]);
        auto verb = unescapeField(fields[1]);
        auto parameters = unescapeField(fields[2]);
        auto response = unescapeField(fields[4]);
        if (!supplier || !verb || !parameters || !response)
            return fail("an escape other than \\g, \\r, \\e, \\t or \\\\");
        answer.supplier = std::move(*supplier);
        answer.verb = std::move(*verb);
        answer.parameters = std::move(*parameters);
        answer.response = std::move(*response);
        catalog.add(std::move(answer));
    }
    return catalog;
}

std::string SupplierCatalog::text() const
{
    // The heading starts with "#", so parse skips it as a comment.
    std::string out = "# supplier\tverb\tparameters\tstatus\tresponse\n";
    for (const CatalogAnswer& a : answers_)
        out += escape(a.supplier) + "\t" + escape(a.verb) + "\t" + escape(a.parameters) + "\t" +
               std::to_string(a.status) + "\t" + escape(a.response) + "\n";
    return out;
}

std::pair<std::int32_t, std::u16string> SupplierCatalog::answer(
    std::u16string_view supplier, std::u16string_view verb, std::u16string_view parameters) const
{
    const std::u16string_view terminator = u"\x1E\x17";
    if (parameters.size() < terminator.size() ||
        parameters.substr(parameters.size() - terminator.size()) != terminator)
        return {kStatusMalformedRequest, u"The request does not end in RS ETB."};
    parameters.remove_suffix(terminator.size());
    // Only the parameters go through matches. A supplier of "*" alone is a wildcard, "AB*" is
    // compared literally, and the verb must be equal.
    for (const CatalogAnswer& a : answers_)
        if ((a.supplier == u"*" || a.supplier == supplier) && a.verb == verb &&
            matches(a.parameters, parameters))
            return {a.status, a.response};
    return {kStatusNoAnswer, u"The catalog has no answer to this request."};
}

}  // namespace kez::supplier
