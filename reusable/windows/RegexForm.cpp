/*
 * Checks the edit fields of a dialog against rules kept in string resources and shows hints beside
 * them. attach reads the rules, hooks the controls and subclasses the dialog, so it comes first.
 * exchange moves text between the controls and the fields' values, and checkAll judges the stored
 * values without reading the controls again. Meanwhile handle watches the dialog's notifications,
 * to show and hide hints and to check a field when focus leaves it. Each field's state carries the
 * latest result to invalidFields and messageText.
 */
#include "reusable/windows/RegexForm.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/framework/WinApp.h"
#include "platform/os/StringTable.h"

namespace BRReusable::MFCHelpers {

namespace {

std::vector<std::string> split(const std::string& text, char separator)
{
    // There is always at least one part, so callers may read parts[0]: an empty text gives one
    // empty part, and a,,b gives a, an empty part and b.
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string loadText(UINT id)
{
    char buffer[4096] = {};
    const int length = LoadStringA(AfxGetResourceHandle(), id, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? length : 0);
}

std::string line(const std::vector<std::string>& lines, std::size_t index)
{
    // Resources may leave out trailing lines; they read as empty.
    return index < lines.size() ? lines[index] : std::string();
}

bool isOptionsText(const std::string& text)
{
    return text.rfind("rgx:", 0) == 0;
}

std::string trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

boost::regex compile(const std::string& text, UINT syntaxFlags)
{
    return boost::regex(text, syntaxFlags ? static_cast<boost::regex::flag_type>(syntaxFlags)
                                          : boost::regex::flag_type(boost::regex::perl));
}

const FieldSpec& emptyField()
{
    static const FieldSpec empty;
    return empty;
}

}  // namespace

// Refuses typed characters in which the key pattern finds nothing; deletes itself with its
// control.
class RegexForm::EditHook : public Subclasser {
public:
    explicit EditHook(std::shared_ptr<const boost::regex> keys) : keys_(std::move(keys)) {}

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Backspace and other control characters are not printable and pass; the limit of 256
        // keeps the argument in the range isprint accepts.
        if (message == WM_CHAR && wParam < 256 && std::isprint(static_cast<int>(wParam))) {
            const std::string key(1, static_cast<char>(wParam));
            if (!boost::regex_search(key, *keys_)) {
                MessageBeep(MB_OK);
                return 0;
            }
        }
        if (message == WM_DESTROY) {
            // The base handler runs first because it still needs this object; no member may be
            // touched after the delete.
            Subclasser::handle(message, wParam, lParam);
            delete this;
            return 0;
        }
        return Subclasser::handle(message, wParam, lParam);
    }

private:
    std::shared_ptr<const boost::regex> keys_;
};

RegexForm::RegexForm() = default;

RegexForm::~RegexForm()
{
    Subclasser::attach(nullptr);
}

void RegexForm::attach(const FieldDescriptor* descriptors, CWnd* dialog, UINT formStringId,
                       UINT checkMessage)
{
    dialog_ = dialog;
    checkMessage_ = checkMessage;
    const auto form = split(loadText(formStringId), '\n');
    formatLine_ = line(form, 0);
    requiredText_ = line(form, 1);
    hintFormat_ = line(form, 2);
    defaultMessage_ = line(form, 3);

    // Collected in locals, so a pattern that boost rejects with an exception leaves fields_ as it
    // was and no control hooked.
    std::vector<FieldSpec> fields;
    std::vector<std::pair<UINT, std::shared_ptr<const boost::regex>>> keyPatterns;
    for (const FieldDescriptor* d = descriptors; d && d->controlId != 0; ++d) {
        FieldSpec field;
        field.controlId = d->controlId;
        field.flags = d->flags;
        field.hintOffset = d->hintOffset;
        field.syntaxFlags = d->syntaxFlags;
        // The control's id is also the id of its string, whose lines are name, pattern, key
        // pattern, hint and message, in that order.
        const auto lines = split(loadText(d->controlId), '\n');
        field.name = line(lines, 0);
        field.patternText = line(lines, 1);
        // An options text is compiled as well: checkField looks at the options only when a pattern
        // exists.
        if (!field.patternText.empty())
            field.pattern = std::make_shared<const boost::regex>(
                compile(field.patternText, d->syntaxFlags));
        const std::string keys = line(lines, 2);
        if (!keys.empty())
            keyPatterns.emplace_back(d->controlId, std::make_shared<const boost::regex>(
                                                       compile(keys, d->syntaxFlags)));
        field.hint = line(lines, 3);
        // The field's own message wins, then one made from the hint, then the default. The format
        // "Enter %s" and the hint "a year" give "Enter a year".
        if (lines.size() > 4 && !lines[4].empty()) {
            field.message = lines[4];
        } else if (!field.hint.empty()) {
            char text[1024];
            std::snprintf(text, sizeof text, hintFormat_.empty() ? "%s" : hintFormat_.c_str(),
                          field.hint.c_str());
            field.message = text;
        } else {
            field.message = defaultMessage_.empty() ? "Bad Value" : defaultMessage_;
        }
        // Added after the message was built, so the note shows in the popup but not in the
        // message.
        if (field.required())
            field.hint += " (" + requiredText_ + ")";
        fields.push_back(std::move(field));
    }
    fields_ = std::move(fields);

    HWND window = dialog ? dialog->m_hWnd : nullptr;
    for (FieldSpec& field : fields_)
        applyOptions(field, true);
    for (auto& [id, keys] : keyPatterns) {
        if (HWND control = GetDlgItem(window, static_cast<int>(id)))
            (new EditHook(keys))->attach(control);
    }
    if (window && !popup_.m_hWnd)
        popup_.create(0, 0, dialog, 0);
    Subclasser::attach(window);
}

// Works in two modes: while attaching, only maxchars acts, by limiting the control; while
// checking, only minmax acts, by setting the state.
void RegexForm::applyOptions(FieldSpec& field, bool attaching)
{
    if (!isOptionsText(field.patternText))
        return;
    if (!attaching)
        field.state = kFieldValid;
    // rgx:maxchars:3,minmax:int:1:99 splits into maxchars:3 and minmax:int:1:99; the value 150
    // lies above 99 and becomes kFieldBad, while 1 and 99 themselves pass.
    for (const std::string& option : split(field.patternText.substr(4), ',')) {
        const auto parts = split(option, ':');
        if (parts[0] == "maxchars" && parts.size() >= 2) {
            if (attaching && dialog_)
                if (HWND control = GetDlgItem(dialog_->m_hWnd, static_cast<int>(field.controlId)))
                    SendMessageA(control, EM_LIMITTEXT, std::strtoul(parts[1].c_str(), nullptr, 10),
                                 0);
        } else if (parts[0] == "minmax" && parts.size() >= 4 && !attaching) {
            bool inside = true;
            if (parts[1] == "int") {
                const long value = std::strtol(field.value.c_str(), nullptr, 10);
                inside = value >= std::strtol(parts[2].c_str(), nullptr, 10) &&
                         value <= std::strtol(parts[3].c_str(), nullptr, 10);
            } else if (parts[1] == "double") {
                const double value = std::strtod(field.value.c_str(), nullptr);
                inside = value >= std::strtod(parts[2].c_str(), nullptr) &&
                         value <= std::strtod(parts[3].c_str(), nullptr);
            } else {
                continue;
            }
            field.state = inside ? kFieldValid : kFieldBad;
        }
    }
}

void RegexForm::exchange(CDataExchange* dx)
{
    for (FieldSpec& field : fields_) {
        DDX_Text(dx, static_cast<int>(field.controlId), field.value);
        // Trimming after the transfer makes a field of blanks count as empty in checkField, unless
        // kFieldKeepBlanks is set.
        if (!(field.flags & kFieldKeepBlanks))
            field.value = trim(field.value);
    }
}

int RegexForm::checkField(FieldSpec& field)
{
    field.state = kFieldValid;
    // An empty value is not matched against the pattern: it is missing when required and otherwise
    // valid so far.
    if (field.value.empty()) {
        if (field.required())
            field.state = kFieldMissing;
    } else if (field.pattern) {
        // regex_match has to cover the whole value, unlike the search used for single keys.
        if (isOptionsText(field.patternText))
            applyOptions(field, false);
        else if (!boost::regex_match(field.value, *field.pattern))
            field.state = kFieldBad;
    }
    // The dialog is asked only about values that passed so far. It gets a pointer to the value
    // itself and its answer is needed at once, so the message is sent, not posted.
    if (field.state == kFieldValid && (field.flags & kFieldAskDialog) && dialog_ &&
        dialog_->m_hWnd) {
        const LRESULT answer =
            SendMessageA(dialog_->m_hWnd, checkMessage_, MAKEWPARAM(field.controlId, 1),
                         reinterpret_cast<LPARAM>(&field.value));
        // The low word replaces the state and anything above it cancels: 0x10002 gives state 2 and
        // sets cancelled_.
        field.state = static_cast<int>(LOWORD(answer));
        if (static_cast<unsigned long>(answer) > 0xFFFF)
            cancelled_ = true;
    }
    return field.state;
}

int RegexForm::checkAll()
{
    int invalid = 0;
    for (FieldSpec& field : fields_) {
        if (checkField(field) == kFieldValid)
            continue;
        if (cancelled_) {
            // Cleared so that the next check starts afresh. The -1 sets a cancelled check apart
            // from a count of invalid fields; the fields after this one are not checked.
            cancelled_ = false;
            hideHint();
            return -1;
        }
        ++invalid;
    }
    hideHint();
    return invalid;
}

std::vector<UINT> RegexForm::invalidFields() const
{
    std::vector<UINT> ids;
    for (const FieldSpec& field : fields_)
        if (field.state != kFieldValid)
            ids.push_back(field.controlId);
    return ids;
}

FieldSpec* RegexForm::find(UINT controlId)
{
    for (FieldSpec& field : fields_)
        if (field.controlId == controlId)
            return &field;
    return nullptr;
}

const FieldSpec& RegexForm::fieldSpec(UINT controlId) const
{
    for (const FieldSpec& field : fields_)
        if (field.controlId == controlId)
            return field;
    return emptyField();
}

void RegexForm::setFieldText(UINT controlId, const std::string& text)
{
    if (FieldSpec* field = find(controlId))
        field->value = text;
}

std::string RegexForm::messageText(const FieldSpec& field) const
{
    if (field.state == kFieldMissing)
        return requiredText_;
    if (field.state == kFieldBad || field.state == 3)
        return field.message;
    return {};
}

void RegexForm::reportInvalid(const FieldSpec& field, bool beep, bool focus)
{
    if (beep)
        MessageBeep(MB_ICONWARNING);
    if (focus && dialog_) {
        if (HWND control = GetDlgItem(dialog_->m_hWnd, static_cast<int>(field.controlId))) {
            ::SetFocus(control);
            // Selecting the whole text lets the next typed character replace it.
            SendMessageA(control, EM_SETSEL, 0, -1);
            SendMessageA(control, EM_SCROLLCARET, 0, 0);
        }
    }
}

void RegexForm::showHint(const FieldSpec& field)
{
    if (field.hint.empty() || !popup_.m_hWnd || !dialog_)
        return;
    HWND control = GetDlgItem(dialog_->m_hWnd, static_cast<int>(field.controlId));
    if (!control)
        return;
    RECT rect{};
    GetWindowRect(control, &rect);
    // A control from 100 to 180 with hintOffset 5 gives a shift of 85, so the popup starts at 185,
    // right of the control.
    const int shift = (rect.right - rect.left) + field.hintOffset;
    ::SetWindowPos(popup_.m_hWnd, nullptr, rect.left + shift, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Set after the window was sized: the popup then fits its width to the text and keeps the
    // control's height.
    popup_.SetWindowText(field.hint.c_str());
    popup_.show(hintDelay, hintDuration);
}

void RegexForm::hideHint()
{
    popup_.hide();
}

LRESULT RegexForm::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        if (FieldSpec* field = find(LOWORD(wParam))) {
            switch (HIWORD(wParam)) {
            case EN_SETFOCUS:
                if (showHintOnFocus)
                    showHint(*field);
                break;
            case EN_KILLFOCUS:
                hideHint();
                if (field->flags & kFieldCheckOnKillFocus) {
                    char text[4096] = {};
                    const int length = GetWindowTextA(reinterpret_cast<HWND>(lParam), text,
                                                      sizeof text);
                    field->value.assign(text, length > 0 ? length : 0);
                    const int state = checkField(*field);
                    // An empty required field is not reported here, so the user can leave it and
                    // come back; checkAll still counts it.
                    if (state != kFieldValid && state != kFieldMissing)
                        reportInvalid(*field, true, true);
                }
                break;
            case EN_CHANGE:
                // An edit withdraws the old verdict until the next check.
                if (field->state != kFieldValid)
                    field->state = kFieldValid;
                break;
            default:
                break;
            }
        }
    } else if (message == WM_MOVE) {
        // The popup is a window of its own and does not move with the dialog, so it is hidden and
        // placed anew.
        hideHint();
        // The parent test rules out a control of another window that has the same id.
        if (FieldSpec* field = find(static_cast<UINT>(GetDlgCtrlID(::GetFocus()))))
            if (::GetParent(::GetFocus()) == window())
                showHint(*field);
    }
    return Subclasser::handle(message, wParam, lParam);
}

}  // namespace BRReusable::MFCHelpers
