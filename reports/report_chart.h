// The chart an evaluation offers beside its report ("&Grafik..."): the
// figures only, without Qt, so the builders that read the books can make
// it; reports/value_chart.h draws it.
#pragma once

#include <string>
#include <vector>

namespace talvera {

struct ReportChartSeries {
  std::string name;               // UTF-8
  std::vector<long long> cents;   // one per category
  bool line = false;              // a line instead of bars
};

struct ReportChart {
  std::string title;                    // UTF-8
  std::vector<std::string> categories;  // UTF-8
  std::vector<ReportChartSeries> series;
};

}  // namespace talvera
