#pragma once
// What the print forms write a job with: markup laid out into the job's command string as it is
// written. A transcript, when kept, records the same text as written, with figures and page
// breaks as notes in brackets ("[figure 576x216 'Fig. 1']", "[new page]", "[heading ...]"), so
// that a print form can be read back whole.

#include <memory>
#include <string>
#include <string_view>

#include "pages/CommandString.h"

namespace kez {

class PrintJobText {
public:
    PrintJobText(CommandString& commandString, std::string* transcript)
        : commandString_(commandString), transcript_(transcript)
    {
    }

    void append(std::string_view markup)
    {
        if (transcript_)
            transcript_->append(markup);
        commandString_.append(markup);
    }
    void setHeading(std::string heading)
    {
        if (transcript_)
            *transcript_ += "[heading " + heading + "]";
        commandString_.setHeading(std::move(heading));
    }
    void newPage()
    {
        if (transcript_)
            *transcript_ += "[new page]";
        commandString_.newPage();
    }
    void addFigure(std::unique_ptr<CommandStringFigure> figure)
    {
        if (transcript_ && figure)
            *transcript_ += "[figure " + std::to_string(figure->width) + "x" +
                            std::to_string(figure->height) + " '" + figure->caption + "']";
        commandString_.addFigure(std::move(figure));
    }

    CommandString& commandString() { return commandString_; }

private:
    CommandString& commandString_;
    std::string* transcript_;
};

}  // namespace kez
