/*
 * Holds the part of the styled elements that does not depend on their litehtml class: looking up
 * properties, sharing styled values, bounding rule matching, and choosing a class for a tag.
 * StyleSharing and MatchingBudget objects make themselves current for their thread when
 * constructed and put the outer one back when destroyed, so they nest and must end in reverse
 * order. In a sharing pass kindKey describes an element, kindOf turns that into a number, and the
 * number becomes part of the children's keys, so a parent has to be styled before its children.
 * The counters are shared by all threads.
 */
#include "platform/browser/TagElement.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_script.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>

namespace platform::browser {

namespace {

// litehtml keeps a style's parsed properties to itself; reading them through a pointer to the
// member, named where that is allowed (an explicit instantiation), saves asking for every
// property by name (which makes a string of the name) when a style has none.
const litehtml::props_map& properties(const litehtml::style& style);

template <litehtml::props_map litehtml::style::*Member>
struct PropertiesOf {
    friend const litehtml::props_map& properties(const litehtml::style& style)
    {
        return style.*Member;
    }
};
// This instantiation is what gives the function declared above its body, as the friend defined
// inside the template.
template struct PropertiesOf<&litehtml::style::m_properties>;

// Length 5 sets bit 5. Lengths from 63 up share the top bit, as a shift by 64 would be undefined;
// a set bit therefore means only that a name of that length may be present.
std::uint64_t lengthBit(size_t length)
{
    return std::uint64_t{1} << std::min<size_t>(length, 63);
}

template <class Base>
litehtml::element::ptr make(const std::shared_ptr<litehtml::document>& doc)
{
    // Scripts and style sheets are elements without a style of their own.
    if constexpr (std::is_base_of_v<litehtml::html_tag, Base>)
        return std::make_shared<TagElement<Base>>(doc);
    else
        return std::make_shared<Base>(doc);
}

}  // namespace

// Names and values are copied, so the style need not outlive this object; the skipped sheet is
// kept only as an address to compare with.
TagStyle::TagStyle(const litehtml::style* style, const litehtml::css* skipped) : skipped_(skipped)
{
    if (!style)
        return;
    for (const auto& [name, value] : properties(*style)) {
        properties_.emplace_back(name, value.m_value);
        lengths_ |= lengthBit(name.size());
    }
}

const char* TagStyle::find(const char* name, size_t length) const
{
    // With only "color" and "display" stored, bits 5 and 7 are set, and a query for "font-size",
    // length 9, ends here without comparing any string.
    if (!(lengths_ & lengthBit(length)))
        return nullptr;
    for (const auto& [key, value] : properties_)
        if (key.size() == length && std::memcmp(key.data(), name, length) == 0)
            return value.c_str();
    return nullptr;
}

namespace {

// The property `name` (of `length` characters) of `style`; null when it has none. A small style
// is searched in place, a larger one by litehtml's look-up.
const litehtml::property_value* find(const litehtml::style& style, const char* name,
                                     size_t length)
{
    constexpr size_t kSearched = 8;
    const litehtml::props_map& all = properties(style);
    if (all.size() <= kSearched) {
        for (const auto& [key, value] : all)
            if (key.size() == length && std::memcmp(key.data(), name, length) == 0)
                return &value;
        return nullptr;
    }
    // This look-up takes the name up to its NUL and ignores the length, so callers must pass a
    // terminated string.
    auto found = all.find(name);
    return found == all.end() ? nullptr : &found->second;
}

}  // namespace

const char* TagStyled::styleProperty(const litehtml::style& own, const char* name) const
{
    size_t length = std::strlen(name);
    const litehtml::property_value* mine = find(own, name, length);
    // The attribute style wins unless the sheets' value is important and its own is not. When both
    // are important, the attribute style wins again.
    if (attributeStyle_)
        if (const litehtml::property_value* given = find(*attributeStyle_, name, length))
            if (!mine || !mine->m_important || given->m_important)
                return given->m_value.c_str();
    if (mine)
        return mine->m_value.c_str();
    return tagStyle_ ? tagStyle_->find(name, length) : nullptr;
}

// A value of "inherit" counts as set too. Only when this is false does init_font take the parent's
// font as it is.
bool TagStyled::setsFont(const litehtml::style& own) const
{
    for (const char* name : {"font-size", "font-family", "font-weight", "font-style",
                             "text-decoration"})
        if (styleProperty(own, name))
            return true;
    return false;
}

namespace {

thread_local StyleSharing* currentSharing = nullptr;
std::atomic<bool> sharingEnabled{true};
std::atomic<long long> sharedCopies{0};
std::atomic<std::uint64_t> lastKind{0};

// Appends the raw bytes at a fixed width, so numbers in a key need no separator even though they
// may contain NULs.
void appendNumber(std::string& key, std::uint64_t n)
{
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
}

}  // namespace

// The outer pass is read before the body replaces it. The serial comes from the same counter as
// the kinds, so it is never 0, the pass number of an answer slot not yet used.
StyleSharing::StyleSharing() : outer_(currentSharing), serial_(freshKind())
{
    currentSharing = this;
}

StyleSharing::~StyleSharing()
{
    currentSharing = outer_;
}

StyleSharing* StyleSharing::current()
{
    // The flag guards no other data, so relaxed order is enough. Switching sharing off leaves the
    // pass registered and only hides it.
    return sharingEnabled.load(std::memory_order_relaxed) ? currentSharing : nullptr;
}

void StyleSharing::setEnabled(bool enabled)
{
    sharingEnabled = enabled;
}

long long StyleSharing::copies()
{
    return sharedCopies;
}

std::uint64_t StyleSharing::freshKind()
{
    // Counting up before returning makes the first number 1, which leaves 0 to mean "not styled
    // yet".
    return ++lastKind;
}

StyleSharing::Kind StyleSharing::kindOf(std::string&& key, const void* element)
{
    // The number 0 is a placeholder, replaced at once for a new key, so a known key uses up no
    // number. The element is kept as a bare pointer that later elements copy from, so it has to
    // live as long as the pass.
    auto [at, fresh] = kinds_.try_emplace(std::move(key), Kind{0, element});
    if (fresh)
        at->second.number = freshKind();
    else
        sharedCopies.fetch_add(1, std::memory_order_relaxed);
    return at->second;
}

namespace {

thread_local MatchingBudget* currentBudget = nullptr;

}  // namespace

MatchingBudget::MatchingBudget(long long ruleSteps, long long passSteps)
    : ruleSteps_(ruleSteps), passSteps_(passSteps), passLeft_(passSteps), outer_(currentBudget)
{
    currentBudget = this;
}

MatchingBudget::~MatchingBudget()
{
    currentBudget = outer_;
}

MatchingBudget* MatchingBudget::current()
{
    return currentBudget;
}

void MatchingBudget::beginRule(const litehtml::css_selector* rule)
{
    rule_ = rule;
    // A rule met before in this pass goes on with what it has left instead of a full share. The
    // pointer stays valid while the map grows, because rehashing does not move an unordered_map's
    // elements.
    ruleLeft_ = &left_.try_emplace(rule, ruleSteps_).first->second;
}

// The step that uses up a share is itself refused: with a share of 3, single steps give true,
// true, false.
bool MatchingBudget::spend(long long steps)
{
    if (passLeft_ <= 0 || (ruleLeft_ && *ruleLeft_ <= 0))
        return false;
    passLeft_ -= steps;
    if (ruleLeft_) {
        *ruleLeft_ -= steps;
        if (*ruleLeft_ <= 0) {
            // Counted once per rule, since later calls for it are stopped by the check at the top.
            ++rulesLeftOut_;
            return false;
        }
    }
    return passLeft_ > 0;
}

std::string TagStyled::kindKey(const std::type_info& type, const litehtml::style& own,
                               const litehtml::element* parent) const
{
    std::uint64_t parentKind = 0;
    if (parent) {
        auto* styled = dynamic_cast<const TagStyled*>(parent);
        // An empty key makes parse_styles style the element by itself under a fresh kind, as
        // nothing certain is known about the values it would inherit.
        if (!styled || !styled->styleKind_)
            return {};
        parentKind = styled->styleKind_;
    }
    std::string key;
    appendNumber(key, parentKind);
    // Both styles enter the key by address, so elements share a kind only if they point to the
    // same objects; equal contents in separate objects do not match.
    appendNumber(key, reinterpret_cast<std::uintptr_t>(tagStyle_));
    appendNumber(key, reinterpret_cast<std::uintptr_t>(attributeStyle_));
    key += type.name();
    key += '\0';
    // Names and values hold no NUL; the flag byte ends each property.
    for (const auto& [name, value] : properties(own)) {
        key += name;
        key += '\0';
        key += value.m_value;
        // The flag is part of the key because styleProperty lets an important value outweigh the
        // attribute style.
        key += value.m_important ? '\1' : '\2';
    }
    return key;
}

// True with a null value means the question was asked and nothing was found. Pass serials never
// repeat, so answers from an earlier pass lapse without being cleared.
bool TagStyled::keptAnswer(std::uint64_t pass, const char* name, const char*& value) const
{
    if (lastInherited_.pass != pass || std::strcmp(lastInherited_.name, name) != 0)
        return false;
    value = lastInherited_.value;
    return true;
}

// There is a single slot, so each kept answer replaces the one before. A name too long for it is
// just looked up again, and the value is kept as a pointer, not copied.
void TagStyled::keepAnswer(std::uint64_t pass, const char* name, const char* value) const
{
    size_t length = std::strlen(name);
    if (length > InheritedAnswer::kLongestName)
        return;
    lastInherited_.pass = pass;
    std::memcpy(lastInherited_.name, name, length + 1);
    lastInherited_.value = value;
}

namespace {
std::atomic<long long> passedOver{0};
}  // namespace

long long TagStyled::contentPassedOver()
{
    return passedOver;
}

bool TagStyled::drawsNothingIn(int y, const litehtml::position* clip) const
{
    // Without a clip or a known reach nothing can be ruled out, so the content is drawn.
    if (!clip || !reach_)
        return false;
    // Summed wide: a page may place content near int's ends.
    long long top = static_cast<long long>(y) + reach_->top;
    long long bottom = static_cast<long long>(y) + reach_->bottom;
    // Touching edges do not overlap: a reach of 10 to 20 at y 100 covers 110 to 120, so a clip
    // starting at 120 is passed over and one starting at 119 is drawn.
    if (bottom > clip->top() && top < clip->bottom())
        return false;
    passedOver.fetch_add(1, std::memory_order_relaxed);
    return true;
}

litehtml::element::ptr createTagElement(const char* tag,
                                        const std::shared_ptr<litehtml::document>& doc)
{
    using Factory = litehtml::element::ptr (*)(const std::shared_ptr<litehtml::document>&);
    static const std::pair<const char*, Factory> kClasses[] = {
        {"a", make<litehtml::el_anchor>},   {"base", make<litehtml::el_base>},
        {"body", make<litehtml::el_body>},  {"br", make<litehtml::el_break>},
        {"div", make<litehtml::el_div>},    {"font", make<litehtml::el_font>},
        {"img", make<litehtml::el_image>},  {"link", make<litehtml::el_link>},
        {"p", make<litehtml::el_para>},     {"script", make<litehtml::el_script>},
        {"style", make<litehtml::el_style>}, {"table", make<litehtml::el_table>},
        {"td", make<litehtml::el_td>},      {"th", make<litehtml::el_td>},
        {"title", make<litehtml::el_title>}, {"tr", make<litehtml::el_tr>},
    };
    // The comparison is exact, so a tag has to arrive in lower case to find its class; a tag not
    // in the table becomes a plain html_tag.
    for (const auto& [name, factory] : kClasses)
        if (std::strcmp(tag, name) == 0)
            return factory(doc);
    return make<litehtml::html_tag>(doc);
}

}  // namespace platform::browser
