#pragma once
// The page's elements as litehtml lays them out, each of the class litehtml would give its tag,
// answering its style properties from its own style (the page's sheets, attributes and style
// attribute), then from its tag's share of the default style sheet, which all elements of a tag
// share instead of each holding a copy, then from its parent where the property is inherited.

#include <cstdint>
#include <litehtml/litehtml.h>
#include <memory>
#include <string>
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
    // Null before the element was laid out.
    const RenderRequest* lastRender() const { return rendered_ ? &lastRender_ : nullptr; }

protected:
    ~TagStyled() = default;
    // A property of `own` (the element's style), else of the tag's; null when neither has it.
    const char* styleProperty(const litehtml::style& own, const char* name) const;
    bool skips(const litehtml::css& sheet) const { return tagStyle_ && tagStyle_->skips(sheet); }
    // Whether `own` or the tag's style gives a property the element's font is made of.
    bool setsFont(const litehtml::style& own) const;
    void rendered(const RenderRequest& request)
    {
        lastRender_ = request;
        rendered_ = true;
    }

private:
    const TagStyle* tagStyle_ = nullptr;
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
        const char* value = styleProperty(this->m_style, name);
        bool fromParent = value ? litehtml::t_strcasecmp(value, "inherit") == 0 : inherited;
        if (fromParent)
            if (litehtml::element::ptr parent = this->parent())
                return parent->get_style_property(name, inherited, def);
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

    void apply_stylesheet(const litehtml::css& sheet) override
    {
        if (!skips(sheet)) {
            Base::apply_stylesheet(sheet);
            return;
        }
        for (const litehtml::element::ptr& child : this->m_children)
            child->apply_stylesheet(sheet);
    }
};

// An element of the class litehtml gives the tag.
litehtml::element::ptr createTagElement(const char* tag,
                                        const std::shared_ptr<litehtml::document>& doc);

}  // namespace platform::browser
