// Who posted each journal record: kept beside the journal in runs, written
// with the record, and found again for every record, stornos included.
#include <map>
#include <string>
#include <vector>

#include "posting_fixture.h"

#include "recman/recman.h"

#include "core/change_log.h"
#include "core/layouts/bube.h"
#include "posting/journal_authors.h"
#include "posting/storno.h"

namespace talvera::testing {
namespace {

constexpr int S = 2;

std::string g_author;
std::string Author() { return g_author; }

class JournalAuthorsTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    ASSERT_TRUE(StartJournalAuthors());
    SetChangeAuthorSource(Author);
  }
  void TearDown() override {
    SetChangeAuthorSource(nullptr);
    PostingTest::TearDown();
  }

  // The posting number of the booking, 0 when it failed.
  long PostAs(const std::string& who, const char* voucher) {
    g_author = who;
    long number = 0;
    EXPECT_TRUE(PostRecord(Booking("050146", "Bar", voucher).Line("1200", S, "8400", S, "000000010,00").data(), {},
                           &number));
    return number;
  }

  // The author of every journal record, in the order of writing.
  std::vector<std::string> AuthorsOfTheJournal() {
    JournalAuthors authors;
    EXPECT_TRUE(ReadJournalAuthors(authors));
    std::map<long, std::string> byNumber;
    for (const auto& r : Journal()) {
      long number = layouts::GetNumber(r.data(), layouts::bube::kPostingNo);
      byNumber[number] = AuthorOf(authors, number);
    }
    std::vector<std::string> inOrder;
    for (const auto& [number, who] : byNumber) inOrder.push_back(who);
    return inOrder;
  }
};

TEST_F(JournalAuthorsTest, EachRecordNamesWhoPostedItAndRunsAreKeptOnlyWhenTheUserChanges) {
  PostAs("Anna", "K-1");
  long second = PostAs("Anna", "K-2");
  PostAs("Bruno", "K-3");
  g_author = "Carla";
  ASSERT_EQ(CancelBooking(second, ""), StornoResult::kPosted);  // the storno is Carla's record
  PostAs("Anna", "K-4");

  EXPECT_EQ(AuthorsOfTheJournal(),
            (std::vector<std::string>{"Anna", "Anna", "Bruno", "Carla", "Anna"}));
  JournalAuthors runs;
  ASSERT_TRUE(ReadJournalAuthors(runs));
  EXPECT_EQ(runs.size(), 4u) << "Anna's second posting continues her run";
}

// Books kept before the users were recorded have no file: they post as
// before, and their records have no user rather than a guessed one, until
// the file is started (with the chain) outside a posting.
TEST_F(JournalAuthorsTest, BooksWithoutTheFilePostWithoutUserUntilItIsStarted) {
  CloseAll();
  ASSERT_EQ(recman::DeleteFile(SlotPath(kSlotBunutzer)), recman::kOk);
  ASSERT_TRUE(OpenMainFiles());
  PostAs("Anna", "K-1");
  ASSERT_TRUE(StartJournalAuthors());
  PostAs("Bruno", "K-2");
  EXPECT_EQ(AuthorsOfTheJournal(), (std::vector<std::string>{"", "Bruno"}));
}

TEST_F(JournalAuthorsTest, AScriptWithoutLoginIsNamedByItsSystemUser) {
  SetChangeAuthorSource(nullptr);
  ASSERT_TRUE(Booking("050146", "Bar", "K-1").Line("1200", S, "8400", S, "000000010,00").Post());
  std::vector<std::string> authors = AuthorsOfTheJournal();
  ASSERT_EQ(authors.size(), 1u);
  EXPECT_EQ(authors[0].rfind("System-Benutzer ", 0), 0u) << authors[0];
}

}  // namespace
}  // namespace talvera::testing
