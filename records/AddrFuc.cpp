#include "AddrFuc.h"

#include <QStringList>

#include "framework/General.h"

namespace {
constexpr int kPosCodLength = 5;
constexpr int kDistrictAfterRepeat = 30;

bool NumericAt(const QString& s, qsizetype i) { return IsNumericText(s.mid(i, 1)); }

// A whole postcode: a word of at least five digits (or ".").
bool PostcodeWord(const QString& word) { return word.size() >= kPosCodLength && IsNumericText(word); }

// A line that begins with a digit continues a number the line before ends with - unless it
// begins with a whole postcode of its own.
bool ContinuesNumber(const QString& before, const QString& line) {
  return NumericAt(before, before.size() - 1) && NumericAt(line, 0) && !PostcodeWord(line.section(u' ', 0, 0));
}

QString JoinLines(const QStringList& lines) {
  QString joined;
  for (const QString& line : lines) {
    if (line.isEmpty()) continue;
    if (!joined.isEmpty() && !ContinuesNumber(joined, line)) joined += u' ';
    joined += line;
  }
  return joined;
}

// Cuts the next line off `rest` (trimmed): up to its last blank or comma within the width, the
// whole of a short rest with a blank after it, or the first 35 characters of a longer run.
QString CutLine(QString& rest) {
  if (rest.isEmpty()) return {};
  QString line;
  if (rest.size() < kAddrLineWidth) {
    line = rest + u' ';
    rest.clear();
    return line;
  }
  qsizetype cut = -1;
  for (qsizetype i = kAddrLineWidth - 1; i >= 0 && cut < 0; --i)
    if (rest[i] == u' ' || rest[i] == u',') cut = i;
  const qsizetype length = cut < 0 ? kAddrLineWidth : cut + 1;
  line = rest.left(length);
  rest = rest.mid(length).trimmed();
  return line;
}
}  // namespace

TSplitAddress SplitAddress(const QString& addr1, const QString& addr2, const QString& addr3, const QString& district,
                           const QString& posCod) {
  TSplitAddress r;
  r.District = district.trimmed();
  r.PosCod = posCod.trimmed();
  const QString joined = JoinLines({addr1.trimmed(), addr2.trimmed(), addr3.trimmed()});
  QString address = joined;
  if (r.PosCod.isEmpty()) {
    for (qsizetype start = 0; start < joined.size();) {
      if (joined[start] == u' ') {
        ++start;
        continue;
      }
      qsizetype end = joined.indexOf(u' ', start);
      if (end < 0) end = joined.size();
      const QString token = joined.mid(start, end - start);
      if (PostcodeWord(token)) {
        r.PosCod = token.size() == kPosCodLength ? token : token.mid(token.size() - kPosCodLength - 1, kPosCodLength);
        QString after = joined.mid(end);
        if (const qsizetype again = after.indexOf(r.PosCod); again >= 0)
          after = after.mid(again + kPosCodLength + 1, kDistrictAfterRepeat);
        after = after.trimmed();
        if (!after.isEmpty()) r.District = after;
        address = joined.left(start).trimmed();
        break;
      }
      start = end;
    }
  }
  QString rest = address;
  r.Line1 = CutLine(rest);
  r.Line2 = CutLine(rest);
  r.Line3 = rest;
  return r;
}

std::optional<QString> CleanIcTel(const QString& value) {
  const bool blank = value.contains(u' ');
  if (!blank && !value.contains(u'-')) return std::nullopt;
  QString clean = value;
  clean.remove(u' ');
  clean.remove(u'-');
  if (blank) clean.remove(QChar(0xFF0D));
  return clean;
}
