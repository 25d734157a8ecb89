/*
 * Turns the bytes of a page into the document's nodes. decodePage, a step of its own, makes UTF-8
 * of the bytes; parseDocument and parseFragment then cut the text to the page limit, thin out deep
 * nesting with limitNesting, let gumbo parse the result and have TreeBuilder copy gumbo's tree
 * into our nodes. A GumboResult owns the text and the memory that gumbo's tree points into, so it
 * has to live until that copy is done. The limits apply twice, to the text before gumbo sees it
 * and to the tree built afterwards.
 */
#include "platform/browser/HtmlParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <gumbo.h>

#include "platform/browser/HtmlNames.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/CodePage.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == ':' || c == '_';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Tags whose start closes an open paragraph.
bool closesParagraph(std::string_view tag)
{
    static constexpr std::array<std::string_view, 33> kTags = {
        "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
        "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
        "h4", "h5", "h6", "header", "hr", "main", "menu", "nav", "ol", "p", "pre", "section",
        "table", "ul", "listing"};
    return std::find(kTags.begin(), kTags.end(), tag) != kTags.end();
}

// Pops the nearest open `tags` element (and what is above it) unless a `stop` element comes
// first.
void closeNearest(std::vector<std::string>& stack, std::initializer_list<std::string_view> tags,
                  std::initializer_list<std::string_view> stop)
{
    // The index is tested before it is lowered, so the loop ends after index 0 without wrapping
    // and does nothing for an empty stack.
    for (size_t i = stack.size(); i-- > 0;) {
        if (std::find(stop.begin(), stop.end(), stack[i]) != stop.end())
            return;
        if (std::find(tags.begin(), tags.end(), stack[i]) != tags.end()) {
            // With ul, li, b open, a new li cuts the stack back to ul.
            stack.resize(i);
            return;
        }
    }
}

// Without these rules, a list of a thousand items with no end tags would count as a thousand
// levels. The stop elements protect outer structures: with ul, li, ul open, a new li meets the
// inner ul first and closes nothing.
void applyImpliedEnds(std::vector<std::string>& stack, std::string_view tag)
{
    if (closesParagraph(tag) && !stack.empty() && stack.back() == "p")
        stack.pop_back();
    if (tag == "li")
        closeNearest(stack, {"li"}, {"ul", "ol", "menu", "dir", "table"});
    else if (tag == "dt" || tag == "dd")
        closeNearest(stack, {"dt", "dd"}, {"dl", "table"});
    else if (tag == "td" || tag == "th")
        closeNearest(stack, {"td", "th"}, {"tr", "table"});
    else if (tag == "tr")
        closeNearest(stack, {"tr"}, {"table", "thead", "tbody", "tfoot"});
    else if (tag == "thead" || tag == "tbody" || tag == "tfoot")
        closeNearest(stack, {"thead", "tbody", "tfoot"}, {"table"});
    else if (tag == "option" && !stack.empty() && stack.back() == "option")
        stack.pop_back();
}

// The end of a tag that starts at `from` ('<'), past its '>'; quoted attribute values may hold
// '>'. The end of the text when the tag is not closed.
size_t tagEnd(std::string_view html, size_t from)
{
    char quote = 0;
    for (size_t i = from + 1; i < html.size(); ++i) {
        char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            // A quote only opens a value right after '=' (blanks allowed).
            size_t j = i;
            // Goes back over blanks to look for the '='. In <a title = "x>y"> the quote opens a
            // value and hides the '>'; in <p don't> the apostrophe does not, and the tag ends at
            // the next '>'.
            while (j > from && isBlank(html[j - 1]))
                --j;
            if (j > from && html[j - 1] == '=')
                quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return html.size();
}

// An empty `what` is never found, and a start near or past the end of the text gives npos because
// the loop does not begin.
size_t findIgnoreCase(std::string_view text, std::string_view what, size_t from)
{
    if (what.empty() || text.size() < what.size())
        return std::string_view::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i)
        if (equalsIgnoreCase(text.substr(i, what.size()), what))
            return i;
    return std::string_view::npos;
}

