/*
 * Turns a Document into a tree of litehtml elements, styles it, lays it out and paints it, and
 * answers where elements lie and what is at a point. setDocument builds the whole tree through
 * buildAll and Builder; layout later takes the document's recorded changes and rebuilds the
 * touched parts, rendering just their blocks when these keep their footprint. nodes_ leads from an
 * element to its node and layoutOf back again. Text boxes and rule matching are charged to a
 * LayoutBudget and handed back when the page is replaced or the layout destroyed. The geometry
 * queries read the last layout and do not start one.
 */
#include "platform/browser/DocumentLayout.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <litehtml/el_space.h>
#include <litehtml/el_text.h>
#include <mutex>
#include <thread>
#include <tuple>
#include <unordered_set>

#include "platform/browser/DefaultStyle.h"
#include "platform/browser/FormFields.h"
#include "platform/browser/Forms.h"
#include "platform/browser/Tables.h"
#include "platform/browser/TagElement.h"
#include "platform/browser/Url.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

// Made on first use and never deleted, so a document destroyed late can still refer to it. Its
// master sheet is both default sheets joined, which DefaultStyles falls back on when it cannot
// merge them.
litehtml::context& sharedContext()
{
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(
            (std::string(kDefaultStyleSheet) + kDefaultContextStyleSheet).c_str());
        return c;
    }();
    return *context;
}

// The style an html_tag keeps its properties in.
struct StyleAccess : litehtml::html_tag {
    // A pointer to the protected member, formed through the derived class, may be applied to any
    // html_tag, so the tag need not really be a StyleAccess.
    static litehtml::style& of(litehtml::html_tag& tag) { return tag.*(&StyleAccess::m_style); }
};

// The default style sheets as elements take them. litehtml would match each of its rules
// against each element and parse the style text of every match again; the rules that name an
// element type are merged here once per name, parsed, and handed over whole, and only the
// few rules in context are matched by litehtml. When the first sheet holds a rule that is not
// by name alone, or the second one less specific than a rule by name, the sheets are applied
// by litehtml as they stand.
class DefaultStyles {
public:
    // Each early return leaves merged_ false, and apply then gives the elements the whole master
    // sheet instead of the merged styles.
    DefaultStyles()
    {
        litehtml::css byName;
        byName.parse_stylesheet(kDefaultStyleSheet, "", nullptr, nullptr);
        // Sorted before the merge, as a later declaration replaces an earlier one of the same
        // property. The several rules that name "pre" thus become one style with its display,
        // font, white space and margin.
        byName.sort_selectors();
        inContext_.parse_stylesheet(kDefaultContextStyleSheet, "", nullptr, nullptr);
        inContext_.sort_selectors();
        litehtml::selector_specificity mostByName;
        for (const auto& rule : byName.selectors()) {
            const litehtml::css_element_selector& right = rule->m_right;
            // None of these can be settled by the element's name alone: a selector to the left, an
            // attribute or pseudo-class, "*", a media query, or a var() that resolves against the
            // element.
            if (rule->m_left || !right.m_attrs.empty() || right.m_tag == "*" ||
                rule->m_media_query || rule->m_style.find("var(") != std::string::npos)
                return;
            byName_[right.m_tag].add(rule->m_style.c_str(), nullptr, nullptr);
            if (mostByName < rule->m_specificity)
                mostByName = rule->m_specificity;
        }

        // The second sheet need not be matched against a tag no rule of it ends in. Its rules
        // for links alone ("a:link", "a[href]") are merged into one style for anchors with an
        // address, as litehtml gives each of them the pseudo-class "link" (never "visited": no
        // history is kept), where matching them would parse their declarations for each link.
        std::unordered_set<std::string> inContext;
        litehtml::style links;
        for (const auto& rule : inContext_.selectors()) {
            // The second sheet is applied after the merged styles and would win over them, which
            // is wrong for a rule of lower specificity; the merge is given up instead.
            if (rule->m_specificity < mostByName)
                return;
            if (auto kind = linkRule(*rule)) {
                if (*kind == LinkRule::Applies)
                    links.add(rule->m_style.c_str(), nullptr, nullptr);
                continue;
            }
            inContext.insert(rule->m_right.m_tag);
        }
        // A null here means that the second sheet must still be matched. With the present sheets
        // its other rules end in "ul" and "ol", so those two are matched and "p" is spared; a rule
        // ending in "*" could fit any tag and would spare none.
        const litehtml::css* skipped = inContext.count("*") ? nullptr : &inContext_;
        for (const auto& [name, style] : byName_)
            tagStyles_.try_emplace(name, &style, inContext.count(name) ? nullptr : skipped);
        // Adds tags that the second sheet alone names; try_emplace leaves an entry from the loop
        // above as it is.
        for (const auto& name : inContext)
            tagStyles_.try_emplace(name, nullptr, nullptr);
        // For tags that neither sheet names.
        otherTags_.emplace(nullptr, skipped);
        if (skipped && !inContext.count("a")) {
            if (auto anchor = byName_.find("a"); anchor != byName_.end())
                linkStyle_ = anchor->second;
            // Combined last, so the link rules win over what the first sheet may say of anchors.
            linkStyle_.combine(links);
            links_.emplace(&linkStyle_, skipped);
        }
        // Otherwise anchors are matched against the second sheet, its rules for links too.
        merged_ = true;
    }

    void apply(litehtml::element& element) const
    {
        if (!merged_) {
            element.apply_stylesheet(sharedContext().master_css());
            return;
        }
        // The merged styles go on first and the second sheet after them, so that its more specific
        // rules have the last word.
        applyByName(element);
        element.apply_stylesheet(inContext_);
    }

private:
    enum class LinkRule { Applies, NeverApplies };
    // Whether a rule of the second sheet is one for links alone ("a:link", "a[href]", or
    // "a:visited", which never applies).
    static std::optional<LinkRule> linkRule(const litehtml::css_selector& rule)
    {
        // Nullopt sends the rule to ordinary matching. "ul ul" has a left part and ends there;
        // "a:link" and "a[href]" apply, and "a:visited" is dropped from both ways.
        const litehtml::css_element_selector& right = rule.m_right;
        if (rule.m_left || right.m_tag != "a" || right.m_attrs.size() != 1)
            return std::nullopt;
        const litehtml::css_attribute_selector& only = right.m_attrs.front();
        if (only.condition == litehtml::select_exists && only.attribute == "href")
            return LinkRule::Applies;
        if (only.condition == litehtml::select_pseudo_class && only.attribute == "pseudo") {
            if (only.val == "link")
                return LinkRule::Applies;
            if (only.val == "visited")
                return LinkRule::NeverApplies;
        }
        return std::nullopt;
    }

    void applyByName(litehtml::element& element) const
    {
        if (auto* ours = dynamic_cast<TagStyled*>(&element)) {
            auto style = tagStyles_.find(element.get_tagName());
            // An anchor without an address is no link and takes the plain entry for its tag.
            // links_ is empty when anchors have to be matched by litehtml.
            if (links_ && std::strcmp(element.get_tagName(), "a") == 0 && element.get_attr("href"))
                ours->setTagStyle(&*links_);
            else
                ours->setTagStyle(style != tagStyles_.end() ? &style->second : &*otherTags_);
        } else if (auto* tag = dynamic_cast<litehtml::html_tag*>(&element)) {
            // litehtml's own tags cannot point to a shared style, so the declarations are copied
            // into theirs. This happens before the page's sheets are applied, which may then
            // replace them.
            if (auto style = byName_.find(tag->get_tagName()); style != byName_.end())
                StyleAccess::of(*tag).combine(style->second);
        }
        for (size_t i = 0; i < element.get_children_count(); ++i) {
            litehtml::element::ptr child = element.get_child(static_cast<int>(i));
            // Words have no tag name to look up.
            if (child->get_display() != litehtml::display_inline_text)
                applyByName(*child);
        }
    }

