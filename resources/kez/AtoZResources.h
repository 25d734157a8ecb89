// Ids of the A-to-Z index in Kez's resource libraries: its dialog and controls, its messages,
// and the caption of exploded diagrams that stand for an information type.
#define IDD_ATOZ                        160
#define IDC_ATOZ_SEARCH                 1604
#define IDC_ATOZ_LIST                   1605
#define IDC_ATOZ_TREE                   1606

#define IDS_ATOZ_NOTHING_CHOSEN         40120
#define IDS_ATOZ_ALREADY_SHOWN          40123
#define IDS_ATOZ_UNUSABLE               40212
#define IDS_ATOZ_VEHICLE_NOT_LISTED     40300
