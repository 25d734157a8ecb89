#pragma once
// The page's elements as litehtml lays them out, each of the class litehtml would give its tag,
// answering its style properties from its own style (the page's sheets, attributes and style
// attribute), then from its tag's share of the default style sheet, which all elements of a tag
// share instead of each holding a copy, then from its parent where the property is inherited.
// Elements that litehtml would give the same style values share the work of styling them.

#include <algorithm>
#include <cstdint>
#include <litehtml/litehtml.h>
// After litehtml.h, which it needs first.
#include <litehtml/el_image.h>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::browser {

// What the default style sheets hold for one tag: the properties the first gives every element
// of the tag, and whether the second (the rules in context) has a rule that may apply to it.
class TagStyle {
public:
    // `style`: the tag's share of the first sheet, or null; `skipped`: the second sheet when none
    // of its rules ends in the tag.
    TagStyle(const litehtml::style* style, const litehtml::css* skipped);
    // The property `name` (of `length` characters); null when the sheet does not give it.
    const char* find(const char* name, size_t length) const;
    bool skips(const litehtml::css& sheet) const { return &sheet == skipped_; }

private:
    std::vector<std::pair<std::string, std::string>> properties_;
    // Bit n set when a property's name has n characters (names of 64 or more share bit 63).
    std::uint64_t lengths_ = 0;
    const litehtml::css* skipped_;
};

// Styling turns each element's properties into values (lengths, colours, its font): the values
// depend on nothing but the element's class, its tag's share of the default style, its own style
// and its parent's values. Elements alike in all of these are of one kind: while a pass lives on
// the thread (one call that styles a subtree), the first element of a kind is styled by litehtml
// and the others copy its values. Each element keeps the number of its kind, which its
// children's kinds are made of; numbers are never given twice.
class StyleSharing {
public:
    StyleSharing();
    ~StyleSharing();
    StyleSharing(const StyleSharing&) = delete;
    StyleSharing& operator=(const StyleSharing&) = delete;

    // The pass on this thread; null outside one, or while sharing is off.
    static StyleSharing* current();
    // Off, every element is styled by litehtml (to compare the two).
    static void setEnabled(bool enabled);
    // The elements that copied their values so far, in all passes.
    static long long copies();
    static std::uint64_t freshKind();

    struct Kind {
        std::uint64_t number;
        const void* first;  // the element styled for the kind
    };
    // Never the same for two passes.
    std::uint64_t serial() const { return serial_; }
    // The kind an element described by `key` is of; a new kind, first styled by `element`, when
    // no element of this pass was described so.
    Kind kindOf(std::string&& key, const void* element);

private:
    std::unordered_map<std::string, Kind> kinds_;
    StyleSharing* outer_;
    std::uint64_t serial_;
};

// The work of matching a page's style rules against its elements, bounded. A rule that relates
// an element to its siblings or ancestors is matched by walking them, so its work grows with the
// square of a long row of siblings, or a power of the nesting. While a pass lives on the thread
// (one call that styles a subtree), each step of matching counts against the rule being matched
// (a rule or a part of it tried on an element; kSiblingsPerStep siblings walked past to find an
// element's place in its row): a rule that reaches kMaxRuleSteps matches nothing more in the
// pass, and once the pass reaches its steps (what is left of its page's share, LayoutBudget) no
// rule does. What was left out is counted for the host to show.
class MatchingBudget {
public:
    static constexpr long long kMaxRuleSteps = 2'000'000;
    static constexpr long long kSiblingsPerStep = 16;

    MatchingBudget(long long ruleSteps, long long passSteps);
    ~MatchingBudget();
    MatchingBudget(const MatchingBudget&) = delete;
    MatchingBudget& operator=(const MatchingBudget&) = delete;

    // The pass on this thread; null outside one.
    static MatchingBudget* current();