std::string pieceText(const GumboStringPiece& piece)
{
    return piece.data && piece.length ? std::string(piece.data, piece.length) : std::string();
}

// Gumbo has a fixed name for the tags it knows. For others the name comes out of the tag's source:
// gumbo narrows the copied piece from "<My-Tag a=1>" to "My-Tag", which is then lower-cased.
std::string tagNameOf(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    std::string name = toLower(pieceText(piece));
    return name.empty() ? std::string("unknown") : name;
}

// Builds our nodes from gumbo's tree without recursion; nodes deeper than the limit are
// attached to the deepest allowed ancestor, so the tree never exceeds it.
class TreeBuilder {
public:
    explicit TreeBuilder(const ParseLimits& limits) : limits_(limits) {}

    // `depth` is the level the children of `from` get. Each frame remembers how far it has come in
    // one list of children; pushing an element's children right after the element is attached
    // keeps the nodes in page order.
    void addChildren(const GumboNode& from, Node& to, int depth)
    {
        struct Frame {
            const GumboVector* children;
            unsigned next;
            Node* target;
            int depth;
        };
        std::vector<Frame> stack;
        stack.push_back({childrenOf(from), 0, &to, depth});
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (!frame.children || frame.next >= frame.children->length) {
                stack.pop_back();
                continue;
            }
            const auto* node = static_cast<const GumboNode*>(frame.children->data[frame.next++]);
            // The target and the level are copied out of the frame because the push_back calls
            // below may move the stack's storage and leave `frame` dangling.
            Node* target = frame.target;
            int level = frame.depth;
            switch (node->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                // At the limit the element itself is left out and its children go to the current
                // target at the same level. With a maxDepth of 2 and a <u> inside <b><i>, the text
                // of the <u> lands in the <i>.
                if (level >= limits_.maxDepth) {
                    stack.push_back({childrenOf(*node), 0, target, level});
                    break;
                }
                auto element = makeElement(*node);
                Element* raw = element.get();
                target->adoptParsedChild(std::move(element));
                stack.push_back({childrenOf(*node), 0, raw, level + 1});
                break;
            }
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                // gumbo's source of the last text may run on over the tags that follow it.
                std::string source = pieceText(node->v.text.original_text);
                if (source.find('<') != std::string::npos)
                    source.clear();
                target->adoptParsedChild(
                    std::make_shared<Text>(node->v.text.text, std::move(source)));
                break;
            }
            case GUMBO_NODE_COMMENT:
                target->adoptParsedChild(std::make_shared<Comment>(node->v.text.text));
                break;
            case GUMBO_NODE_DOCUMENT: break;
            }
        }
    }

