// Ids of the strings of the debug dialogs, Where Am I, the tip of the day, the terms dialog and
// the usage log in Kez's resource libraries, read by the resource compiler and by their classes.
#define IDS_TIPS_MISSING            40092
#define IDS_WHERE_AM_I_NOT_WRITTEN  40173
#define IDS_USAGE_LOG_NOT_PREPARED  40195
#define IDS_USAGE_LOG_NOT_WRITTEN   40196
#define IDS_NO_PRINTER              40198
#define IDS_TERMS_TITLE             12916
#define IDS_LICENSE_TITLE           12917
