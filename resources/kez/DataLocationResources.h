// Ids of the data-location windows and the folders dialog in Kez's resource libraries.
#define IDD_DEVICE_LIST             750
#define IDD_ADD_DEVICE              753
#define IDD_NEW_PATH                758
#define IDD_CONFIRM_CONNECT         761
#define IDD_DIRECTORY_PATH          145

// Bitmaps and dialogs are separate resource types, so 754 to 757 need only differ from other
// bitmap ids, not from the dialogs around them.
#define IDB_DRIVE_CDROM             754
#define IDB_DRIVE_FIXED             755
#define IDB_DRIVE_NETWORK           756
#define IDB_DRIVE_OTHER             757

#define IDC_DEVICE_LIST             1100
#define IDC_DEVICE_SEARCH           1101
#define IDC_DEVICE_ADD              1102
#define IDC_DEVICE_EDIT             1103
#define IDC_DEVICE_REMOVE           1104
#define IDC_NEW_DRIVES              1107
#define IDC_NEW_FOLDER              1108
#define IDC_EDIT_FOLDER             1109
#define IDC_CONFIRM_PATH            1113
#define IDC_UPDATE_CACHE            1116
#define IDC_CACHED                  1117
#define IDC_CONFIRM_ICON            762

// 210 and 211 are also ID_DEBUG_DUMP and IDC_DEBUG_CHOICE_FIRST; control ids need to be unique
// only within their own dialog.
#define IDC_ESTIMATE_FOLDER         210
#define IDC_ANNOTATION_FOLDER       211
#define IDC_BROWSE_ESTIMATES        1123
#define IDC_BROWSE_ANNOTATIONS      1124
// Same number as the framework's ID_HELP, so a button with this id sends the standard help
// command.
#define IDC_FOLDERS_HELP            57670

#define IDS_FOLDER_FORM             23450
// HelpTopics.h numbers the topic of the same name separately, as 3036.
#define IDS_DUPLICATE_LOCATION      40127
#define IDS_SEARCH_DRIVES           41007
#define IDS_SETTINGS_NOT_WRITTEN    41741