    // The TagStyle entries below point at these values, which stay where they are for the life of
    // the one static object.
    std::unordered_map<std::string, litehtml::style> byName_;
    // The same for our elements, which keep a pointer to their tag's share.
    std::unordered_map<std::string, TagStyle> tagStyles_;
    std::optional<TagStyle> otherTags_;
    // Anchors with an address: their tag's share with the rules for links.
    litehtml::style linkStyle_;
    std::optional<TagStyle> links_;
    litehtml::css inContext_;
    bool merged_ = false;
};

// Built at the first call and constant from then on, so all layouts share it.
const DefaultStyles& defaultStyles()
{
    static const DefaultStyles styles;
    return styles;
}

// Elements whose content the layout does not show as content.
bool skipsContent(const Element& e)
{
    // Only the children are passed over: an IFRAME or SELECT still gets a box of its own.
    // leastHeight uses the same test, so its estimate leaves out the text that gets no boxes.
    return e.is("head") || e.is("script") || e.is("style") || e.is("title") ||
           e.is("textarea") || e.is("select") || e.is("template") || e.is("noembed") ||
           e.is("noframes") || e.is("object") || e.is("applet") || e.is("iframe") ||
           e.is("button");
}

// Characters of a text as shown: a run of white space is one blank.
long long shownCharacters(std::string_view text)
{
    long long count = 0;
    bool blank = false;
    for (char c : text) {
        bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
        // "a", two blanks, "b" and a line break count 4: the second blank follows a blank and adds
        // nothing.
        count += !space || !blank;
        blank = space;
    }
    return count;
}

// These get no element at all, so layoutOf finds nothing for them.
bool skipsElement(const Element& e)
{
    return e.is("head") || e.is("script") || e.is("style") || e.is("title") || e.is("meta") ||
           e.is("link") || e.is("base") || e.is("template");
}

// Table structure: changes below these are built again with their whole table.
bool isTableStructure(const Element& e)
{
    return e.is("table") || e.is("thead") || e.is("tbody") || e.is("tfoot") || e.is("tr") ||
           e.is("td") || e.is("th") || e.is("caption") || e.is("col") || e.is("colgroup");
}

// An HTML length attribute ("20", "20px", "50%") as CSS, within the bound.
std::string cssLength(std::string_view value, int most)
{
    std::string_view v = trim(value);
    if (v.empty())
        return {};
    char* end = nullptr;
    std::string text(v);
    double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || number < 0)
        return {};
    bool percent = end && *end == '%';
    if (percent)
        return std::to_string(std::min(number, 100.0)) + "%";
    return std::to_string(static_cast<int>(std::min(number, static_cast<double>(most)))) + "px";
}

// An HTML colour attribute as CSS: names and "#rrggbb" pass, bare hex digits get their '#'.
std::string cssColour(std::string_view value)
{
    std::string v(trim(value));
    if (v.empty() || v.size() > 32)
        return {};
    // Three or six hex digits count as a bare colour: "ff0000" becomes "#ff0000", while "red" has
    // an "r" and passes as a name.
    bool hex = v.size() == 6 || v.size() == 3;
    for (char c : v)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (hex)
        return "#" + v;
    // The value is pasted into style text, where a semicolon or brace would start something new,
    // so any other character rejects it.
    for (char c : v)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '#')
            return {};
    return v;
}

std::string cssUrl(std::string_view value)
{
    std::string out = "url(\"";
    // These characters could end the quoted address early and are left out.
    for (char c : value)
        if (c != '"' && c != '\\' && c != '\n' && c != ')')
            out += c;
    return out + "\")";
}

std::string alignStyle(std::string_view value)
{
    // "middle" is taken as "center"; an unknown word gives an empty string, so the inherited
    // alignment stands.
    std::string a = toLower(trim(value));
    if (a == "center" || a == "middle")
        return "text-align: center;";
    if (a == "left" || a == "right" || a == "justify")
        return "text-align: " + a + ";";
    return {};
}

litehtml::position borderBoxOf(const litehtml::element& el)
{
    // The placement is the content box on the page, so padding and border are added outwards.
    // Content at x 20, 100 wide, with padding 4 and border 1 on each side gives x 15 and width
    // 110. The sums are made in 64 bits, as very large lengths could overflow an int.
    litehtml::position p = el.get_placement();
    litehtml::margins pad = el.get_paddings();
    litehtml::margins border = el.get_borders();
    return litehtml::position(
        withinInt(static_cast<long long>(p.x) - pad.left - border.left),
        withinInt(static_cast<long long>(p.y) - pad.top - border.top),
        withinInt(static_cast<long long>(p.width) + pad.left + pad.right + border.left +
                  border.right),
        withinInt(static_cast<long long>(p.height) + pad.top + pad.bottom + border.top +
                  border.bottom));
}

bool shown(const litehtml::element::ptr& el)
{
    // The ancestors count too: an element keeps its own display value inside a hidden one.
    for (auto e = el; e; e = e->parent())
        if (e->get_display() == litehtml::display_none)
            return false;
    return true;
}

// Measures how far up and down each element and its content draw, in the frame of its position,
// and hands it to our elements; nullopt when something in it is positioned or floats, which
// is drawn where its parent does not place it.
std::optional<TagStyled::Reach> measureReach(litehtml::element& el)
{
    // With its top below its bottom this fails the test the parent makes, so a hidden child widens
    // nothing.
    if (el.get_display() == litehtml::display_none)
        return TagStyled::Reach{INT_MAX, INT_MIN};  // draws nothing
    const litehtml::position& p = el.get_position();
    litehtml::margins pad = el.get_paddings();
    litehtml::margins border = el.get_borders();
    TagStyled::Reach reach{
        withinInt(static_cast<long long>(p.y) - pad.top - border.top),
        withinInt(static_cast<long long>(p.y) + p.height + pad.bottom + border.bottom)};
    bool known = !el.is_positioned() && el.get_float() == litehtml::float_none;
    size_t children = el.get_children_count();
    if (children == 0)  // a word, or an element with nothing in it to pass over
        return known ? std::optional(reach) : std::nullopt;
    for (size_t i = 0; i < children; ++i) {
        std::optional<TagStyled::Reach> child = measureReach(*el.get_child(static_cast<int>(i)));
        if (!child) {
            // One unknown child makes the element and all its ancestors unknown, but the loop goes
            // on, so that the other children are still measured and handed their own reach.
            known = false;
        } else if (child->top < child->bottom) {
            // The child's reach is relative to this element's content, so its y is added. At y
            // 100, a child reaching from -5 to 40 widens the reach to at least 95 and 140.
            reach.top = std::min(reach.top, withinInt(static_cast<long long>(p.y) + child->top));
            reach.bottom =
                std::max(reach.bottom, withinInt(static_cast<long long>(p.y) + child->bottom));
        }
    }
    std::optional<TagStyled::Reach> result;
    if (known)
        result = reach;
    if (auto* ours = dynamic_cast<TagStyled*>(&el))
        ours->setReach(result);
    return result;
}

// Frees the element trees of pages no longer shown in a thread of its own: a long page's tree
// takes a good part of its load to free, and nobody need wait for that. Past a few trees waiting
// a tree is freed at once, so that pages loaded faster than they are freed do not pile up.
class TreeFreer {
public:
    static TreeFreer& instance()
    {
        static TreeFreer freer;
        return freer;
    }

    void free(litehtml::element::ptr tree)
    {
        std::unique_lock lock(mutex_);
        // Waiting trees are counted without the one being freed, so with four in the queue the
        // caller frees the fifth itself. The lock is dropped first, or the worker would be held up
        // for as long as that takes.
        if (trees_.size() >= kMostWaiting) {
            lock.unlock();
            tree.reset();
            return;
        }
        // Started with the first tree and under the lock, so there is never a second thread.
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        trees_.push_back(std::move(tree));
        wake_.notify_one();
    }

