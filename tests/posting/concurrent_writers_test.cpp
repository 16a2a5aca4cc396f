// Several workstations posting on the same accounts at once, each in its
// own process for a while: every booking a writer was told is posted is in
// the journal exactly once, whole; none it was told was refused is there;
// the totals equal the journal; and the writers share the time (none posts
// more than twice as much as another). TALVERA_WRITERS_SECONDS lengthens
// the run (3 s by default, to keep the suite short).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "posting/invariants.h"
#include "posting_fixture.h"

namespace talvera::testing {
namespace {

constexpr int S = 2, D = 8, K = 4;

double RunSeconds() {
  const char* text = std::getenv("TALVERA_WRITERS_SECONDS");
  double seconds = text && *text ? std::atof(text) : 3.0;
  return seconds > 0 ? seconds : 3.0;
}

// Booking n of writer w: invoices and payments on the same Debitor,
// Kreditor, revenue, bank and tax accounts as every other writer's.
Booking Make(int writer, int n, std::string* voucher) {
  char text[16];
  std::snprintf(text, sizeof text, "W%d%06d", writer, n % 1000000);
  *voucher = text;
  char date[8];
  std::snprintf(date, sizeof date, "%02d%02d46", 1 + n % 28, 1 + n % 12);
  Booking b(date, "Parallel", text);
  switch (n % 3) {
    case 0: b.Line("10000", D, "8400", S, "000000119,00", "000000100,00", 1, 2, "19,00"); break;
    case 1: b.Line("1200", S, "10000", D, "000000119,00"); break;
    default: b.Line("3400", S, "70000", K, "000000238,00", "000000200,00", 2, 2, "19,00"); break;
  }
  return b;
}

// The writer's process: posts until the time is up and says of every
// booking "+voucher" (posted) or "-voucher" (refused) on `out`.
[[noreturn]] void Write(int writer, double seconds, int out) {
  if (!OpenMainFiles()) _exit(100);
  FILE* report = fdopen(out, "w");
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
    std::string voucher;
    Booking b = Make(writer, n, &voucher);
    bool posted = PostRecord(b.data(), {});
    std::fprintf(report, "%c%s\n", posted ? '+' : '-', voucher.c_str());
    std::fflush(report);
  }
  CloseAll();
  recman::Shutdown();
  fclose(report);
  _exit(0);
}

class ConcurrentWriters : public PostingTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConcurrentWriters, ShareTheAccountsAndLoseNothing) {
  const int writers = GetParam();
  CloseAll();
  recman::Shutdown();  // the children must not share this process's connections
  std::fflush(nullptr);
  std::vector<pid_t> pids;
  std::vector<FILE*> reports;
  for (int w = 0; w < writers; ++w) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(pipeEnds[0]);
      Write(w, RunSeconds(), pipeEnds[1]);
    }
    close(pipeEnds[1]);
    pids.push_back(pid);
    reports.push_back(fdopen(pipeEnds[0], "r"));
  }
  std::set<std::string> posted, refused;
  std::vector<int> shares(size_t(writers), 0);
  for (int w = 0; w < writers; ++w) {
    char line[64];
    while (std::fgets(line, sizeof line, reports[size_t(w)])) {
      std::string voucher(line + 1, strcspn(line + 1, "\n"));
      if (line[0] == '+') {
        EXPECT_TRUE(posted.insert(voucher).second) << "posted twice: " << voucher;
        ++shares[size_t(w)];
      } else {
        refused.insert(voucher);
      }
    }
    fclose(reports[size_t(w)]);
    int status = 0;
    waitpid(pids[size_t(w)], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << w << ": " << status;
  }
  ASSERT_TRUE(OpenMainFiles());

  // Each of these bookings has two journal records.
  std::map<std::string, int> records;
  for (const auto& r : Journal()) ++records[J(r, bube::kVoucherNo)];
  for (const std::string& voucher : posted) {
    EXPECT_EQ(records[voucher], 2) << "booking " << voucher;
    records.erase(voucher);
  }
  for (const auto& [voucher, count] : records)
    ADD_FAILURE() << "in the journal but " << (refused.count(voucher) ? "reported refused: " : "never reported: ")
                  << voucher;
  std::vector<std::string> problems;
  EXPECT_TRUE(CheckTotalsAgainstJournal(problems));
  EXPECT_TRUE(problems.empty()) << problems.front();

  int least = *std::min_element(shares.begin(), shares.end());
  int most = *std::max_element(shares.begin(), shares.end());
  EXPECT_GT(least, 0);
  EXPECT_LE(most, 2 * least) << "bookings per writer from " << least << " to " << most;
  EXPECT_LE(refused.size(), posted.size() / 20) << "refused: " << refused.size();
}

INSTANTIATE_TEST_SUITE_P(Writers, ConcurrentWriters, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "_writers";
                         });

}  // namespace
}  // namespace talvera::testing
