// The thinking-line printer of the front end in use.
#include "searcher/report.h"

void (*report_printer)(const SearchReport& report) = nullptr;
