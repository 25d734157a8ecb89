#pragma once
// Ids of the pages that show an address in Kez's resource libraries.
#define IDS_ADDRESS_NOT_OPENED          23340
// The menu of a right click in a URL window.
#define IDR_URL_WINDOW_MENU             5992

// The online service: host parts, start-address words, and the settings' section and keys.
#define IDS_ONLINE_DOMAIN               23300
#define IDS_ONLINE_SECOND_HOST          23301
#define IDS_ONLINE_FIRST_WORD           23302
#define IDS_ONLINE_SECOND_WORD          23303
#define IDS_ONLINE_FIRST_HOST           23304
#define IDS_ONLINE_SECTION              23305
#define IDS_ONLINE_OLD_PROVIDER_KEY     23306
#define IDS_ONLINE_CUSTOM_URL_KEY       23307
#define IDS_ONLINE_FIRST_CAPTION        23309
#define IDS_ONLINE_SECOND_CAPTION       23310
#define IDS_ONLINE_PROVIDER_KEY         23313
#define IDS_ONLINE_FLEET_WORD           23314
#define IDS_ONLINE_FLEET_CAPTION        23315
#define IDS_ONLINE_FLEET_HOST           23316

// The cookies the online service reads: part numbers printed, labor time mode shown.
#define IDS_COOKIE_PART_NUMBERS         23400
#define IDS_COOKIE_PART_NUMBERS_ON      23401
#define IDS_COOKIE_PART_NUMBERS_OFF     23402
#define IDS_COOKIE_TIME_MODE            23403
#define IDS_COOKIE_TIME_MODE_0          23404
#define IDS_COOKIE_TIME_MODE_1          23405
#define IDS_COOKIE_TIME_MODE_2          23406
// Sent to the main window when the "Estimate Setup" settings changed.
#define ID_ESTIMATE_SETUP_CHANGED       23407

// The online set-up dialog and the Internet-provider dialog.
#define IDD_ONLINE_SETUP                5995
#define IDC_ONLINE_FIRST                5980
#define IDC_ONLINE_SECOND               5981
#define IDC_ONLINE_FLEET                5982
#define IDS_ONLINE_SETUP_TITLE          23308
#define IDD_ISP                         125
#define IDC_ISP_OPTION                  1232
#define IDH_ISP_DIALOG                  150000

// The URL dialog (the popup of a URL window) and the place of its browser.
#define IDD_URL_DIALOG                  128
#define IDC_URL_DIALOG_PLACE            955
#define IDC_URL_DIALOG_BROWSER          954
// The URL dialog's tool bar (its bitmap of the same id) and the commands only it has; its Setup
// button is the main window's ID_PRINT_SETUP, which chooses the printer there too.
#define IDR_URL_TOOLBAR                 9
#define ID_URL_DIALOG_CLOSE             371
// Prints the dialog's page. IDS_PRINT_IMAGE, the image window's print button and the print
// choice it starts on, has the same number, but the dialog's tool bar sends this command to the
// dialog alone; the tool bar's tip for it is that string's ("Print Image").
#define ID_URL_DIALOG_PRINT             32742
#include "MainMenuCommands.h"
// Posted by a URL window to itself when its popup closed.
#define WM_URL_POPUP_CLOSED             37430