private:
    static const GumboVector* childrenOf(const GumboNode& node)
    {
        // Nodes without children give null, and addChildren drops such a frame at once.
        if (node.type == GUMBO_NODE_DOCUMENT)
            return &node.v.document.children;
        if (node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE)
            return &node.v.element.children;
        return nullptr;
    }

    std::shared_ptr<Element> makeElement(const GumboNode& node) const
    {
        const GumboElement& from = node.v.element;
        auto element = std::make_shared<Element>(tagNameOf(from));
        const GumboVector& attributes = from.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            // Counts the attributes taken so far; those skipped below for their size do not use up
            // the allowance.
            if (element->attributes().size() >= limits_.maxAttributes)
                break;
            const auto* a = static_cast<const GumboAttribute*>(attributes.data[i]);
            // The name as the page spelled it; gumbo's own form stands in when there is no source
            // for it.
            std::string name = pieceText(a->original_name);
            if (name.empty())
                name = a->name;
            std::string source = name;
            if (a->original_value.length)
                source += "=" + pieceText(a->original_value);
            // Both lengths are checked because the source holds entities and quotes that the
            // decoded value does not. An attribute that is too long is left out, and the ones
            // after it are still read.
            if (source.size() > limits_.maxAttributeBytes ||
                std::strlen(a->value) > limits_.maxAttributeBytes)
                continue;
            element->addParsedAttribute({std::move(name), a->value, std::move(source)});
        }
        // Gumbo adds elements the page has no tag for, such as a missing html or body. They get an
        // empty start tag and are marked as implied.
        bool implied = (node.parse_flags & GUMBO_INSERTION_IMPLIED) != 0 ||
                       ((node.parse_flags & GUMBO_INSERTION_BY_PARSER) && !from.original_tag.length);
        std::string start = implied ? std::string() : pieceText(from.original_tag);
        // A clone made by the parser has the original's tag text, which is not in the page
        // where the clone stands.
        if (node.parse_flags & (GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                GUMBO_INSERTION_ADOPTION_AGENCY_CLONED))
            start.clear();
        // The token that ended the element may be another element's end tag (an open list
        // item ended by "</ul>"): only its own end tag is its source.
        std::string end = pieceText(from.original_end_tag);
        // For an li ended by "</ul>", the two characters after "</" are "ul", not "li", so the
        // text is dropped. The length test comes first because substr throws when it starts past
        // the end.
        if (end.size() < 2 + element->tagName().size() ||
            !equalsIgnoreCase(std::string_view(end).substr(2, element->tagName().size()),
                              element->tagName()))
            end.clear();
        if (start.size() > limits_.maxAttributeBytes * 4)
            start.clear();
        element->setSource(std::move(start), std::move(end), implied);
        return element;
    }

    // Kept by reference, so the limits must outlive the builder.
    const ParseLimits& limits_;
};

// Gumbo's memory for one parse: blocks of a power-of-two size, taken from large chunks and kept
// on a list per size when gumbo gives them back (its buffers grow by doubling), all returned at
// once when the parse's tree is no longer needed.
class GumboArena {
public:
    GumboArena() = default;
    // The free lists and next_ point into the arena's own chunks, so a copy would hand out the
    // same memory twice.
    GumboArena(const GumboArena&) = delete;
    GumboArena& operator=(const GumboArena&) = delete;

    // Gumbo calls these two through plain function pointers and passes the arena back as its user
    // data, which is why they are static.
    static void* allocate(void* arena, size_t size)
    {
        return static_cast<GumboArena*>(arena)->take(size);
    }
    static void deallocate(void* arena, void* block)
    {
        if (block)
            static_cast<GumboArena*>(arena)->giveBack(block);
    }

private:
    // Each block starts with its size class, so that it can go back on its list.
    static constexpr size_t kHeader = 16;
    static constexpr size_t kChunk = 256 * 1024;
    static constexpr int kClasses = 64;

    void* take(size_t size)
    {
        // The bound also keeps size + kHeader and the shift below from overflowing.
        if (size > (SIZE_MAX >> 2))
            return nullptr;  // as malloc would
        int sizeClass = 4;  // 16 bytes at least
        // Finds the smallest power of two that holds the header too: a request for 100 bytes needs
        // 116 and gets class 7, a block of 128.
        while ((size_t{1} << sizeClass) < size + kHeader && sizeClass < kClasses - 1)
            ++sizeClass;
        size_t blockSize = size_t{1} << sizeClass;
        std::byte* block;
        // A returned block stores the pointer to the next free one of its class at the address
        // gumbo was given, so taking one moves the list's head on; the header lies kHeader bytes
        // before that address.
        if (void* reused = free_[sizeClass]) {
            free_[sizeClass] = *static_cast<void**>(reused);
            block = static_cast<std::byte*>(reused) - kHeader;
        } else {
            // Also true on the first call, when both pointers are null. What remains of the old
            // chunk stays unused until the arena goes, and a block larger than kChunk gets a chunk
            // of its own size.
            if (blockSize > static_cast<size_t>(end_ - next_)) {
                size_t chunk = std::max(kChunk, blockSize);
                chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(chunk));
                next_ = chunks_.back().get();
                end_ = next_ + chunk;
            }
            block = next_;
            next_ += blockSize;
        }
        *reinterpret_cast<int*>(block) = sizeClass;
        return block + kHeader;
    }

    void giveBack(void* memory)
    {
        int sizeClass = *reinterpret_cast<int*>(static_cast<std::byte*>(memory) - kHeader);
        *static_cast<void**>(memory) = free_[sizeClass];
        // The class read from the header picks the list, and the block becomes its new head, to be
        // the next one reused.
        free_[sizeClass] = memory;
    }

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    std::array<void*, kClasses> free_{};
};

