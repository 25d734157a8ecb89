// Ids of Kez's resource libraries that the program asks for by number.
#define IDR_MAINFRAME              2
#define IDS_PROGRAM_NAME           32805
#define IDD_ABOUTBOX               100
#define IDD_FONT                   101
#define IDD_WAIT                   127
#define IDC_NOTICE                 250
#define IDC_VERSION                208
#define IDC_TERMS                  12911
#define IDC_FONT_HELP              1038
#define IDC_FONT_FACE              1136
#define IDC_FONT_STYLE             1137
#define IDC_FONT_SIZE              1138
#define IDC_FONT_SAMPLE            1092
#define IDS_PRODUCT_CODE           23322
#define IDS_IMAGE_WAIT             32802
#define IDS_UPDATE_AGENT_MISSING   33034
#define IDS_BROWSER_TOO_OLD        41010
#define IDS_CALCULATOR_WRONG_WINDOWS      40227
#define IDS_CALCULATOR_NEEDS_SERVICE_PACK 40228
#define IDS_PICTURE_FOLDER         42134
#define IDS_RICH_TEXT_NOT_SHOWN    40105
// Sent to an HTML control's own window, which is on no command route: it shares its number with
// ID_NAV_BACK_RELAYED of the main window without meeting it.
#define ID_HTML_STOP               372
// The main window's title bar and the bar of the pages' own controls.
#define IDW_TITLE_BAR              200
#define IDW_GUI_BAR                202
#define IDS_DATA_LOCATIONS_CHANGED 42136
#define IDS_DISC_DIALOG_FIRST      23408
#define IDS_DISC_DIALOG_SECOND     23118
#define IDC_LINK_CURSOR            820

// The application object's strings and messages.
#define IDS_VERSION                32804
#define IDS_FRAME_CLASS            32814
#define IDS_MUTEX_NAME             33002
#define IDS_ALREADY_RUNNING        33003
#define IDS_OTHER_PROGRAM_RUNNING  33005
#define IDS_GLOBAL_MUTEX_NAME      33004
#define IDS_UNEXPECTED_ERROR       33030
#define IDS_BUSY                   32801
#define IDS_ONLINE_TITLE           23311
// The events of the program's life reported to the update agent.
#define IDS_PROGRAM_START_EVENT    23330
#define IDS_NEW_VEHICLE_EVENT      23332
#define IDS_PROGRAM_END_EVENT      23333

// The application commands' strings and messages.
#define IDS_PRINTING_STATUS        32803
#define IDS_MOTD_FAILED            40114
#define IDS_NO_DB_FOR_NAVIGATOR    40117
#define IDS_NO_ANNOTATIONS         40118
#define IDS_FILE_NOT_FOUND         41013
#define IDS_NO_CHART_PROGRAM       42138
#define IDS_CHART_MISSING          42204
