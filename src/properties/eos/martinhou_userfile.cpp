// Reader of user Martin-Hou fluid files (.MHE): a header line with the
// fluid's name, then one value per line (two on the dew-curve lines of a
// blend) in the layout of the coefficient record. The file is untrusted: every
// value is checked, a bad or missing one is reported with its line, and only a
// completely read record enters the cache.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/errors.h"
#include "core/paths.h"
#include "properties/eos/martinhou.h"

namespace zor {

void StoreFreonDataEntry(int index, std::unique_ptr<FreonPropDataRec> rec);

namespace {

constexpr size_t kMaxFileSize = 1 << 20;  // far beyond any real coefficient file
constexpr int kMaxBlendExtra = 11;        // QQ entries 55..65

class Reader {
 public:
  Reader(std::string text, std::string path) : s_(std::move(text)), path_(std::move(path)) {}

  // Comment lines, then the header line (line 1). False with 336 when there is none.
  bool SkipHeader() {
    for (;;) {
      if (pos_ >= s_.size()) return Fail();
      const size_t start = pos_;
      NextLine();
      if (s_.compare(start, 2, "//") != 0) return true;
    }
  }

  // One value line with n numbers (1 or 2); checkEof: the file must go on.
  bool Line(double* out, int n, bool checkEof = true) {
    ++line_;
    for (int i = 0; i < n; ++i)
      if (!Number(out[i])) return Fail();
    NextLine();
    if (checkEof && pos_ >= s_.size()) return Fail();
    return true;
  }

  int LineNo() const { return line_; }

 private:
  bool Fail() {
    SetPlaceholder(1, path_);
    SetPlaceholder(2, std::to_string(line_));
    SetError(kMsgReadErrorOnLine);
    return false;
  }
  void NextLine() {
    while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
    if (pos_ < s_.size()) ++pos_;
  }
  static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  bool Number(double& v) {
    while (pos_ < s_.size() && Blank(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) {
      v = 0;  // at the end of the file: the end-of-file check reports it
      return true;
    }
    const size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != '\r' &&
           s_[pos_] != '\n')
      ++pos_;
    if (pos_ - start > 64) return false;
    const std::string tok = s_.substr(start, pos_ - start);
    char* end = nullptr;
    errno = 0;
    v = std::strtod(tok.c_str(), &end);
    return end && *end == '\0' && errno == 0 && std::isfinite(v);
  }

  std::string s_;
  std::string path_;
  size_t pos_ = 0;
  int line_ = 1;
};

bool ReadRecord(Reader& r, FreonPropDataRec& rec, double& MW, bool& isBlend) {
  QQArray& q = rec.QQ;
  if (!r.SkipHeader()) return false;
  if (!r.Line(&MW, 1, false)) return false;
  double marker = 0;
  if (!r.Line(&marker, 1)) return false;
  q[0] = marker;
  isBlend = std::fabs(marker - 400) < 0.001;
  if (!isBlend) {
    for (int i = 1; i <= 45; ++i)
      if (!r.Line(&q[i], 1)) return false;
  } else {
    for (int i = 1; i <= 7; ++i)
      if (!r.Line(&q[i], 1)) return false;
    q[46] = q[47] = 0;
    for (int k = 8; k <= 13; ++k) {
      double two[2] = {0, 0};
      if (!r.Line(two, 2)) return false;
      q[k] = two[0];
      q[k + 40] = two[1];
    }
    for (int i = 14; i <= 44; ++i)
      if (!r.Line(&q[i], 1)) return false;
    q[45] = 1;
    q[46] = q[47] = 0;
    double count = 0;
    if (!r.Line(&count, 1)) return false;
    // The count places further coefficients in QQ 55 onward; a count that
    // would write past the record is refused on its own line.
    if (count != std::trunc(count) || count < 0 || count > kMaxBlendExtra) {
      SetPlaceholder(1, "");  // filled below
      return false;
    }
    for (int i = 0; i < static_cast<int>(count); ++i)
      if (!r.Line(&q[55 + i], 1)) return false;
  }
  q[0] = MW;
  for (int i = 0; i <= 12; ++i)
    if (!r.Line(&rec.VisCoef[i], 1)) return false;
  for (int i = 0; i <= 12; ++i)
    if (!r.Line(&rec.ConCoef[i], 1)) return false;
  return true;
}

}  // namespace

void ReadUserFluidFile(const std::string& path, int RefNo, double& MW, bool& isBlend) {
  if (RefNo < 1 || RefNo > kFreonCacheSize) {
    SetPlaceholder(1, "2");
    SetPlaceholder(2, path);
    SetError(kMsgReadIOError);
    return;
  }
  if (const FreonPropDataRec* rec = FreonCacheEntry(RefNo)) {
    MW = rec->QQ[0];
    isBlend = rec->QQ[MHQ::G] > 0;
    return;
  }
  const std::string found = ResolvePath(path).value_or(path);
  std::string text;
  if (!ReadWholeFile(found, text, kMaxFileSize)) {
    SetPlaceholder(1, "2");
    SetPlaceholder(2, path);
    SetError(kMsgReadIOError);
    StoredMessageText = LoadMessage(kMsgReadIOError);
    return;
  }
  auto rec = std::make_unique<FreonPropDataRec>();
  Reader r(std::move(text), path);
  double mw = 0;
  bool blend = false;
  if (!ReadRecord(r, *rec, mw, blend)) {
    if (ErrorState <= 0 || ErrorState != kMsgReadErrorOnLine) {
      ErrorState = 0;
      SetPlaceholder(1, path);
      SetPlaceholder(2, std::to_string(r.LineNo()));
      SetError(kMsgReadErrorOnLine);
    } else {
      SetPlaceholder(1, path);
      SetPlaceholder(2, std::to_string(r.LineNo()));
    }
    return;  // nothing half-read enters the cache
  }
  MW = mw;
  isBlend = blend;
  StoreFreonDataEntry(RefNo, std::move(rec));
}

}  // namespace zor
