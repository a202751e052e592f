// The printers of the front end in use.
#include "seam/report.h"

void (*report_printer)(const SearchReport& report)         = nullptr;
void (*currmove_printer)(int depth, Move move, int number) = nullptr;