    // The flag is set under the lock, so the worker cannot miss it between its test and its wait.
    // The lock is gone before the join, as the worker needs it to finish.
    ~TreeFreer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    TreeFreer() = default;

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || !trees_.empty(); });
            // Stopping alone does not end the loop: trees still in the queue are freed first.
            if (trees_.empty())
                return;
            litehtml::element::ptr tree = std::move(trees_.front());
            trees_.pop_front();
            // The tree is already out of the queue, so it can be destroyed unlocked and free()
            // does not wait for it.
            lock.unlock();
            tree.reset();
            lock.lock();
        }
    }

    static constexpr size_t kMostWaiting = 4;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<litehtml::element::ptr> trees_;
    std::thread thread_;
    bool stopping_ = false;
};

bool isBlock(const litehtml::element& el)
{
    litehtml::style_display display = el.get_display();
    return display == litehtml::display_block || display == litehtml::display_list_item;
}

// The block around `el` (itself, or the block its inline elements stand in) that can be laid
// out again on its own: one of ours laid out before, in the flow, in blocks that each take their
// width from their own container (so its content changes neither its width nor its place).
// Null when there is none.
litehtml::element::ptr enclosingBlock(litehtml::element::ptr el)
{
    // An inline element has no lines of its own; they belong to the block it stands in.
    while (el && el->get_display() == litehtml::display_inline)
        el = el->parent();
    auto* ours = dynamic_cast<TagStyled*>(el.get());
    // applyInPlace renders the block again with the arguments of its last render, so there must be
    // one, and not one from a second pass.
    if (!ours || !ours->lastRender() || ours->lastRender()->secondPass || !el->parent() ||
        el->get_element_position() != litehtml::element_position_static)
        return nullptr;
    // Each ancestor up to the root must be a plain block in the flow. A DIV in a table cell is
    // refused, because the cell's width depends on its content and a change could move its
    // neighbours.
    for (auto a = el; a; a = a->parent()) {
        bool inFlow = a->get_float() == litehtml::float_none &&
                      (a->get_element_position() == litehtml::element_position_static ||
                       a->get_element_position() == litehtml::element_position_relative);
        if (!isBlock(*a) || !inFlow)
            return nullptr;
    }
    return el;
}

// Looks at the descendants only; whether the block itself is positioned is tested in
// enclosingBlock.
bool holdsPositioned(const litehtml::element& el)
{
    for (size_t i = 0; i < el.get_children_count(); ++i) {
        litehtml::element::ptr child = el.get_child(static_cast<int>(i));
        if (child->is_positioned() || holdsPositioned(*child))
            return true;
    }
    return false;
}

// What a block covers of the page: its place, size and margins, how far its content reaches
// (the page's size), the floats of the element that holds those of its content, and whether its
// content is positioned (which its ancestors list).
struct Footprint {
    litehtml::position place;
    litehtml::margins margins;
    litehtml::size reach;
    int floats = 0;
    bool positioned = false;

    // Whether no other element keeps anything of the block's content (floats are kept by their
    // holder, positioned elements by an ancestor).
    bool selfContained() const { return floats == 0 && !positioned; }
    bool operator==(const Footprint& o) const
    {
        auto tie = [](const Footprint& f) {
            return std::tie(f.place.x, f.place.y, f.place.width, f.place.height, f.margins.left,
                            f.margins.right, f.margins.top, f.margins.bottom, f.reach.width,
                            f.reach.height, f.floats, f.positioned);
        };
        return tie(*this) == tie(o);
    }
};

// Taken before and after a change. If the two are equal, nothing outside the block has to move and
// the rest of the layout can stand.
Footprint footprintOf(litehtml::element& block)
{
    Footprint f{block.get_position(), block.get_margins(), {}, 0, holdsPositioned(block)};
    // Extends the size to the furthest right and bottom edges of the content, which may lie beyond
    // the block's own box.
    block.calc_document_size(f.reach);
    litehtml::element::ptr holder = block.shared_from_this();
    // Floats are listed by the nearest element that holds them. If that is the block itself, they
    // stay inside it and count as none; otherwise any float height in the holder, even from
    // outside the block, rules out a layout in place.
    while (holder && !holder->is_floats_holder())
        holder = holder->parent();
    if (holder && holder.get() != &block)
        f.floats = holder->get_floats_height();
    return f;
}

}  // namespace

// Turns our nodes into litehtml elements.
class DocumentLayout::Builder {
public:
    // Takes the document as it is now, so a Builder has to be made after html_ is set.
    explicit Builder(DocumentLayout& layout) : layout_(layout), doc_(layout.html_) {}

    litehtml::element::ptr element(const Element& e)
    {
        litehtml::string_map attributes = attributesOf(e);
        litehtml::element::ptr el;
        // An image input is left out here and becomes an img element below, with the picture's
        // size and spacing.
        if (isFormField(e) && !(e.is("input") && inputType(e) == "image")) {
            auto field = std::make_shared<FieldBox>(
                doc_, std::static_pointer_cast<Element>(const_cast<Element&>(e).shared_from_this()),
                layout_);
            // A FieldBox is made directly, so it is given the name and attributes that
            // create_element sets for the others.
            field->set_tagName(e.tagName().c_str());
            for (const auto& [name, value] : attributes)
                field->set_attr(name.c_str(), value.c_str());
            el = field;
        } else {
            std::string tag = e.is("input") ? "img" : e.tagName();
            el = doc_->create_element(tag.c_str(), attributes);
        }
        // The style and the link to the node are in place before the children are built, which
        // happens recursively.
        giveStyle(e, el);
        remember(e, el);
        if (!skipsContent(e))
            children(e, el);
        return el;
    }

    void children(const Node& parent, const litehtml::element::ptr& target)
    {
        for (const auto& child : parent.children()) {
            if (child->isElement()) {
                const auto& e = static_cast<const Element&>(*child);
                // A table part nested too deeply gets no element, and its children are hung on the
                // same target in its place.
                if (tooDeepInTables(e))
                    children(e, target);  // its content stands in its place
                else if (!skipsElement(e))
                    target->appendChild(element(e));
            } else if (child->type() == NodeType::Text) {
                for (auto& word : text(static_cast<const Text&>(*child)))
                    target->appendChild(word);
            }
        }
    }

    std::vector<litehtml::element::ptr> text(const Text& t)
    {
        std::vector<litehtml::element::ptr> words;
        // Calls back once for each word and each piece of white space, and each becomes a box that
        // is charged to the budget. After the first refusal textFull_ refuses the rest, so the
        // text breaks off at one point and has no gaps.
        layout_.container_->split_text(
            t.text().c_str(),
            [&](const char* word) {
                if (layout_.takeTextBox(word, textFull_))
                    words.push_back(std::make_shared<litehtml::el_text>(word, doc_));
            },
            [&](const char* space) {
                if (layout_.takeTextBox(space, textFull_))
                    words.push_back(std::make_shared<litehtml::el_space>(space, doc_));
            });
        // Words are found through their parent element (what hit tests need).
        return words;
    }

private:
    void remember(const Element& e, const litehtml::element::ptr& el)
    {
        // The way back from an element to its node, needed by elementOf; the call below records
        // the way from the node.
        layout_.nodes_[el.get()] =
            std::static_pointer_cast<Element>(const_cast<Element&>(e).shared_from_this());
        layout_.remember(e, el);
    }

    litehtml::string_map attributesOf(const Element& e)
    {
        const LayoutLimits& limits = layout_.limits_;
        litehtml::string_map map;
        for (const auto& a : e.attributes()) {
            std::string name = toLower(a.name);
            // The style attribute goes through giveStyle instead. Of names that differ only in
            // case, the first one wins.
            if (name == "style" || map.count(name))
                continue;
            map[name] = a.value;
        }
        if (map.count("colspan") || map.count("rowspan")) {
            bool flatten = tableTooLarge(e);
            for (const char* span : {"colspan", "rowspan"})
                if (auto at = map.find(span); at != map.end()) {
                    int n = std::atoi(at->second.c_str());
                    // The bounds also catch unreadable values: "abc" reads as 0 and becomes 1. In
                    // a table over the cell limit each span becomes 1.
                    n = flatten ? 1 : std::clamp(n, 1, limits.maxSpan);
                    at->second = std::to_string(n);
                }
        }
        for (const char* length : {"width", "height"})
            if (auto at = map.find(length); at != map.end())
                at->second = cssLength(at->second, limits.maxLength);
        return map;
    }

