// The print choices of the maintenance service-interval page in Kez's resource libraries.
#define IDS_PRINT_ALL_INTERVALS     32757
#define IDS_PRINT_CHECKED_INTERVALS 32758