    // Matching `rule` against an element starts (the outermost match; the matches of its parts
    // within it count against it too) or ends.
    void beginRule(const litehtml::css_selector* rule);
    void endRule()
    {
        rule_ = nullptr;
        ruleLeft_ = nullptr;
    }
    bool insideRule() const { return rule_ != nullptr; }
    // Takes steps for the rule being matched; false once its share or the pass's is spent.
    bool spend(long long steps);
    bool spent() const { return passLeft_ <= 0 || (ruleLeft_ && *ruleLeft_ <= 0); }

    // The rules that used up their share, and whether the pass's share ran out.
    int rulesLeftOut() const { return rulesLeftOut_; }
    bool passCut() const { return passLeft_ <= 0; }
    // The steps the pass took, within its share.
    long long stepsTaken() const { return std::min(passSteps_, passSteps_ - passLeft_); }

private:
    long long ruleSteps_;
    long long passSteps_;
    long long passLeft_;
    const litehtml::css_selector* rule_ = nullptr;
    long long* ruleLeft_ = nullptr;  // the share left of the rule being matched
    std::unordered_map<const litehtml::css_selector*, long long> left_;
    int rulesLeftOut_ = 0;
    MatchingBudget* outer_;
};

// What its parent asked of an element the last time it laid it out: where its margin box
// starts and the width it had.
struct RenderRequest {
    int x = 0;
    int y = 0;
    int maxWidth = 0;
    bool secondPass = false;
};

// What the layout tells an element of ours, and what the element remembers of its last layout.
class TagStyled {
public:
    void setTagStyle(const TagStyle* style) { tagStyle_ = style; }
    // The style the element's attributes give (its style attribute and HTML's presentational
    // attributes), parsed once for all elements with the same; it outweighs the style sheets
    // but for their important properties. Null for none.
    void setAttributeStyle(const litehtml::style* style) { attributeStyle_ = style; }
    // Null before the element was laid out.
    const RenderRequest* lastRender() const { return rendered_ ? &lastRender_ : nullptr; }
    // The number of the kind of style the element was last given; 0 before it was styled.
    std::uint64_t styleKind() const { return styleKind_; }

    // How far up and down the element and its content draw, in the frame its position is given
    // in (its parent's content), as the last layout placed them: painting passes over an
    // element whose content lies wholly above or below the area drawn. Unknown (nullopt) before
    // it is measured, or when anything in it is drawn where its parent does not place it (what
    // is positioned or floats).
    struct Reach {
        int top;
        int bottom;
    };
    void setReach(std::optional<Reach> reach) { reach_ = reach; }
    // How often painting passed over an element's content, in all pages.
    static long long contentPassedOver();

protected:
    ~TagStyled() = default;
    // A property of the element's attribute style or `own` (its style from the sheets), else of
    // the tag's; null when none has it.
    const char* styleProperty(const litehtml::style& own, const char* name) const;
    bool skips(const litehtml::css& sheet) const { return tagStyle_ && tagStyle_->skips(sheet); }
    // Whether the element's styles or its tag's give a property its font is made of.
    bool setsFont(const litehtml::style& own) const;
    void rendered(const RenderRequest& request)
    {
        lastRender_ = request;
        rendered_ = true;
    }
    // What decides the style values of an element of class `type` with the style `own` under
    // `parent`; empty when the parent's kind is not known.
    std::string kindKey(const std::type_info& type, const litehtml::style& own,
                        const litehtml::element* parent) const;
    void setStyleKind(std::uint64_t kind) { styleKind_ = kind; }
    // The answer to the last question for an inherited property, kept for the rest of the
    // styling pass it was asked in (styles do not change within one): an element's words each
    // ask for the same properties through all its ancestors.
    struct InheritedAnswer {
        static constexpr size_t kLongestName = 31;
        std::uint64_t pass = 0;
        char name[kLongestName + 1] = {};
        const char* value = nullptr;
    };
    mutable InheritedAnswer lastInherited_;
    // The answer kept for `name` in `pass`, if any (found: true, the value or null).
    bool keptAnswer(std::uint64_t pass, const char* name, const char*& value) const;
    void keepAnswer(std::uint64_t pass, const char* name, const char* value) const;
    // Whether the content drawn from the origin `y` (its parent's content) misses `clip`.
    bool drawsNothingIn(int y, const litehtml::position* clip) const;

private:
    const TagStyle* tagStyle_ = nullptr;
    const litehtml::style* attributeStyle_ = nullptr;
    std::uint64_t styleKind_ = 0;
    std::optional<Reach> reach_;
    RenderRequest lastRender_;
    bool rendered_ = false;
};