// Everything one parse needs, kept together so that the tree, its memory and its text end at the
// same time.
struct GumboResult {
    GumboArena arena;
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;
    std::string text;  // gumbo's nodes point into it

    GumboResult()
    {
        options.allocator = &GumboArena::allocate;
        options.deallocator = &GumboArena::deallocate;
        options.userdata = &arena;
    }
    // The options hold the address of this object's arena, so a copy would allocate from the arena
    // of another result.
    GumboResult(const GumboResult&) = delete;
    GumboResult& operator=(const GumboResult&) = delete;
    // Gumbo takes all its memory from the arena, which takes the tree with it: nothing to
    // give back one block at a time.
};

// Fills the caller's result in place because gumbo's nodes keep pointers into result.text, which
// must not change after the parse. GUMBO_TAG_LAST as the context means a whole document; another
// tag means a fragment inside such an element.
void parseWithGumbo(GumboResult& result, std::string_view html, const ParseLimits& limits,
                    GumboTag context)
{
    // Cutting comes first, so limitNesting too works on no more than maxPageBytes.
    std::string_view cut = html.substr(0, std::min(html.size(), limits.maxPageBytes));
    result.text = limitNesting(cut, limits.maxDepth);
    // Parse errors are not wanted; recording them copies the stack of open elements.
    result.options.max_errors = 0;
    result.options.fragment_context = context;
    result.output = gumbo_parse_with_options(&result.options, result.text.data(),
                                             result.text.size());
}

// The DOCTYPE line as the page wrote it, when it stands before the first tag.
std::string doctypeOf(const GumboDocument& document, std::string_view html)
{
    if (!document.has_doctype)
        return {};
    size_t at = html.find('<');
    // Only the first '<' is looked at: when a comment stands before the DOCTYPE, or its source is
    // 1024 bytes or longer, the line is rebuilt below from the parts gumbo read.
    if (at != std::string_view::npos && startsWithIgnoreCase(html.substr(at), "<!doctype")) {
        size_t end = html.find('>', at);
        if (end != std::string_view::npos && end - at < 1024)
            return std::string(html.substr(at, end + 1 - at));
    }
    // A name of "html" without identifiers gives <!DOCTYPE html>. A system identifier follows a
    // public one without the word SYSTEM, which is written only when there is no public one.
    std::string line = "<!DOCTYPE ";
    line += document.name;
    if (*document.public_identifier) {
        line += " PUBLIC \"";
        line += document.public_identifier;
        line += "\"";
        if (*document.system_identifier) {
            line += " \"";
            line += document.system_identifier;
            line += "\"";
        }
    } else if (*document.system_identifier) {
        line += " SYSTEM \"";
        line += document.system_identifier;
        line += "\"";
    }
    return line + ">";
}

// Looks through the first 4096 bytes and works on raw bytes, since the encoding is not known yet.
// Both <meta charset="utf-8"> and content="text/html; charset=utf-8" give "utf-8".
std::string charsetOfMeta(std::string_view bytes)
{
    std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 4096));
    for (size_t at = findIgnoreCase(head, "<meta", 0); at != std::string_view::npos;
         at = findIgnoreCase(head, "<meta", at + 5)) {
        size_t end = tagEnd(head, at);
        std::string_view tag = head.substr(at, end - at);
        size_t c = findIgnoreCase(tag, "charset", 0);
        if (c == std::string_view::npos)
            continue;
        // Skips the seven letters of "charset", then the blanks, equals sign and quotes before the
        // name.
        size_t v = c + 7;
        while (v < tag.size() && (isBlank(tag[v]) || tag[v] == '=' || tag[v] == '"' || tag[v] == '\''))
            ++v;
        size_t e = v;
        while (e < tag.size() && (isNameChar(tag[e]) || tag[e] == '.'))
            ++e;
        // A meta tag that mentions charset without a name after it does not end the search.
        if (e > v)
            return std::string(tag.substr(v, e - v));
    }
    return {};
}

