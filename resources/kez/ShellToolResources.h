// Ids of the strings of the debug dialogs, Where Am I, the tip of the day, the terms dialog and
// the usage log in Kez's resource libraries, read by the resource compiler and by their classes.
#define IDS_TIPS_MISSING            40092
#define IDS_WHERE_AM_I_NOT_WRITTEN  40173
#define IDS_USAGE_LOG_NOT_PREPARED  40195
#define IDS_USAGE_LOG_NOT_WRITTEN   40196
#define IDS_NO_PRINTER              40198
#define IDS_TERMS_TITLE             12916
#define IDS_LICENSE_TITLE           12917
// The tip of the day's dialog, its controls and the command that shows it.
#define IDD_TIP                     119
#define IDC_TIP_TEXT                31775
#define IDC_TIP_NEXT                31776
#define IDC_TIP_DO_NOT_SHOW         31777
#define IDC_TIP_PREVIOUS            31778
#define IDC_TIP_PRINT               31779
#define IDC_TIP_HEADER              31780
#define ID_SHOW_TIPS                32765
// The terms dialog and its controls.
#define IDD_TERMS                   12900
#define IDC_TERMS_TEXT              12913
#define IDC_TERMS_PRINT             12919
// The debug dialog's Print button, and the command that dumps the shown node's path.
#define IDC_DEBUG_PRINT             32817
#define ID_DEBUG_DUMP               210
// The debug dialog's three display choices (ids in a row), the help request
// dialog's texts and button, and Where Am I's texts, list and Print button.
#define IDC_DEBUG_CHOICE_FIRST      211
#define IDC_DEBUG_CHOICE_SECOND     212
#define IDC_DEBUG_CHOICE_THIRD      213
#define IDC_HELP_REQUEST_ID         230
#define IDC_HELP_REQUEST_COMMAND    231
#define IDC_HELP_OPEN_TOPIC         232
#define IDC_WHERE_DISC              1213
#define IDC_WHERE_VEHICLE           1214
#define IDC_WHERE_VERSION           1215
#define IDC_WHERE_PRINT             1216
#define IDC_WHERE_PATH              1217