template <class Base>
class TagElement final : public Base, public TagStyled {
public:
    explicit TagElement(const std::shared_ptr<litehtml::document>& doc) : Base(doc) {}

    const char* get_style_property(const char* name, bool inherited,
                                   const char* def = nullptr) const override
    {
        StyleSharing* pass = inherited ? StyleSharing::current() : nullptr;
        const char* value = nullptr;
        if (pass && keptAnswer(pass->serial(), name, value))
            return value ? value : def;
        value = styleProperty(this->m_style, name);
        bool fromParent = value ? litehtml::t_strcasecmp(value, "inherit") == 0 : inherited;
        if (fromParent)
            if (litehtml::element::ptr parent = this->parent())
                value = parent->get_style_property(name, inherited, nullptr);
        if (pass)
            keepAnswer(pass->serial(), name, value);
        return value ? value : def;
    }

    int render(int x, int y, int max_width, bool second_pass = false) override
    {
        rendered({x, y, max_width, second_pass});
        return Base::render(x, y, max_width, second_pass);
    }

    // An element that gives no property of its font has its parent's (every property of a font
    // is taken from the parent when not given), without asking for them through its ancestors.
    void init_font() override
    {
        litehtml::element::ptr parent = this->parent();
        if (!parent || setsFont(this->m_style)) {
            Base::init_font();
            return;
        }
        this->m_font_size = parent->get_font_size();
        this->m_font = parent->get_font(&this->m_font_metrics);
    }

    void parse_styles(bool is_reparse = false) override
    {
        // A style attribute left to litehtml is added to the style while it is styled.
        StyleSharing* sharing = nullptr;
        if (!is_reparse && !this->get_attr("style"))
            sharing = StyleSharing::current();
        std::string key;
        if (sharing)
            key = kindKey(typeid(*this), this->m_style, this->parent().get());
        if (key.empty()) {
            setStyleKind(StyleSharing::freshKind());
            Base::parse_styles(is_reparse);
            return;
        }
        StyleSharing::Kind kind = sharing->kindOf(std::move(key), this);
        setStyleKind(kind.number);
        if (kind.first == this) {
            Base::parse_styles(is_reparse);
            return;
        }
        copyStyle(*static_cast<const TagElement*>(kind.first));
        if constexpr (std::is_same_v<Base, litehtml::el_image>)
            askForPicture();
        for (const litehtml::element::ptr& child : this->m_children)
            child->parse_styles();
    }

    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                       litehtml::draw_flag flag, int zindex) override
    {
        if (!drawsNothingIn(y, clip))
            Base::draw_children(hdc, x, y, clip, flag, zindex);
    }

    using Base::select;
    int select(const litehtml::css_selector& selector, bool apply_pseudo = true) override
    {
        MatchingBudget* budget = MatchingBudget::current();
        if (!budget)
            return Base::select(selector, apply_pseudo);
        if (budget->insideRule())
            return budget->spend(1) ? Base::select(selector, apply_pseudo)
                                    : litehtml::select_no_match;
        budget->beginRule(&selector);
        int match = budget->spend(1) ? Base::select(selector, apply_pseudo)
                                     : litehtml::select_no_match;
        budget->endRule();
        return match;
    }

    // Finding an earlier sibling walks the children from the first.
    litehtml::element::ptr find_adjacent_sibling(const litehtml::element::ptr& el,
                                                 const litehtml::css_selector& selector,
                                                 bool apply_pseudo = true,
                                                 bool* is_pseudo = nullptr) override
    {
        if (!mayWalkChildrenTo(el))
            return nullptr;
        return Base::find_adjacent_sibling(el, selector, apply_pseudo, is_pseudo);
    }
    litehtml::element::ptr find_sibling(const litehtml::element::ptr& el,
                                        const litehtml::css_selector& selector,
                                        bool apply_pseudo = true,
                                        bool* is_pseudo = nullptr) override
    {
        if (!mayWalkChildrenTo(el))
            return nullptr;
        return Base::find_sibling(el, selector, apply_pseudo, is_pseudo);
    }

    void apply_stylesheet(const litehtml::css& sheet) override
    {
        // Past the pass's share no rule matches: the rules need not be tried on the elements.
        if (MatchingBudget* budget = MatchingBudget::current(); budget && budget->passCut())
            return;
        if (!skips(sheet)) {
            Base::apply_stylesheet(sheet);
            return;
        }
        for (const litehtml::element::ptr& child : this->m_children)
            child->apply_stylesheet(sheet);
    }

