// The period an evaluation covers, as every evaluation dialog offers it:
// twelve month radios (170 "Januar" .. 181 "Dezember", calendar months),
// four quarter radios (182..185, fiscal quarters), "Gesamtjahr" (186) and
// "Tagesgenau" (169) with two dates, and the year field. This part holds
// no Qt: the reading and checking of a chosen period into its first and
// last date. The radios, the "SetzeJahr" rule and the shared memory of the
// last choice are in core/period_choice.h.
#pragma once

#include "core/dialog_fields.h"
#include "core/period_choice.h"
#include "core/period_date.h"

namespace talvera {

// The selector of a radio: fiscal period 1..12, quarter 13..16, whole year
// 17, 0 for "Tagesgenau".
PeriodSelector SelectorOfRadio(int radio);

// Reads and checks the chosen period into its first and last day (DDPPYY).
// "Tagesgenau": both dates (messages 6/7/8/22), 86, 87; otherwise the year
// field (2, 8) turned into the period's dates. Then the first date must lie
// in an open fiscal year (85, 88), which selects that year's files. The
// message names the control at fault; false keeps the dialog open.
bool ReadPeriod(DialogFields& d, int radio, char* first, char* last);

}  // namespace talvera
