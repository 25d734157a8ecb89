#pragma once
// Knobset2's form, "Set Options": two check boxes, both checked each time it opens, that switch
// estimating and maintenance with parts and labor off in the "kez.ini" beside the program.
// OK saves and the form stays; Exit ends the program. The label and the two check boxes are
// bold.

#include <string>

#include "platform/framework/Dialog.h"
#include "platform/framework/GdiWrappers.h"

namespace kez {

class KnobsetForm : public CDialog {
public:
    // `folder`: where "kez.ini" lies. A form that closes on its own after `closeAfterMs`
    // (0: only when the user closes it) is photographed as it closes when asked.
    KnobsetForm(std::string folder, unsigned closeAfterMs = 0);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    std::string folder_;
    unsigned closeAfterMs_;
    CFont boldFont_;  // the dialog's font in bold, for the label and the check boxes
};

}  // namespace kez
