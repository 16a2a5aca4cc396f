// Putting PDF documents painted side by side together into one, for a run
// of reports whose pages were painted by two threads into two documents.
// The documents are read and written by qpdf; the page contents are copied
// as they are, not compressed anew.
#pragma once

#include <string>
#include <vector>

namespace talvera {

// The next `pages` pages of document `part`.
struct PdfPageSpan {
  int part = 0;
  int pages = 0;
};

// Writes the pages of `parts` into `output` in the order of `spans`; the
// first part gives the document its catalogue, information and header.
// `output` is replaced only once the joined document is complete, so it
// may be one of the parts. False, with `error` set and `output` as it was,
// when a part cannot be read or understood, the spans do not take every
// page of every part exactly, or the result cannot be written.
bool JoinPdfParts(const std::vector<std::string>& parts, const std::vector<PdfPageSpan>& spans,
                  const std::string& output, std::string* error = nullptr);

}  // namespace talvera
