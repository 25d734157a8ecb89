// Ids of the followed-links window of the data-base features and of the commands it posts, read
// by the resource compiler and by the window and the features alike.
#define IDD_LINK_WINDOW             113
#define IDC_LINK_LIST               920
#define IDC_LINK_AUTO_SHOW          207
#define IDC_LINK_GO_TO              214
#define IDC_LINK_BACK_TO_START      212
#define IDS_LINK_AUTO_SHOW_OFF      5

#define ID_LINKS_SHOW               359
#define ID_LINKS_SHOW_FROM_MENU     1000
#define ID_LINKS_CLOSE              1001
#define ID_LINKS_GO_TO_SELECTED     1002
#define ID_LINKS_RESTORE_FIRST      366
#define ID_LINKS_CLEAR              32749