    // The element's style attribute as the layout takes it: the presentational attributes'
    // style, then its own.
    std::string styleText(const Element& e)
    {
        std::string style = presentationalStyle(e);
        // Placed between the two, so that the page's own style still overrides the size computed
        // for a field.
        if (isFormField(e))
            style += fieldSizeStyle(e, layout_);
        if (auto own = e.attribute("style"))
            style += *own;
        return style;
    }

    // Hands the style to the element: parsed once per distinct text and looked up beside the
    // element's own, where litehtml would have parsed the style attribute of every element again.
    void giveStyle(const Element& e, const litehtml::element::ptr& el)
    {
        std::string style = styleText(e);
        // Most likely for plain elements, which then need neither a lookup nor an attribute.
        if (style.empty())
            return;
        auto* ours = dynamic_cast<TagStyled*>(el.get());
        auto& parsed = layout_.parsedStyles_;
        // Custom properties resolve against the element itself: those styles stay per element,
        // as do all once too many distinct styles were parsed.
        if (!ours || style.find("var(") != std::string::npos ||
            (parsed.size() > kMostParsedStyles && !parsed.count(style)))
            el->set_attr("style", style.c_str());
        else
            ours->setAttributeStyle(&parsedStyle(style));
    }

    litehtml::style& parsedStyle(const std::string& text)
    {
        // The caller hands the element the address of this entry, so entries have to stay in place
        // for as long as elements use them.
        auto [at, fresh] = layout_.parsedStyles_.try_emplace(text);
        if (fresh)
            at->second.add(text.c_str(), nullptr, nullptr);
        return at->second;
    }

    // Past this many a new text is set as an ordinary attribute, while texts already parsed are
    // still shared.
    static constexpr size_t kMostParsedStyles = 4096;

    // A table's part (the table itself, a section, row, cell, caption or column) in a table
    // nested deeper than the bound.
    bool tooDeepInTables(const Element& e) const
    {
        static constexpr const char* kParts[] = {"table", "caption", "colgroup", "col", "thead",
                                                 "tbody", "tfoot", "tr", "td", "th"};
        if (std::none_of(std::begin(kParts), std::end(kParts),
                         [&](const char* part) { return e.is(part); }))
            return false;
        int tables = 0;
        // Counts the tables from the element outwards, a table itself included. With a limit of 2,
        // the third table and its rows and cells are too deep, while a DIV inside them is not a
        // table part and gets its element.
        for (const Element* a = &e; a; a = a->parentElement())
            if (a->is("table") && ++tables > layout_.limits_.maxTableNesting)
                return true;
        return false;
    }

    // Rows times columns of the table a cell is in, against the bound.
    bool tableTooLarge(const Element& cell)
    {
        Element* table = enclosingElement(cell, "table");
        if (!table)
            return false;
        // Each spanning cell of a table asks, so the answer is kept and the rows are counted once
        // per table.
        auto known = tableSizes_.find(table);
        if (known != tableSizes_.end())
            return known->second;
        long long rows = 0;
        long long columns = 0;
        for (Element* row : tableRows(*table)) {
            ++rows;
            long long span = 0;
            // Each row is as wide as the sum of its column spans, and the widest row counts: 1000
            // rows with a widest row of 50 make 50,000. The sums are in 64 bits, so the product
            // does not overflow an int.
            for (Element* c : rowCells(*row))
                span += std::clamp(std::atoi(c->attribute("colspan").value_or("1").c_str()), 1,
                                   layout_.limits_.maxSpan);
            columns = std::max(columns, span);
        }
        bool large = rows * columns > layout_.limits_.maxTableCells;
        tableSizes_[table] = large;
        return large;
    }

    // A table in CENTER (or a block aligned to the centre) stands in the middle, as the
    // classic browsers placed it.
    static bool inCentredBlock(const Element& e)
    {
        // The nearest ancestor with something to say decides. A cell or table ends the search, so
        // centring does not reach into a table from outside; a DIV aligned to the left inside a
        // CENTER gives false.
        for (const Element* a = e.parentElement(); a; a = a->parentElement()) {
            if (a->is("td") || a->is("th") || a->is("table"))
                return false;
            if (a->is("center"))
                return true;
            if ((a->is("div") || a->is("p")) && a->attribute("align"))
                return equalsIgnoreCase(trim(*a->attribute("align")), "center");
        }
        return false;
    }

