// Ids of the data layer's strings and help topics. The data classes register their own texts
// under these ids when the resource library has none; the resource scripts and the windows above
// the data layer use the same names. A #define header that includes nothing, so that the data
// layer may include it without reaching the shell's resources.
#define IDS_ARCHIVE_ERROR           40104
#define IDH_ARCHIVE_ERROR           3024
#define IDS_INSERT_DATA_DISC        33033
#define IDS_DISC_TOO_NEW            40161
#define IDH_DISC_TOO_NEW            3037
#define IDS_EXPLODED_VIEWS          32922
#define IDS_UNKNOWN_UNIT            40185
#define IDH_UNKNOWN_UNIT            3015
#define IDS_NO_MATCHING_VEHICLE     40190
#define IDS_ACCEPT_REPLACEMENT      40191
#define IDH_ACCEPT_REPLACEMENT      3083