// As browsers do, pages that call themselves latin1 or ascii are read as windows-1252.
bool isWesternCharset(std::string_view charset)
{
    for (std::string_view name : {"windows-1252", "iso-8859-1", "iso8859-1", "latin1",
                                  "us-ascii", "ascii", "cp1252", "iso-8859-15"})
        if (equalsIgnoreCase(charset, name))
            return true;
    return false;
}

}  // namespace

// Counts each '<' with a letter after it and does not parse, so tags written inside comments or
// scripts count as well. "<p>a</p><br>" gives 2.
std::size_t countStartTags(std::string_view html)
{
    std::size_t count = 0;
    for (size_t lt = html.find('<'); lt != std::string_view::npos && lt + 1 < html.size();
         lt = html.find('<', lt + 1))
        if (isLetter(html[lt + 1]))
            ++count;
    return count;
}

// Copies the page but leaves out start tags that would open deeper than maxDepth; their text
// stays. The stack holds the names of the elements open at this point. With a maxDepth of 2,
// "<div><div><div>x" becomes "<div><div>x".
std::string limitNesting(std::string_view html, int maxDepth)
{
    std::string out;
    out.reserve(html.size());
    std::vector<std::string> stack;
    size_t i = 0;
    while (i < html.size()) {
        size_t lt = html.find('<', i);
        // A '<' as the very last character cannot start a tag, so the rest is copied as it is.
        if (lt == std::string_view::npos || lt + 1 >= html.size()) {
            out.append(html.substr(i));
            break;
        }
        out.append(html.substr(i, lt - i));
        char next = html[lt + 1];
        // Comments are copied whole, because tags inside them open nothing. One that is not closed
        // runs to the end of the page.
        if (html.substr(lt, 4) == "<!--") {
            size_t close = html.find("-->", lt + 4);
            size_t end = close == std::string_view::npos ? html.size() : close + 3;
            out.append(html.substr(lt, end - lt));
            i = end;
            continue;
        }
        if (next == '!' || next == '?') {
            size_t close = html.find('>', lt);
            size_t end = close == std::string_view::npos ? html.size() : close + 1;
            out.append(html.substr(lt, end - lt));
            i = end;
            continue;
        }
        bool endTag = next == '/';
        size_t nameStart = lt + (endTag ? 2 : 1);
        // A '<' without a name after it, as in "a < b", is text. Just that character is copied, so
        // a tag right behind it is still seen.
        if (nameStart >= html.size() || !isLetter(html[nameStart])) {
            out += '<';
            i = lt + 1;
            continue;
        }
        size_t nameEnd = nameStart;
        while (nameEnd < html.size() && isNameChar(html[nameEnd]))
            ++nameEnd;
        std::string name = toLower(html.substr(nameStart, nameEnd - nameStart));
        size_t end = tagEnd(html, lt);
        if (endTag) {
            // Searches from the innermost element outwards. The base of a reverse iterator is one
            // past its element, hence the std::prev; what is open above the element goes with it.
            // With div, b, i open, "</b>" leaves div, and an end tag that matches nothing leaves
            // the stack alone.
            auto open = std::find(stack.rbegin(), stack.rend(), name);
            if (open != stack.rend())
                stack.erase(std::prev(open.base()), stack.end());
            out.append(html.substr(lt, end - lt));
            i = end;
            continue;
        }
        // Elements without content add no level, so they pass at any depth and are not put on the
        // stack.
        if (isVoidElement(name)) {
            out.append(html.substr(lt, end - lt));
            i = end;
            continue;
        }
        // Has to come before the depth test, so that a new li or td takes the place of its open
        // sibling instead of counting as its child.
        applyImpliedEnds(stack, name);
        bool keep = static_cast<int>(stack.size()) < maxDepth;
        if (keep)
            out.append(html.substr(lt, end - lt));
        i = end;
        if (isRawTextElement(name)) {
            // Their content is text up to their end tag.
            size_t close = findIgnoreCase(html, "</" + name, i);
            size_t stop = close == std::string_view::npos ? html.size() : close;
            if (keep)
                out.append(html.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (keep)
            stack.push_back(std::move(name));
    }
    return out;
}

// The document's nodes are copies, so the gumbo result can go when this returns.
std::shared_ptr<Document> parseDocument(std::string_view html, const ParseLimits& limits)
{
    GumboResult result;
    parseWithGumbo(result, html, limits, GUMBO_TAG_LAST);
    auto document = std::make_shared<Document>();
    document->setDoctype(doctypeOf(result.output->document->v.document, result.text));
    TreeBuilder(limits).addChildren(*result.output->document, *document, 0);
    document->takeChanges();
    return document;
}

std::vector<std::shared_ptr<Node>> parseFragment(std::string_view html, const Element& context,
                                                 const ParseLimits& limits)
{
    // The context decides which tags the parser accepts: a <td> survives inside a tr but is
    // dropped inside a div. An element gumbo does not know, and html itself, are treated as a div.
    GumboTag tag = gumbo_tagn_enum(context.tagName().data(),
                                   static_cast<unsigned>(context.tagName().size()));
    if (tag == GUMBO_TAG_UNKNOWN || tag == GUMBO_TAG_HTML)
        tag = GUMBO_TAG_DIV;
    GumboResult result;
    parseWithGumbo(result, html, limits, tag);
    // A fragment's nodes are the children of the html element gumbo returns.
    auto holder = std::make_shared<Element>("html");
    // Building starts at the context's own depth, so markup inserted again and again cannot grow
    // the tree past the limit. At the limit, elements are left out and their text is kept.
    int depth = context.depth();
    TreeBuilder(limits).addChildren(*result.output->root, *holder,
                                    std::min(depth, limits.maxDepth));
    // The list is copied before the nodes are detached, because removeChild changes the children
    // being walked. The copied pointers keep the nodes alive once the holder lets them go.
    std::vector<std::shared_ptr<Node>> nodes(holder->children().begin(),
                                             holder->children().end());
    for (const auto& node : nodes)
        holder->removeChild(node.get());
    return nodes;
}

// The new markup is parsed completely before the old children are replaced.
void setInnerHtml(Element& element, std::string_view html, const ParseLimits& limits)
{
    element.replaceChildren(parseFragment(html, element, limits));
}

// A byte order mark decides before the charset given, and that before the one in a meta tag.
std::string decodePage(std::string_view bytes, std::string_view charset)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        bool little = bytes[0] == '\xFF';
        std::u16string wide;
        // Takes two bytes at a time and leaves out an odd last byte. After FF FE, the bytes 41 00
        // are read low byte first and give "A".
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            wide += static_cast<char16_t>(little ? platform::getLE16(bytes.data() + i)
                                                 : platform::getBE16(bytes.data() + i));
        return utf16ToUtf8(wide);
    }
    std::string named(charset.empty() ? charsetOfMeta(bytes) : std::string(charset));
    if (equalsIgnoreCase(named, "utf-8") || equalsIgnoreCase(named, "utf8"))
        return std::string(bytes);
    if (isWesternCharset(named))
        return cp1252ToUtf8(bytes);
    // With no charset, or one not handled above, bytes that form valid UTF-8 are kept and the rest
    // are read as windows-1252.
    return isValidUtf8(bytes) ? std::string(bytes) : cp1252ToUtf8(bytes);
}

}  // namespace platform::browser
