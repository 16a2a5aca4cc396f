// The returns of the year in tests/cli/month/handel_nord_jahr_2026.md:
// what talvi-cli and the screen must both hand to the portals.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace talvera::testing {

// The UStVA of every month, as the portal takes it: the Kennzahlen of the
// hand calculation's table, each month alone.
struct MonthReturn {
  int month;
  std::vector<std::string> fields;
};
inline const MonthReturn kYearReturns[] = {
    {1, {"<Kz81>500</Kz81>", "<Kz66>19.00</Kz66>", "<Kz83>76.00</Kz83>"}},
    {2, {"<Kz86>200</Kz86>", "<Kz66>9.50</Kz66>", "<Kz83>4.50</Kz83>"}},
    {3, {"<Kz81>8280</Kz81>", "<Kz86>1950</Kz86>", "<Kz89>5000</Kz89>", "<Kz61>950.00</Kz61>", "<Kz66>1747.10</Kz66>",
         "<Kz83>-37.40</Kz83>"}},
    {4, {"<Kz41>4000</Kz41>", "<Kz81>1960</Kz81>", "<Kz66>570.00</Kz66>", "<Kz83>-197.60</Kz83>"}},
    {5, {"<Kz46>2000</Kz46>", "<Kz47>380.00</Kz47>", "<Kz67>380.00</Kz67>", "<Kz66>190.00</Kz66>",
         "<Kz83>-190.00</Kz83>"}},
    {6, {"<Kz81>2000</Kz81>", "<Kz89>3000</Kz89>", "<Kz61>570.00</Kz61>", "<Kz66>190.00</Kz66>", "<Kz83>190.00</Kz83>"}},
    {7, {"<Kz86>1000</Kz86>", "<Kz66>190.00</Kz66>", "<Kz83>-120.00</Kz83>"}},
    {8, {"<Kz66>225.00</Kz66>", "<Kz83>-225.00</Kz83>"}},
    {9, {"<Kz41>2500</Kz41>", "<Kz66>190.00</Kz66>", "<Kz83>-190.00</Kz83>"}},
    {10, {"<Kz66>380.00</Kz66>", "<Kz83>-380.00</Kz83>"}},
    {11, {"<Kz81>2940</Kz81>", "<Kz66>190.00</Kz66>", "<Kz83>368.60</Kz83>"}},
    {12, {"<Kz66>190.00</Kz66>", "<Kz83>-190.00</Kz83>"}},
};

// The quarterly EC sales list: Lumière's supplies, nothing in Q1 and Q4.
inline const std::pair<const char*, const char*> kYearZmQuarters[] = {
    {"Q1", ""}, {"Q2", "FR12345678901,4000,L\r\n"}, {"Q3", "FR12345678901,2500,L\r\n"}, {"Q4", ""}};

}  // namespace talvera::testing
