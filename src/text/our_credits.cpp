// Our own credits table, with the records written at build time from assets/credits.txt.

#include "text/credits_table.h"

CreditsTable::CreditsTable() : CreditsTable(ourRecords()) {}