    // HTML's presentational attributes as style, written before the element's own style so
    // that the page's CSS wins.
    std::string presentationalStyle(const Element& e)
    {
        const int most = layout_.limits_.maxLength;
        std::string s;
        auto attr = [&](std::string_view name) { return e.attribute(name); };
        auto colour = [&](std::string_view name, std::string_view property) {
            // An unusable value adds no declaration, so the style from the sheets stands.
            if (auto v = attr(name); v && !cssColour(*v).empty())
                s += std::string(property) + ": " + cssColour(*v) + ";";
        };
        auto length = [&](std::string_view name, std::string_view property) {
            if (auto v = attr(name); v && !cssLength(*v, most).empty())
                s += std::string(property) + ": " + cssLength(*v, most) + ";";
        };
        auto background = [&] {
            if (auto v = attr("background"); v && !v->empty())
                s += "background-image: " + cssUrl(*v) + ";";
        };
        if (e.is("body")) {
            colour("bgcolor", "background-color");
            colour("text", "color");
            background();
            length("leftmargin", "margin-left");
            length("rightmargin", "margin-right");
            length("topmargin", "margin-top");
            length("bottommargin", "margin-bottom");
            // Written after the margin attributes above, so these win when a page gives both.
            length("marginwidth", "margin-left");
            length("marginwidth", "margin-right");
            length("marginheight", "margin-top");
            length("marginheight", "margin-bottom");
        } else if (e.is("table")) {
            colour("bgcolor", "background-color");
            background();
            length("width", "width");
            length("height", "height");
            // A missing attribute gives 0 and no border. One without a value, as in a bare
            // "border", means 1, although it reads as 0.
            int border = std::clamp(std::atoi(attr("border").value_or("0").c_str()), 0, 100);
            if (attr("border") && attr("border")->empty())
                border = 1;
            if (border > 0)
                s += "border: " + std::to_string(border) + "px outset #808080;";
            if (auto spacing = attr("cellspacing"); spacing && !cssLength(*spacing, most).empty())
                s += "border-spacing: " + cssLength(*spacing, 1000) + ";";
            // An align of its own decides. Without one, a table takes its place from the centred
            // block around it.
            std::string align = toLower(trim(attr("align").value_or("")));
            if (align == "center" || (align.empty() && inCentredBlock(e)))
                s += "margin-left: auto; margin-right: auto;";
            else if (align == "left" || align == "right")
                s += "float: " + align + ";";
        } else if (e.is("td") || e.is("th")) {
            colour("bgcolor", "background-color");
            background();
            length("width", "width");
            length("height", "height");
            s += alignStyle(attr("align").value_or(""));
            if (auto valign = attr("valign")) {
                // A value outside the four known words is dropped, and the cell keeps the
                // alignment of its row.
                std::string v = toLower(trim(*valign));
                if (v == "top" || v == "middle" || v == "bottom" || v == "baseline")
                    s += "vertical-align: " + v + ";";
            }
            if (attr("nowrap"))
                s += "white-space: nowrap;";
            // Padding and border of a cell come from attributes of its table. They are put in
            // front of what is collected so far, so the cell's own declarations come later and
            // win. The cell's border is 1 pixel however wide the table's is.
            if (Element* table = enclosingElement(e, "table")) {
                if (auto padding = table->attribute("cellpadding"); padding &&
                    !cssLength(*padding, 1000).empty())
                    s = "padding: " + cssLength(*padding, 1000) + ";" + s;
                auto border = table->attribute("border");
                if (border && (border->empty() || std::atoi(border->c_str()) > 0))
                    s = "border: 1px inset #808080;" + s;
            }
        } else if (e.is("tr") || e.is("thead") || e.is("tbody") || e.is("tfoot")) {
            colour("bgcolor", "background-color");
            s += alignStyle(attr("align").value_or(""));
            if (auto valign = attr("valign"))
                s += "vertical-align: " + toLower(trim(*valign)) + ";";
        } else if (e.is("img") || (e.is("input") && inputType(e) == "image")) {
            // Even a border of 0 is written, which takes away a border set by the sheets.
            if (auto border = attr("border"))
                s += "border: " + std::to_string(std::clamp(std::atoi(border->c_str()), 0, 100)) +
                     "px solid;";
            std::string align = toLower(trim(attr("align").value_or("")));
            if (align == "left" || align == "right")
                s += "float: " + align + ";";
            else if (align == "middle" || align == "absmiddle" || align == "center")
                s += "vertical-align: middle;";
            else if (align == "top" || align == "texttop")
                s += "vertical-align: top;";
            // One attribute covers both sides: hspace "10" gives a left and a right margin of
            // 10px.
            if (auto h = attr("hspace"); h && !cssLength(*h, 1000).empty())
                s += "margin-left: " + cssLength(*h, 1000) + "; margin-right: " +
                     cssLength(*h, 1000) + ";";
            if (auto v = attr("vspace"); v && !cssLength(*v, 1000).empty())
                s += "margin-top: " + cssLength(*v, 1000) + "; margin-bottom: " +
                     cssLength(*v, 1000) + ";";
            if (e.is("input")) {
                length("width", "width");
                length("height", "height");
            }
        } else if (e.is("hr")) {
            length("width", "width");
            if (auto size = attr("size"); size && !cssLength(*size, 1000).empty())
                s += "height: " + cssLength(*size, 1000) + "; border-width: 1px;";
            if (attr("noshade"))
                s += "border-style: solid; background-color: #808080;";
            colour("color", "border-color");
            std::string align = toLower(trim(attr("align").value_or("")));
            // The default style centres a rule with automatic margins. Setting one side to 0
            // leaves the other automatic, which pushes the rule to that side.
            if (align == "left")
                s += "margin-left: 0;";
            else if (align == "right")
                s += "margin-right: 0;";
        } else if (e.is("p") || e.is("div") || e.is("h1") || e.is("h2") || e.is("h3") ||
                   e.is("h4") || e.is("h5") || e.is("h6") || e.is("caption")) {
            s += alignStyle(attr("align").value_or(""));
        } else if (e.is("ul") || e.is("ol") || e.is("li")) {
            std::string type = attr("type").value_or("");
            static const std::pair<const char*, const char*> kTypes[] = {
                {"disc", "disc"}, {"circle", "circle"}, {"square", "square"}, {"1", "decimal"},
                {"a", "lower-alpha"}, {"A", "upper-alpha"}, {"i", "lower-roman"},
                {"I", "upper-roman"}};
            // Single letters are compared exactly, since "a" and "A" are different numberings; the
            // longer words match in any case, so "DISC" is a disc.
            for (const auto& [html, css] : kTypes)
                if (type == html || (std::string_view(html).size() > 1 && equalsIgnoreCase(type, html)))
                    s += std::string("list-style-type: ") + css + ";";
        } else if (e.is("font")) {
            colour("color", "color");
            // A semicolon, brace, quote or backslash could break the declaration, so a list of
            // fonts with one of them is dropped whole.
            if (auto face = attr("face"); face && !face->empty() &&
                face->find_first_of(";{}\"\\") == std::string::npos)
                s += "font-family: " + *face + ";";
        } else if (e.is("iframe")) {
            length("width", "width");
            length("height", "height");
            // A missing attribute counts as "1" and keeps the border of the default style.
            if (attr("frameborder").value_or("1") == "0")
                s += "border: none;";
        }
        return s;
    }

    DocumentLayout& layout_;
    litehtml::document::ptr doc_;
    // Holds for one build only: each build makes a new Builder, so a table that has changed is
    // counted again.
    std::unordered_map<const Element*, bool> tableSizes_;
    bool textFull_ = false;  // a box of text was left out: so are the rest
};

DocumentLayout::DocumentLayout(PageResources* resources, LayoutLimits limits, Watch watch,
                               LayoutBudget* budget)
    : resources_(resources), limits_(limits), watch_(watch),
      container_(std::make_unique<PageContainer>()), budget_(budget ? budget : &ownBudget_)
{
    // The container fetches pictures through these; collectStyleSheets asks them for linked sheets
    // and skips those when there are none.
    container_->setResources(resources);
}

DocumentLayout::~DocumentLayout()
{
    // The elements refer to the document, which refers to the container: drop them first.
    nodes_.clear();
    ownElements_.clear();
    dropTree();
    // The budget may belong to the caller, so it has to outlive this layout.
    giveBackMatching();
}

long long DocumentLayout::textBoxBytes(std::string_view text)
{
    // The box with its count of references and the allocator's header, and its pointers in its
    // parent's children and its line's boxes, lists that grow to twice what they hold.
    constexpr long long kBox =
        sizeof(litehtml::el_text) + 32 + 4 * sizeof(litehtml::element::ptr);
    // A short text lies inside the string object and costs nothing more. With room for 15, a word
    // of 10 characters costs kBox and one of 40 costs kBox plus 41.
    static const size_t kStringRoom = std::string().capacity();
    return kBox + (text.size() > kStringRoom ? static_cast<long long>(text.size()) + 1 : 0);
}

bool DocumentLayout::takeTextBox(std::string_view text, bool& full)
{
    const long long bytes = textBoxBytes(text);
    // The flag belongs to the caller and stays set, so a shorter word that would still fit is
    // refused as well.
    full = full || budget_->textBytesLeft < bytes;
    if (full) {
        ++leftOut_.textBoxes;
        return false;
    }
    // Both counts move together: textBytes_ is this layout's share, which dropTree hands back in
    // one go.
    budget_->textBytesLeft -= bytes;
    textBytes_ += bytes;
    return true;
}

void DocumentLayout::giveBackText(const litehtml::element& element)
{
    // Blanks are found here too, as litehtml's el_space derives from el_text.
    if (auto* box = dynamic_cast<const litehtml::el_text*>(&element)) {
        std::string text;
        const_cast<litehtml::el_text*>(box)->get_text(text);
        // The cost is worked out again from the text and held to what is still on the books, so
        // the share cannot fall below zero.
        const long long bytes = std::min(textBytes_, textBoxBytes(text));
        textBytes_ -= bytes;
        budget_->textBytesLeft += bytes;
    }
    for (size_t i = 0; i < element.get_children_count(); ++i)
        giveBackText(*element.get_child(static_cast<int>(i)));
}

// Called for a new document and at the end, but not by buildAll, so rebuilding the same page over
// and over goes on using up its steps.
void DocumentLayout::giveBackMatching()
{
    budget_->matchingStepsLeft += matchingSteps_;
    matchingSteps_ = 0;
}

void DocumentLayout::dropTree()
{
    // Returned even if there is no tree, so the count starts from zero for whatever is built next.
    budget_->textBytesLeft += textBytes_;
    textBytes_ = 0;
    if (!html_)
        return;
    // The document gives its fonts back to the container here; its elements need neither.
    litehtml::element::ptr root = html_->root();
    html_.reset();
    TreeFreer::instance().free(std::move(root));
}

