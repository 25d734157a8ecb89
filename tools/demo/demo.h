// Resource ids of the demonstration program.
#define IDR_MAIN        1
#define IDB_CAR         100
#define IDS_TITLE       200
#define IDS_ABOUT       201
#define ID_FILE_REDRAW  1001
#define ID_FILE_EXIT    1002
#define ID_VIEW_FRAME   1003
#define ID_HELP_ABOUT   1004
