#include "reports/pdf_pages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/safe_file.h"

namespace talvera {
namespace {

struct Part {
  QPDF pdf;
  std::vector<QPDFPageObjectHelper> pages;
  std::size_t taken = 0;
};

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Reads one part strictly: the printing writes well-formed files, so a
// part that would need repairing is damaged, not something to guess at.
bool ReadPart(const std::string& path, Part& part, std::string* error) {
  try {
    part.pdf.setSuppressWarnings(true);
    part.pdf.setAttemptRecovery(false);
    part.pdf.processFile(path.c_str());
    part.pages = QPDFPageDocumentHelper(part.pdf).getAllPages();
    return true;
  } catch (const std::exception&) {
    return Fail(error, path + ": unlesbar");
  }
}

// The spans must use up the pages of every part exactly.
bool SpansFit(const std::vector<std::unique_ptr<Part>>& parts, const std::vector<PdfPageSpan>& spans) {
  std::vector<std::size_t> taken(parts.size(), 0);
  for (const PdfPageSpan& span : spans) {
    if (span.part < 0 || span.part >= static_cast<int>(parts.size()) || span.pages < 0) return false;
    std::size_t p = static_cast<std::size_t>(span.part);
    taken[p] += static_cast<std::size_t>(span.pages);
    if (taken[p] > parts[p]->pages.size()) return false;
  }
  for (std::size_t p = 0; p < parts.size(); ++p)
    if (taken[p] != parts[p]->pages.size()) return false;
  return true;
}

// Gives the first part's page tree the pages in the order of the spans, as
// one flat list of kids; pages of the other parts are copied into it with
// what they use. The tree is set in one step: qpdf's page helpers take
// time in the number of pages for each page removed or added, which for a
// run of thousands of pages cost more than painting them.
void ReorderPages(std::vector<std::unique_ptr<Part>>& parts, const std::vector<PdfPageSpan>& spans) {
  QPDF& pdf = parts[0]->pdf;
  // What a page inherits from the nodes above it moves onto the page, so
  // that the flat list loses nothing.
  for (auto& part : parts) part->pdf.pushInheritedAttributesToPage();
  QPDFObjectHandle tree = pdf.getRoot().getKey("/Pages");
  std::vector<QPDFObjectHandle> kids;
  for (const PdfPageSpan& span : spans) {
    Part& part = *parts[static_cast<std::size_t>(span.part)];
    for (int k = 0; k < span.pages; ++k) {
      QPDFObjectHandle page = part.pages[part.taken++].getObjectHandle();
      if (span.part != 0) page = pdf.copyForeignObject(page);
      page.replaceKey("/Parent", tree);
      kids.push_back(page);
    }
  }
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(kids.size())));
  tree.replaceKey("/Kids", QPDFObjectHandle::newArray(kids));
  // The tree was changed without the page helpers: qpdf reads it anew.
  pdf.updateAllPagesCache();
}

// Writes the document under the output's temporary name; the page contents
// keep the compression they were painted with.
bool WriteDocument(QPDF& pdf, const std::string& path) {
  try {
    QPDFWriter writer(pdf, path.c_str());
    writer.write();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool JoinPdfParts(const std::vector<std::string>& paths, const std::vector<PdfPageSpan>& spans,
                  const std::string& output, std::string* error) {
  if (paths.empty()) return Fail(error, "keine Teile");
  std::vector<std::unique_ptr<Part>> parts;
  for (const std::string& path : paths) {
    parts.push_back(std::make_unique<Part>());
    if (!ReadPart(path, *parts.back(), error)) return false;
  }
  if (!SpansFit(parts, spans)) return Fail(error, "Seitenfolge passt nicht zu den Teilen");
  try {
    ReorderPages(parts, spans);
  } catch (const std::exception&) {
    return Fail(error, paths[0] + ": Seitenbaum unlesbar");
  }
  std::string temporary = StartWrittenFile(output, OwnFileRule::Ours());
  if (temporary.empty()) return Fail(error, output + ": kann nicht geschrieben werden");
  if (!WriteDocument(parts[0]->pdf, temporary) ||
      !PlaceWrittenFile(temporary, output, OwnFileRule::Ours())) {
    std::remove(temporary.c_str());
    return Fail(error, output + ": kann nicht geschrieben werden");
  }
  return true;
}

}  // namespace talvera
