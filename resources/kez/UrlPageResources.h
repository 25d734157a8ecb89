#pragma once
// Ids of the pages that show an address in Kez's resource libraries.
#define IDS_ADDRESS_NOT_OPENED          23340
