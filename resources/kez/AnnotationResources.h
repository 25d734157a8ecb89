// Ids of the note dialogs and their messages, read by the resource compiler and the dialogs.
#define IDD_ANNO_NAVIGATOR          118
#define IDD_ANNO_PLACE              146
#define IDD_ANNOTATE                149
#define IDD_ANNO_CHANGED            150

#define IDC_ANNO_TEXT               1071
#define IDC_ANNO_DATE               1072
#define IDC_ANNO_DELETE             1073
#define IDC_ANNO_CHANGED_ICON       1076
#define IDC_ANNO_LIST               224
#define IDC_ANNO_JUMP               222
#define IDC_ANNO_CLOSE              223

#define IDS_ANNO_CONFIRM_DELETE     40159
#define IDS_ANNO_CHOOSE_FIRST       40121
#define IDS_ANNO_PLACE_NOT_FOUND    40122
#define IDS_ANNO_NO_SEARCH_START    41003
#define IDS_ANNO_NOT_IN_INDEX       41004

#define IDH_ANNO_CONFIRM_DELETE     3018
#define IDH_ANNO_CHOOSE_FIRST       3020
#define IDH_ANNO_PLACE_NOT_FOUND    3021
#define IDH_ANNO_NO_SEARCH_START    3022
#define IDH_ANNO_NOT_IN_INDEX       3023
#define IDH_ANNO_NAVIGATOR          1011

// The image settings dialog: the view mode new image windows start in and the mouse mode.
#define IDD_IMAGE_SETTINGS          126
#define IDC_IMAGE_SIZE_FIRST        337
#define IDC_IMAGE_SIZE_FIT_WINDOW   339
#define IDC_IMAGE_SIZE_FIT_WIDTH    340
#define IDC_IMAGE_MODE_FIRST        338
#define IDC_IMAGE_MODE_PAN          341
// The stored choices' texts: the view modes in the dialog's order, then the mouse modes.
#define IDS_IMAGE_SIZE_ACTUAL       32750
#define IDS_IMAGE_SIZE_FIT_WINDOW   32751
#define IDS_IMAGE_SIZE_FIT_WIDTH    32752
#define IDS_IMAGE_MODE_ZOOM         32753
#define IDS_IMAGE_MODE_PAN          32754
#define IDS_IMAGE_TOOLBAR_FAILED    40100
#define IDH_IMAGE_TOOLBAR_FAILED    3017

// The warning for colour images on a screen of 16 colours or fewer.
#define IDD_COLOR_WARNING           14000
#define IDC_COLOR_WARNING_DONT_SHOW 14001
#define IDH_COLOR_WARNING           1100

// Placing a note: the placing dialog starts it, the main window ends it, and the windows tell the
// main window that it ended (the dialog's Cancel or Esc, a followed link).
#define ID_START_PLACING_ANNOTATION 233
#define ID_END_PLACING_ANNOTATION   234
#define ID_ANNOTATION_PLACING_ENDED 235

// The image window's tool bar (its print button is IDS_PRINT_IMAGE, the print choice it starts
// on): the mouse modes, the view modes, zooming out, the owner's previous and next image.
#define ID_IMAGE_ZOOM_MODE          32735
#define ID_IMAGE_PAN_MODE           32734
#define ID_IMAGE_ACTUAL_SIZE        32733
#define ID_IMAGE_FIT_TO_WINDOW      32731
#define ID_IMAGE_FIT_WIDTH          32728
#define ID_IMAGE_ZOOM_OUT           32729
#define ID_IMAGE_ZOOM_IN            32730
#define ID_IMAGE_PREVIOUS           32772
#define ID_IMAGE_NEXT               32773
// The pan indicators: both directions, vertical, horizontal.
#define IDB_PAN_BOTH                850
#define IDB_PAN_VERTICAL            851
#define IDB_PAN_HORIZONTAL          852
// The image window's cursors (IDC_LINK_CURSOR over a hot spot): placing a note, panning while
// the image fits the pane, panning along both axes, towards the eight directions clockwise from
// up, along one axis, and zooming (in, or no further).
#define IDC_PLACING_CURSOR          239
#define IDC_PAN_IDLE_CURSOR         800
#define IDC_PAN_BOTH_CURSOR         801
#define IDC_PAN_UP_CURSOR           802
#define IDC_PAN_UP_RIGHT_CURSOR     803
#define IDC_PAN_RIGHT_CURSOR        804
#define IDC_PAN_DOWN_RIGHT_CURSOR   805
#define IDC_PAN_DOWN_CURSOR         806
#define IDC_PAN_DOWN_LEFT_CURSOR    807
#define IDC_PAN_LEFT_CURSOR         808
#define IDC_PAN_UP_LEFT_CURSOR      809
#define IDC_PAN_VERTICAL_CURSOR     810
#define IDC_PAN_HORIZONTAL_CURSOR   811
#define IDC_ZOOM_IN_CURSOR          822
#define IDC_NO_ZOOM_CURSOR          823