// Made at the first call and kept, so fields share one font.
litehtml::uint_ptr DocumentLayout::fieldFont()
{
    if (!fieldFont_)
        fieldFont_ = container_->create_font("Arial", 13, 400, litehtml::fontStyleNormal, 0,
                                             nullptr);
    return fieldFont_;
}

void DocumentLayout::setDocument(std::shared_ptr<Document> document, const std::string& baseUrl)
{
    document_ = std::move(document);
    // A new document counts as not laid out, which also lets BrowserWindow guess its scroll bar
    // again.
    laidOut_ = false;
    giveBackMatching();
    container_->setBaseUrl(baseUrl);
    container_->forgetPictures();
    if (document_) {
        if (watch_ == Watch::Changes)
            document_->takeChanges();
        // <base href> changes where relative addresses lead.
        if (Element* head = document_->head())
            head->forEachElement([&](Element& e) {
                // True goes on with the walk and false ends it, so the first BASE with an address
                // is the one that counts.
                if (!e.is("base") || !e.attribute("href"))
                    return true;
                container_->set_base_url(e.attribute("href")->c_str());
                return false;
            });
    }
    buildAll();
}

void DocumentLayout::collectStyleSheets()
{
    styles_.clear();
    if (!document_)
        return;
    // The link colours of BODY are turned into rules and parsed ahead of the page's sheets, so a
    // rule of the page with the same specificity wins.
    std::string links;
    if (Element* body = document_->body()) {
        auto rule = [&](const char* selector, std::string_view value) {
            if (!value.empty())
                links += std::string(selector) + " { color: " + std::string(value) + "; }\n";
        };
        rule("a:link, a[href]", body->attribute("link").value_or(""));
        rule("a:visited", body->attribute("vlink").value_or(""));
    }
    if (!links.empty())
        styles_.parse_stylesheet(links.c_str(), baseUrl().c_str(), html_, nullptr);
    document_->forEachElement([&](Element& e) {
        std::string media = toLower(e.attribute("media").value_or(""));
        // A sheet without a media attribute is for all media. True below skips this element and
        // goes on with the walk.
        bool forScreen = media.empty() || media.find("all") != std::string::npos ||
                         media.find("screen") != std::string::npos;
        if (!forScreen)
            return true;
        if (e.is("style")) {
            std::string text = e.textContent();
            styles_.parse_stylesheet(text.c_str(), baseUrl().c_str(), html_, nullptr);
        } else if (e.is("link") && resources_ &&
                   toLower(e.attribute("rel").value_or("")).find("stylesheet") != std::string::npos) {
            // The sheet's own address is also the base for the addresses inside it, whereas a
            // STYLE element uses the page's.
            std::string url = resolveUrl(baseUrl(), e.attribute("href").value_or(""));
            std::string text = resources_->styleSheet(url);
            if (!text.empty())
                styles_.parse_stylesheet(text.c_str(), url.c_str(), html_, nullptr);
        }
        return true;
    });
    // Sorted once all sheets are in, so that specificity and then order decide across them.
    styles_.sort_selectors();
}

void DocumentLayout::styleSubtrees(const std::vector<litehtml::element::ptr>& elements)
{
    {
        // Counts the matching done while it is in scope, so its results are read before the block
        // ends. What is left of the budget can be below zero, hence the lower bound.
        MatchingBudget budget(MatchingBudget::kMaxRuleSteps,
                              std::max(0LL, budget_->matchingStepsLeft));
        for (const auto& element : elements) {
            // The order is that of the cascade: default styles, then what attributes say, then the
            // page's sheets.
            defaultStyles().apply(*element);
            element->parse_attributes();
            if (!styles_.selectors().empty())
                element->apply_stylesheet(styles_);
        }
        budget_->matchingStepsLeft -= budget.stepsTaken();
        matchingSteps_ += budget.stepsTaken();
        leftOut_.rules += budget.rulesLeftOut();
        leftOut_.cut = leftOut_.cut || budget.passCut();
    }
    // A second pass, after all elements are matched. The callers have already hung the elements in
    // the tree, which they need for the values they inherit from their parents.
    for (const auto& element : elements) {
        {
            StyleSharing sharing;
            element->parse_styles();
        }
        element->init();
    }
}

void DocumentLayout::buildAll()
{
    nodes_.clear();
    ownElements_.clear();
    dropTree();
    // litehtml makes the root here, and whatever it put under it is removed, since the children
    // come from our own document.
    html_ = litehtml::document::createFromUTF8("<html></html>", container_.get(),
                                               &sharedContext());
    litehtml::element::ptr root = html_->root();
    while (root->get_children_count())
        root->removeChild(root->get_child(0));
    if (!document_)
        return;
    collectStyleSheets();
    // What was left out is counted afresh, so the notice speaks of this build alone.
    leftOut_ = {};
    Builder builder(*this);
    Element* html = document_->documentElement();
    if (html) {
        // The root was not made by Builder, so its link to the HTML node and its attributes are
        // set here.
        nodes_[root.get()] = std::static_pointer_cast<Element>(html->shared_from_this());
        remember(*html, root);
        for (const auto& a : html->attributes())
            root->set_attr(toLower(a.name).c_str(), a.value.c_str());
        builder.children(*html, root);
    }
    styleSubtrees({root});
    // The tree is new but not rendered; the next layout does that, whatever its size.
    dirty_ = true;
    rebuild_ = false;
}

litehtml::element::ptr DocumentLayout::layoutOf(const Node& node) const
{
    // A layout that watches no changes keeps its own map and leaves the node untouched; otherwise
    // the node holds the reference. Both are weak, so null comes back when the element is gone or
    // was never made.
    if (watch_ == Watch::Once) {
        auto found = ownElements_.find(&node);
        return found == ownElements_.end() ? nullptr : found->second.lock();
    }
    return std::static_pointer_cast<litehtml::element>(node.layoutObject().lock());
}

void DocumentLayout::remember(const Node& node, const litehtml::element::ptr& element)
{
    if (watch_ == Watch::Once)
        ownElements_[&node] = element;
    else
        const_cast<Node&>(node).setLayoutObject(element);
}

Element* DocumentLayout::elementOf(const litehtml::element* element) const
{
    // Words have no entry of their own, so the climb ends at the element they stand in. A null
    // element gives null.
    for (; element; element = element->parent().get()) {
        auto found = nodes_.find(element);
        if (found == nodes_.end())
            continue;
        auto node = found->second.lock();
        // A node that was removed, or moved to another document, does not count.
        if (!node || !document_ || node->document() != document_.get())
            continue;
        // The entry may be left from an element whose address was used again.
        if (layoutOf(*node).get() != element)
            continue;
        return node.get();
    }
    return nullptr;
}

void DocumentLayout::replaceChildren(const Element& element)
{
    litehtml::element::ptr el = layoutOf(element);
    // The text is given back while the old boxes still hang here; once they are removed, there is
    // nothing to read its cost from.
    giveBackText(*el);
    while (el->get_children_count())
        el->removeChild(el->get_child(0));
    // Nothing to build: the element stays, without children.
    if (skipsContent(element))
        return;
    Builder builder(*this);
    // The new children are attached first and styled afterwards, as they inherit from this
    // element.
    builder.children(element, el);
    std::vector<litehtml::element::ptr> fresh;
    for (size_t i = 0; i < el->get_children_count(); ++i)
        fresh.push_back(el->get_child(static_cast<int>(i)));
    styleSubtrees(fresh);
}

