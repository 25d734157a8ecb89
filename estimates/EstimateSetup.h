#pragma once
// The shop's estimate preferences, settings section "Estimate Setup" of "kez.ini": how labor is
// totalled and printed, which labor times are shown and used, the printout's header, footer and
// subheader, and the defaults and pick lists of a new estimate's customer fields. A record is
// short-lived: each user reads the section afresh, changes values and saves.
//
// Header, footer and subheader are kept in stored form: the lines joined and ended by '|', a run
// of k '|' standing for k line breaks. Pick lists hold every entry followed by '|'.

#include <string>
#include <string_view>

namespace kez {

class EstimateSetup {
public:
    static constexpr const char* kSection = "Estimate Setup";

    // Reads the whole section; the older keys "Show Warranty Time " and "Warranty Only Time "
    // give the defaults of the two time modes.
    EstimateSetup();

    // Writes every setting, whatever the modified flag; the flag stays as it is.
    void save() const;
    bool isModified() const { return modified_; }

    int laborTotalType() const { return laborTotalType_; }
    int printPartNumbers() const { return printPartNumbers_; }
    int showTimeMode() const { return showTimeMode_; }
    int useTimeMode() const { return useTimeMode_; }
    std::string headerText() const { return headerText_; }
    int headerAlignment() const { return headerAlignment_; }
    std::string footerText() const { return footerText_; }
    int footerAlignment() const { return footerAlignment_; }
    std::string subheaderText() const { return subheaderText_; }
    int subheaderAlignment() const { return subheaderAlignment_; }
    int printDateAndTime() const { return printDateAndTime_; }
    std::string defaultCity() const { return defaultCity_; }
    std::string defaultState() const { return defaultState_; }
    std::string defaultZip() const { return defaultZip_; }
    // "Default Tech" fills the field shown as the service writer, "Default Writer" the one shown
    // as the service technician; "Service Writers" and "Service Techs" are their pick lists.
    std::string defaultTech() const { return defaultTech_; }
    std::string defaultWriter() const { return defaultWriter_; }
    int defaultLaborRate() const { return defaultLaborRate_; }  // 'A', 'B' or 'C'
    std::string cities() const { return cities_; }
    std::string states() const { return states_; }
    std::string zips() const { return zips_; }
    std::string serviceWriters() const { return serviceWriters_; }
    std::string serviceTechs() const { return serviceTechs_; }

    std::string headerEditText() const { return toEditText(headerText_); }
    std::string footerEditText() const { return toEditText(footerText_); }
    std::string subheaderEditText() const { return toEditText(subheaderText_); }

    // Each setter marks the record modified only when the value changes.
    void setLaborTotalType(int value) { change(laborTotalType_, value); }
    void setPrintPartNumbers(int value) { change(printPartNumbers_, value); }
    void setShowTimeMode(int value) { change(showTimeMode_, value); }
    void setUseTimeMode(int value) { change(useTimeMode_, value); }
    void setHeaderAlignment(int value) { change(headerAlignment_, value); }
    void setFooterAlignment(int value) { change(footerAlignment_, value); }
    void setSubheaderAlignment(int value) { change(subheaderAlignment_, value); }
    void setPrintDateAndTime(int value) { change(printDateAndTime_, value); }
    void setDefaultLaborRate(int value) { change(defaultLaborRate_, value); }
    void setDefaultCity(const std::string& value) { change(defaultCity_, value); }
    void setDefaultState(const std::string& value) { change(defaultState_, value); }
    void setDefaultZip(const std::string& value) { change(defaultZip_, value); }
    void setDefaultTech(const std::string& value) { change(defaultTech_, value); }
    void setDefaultWriter(const std::string& value) { change(defaultWriter_, value); }
    void setCities(const std::string& value) { change(cities_, value); }
    void setStates(const std::string& value) { change(states_, value); }
    void setZips(const std::string& value) { change(zips_, value); }
    void setServiceWriters(const std::string& value) { change(serviceWriters_, value); }
    void setServiceTechs(const std::string& value) { change(serviceTechs_, value); }
    // These take the text of a multi-line edit box.
    void setHeaderText(const std::string& editText) { change(headerText_, toStoredText(editText)); }
    void setFooterText(const std::string& editText) { change(footerText_, toStoredText(editText)); }
    void setSubheaderText(const std::string& editText)
    {
        change(subheaderText_, toStoredText(editText));
    }

    // The text as command-string markup for a printout; an indent or right limit of 0 leaves
    // its sequence out. The header is set in font 12 and emphasised, then font 10 again.
    void formatHeader(std::string& out, int indent, int rightLimit) const;
    void formatFooter(std::string& out, int indent, int rightLimit) const;
    void formatSubheader(std::string& out, int indent, int rightLimit) const;

    // Stored form from edit-box text (carriage returns dropped, line feeds become '|') and back
    // ('|' becomes a carriage return and a line feed).
    static std::string toStoredText(std::string_view editText);
    static std::string toEditText(std::string_view storedText);

    // Takes the next line off `remaining` and gives the number of line breaks after it.
    static std::string nextLine(std::string_view& remaining, int& breaks);

    // A long text lives in numbered pieces "<key> 1", "<key> 2", ... of at most 250 characters;
    // a piece cut short of the text's end ends with '#'. The unnumbered key holds the older form.
    static std::string readLongText(const std::string& key);
    static void writeLongText(const std::string& key, const std::string& text);

private:
    enum TextKind { HeaderKind, FooterKind, SubheaderKind };
    void formatText(std::string& out, TextKind kind, int indent, int rightLimit) const;

    template <class T>
    void change(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            modified_ = true;
        }
    }

    int laborTotalType_ = 0;
    int printPartNumbers_ = 1;
    int showTimeMode_ = 0;
    int useTimeMode_ = 0;
    std::string headerText_;
    int headerAlignment_ = 1;
    std::string footerText_;
    int footerAlignment_ = 1;
    std::string subheaderText_;
    int subheaderAlignment_ = 1;
    bool modified_ = false;
    int printDateAndTime_ = 1;
    std::string defaultCity_;
    std::string defaultState_;
    std::string defaultZip_;
    std::string defaultTech_;
    std::string defaultWriter_;
    int defaultLaborRate_ = 'A';
    std::string cities_;
    std::string states_;
    std::string zips_;
    std::string serviceWriters_;
    std::string serviceTechs_;
};

}  // namespace kez
