#pragma once
// Validation of a dialog's edit fields from text specifications in the string resources. Each
// field's string (its id is the control id) holds, one per line: the name, a value pattern (a
// regular expression the whole value must match, or "rgx:" options such as
// "rgx:maxchars:3,minmax:int:1:100"), a key pattern (searched in every typed character), the
// hint shown beside the field and the message for a bad value. The form's own string holds a
// format line, the text for a missing required value, the printf format that turns a hint into
// a message, and the default message.

#include <memory>
#include <string>
#include <vector>

#include <boost/regex.hpp>

#include "platform/framework/Dialog.h"
#include "reusable/windows/PopupText.h"
#include "reusable/windows/Subclasser.h"

namespace BRReusable::MFCHelpers {

// One field of a dialog; a static array of them ends with an entry whose control id is 0.
struct FieldDescriptor {
    UINT controlId;
    UINT flags;
    int hintOffset;
    UINT syntaxFlags;  // regular-expression syntax options (0: Perl)
};

inline constexpr UINT kFieldRequired = 1;
inline constexpr UINT kFieldKeepBlanks = 2;
inline constexpr UINT kFieldCheckOnKillFocus = 4;
inline constexpr UINT kFieldAskDialog = 8;

enum FieldState : int { kFieldValid = 0, kFieldMissing = 1, kFieldBad = 2 };

struct FieldSpec {
    UINT controlId = 0;
    UINT flags = 0;
    int hintOffset = 0;
    UINT syntaxFlags = 0;
    std::string name;
    std::string patternText;
    std::shared_ptr<const boost::regex> pattern;  // none when the pattern line is empty
    std::string hint;
    std::string message;
    std::string value;
    int state = kFieldValid;

    bool required() const { return (flags & kFieldRequired) != 0; }
};

class RegexForm : public Subclasser {
public:
    RegexForm();
    ~RegexForm() override;

    // Builds the fields, creates the hint window and hooks the dialog; a pattern that is not a
    // valid regular expression throws boost::regex_error and leaves the form unattached. The
    // custom check message goes to the dialog for fields with kFieldAskDialog: wParam holds the
    // control id (low word) and 1 (high word), lParam a `const std::string*` to the value; the
    // answer's low word is the field's state, an answer above 0xFFFF cancels checkAll.
    void attach(const FieldDescriptor* descriptors, CWnd* dialog, UINT formStringId,
                UINT checkMessage);
    // Exchanges every field's value with its control, trimming blanks unless kept.
    void exchange(CDataExchange* dx);
    // The number of fields that are not valid, or -1 when a custom check cancelled.
    int checkAll();
    int checkField(FieldSpec& field);
    std::vector<UINT> invalidFields() const;
    const FieldSpec& fieldSpec(UINT controlId) const;
    void setFieldText(UINT controlId, const std::string& text);
    std::string messageText(const FieldSpec& field) const;
    void reportInvalid(const FieldSpec& field, bool beep, bool focus);

    void showHint(const FieldSpec& field);
    void hideHint();
    PopupText& popup() { return popup_; }

    bool showHintOnFocus = true;
    UINT hintDelay = 250;
    UINT hintDuration = 0;

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class EditHook;
    FieldSpec* find(UINT controlId);
    void applyOptions(FieldSpec& field, bool attaching);

    CWnd* dialog_ = nullptr;
    std::string formatLine_;
    std::string requiredText_;
    std::string hintFormat_;
    std::string defaultMessage_;
    PopupText popup_;
    UINT checkMessage_ = 0;
    bool cancelled_ = false;
    std::vector<FieldSpec> fields_;
};

}  // namespace BRReusable::MFCHelpers