private:
    // Takes the steps of walking the children up to `el` (the elements a sibling combinator
    // passes over, each of them tried against the rule's part on top).
    bool mayWalkChildrenTo(const litehtml::element::ptr& el) const
    {
        MatchingBudget* budget = MatchingBudget::current();
        if (!budget)
            return true;
        if (budget->spent())
            return false;
        const auto at = std::find(this->m_children.begin(), this->m_children.end(), el);
        return budget->spend(1 + (at - this->m_children.begin()) / MatchingBudget::kSiblingsPerStep);
    }

    // What a picture's styling asks of the page's container: its picture, which needs only
    // drawing when it arrives if the element gives both its sides.
    void askForPicture()
    {
        const char* src = this->get_attr("src");
        if (src && *src)
            this->get_document()->container()->load_image(
                src, nullptr, !this->m_css_width.is_predefined() && !this->m_css_height.is_predefined());
    }

    // Every value styling gives an element (what it asks of the page's container, a background
    // or a list picture, the first of the kind asked already).
    void copyStyle(const TagElement& from)
    {
        this->m_vertical_align = from.m_vertical_align;
        this->m_text_align = from.m_text_align;
        this->m_display = from.m_display;
        this->m_list_style_type = from.m_list_style_type;
        this->m_list_style_position = from.m_list_style_position;
        this->m_white_space = from.m_white_space;
        this->m_float = from.m_float;
        this->m_clear = from.m_clear;
        this->m_bg = from.m_bg;
        this->m_el_position = from.m_el_position;
        this->m_line_height = from.m_line_height;
        this->m_lh_predefined = from.m_lh_predefined;
        this->m_font = from.m_font;
        this->m_font_size = from.m_font_size;
        this->m_font_metrics = from.m_font_metrics;
        this->m_css_margins = from.m_css_margins;
        this->m_css_padding = from.m_css_padding;
        this->m_css_borders = from.m_css_borders;
        this->m_css_width = from.m_css_width;
        this->m_css_height = from.m_css_height;
        this->m_css_min_width = from.m_css_min_width;
        this->m_css_min_height = from.m_css_min_height;
        this->m_css_max_width = from.m_css_max_width;
        this->m_css_max_height = from.m_css_max_height;
        this->m_css_offsets = from.m_css_offsets;
        this->m_css_text_indent = from.m_css_text_indent;
        this->m_overflow = from.m_overflow;
        this->m_visibility = from.m_visibility;
        this->m_z_index = from.m_z_index;
        this->m_box_sizing = from.m_box_sizing;
        this->m_css_border_spacing_x = from.m_css_border_spacing_x;
        this->m_css_border_spacing_y = from.m_css_border_spacing_y;
        this->m_border_spacing_x = from.m_border_spacing_x;
        this->m_border_spacing_y = from.m_border_spacing_y;
        this->m_border_collapse = from.m_border_collapse;
        this->m_margins = from.m_margins;
        this->m_padding = from.m_padding;
        this->m_borders = from.m_borders;
    }
};

// An element of the class litehtml gives the tag.
litehtml::element::ptr createTagElement(const char* tag,
                                        const std::shared_ptr<litehtml::document>& doc);

}  // namespace platform::browser
