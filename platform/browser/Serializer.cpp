/*
 * Writes a node tree back as markup by walking it depth first and appending to one string. Each
 * entry point makes its own Writer, whose node, children and element methods call each other down
 * the tree, and then moves the finished string out. A node that still holds its source spelling is
 * copied as it stands; otherwise tags are built from names and values, and text goes through the
 * escaping functions.
 */
#include "platform/browser/Serializer.h"

#include "platform/browser/HtmlNames.h"

namespace platform::browser {

namespace {

class Writer {
public:
    std::string out;

    void node(const Node& n)
    {
        switch (n.type()) {
        case NodeType::Document:
        case NodeType::Element:
            // A document has no tag of its own, so only its children are written here; the doctype
            // is added by documentHtml alone.
            if (n.isElement())
                element(static_cast<const Element&>(n));
            else
                children(n);
            break;
        case NodeType::Text: text(static_cast<const Text&>(n)); break;
        case NodeType::Comment:
            // Comment text is copied unescaped, because a parser decodes no entities inside a
            // comment.
            out += "<!--";
            out += static_cast<const Comment&>(n).text();
            out += "-->";
            break;
        }
    }

    void children(const Node& n)
    {
        for (const auto& child : n.children())
            node(*child);
    }

private:
    void element(const Element& e)
    {
        // A tag the parser implied stays unwritten unless the element got attributes.
        bool writeStart = !e.startTagImplied() || !e.attributes().empty();
        if (writeStart)
            startTag(e);
        children(e);
        // A void element never gets an end tag, not even one it holds from the source, so this
        // test comes before both ways of writing one.
        if (isVoidElement(e.tagName()))
            return;
        // Without a source end tag, one is made only if the start tag was written. A parsed
        // element whose end tag is optional stays open, while a created one with the same tag is
        // closed.
        if (!e.sourceEndTag().empty())
            out += e.sourceEndTag();
        else if (writeStart && (!e.parsed() || !hasOptionalEndTag(e.tagName())))
            out += "</" + e.tagName() + ">";
    }

    void startTag(const Element& e)
    {
        if (!e.sourceStartTag().empty()) {
            out += e.sourceStartTag();
            return;
        }
        out += '<';
        out += e.tagName();
        for (const auto& a : e.attributes()) {
            out += ' ';
            // An attribute's source covers its name and value together, so nothing more is written
            // for it.
            if (!a.source.empty()) {
                out += a.source;
                continue;
            }
            out += a.name;
            out += "=\"";
            out += escapeAttribute(a.value);
            out += '"';
        }
        out += '>';
    }

    void text(const Text& t)
    {
        if (!t.source().empty()) {
            out += t.source();
            return;
        }
        const Element* parent = t.parentElement();
        // Entities are not decoded inside these elements, so escaping here would change what is
        // read back.
        if (parent && isUnescapedTextElement(parent->tagName()))
            out += t.text();
        else
            out += escapeText(t.text());
    }
};

}  // namespace

std::string innerHtml(const Node& node)
{
    Writer w;
    w.children(node);
    // A member of a local object is not moved by a plain return; without the move the whole string
    // would be copied.
    return std::move(w.out);
}

std::string outerHtml(const Node& node)
{
    Writer w;
    w.node(node);
    return std::move(w.out);
}

std::string documentHtml(const Document& document)
{
    Writer w;
    if (!document.doctype().empty())
        w.out = document.doctype() + "\n";
    w.children(document);
    return std::move(w.out);
}

std::string escapeText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // An ampersand is escaped even when it already starts an entity: "a<b" gives "a&lt;b", and
        // "&lt;" gives "&amp;lt;".
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Angle brackets stay as they are, since startTag puts the value in double quotes and only a quote
// could end it early.
std::string escapeAttribute(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace platform::browser