void DocumentLayout::replaceElement(const Element& element)
{
    litehtml::element::ptr old = layoutOf(element);
    litehtml::element::ptr parent = old ? old->parent() : nullptr;
    // An element without a layout object, or the root, cannot be replaced in this way.
    if (!parent)
        return;
    // litehtml appends only: the element and its later siblings leave and come back.
    std::vector<litehtml::element::ptr> later;
    bool found = false;
    // With children a, b, c and d and b to be replaced, later becomes c and d, and the new b is
    // appended after a before these two come back.
    for (size_t i = 0; i < parent->get_children_count(); ++i) {
        auto child = parent->get_child(static_cast<int>(i));
        if (child == old)
            found = true;
        else if (found)
            later.push_back(child);
    }
    giveBackText(*old);
    parent->removeChild(old);
    for (auto& child : later)
        parent->removeChild(child);
    litehtml::element::ptr fresh = Builder(*this).element(element);
    parent->appendChild(fresh);
    // Only the new element is styled; the siblings keep the styles they had.
    styleSubtrees({fresh});
    for (auto& child : later)
        parent->appendChild(child);
}

// Turns the recorded changes into the smallest set of parts to rebuild, none inside another.
// Nullopt asks for a full build. The changes are taken from the document here, so the caller has
// to act on either answer.
std::optional<std::vector<DocumentLayout::Rebuild>> DocumentLayout::plannedChanges()
{
    auto changes = document_->takeChanges();
    // With this many changes, a full build takes the place of the single steps.
    if (changes.size() > 200)
        return std::nullopt;
    // What to build again: an element whole, or only its content.
    std::vector<std::pair<const Element*, bool>> work;  // (element, whole)
    for (const DomChange& change : changes) {
        // The state of a field alters no element, and a node that has left the document has
        // nothing to rebuild.
        if (change.kind == DomChange::Kind::FormState || change.node->document() != document_.get())
            continue;
        if (!change.node->isElement())
            return std::nullopt;
        const auto* e = static_cast<const Element*>(change.node.get());
        // New attributes can change the element's own box and style, so it is replaced whole;
        // otherwise its children are enough.
        bool whole = change.kind == DomChange::Kind::Attributes;
        // Inside an element whose content is not laid out (a list's options): that element.
        for (const Element* a = e; a; a = a->parentElement())
            if (skipsContent(*a)) {
                e = a;
                whole = true;
            }
        bool cell = e->is("td") || e->is("th");
        // The columns of a table depend on all its rows and cells, so the whole table is rebuilt.
        // New content in a cell is the exception and stays within the cell.
        if (isTableStructure(*e) && (whole || !cell)) {
            e = enclosingElement(*e, "table");
            whole = true;
            if (!e)
                return std::nullopt;
        }
        // These reach beyond their own place: the sheets hold for the whole page, and HTML and
        // BODY carry its background and link colours.
        if (e->is("html") || e->is("body") || e->is("head") || e->is("frameset") ||
            e->is("style") || e->is("link"))
            return std::nullopt;
        work.emplace_back(e, whole);
    }
    std::unordered_set<const Element*> wholes;
    std::unordered_set<const Element*> contents;
    for (auto& [e, w] : work)
        (w ? wholes : contents).insert(e);
    // Work inside an element that is built again anyway is left out.
    auto covered = [&](const Element* e, bool w) {
        // If an element is listed both whole and for its content, the whole rebuild does for both.
        // An attribute change and a new child on the same DIV thus give one entry.
        if (!w && wholes.count(e))
            return true;
        for (const Element* a = e->parentElement(); a; a = a->parentElement())
            if (wholes.count(a) || contents.count(a))
                return true;
        return false;
    };
    std::vector<Rebuild> todo;
    std::unordered_set<const Element*> seen;
    for (auto& [e, w] : work) {
        // The same element often changes several times; it is rebuilt once.
        if (covered(e, w) || !seen.insert(e).second)
            continue;
        // Without a layout object there is nothing to replace, so the page is built again.
        if (!layoutOf(*e))
            return std::nullopt;
        todo.push_back({e, wholes.count(e) > 0});
    }
    return todo;
}

void DocumentLayout::apply(const std::vector<Rebuild>& work)
{
    for (const Rebuild& part : work) {
        if (part.whole)
            replaceElement(*part.element);
        else
            replaceChildren(*part.element);
    }
}

// Applies the work in any case and returns true only if it has also laid out the blocks concerned.
// After false the tree is up to date, but the caller must render all of it.
bool DocumentLayout::applyInPlace(const std::vector<Rebuild>& work)
{
    // A changed element's block, or for an element built again whole the block it stands in.
    std::vector<litehtml::element::ptr> blocks;
    bool inPlace = true;
    for (const Rebuild& part : work) {
        litehtml::element::ptr el = layoutOf(*part.element);
        // An element built again whole leaves the tree, so the block is looked for from its
        // parent.
        litehtml::element::ptr block = enclosingBlock(part.whole ? el->parent() : el);
        inPlace = inPlace && block;
        if (block && std::find(blocks.begin(), blocks.end(), block) == blocks.end())
            blocks.push_back(block);
    }
    // A block inside another one on the list is laid out along with it.
    std::erase_if(blocks, [&](const litehtml::element::ptr& block) {
        return std::any_of(blocks.begin(), blocks.end(),
                           [&](const auto& other) { return block->is_ancestor(other); });
    });
    std::vector<Footprint> before;
    for (const auto& block : blocks) {
        // Measured before the work is applied, as the comparison below needs the old state.
        before.push_back(footprintOf(*block));
        inPlace = inPlace && before.back().selfContained();
    }
    apply(work);
    if (!inPlace)
        return false;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // enclosingBlock admits only our own elements with a last render, so neither the cast nor
        // the pointer fails.
        const RenderRequest& last = *dynamic_cast<TagStyled&>(*blocks[i]).lastRender();
        blocks[i]->render(last.x, last.y, last.maxWidth, last.secondPass);
        // A block that has grown, shrunk or moved would leave its neighbours in the wrong place,
        // so everything is laid out again.
        if (!(footprintOf(*blocks[i]) == before[i]))
            return false;
    }
    return true;
}

bool DocumentLayout::needsLayout() const
{
    // A new window size is not seen here; layout compares the sizes itself.
    return dirty_ || rebuild_ || (watch_ == Watch::Changes && document_ && document_->hasChanges());
}

void DocumentLayout::layout(int width, int viewportHeight)
{
    width = std::max(width, 1);
    bool changed = watch_ == Watch::Changes && document_ && document_->hasChanges();
    if (document_ && (rebuild_ || changed)) {
        // Rendering single blocks makes sense only on top of a finished layout at the same size;
        // otherwise a full render follows anyway.
        bool settled = laidOut_ && !dirty_ && width == width_ && viewportHeight == viewportHeight_;
        auto work = rebuild_ ? std::nullopt : plannedChanges();
        if (!work) {
            buildAll();
        } else if (!settled) {
            apply(*work);
        } else if (applyInPlace(*work)) {
            // The elements are new or have moved, so the reach has to be measured again before the
            // next paint.
            reachMeasured_ = false;
            ++layoutCount_;
            ++partLayoutCount_;
            return;
        }
        // The tree has changed but was not laid out on its own, so the render below must run even
        // at the same size.
        dirty_ = true;
    }
    if (!dirty_ && width == width_ && viewportHeight == viewportHeight_)
        return;
    width_ = width;
    viewportHeight_ = viewportHeight;
    // Set before the render, as litehtml asks the container for the size of the viewport while it
    // lays out.
    container_->setViewport(width, viewportHeight);
    if (html_) {
        html_->render(width);
        reachMeasured_ = false;
        ++layoutCount_;
    }
    dirty_ = false;
    laidOut_ = true;
}

int DocumentLayout::leastHeight(int width) const
{
    // Text is seldom narrower than 5 pixels a character or its lines closer than 12 pixels.
    constexpr long long kCharWidth = 5;
    constexpr long long kLineHeight = 12;
    Element* body = document_ ? document_->body() : nullptr;
    // Zero claims nothing: without a body, or with frames in its place, there is no text to judge
    // by.
    if (!body || body->is("frameset"))
        return 0;
    long long characters = 0;
    std::function<void(const Node&)> count = [&](const Node& node) {
        for (const auto& child : node.children()) {
            if (child->type() == NodeType::Text)
                characters += shownCharacters(static_cast<const Text&>(*child).text());
            else if (child->isElement() && !skipsContent(static_cast<const Element&>(*child)))
                count(*child);
        }
    };
    count(*body);
    // 10,000 characters at a width of 500 make 100 lines, or 1200 pixels. The width is at least 1,
    // so there is no division by zero, and the result is held to what an int can take.
    long long lines = characters * kCharWidth / std::max(width, 1);
    return static_cast<int>(std::min<long long>(lines * kLineHeight, INT32_MAX));
}

int DocumentLayout::width() const
{
    if (!html_)
        return 0;
    // What lies furthest right, and the body's margin beyond it.
    int margin = 0;
    if (document_ && document_->body())
        if (auto body = layoutOf(*document_->body()))
            margin = body->margin_right();
    // The margin is added only when the content runs past the layout width: at 800, content
    // reaching 1000 with a margin of 8 gives 1008, while content reaching 700 stays 700.
    return html_->width() > width_ ? withinInt(static_cast<long long>(html_->width()) + margin)
                                   : html_->width();
}

int DocumentLayout::height() const
{
    return html_ ? html_->height() : 0;
}

void DocumentLayout::paint(const PaintTarget& target, const RECT& clip)
{
    if (!html_)
        return;
    // Measured at the first paint after a layout and kept for the paints that follow.
    if (!reachMeasured_) {
        measureReach(*html_->root());
        reachMeasured_ = true;
    }
    litehtml::position area(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    container_->setPaintTarget(&target, area);
    // The handle litehtml passes to the container's drawing calls is the address of the paint
    // target, not a device context.
    html_->draw(reinterpret_cast<litehtml::uint_ptr>(&target), 0, 0, &area);
    // The target belongs to the caller and may be gone after this call.
    container_->setPaintTarget(nullptr);
}

COLORREF DocumentLayout::canvasColour() const
{
    if (!html_)
        return RGB(255, 255, 255);
    auto colourOf = [](const litehtml::element::ptr& el) -> std::optional<COLORREF> {
        if (!el)
            return std::nullopt;
        const litehtml::background* bg = el->get_background(true);
        // A fully transparent colour counts as none, so the search goes on from the root to the
        // body and ends with white.
        if (!bg || bg->m_color.alpha == 0)
            return std::nullopt;
        return RGB(bg->m_color.red, bg->m_color.green, bg->m_color.blue);
    };
    litehtml::element::ptr root = html_->root();
    if (auto c = colourOf(root))
        return *c;
    if (document_ && document_->body())
        if (auto c = colourOf(layoutOf(*document_->body())))
            return *c;
    return RGB(255, 255, 255);
}

std::optional<RECT> DocumentLayout::borderBox(const Element& element) const
{
    litehtml::element::ptr el = layoutOf(element);
    // No box for an element that has no layout object or is hidden, nor while width_ is below
    // zero.
    if (!el || !shown(el) || width_ < 0)
        return std::nullopt;
    // The root covers at least the viewport, even when the page is shorter or narrower.
    if (el == html_->root())
        return RECT{0, 0, std::max(html_->width(), width_), std::max(html_->height(), viewportHeight_)};
    if (el->get_display() == litehtml::display_inline && el->get_children_count()) {
        // An inline element is the union of its boxes on the lines it spans.
        litehtml::position::vector boxes;
        el->get_inline_boxes(boxes);
        if (!boxes.empty()) {
            litehtml::element::ptr parent = el->parent();
            // The boxes on the lines are relative to the parent's content, so its place on the
            // page is added to each.
            litehtml::position origin = parent ? parent->get_placement() : litehtml::position();
            // Starts inside out, so the first box sets all four sides.
            RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            for (const auto& b : boxes) {
                auto x = [&](int at) { return withinInt(static_cast<long long>(origin.x) + at); };
                auto y = [&](int at) { return withinInt(static_cast<long long>(origin.y) + at); };
                r.left = std::min<LONG>(r.left, x(b.x));
                r.top = std::min<LONG>(r.top, y(b.y));
                r.right = std::max<LONG>(r.right, x(rightOf(b)));
                r.bottom = std::max<LONG>(r.bottom, y(bottomOf(b)));
            }
            return r;
        }
    }
    // Reached also by an inline element that has no boxes on any line; its own placement is used
    // then.
    litehtml::position p = borderBoxOf(*el);
    return RECT{p.x, p.y, rightOf(p), bottomOf(p)};
}

std::optional<RECT> DocumentLayout::paddingBox(const Element& element) const
{
    auto box = borderBox(element);
    litehtml::element::ptr el = layoutOf(element);
    if (!box || !el)
        return box;
    // The root keeps the full box, with no borders taken off.
    if (el == html_->root())
        return box;
    litehtml::margins border = el->get_borders();
    return RECT{withinInt(static_cast<long long>(box->left) + border.left),
                withinInt(static_cast<long long>(box->top) + border.top),
                withinInt(static_cast<long long>(box->right) - border.right),
                withinInt(static_cast<long long>(box->bottom) - border.bottom)};
}

Element* DocumentLayout::offsetParent(const Element& element) const
{
    // Neither the body nor the root has an offset parent.
    if (!document_ || &element == document_->body() || element.is("html"))
        return nullptr;
    for (Element* a = element.parentElement(); a; a = a->parentElement()) {
        if (a == document_->body() || a->is("html"))
            return document_->body();
        // Cells and tables count even when they are not positioned; of other elements only
        // positioned ones do, and the body is the last resort.
        if (a->is("td") || a->is("th") || a->is("table"))
            return a;
        if (auto el = layoutOf(*a); el && el->is_positioned())
            return a;
    }
    return document_->body();
}

Element* DocumentLayout::elementAt(int x, int y) const
{
    if (!html_)
        return nullptr;
    // The last element in document order whose box holds the point is the innermost, or the
    // one drawn over the others. Inline elements count by their words, which stand for the
    // element they are in.
    const litehtml::element* hit = nullptr;
    // A stack of its own instead of recursion, so a deeply nested page cannot exhaust the
    // thread's.
    std::vector<const litehtml::element*> stack{html_->root().get()};
    while (!stack.empty()) {
        const litehtml::element* el = stack.back();
        stack.pop_back();
        if (el->get_display() == litehtml::display_none)
            continue;
        size_t n = el->get_children_count();
        bool inlineParent = el->get_display() == litehtml::display_inline && n > 0;
        // Each child is tested even if its parent's box misses the point, because content may
        // stick out of its parent.
        if (!inlineParent && holds(borderBoxOf(*el), x, y))
            hit = el;
        // Pushed in reverse, so the first child comes off first and the walk keeps document order,
        // on which "last hit wins" depends.
        for (size_t i = n; i-- > 0;)
            stack.push_back(el->get_child(static_cast<int>(i)).get());
    }
    return elementOf(hit);
}

std::vector<std::pair<int, int>> DocumentLayout::lineExtents() const
{
    std::vector<std::pair<int, int>> extents;
    if (!html_)
        return extents;
    std::vector<litehtml::element::ptr> stack{html_->root()};
    while (!stack.empty()) {
        auto el = stack.back();
        stack.pop_back();
        if (el->get_display() == litehtml::display_none)
            continue;
        size_t n = el->get_children_count();
        // Words, pictures and fields count as they are; everything else is represented by what it
        // contains.
        bool leaf = n == 0 || el->is_replaced() || dynamic_cast<FieldBox*>(el.get());
        if (leaf) {
            litehtml::position p = el->get_placement();
            // Boxes without height cover no line and are left out.
            if (p.height > 0)
                extents.emplace_back(p.y, bottomOf(p));
            continue;
        }
        // The last child comes off the stack first, so the pairs are not in document order, and
        // they may overlap.
        for (size_t i = 0; i < n; ++i)
            stack.push_back(el->get_child(static_cast<int>(i)));
    }
    return extents;
}

}  // namespace platform::browser
