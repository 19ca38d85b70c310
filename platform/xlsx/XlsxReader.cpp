#include "XlsxReader.h"

#include <zip.h>

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <utility>

#include "platform/core/Errors.h"
#include "platform/xlsx/CompoundFile.h"

namespace {

constexpr int SheetColumns = 16384;  // XFD, the last column a workbook can have

[[noreturn]] void Damaged(const QString& path, const QString& reason) {
  throw EQuorvelError(QStringLiteral("%1 is not a readable workbook: %2").arg(QDir::toNativeSeparators(path), reason));
}

QString NumberText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// What a cell holds beside its text: a value, a formula without its result, a date or time.
enum class CellKind { Value, NoResult, Date };

// ---- number formats --------------------------------------------------------------------------

// What a cell's number format shows a number as.
enum class Shown { Number, Date, Time, DateTime };

// From the format's number and code, the same for both kinds of workbook: the built-in date and
// time formats by number, any other by the date and time letters of its code's first section
// (quoted text, escaped characters, fills, paddings and bracketed colours or locales passed over).
Shown FormatShows(int id, const QString& code) {
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
    return Shown::Date;
  if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) return Shown::Time;
  if (id == 22) return Shown::DateTime;
  bool date = false, time = false, month = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u';') break;
    if (c == u'"') {
      const qsizetype end = code.indexOf(u'"', i + 1);
      if (end < 0) break;
      i = end;
      continue;
    }
    if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
      continue;
    }
    if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i + 1);
      if (end < 0) break;
      const QString inner = code.mid(i + 1, end - i - 1).toLower();
      // [h], [mm], [ss]: elapsed time
      if (!inner.isEmpty() && std::all_of(inner.cbegin(), inner.cend(), [](QChar k) { return k == u'h' || k == u'm' || k == u's'; }))
        time = true;
      i = end;
      continue;
    }
    switch (c.toLower().unicode()) {
      case u'd': case u'y': date = true; break;
      case u'h': case u's': time = true; break;
      case u'm': month = true; break;
      default: break;
    }
  }
  if (month && !time) date = true;  // "mmm": a month; beside hours, minutes
  return date && time ? Shown::DateTime : date ? Shown::Date : time ? Shown::Time : Shown::Number;
}

// A number as its date or time format shows it, dates as "dd/mm/yyyy". A number no date can be
// (below 0, beyond the year 9999) stays a number.
QString DateText(double v, bool date1904, Shown shown) {
  if (!(v >= 0 && v < 2958466)) return NumberText(v);
  qint64 days = qint64(std::floor(v));
  qint64 seconds = qint64(std::llround((v - double(days)) * 86400.0));
  if (seconds >= 86400) {
    ++days;
    seconds -= 86400;
  }
  QString date;
  if (date1904) date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
  else if (days == 60) date = QStringLiteral("29/02/1900");  // the day a spreadsheet counts in 1900, which had none
  else if (days == 0) date = QStringLiteral("00/01/1900");
  else date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days).toString(QStringLiteral("dd/MM/yyyy"));
  const QString time = QStringLiteral("%1:%2").arg(seconds / 3600, 2, 10, QChar(u'0')).arg(seconds / 60 % 60, 2, 10, QChar(u'0')) +
                       (seconds % 60 ? QStringLiteral(":%1").arg(seconds % 60, 2, 10, QChar(u'0')) : QString());
  switch (shown) {
    case Shown::Date: return date;
    case Shown::Time: return time;
    case Shown::DateTime: return date + u' ' + time;
    case Shown::Number: break;
  }
  return NumberText(v);
}

struct NumberCell {
  QString Value;
  CellKind Kind;
  QString Shown;  // a date's or time's text
};

// What the cell styles of a workbook show numbers as, by style number.
class CellStyles {
 public:
  void Add(Shown shown) { shown_ << shown; }
  Shown Of(int style) const { return style >= 0 && style < shown_.size() ? shown_[style] : Shown::Number; }
  bool date1904 = false;

  // A number of a cell in that style: its text, and the date or time it shows when it shows one.
  NumberCell Text(double v, int style) const {
    const Shown shown = Of(style);
    if (shown == Shown::Number || !(v >= 0 && v < 2958466)) return {NumberText(v), CellKind::Value, {}};
    return {NumberText(v), CellKind::Date, DateText(v, date1904, shown)};
  }

 private:
  QList<Shown> shown_;
};

// ---- .xlsx --------------------------------------------------------------------------------------

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

class Package {
 public:
  explicit Package(const QString& path) : path_(path) {
    int err = 0;
    zip_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
    if (!zip_) {
      if (err == ZIP_ER_OPEN || err == ZIP_ER_READ)
        throw EQuorvelError(QStringLiteral("Cannot open %1 !").arg(QDir::toNativeSeparators(path)));
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      const QString why = QString::fromUtf8(zip_error_strerror(&ze));
      zip_error_fini(&ze);
      Damaged(path, why);
    }
  }

  bool Has(const QString& name) const { return Locate(name) >= 0; }

  // The uncompressed entry, at most MaxPartSize bytes; a missing entry when required is damage.
  QByteArray Read(const QString& name) const {
    const zip_int64_t index = Locate(name);
    if (index < 0) Damaged(path_, QStringLiteral("the part %1 is missing").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_.get(), zip_uint64_t(index), 0, &st) != 0) Damaged(path_, ZipError());
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(XlsxReader::MaxPartSize))
      Damaged(path_, QStringLiteral("the part %1 is too large").arg(name));
    std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(zip_.get(), zip_uint64_t(index), 0));
    if (!f) Damaged(path_, ZipError());
    QByteArray out;
    char buf[65536];
    for (;;) {
      const zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
      if (n < 0) {
        zip_error_t* ze = zip_file_get_error(f.get());
        Damaged(path_, QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_error_strerror(ze))));
      }
      if (n == 0) break;
      if (out.size() + n > XlsxReader::MaxPartSize) Damaged(path_, QStringLiteral("the part %1 is too large").arg(name));
      out.append(buf, qsizetype(n));
    }
    return out;
  }

 private:
  zip_int64_t Locate(const QString& name) const {
    const QByteArray n = name.toUtf8();
    zip_int64_t i = zip_name_locate(zip_.get(), n.constData(), 0);
    if (i < 0) i = zip_name_locate(zip_.get(), n.constData(), ZIP_FL_NOCASE);
    return i;
  }
  QString ZipError() const { return QString::fromUtf8(zip_strerror(zip_.get())); }

  QString path_;
  std::unique_ptr<zip_t, ZipCloser> zip_;
};

void CheckXml(const QXmlStreamReader& x, const QString& path, const QString& part) {
  if (x.hasError()) Damaged(path, QStringLiteral("%1: %2").arg(part, x.errorString()));
}

// An attribute by its local name, whatever its namespace prefix.
QString Attr(const QXmlStreamReader& x, QLatin1StringView name) {
  for (const QXmlStreamAttribute& a : x.attributes())
    if (a.name() == name) return a.value().toString();
  return {};
}

// The text of the runs of a string item (<si> or <is>), phonetic runs left out. The reader stands
// on the item's start and ends on its end.
QString ItemText(QXmlStreamReader& x) {
  QString text;
  const QString item = x.name().toString();
  int phonetic = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement()) {
      if (x.name() == QLatin1StringView("rPh")) ++phonetic;
      else if (x.name() == QLatin1StringView("t") && phonetic == 0) text += x.readElementText();
    } else if (x.isEndElement()) {
      if (x.name() == QLatin1StringView("rPh")) --phonetic;
      else if (x.name() == item) break;
    }
  }
  return text;
}

// The relations of a part: Id -> (Type, Target).
struct Relation {
  QString Type, Target;
};
QHash<QString, Relation> ReadRelations(const QByteArray& xml, const QString& path, const QString& part) {
  QHash<QString, Relation> rels;
  QXmlStreamReader x(xml);
  while (!x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1StringView("Relationship"))
      rels.insert(Attr(x, QLatin1StringView("Id")), {Attr(x, QLatin1StringView("Type")), Attr(x, QLatin1StringView("Target"))});
  }
  CheckXml(x, path, part);
  return rels;
}

// A relation's target as a part name of the package, relative to the folder of its source part.
QString PartName(const QString& folder, const QString& target) {
  if (target.startsWith(u'/')) return QDir::cleanPath(target.mid(1));
  return QDir::cleanPath(folder + u'/' + target);
}

// The column of a cell reference ("B7" -> 1), -1 when it has none or a bad one.
int ColumnOf(const QString& ref) {
  int col = 0, letters = 0;
  for (QChar c : ref) {
    const char16_t u = c.toUpper().unicode();
    if (u < u'A' || u > u'Z') break;
    col = col * 26 + (u - u'A' + 1);
    if (++letters > 3) return -1;
  }
  if (letters == 0) return -1;
  return col - 1;
}

using NamedCell = std::pair<int, QString>;  // a column (0 for A) and its text
using Refuse = std::function<void(const QString& why)>;  // throws

// Builds the table as the cells of a sheet come in: the first row with a value gives the column
// names, every later row with a value under them a record. Only the cells of the columns kept
// (every named column, or the ones the caller asked for) are held, so what a row holds beyond
// them costs nothing however many cells the file claims; a sheet beyond the reader's limits is
// refused through Refuse at the first cell that passes them.
class TableBuilder {
 public:
  TableBuilder(Refuse refuse, QStringList keep = {}) : refuse_(std::move(refuse)), keep_(std::move(keep)) {}

  void CheckCell(const QString& value) const {
    if (value.size() > XlsxReader::MaxCellLength)
      fail(QStringLiteral("a cell holds more than %1 characters").arg(XlsxReader::MaxCellLength));
  }

  // A cell of the row being read, in any order; its kind says whether it holds a formula without
  // its result, or a number shown as a date or time.
  void Cell(int col, QString value, CellKind kind = CellKind::Value, QString shown = {}) {
    const bool noResult = kind == CellKind::NoResult;
    if (!named_) {
      if (value.trimmed().isEmpty()) return;
      // Held only up to the widest sheet a mark sheet can be; a row beyond it is refused if it
      // turns out to name the columns.
      if (col >= XlsxReader::MaxColumns) {
        wide_ = true;
        return;
      }
      header_.append({col, value.trimmed()});
      return;
    }
    if (col < 0 || col >= int(target_.size())) return;
    const int at = target_[std::size_t(col)];
    if (at < 0) return;
    if (!value.trimmed().isEmpty() || noResult) any_ = true;
    if (noResult) unreckoned_ << at;
    if (kind == CellKind::Date) dates_.append({at, std::move(shown)});
    row_[at] = std::move(value);
  }

  // Ends the row being read, the row's number as a spreadsheet shows it.
  void EndRow(int number) {
    if (!named_) {
      if (header_.isEmpty() && !wide_) return;
      std::sort(header_.begin(), header_.end(), [](const NamedCell& a, const NamedCell& b) { return a.first < b.first; });
      if (table_.FirstRow.isEmpty())
        for (const auto& [col, value] : header_)
          if (table_.FirstRow.size() < 12) table_.FirstRow << value;
      // Rows above the one naming the kept columns (a title over the table) are passed over.
      const bool names = keep_.isEmpty() || std::any_of(header_.cbegin(), header_.cend(), [&](const NamedCell& c) {
                           return keep_.contains(c.second, Qt::CaseInsensitive);
                         });
      if (names && wide_)
        fail(QStringLiteral("its row %1 names more than %2 columns, more than a mark sheet holds")
                 .arg(number)
                 .arg(XlsxReader::MaxColumns));
      wide_ = false;
      if (!names) {
        header_.clear();
        return;
      }
      name();
      return;
    }
    if (any_) {
      if (qint64(table_.Rows.size() + 1) * table_.Columns.size() > XlsxReader::MaxCells)
        fail(QStringLiteral("it holds more than %1 cells, more than a mark sheet holds").arg(XlsxReader::MaxCells));
      for (int c : std::as_const(unreckoned_)) table_.NoResult.insert({int(table_.Rows.size()), c});
      for (const auto& [c, text] : std::as_const(dates_)) table_.Dates.insert({int(table_.Rows.size()), c}, text);
      table_.Rows << row_;
      table_.RowNumbers << number;
    }
    row_ = QStringList(table_.Columns.size());
    any_ = false;
    unreckoned_.clear();
    dates_.clear();
  }

  void AddRow(const QStringList& values, int number) {
    for (int i = 0; i < values.size(); ++i) Cell(i, values[i]);
    EndRow(number);
  }

  SheetTable& Table() { return table_; }
  SheetTable Take() { return std::move(table_); }

 private:
  // The row naming the columns: their names, and where each kept one goes in a record.
  void name() {
    int width = 0;
    for (const auto& [col, value] : header_) width = std::max(width, col + 1);
    QStringList names(width);
    for (const auto& [col, value] : header_) names[col] = value;
    target_.assign(std::size_t(width), -1);
    for (int col = 0; col < width; ++col) {
      if (!keep_.isEmpty()) {
        const bool wanted = std::any_of(keep_.cbegin(), keep_.cend(),
                                        [&](const QString& k) { return k.compare(names[col], Qt::CaseInsensitive) == 0; });
        // A name given twice is read from its first column, as SheetTable::Column finds it.
        if (!wanted || table_.HasColumn(names[col])) continue;
      }
      target_[std::size_t(col)] = int(table_.Columns.size());
      table_.Columns << names[col];
      table_.ColumnNumbers << col;
    }
    header_.clear();
    named_ = true;
    row_ = QStringList(table_.Columns.size());
  }

  [[noreturn]] void fail(const QString& why) const {
    refuse_(why);
    throw EQuorvelError(why);  // Refuse throws; this is never reached
  }

  Refuse refuse_;
  QStringList keep_;
  SheetTable table_;
  bool named_ = false;
  QList<NamedCell> header_;  // the named cells of a row before the columns are named, while it is read
  bool wide_ = false;        // that row has a value beyond the widest sheet
  QList<int> unreckoned_;    // columns of the record holding a formula without its result
  QList<std::pair<int, QString>> dates_;  // columns of the record showing a date or time, and its text
  std::vector<int> target_;  // column of the sheet -> column of the table, -1 when not kept
  QStringList row_;          // the record being read
  bool any_ = false;         // it has a value
};

// Splits CSV text in the export's form as it comes in pieces, handing each field to Field (with
// its position in the record) and the end of each record to EndRow; a record is never held here.
class CsvSplitter {
 public:
  CsvSplitter(std::function<void(int, QString)> field, std::function<void()> endRow,
              std::function<void(const QString&)> checkField)
      : field_(std::move(field)), endRow_(std::move(endRow)), check_(std::move(checkField)) {}

  void SetSeparator(QChar separator) { separator_ = separator; }
  // The record (from 1) in which an unended quoted value began.
  int OpenQuoteRecord() const { return quoteRecord_; }

  void Feed(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (pendingCr_) {
        pendingCr_ = false;
        if (c == u'\n') continue;  // CR LF ends one record
      }
      if (pendingQuote_) {
        pendingQuote_ = false;
        if (c == u'"') {  // a doubled quote inside a quoted value
          add(c);
          continue;
        }
        inQuotes_ = false;
      }
      if (inQuotes_) {
        if (c == u'"') pendingQuote_ = true;
        else add(c);
      } else if (c == u'"' && value_.isEmpty() && !quoted_) {
        inQuotes_ = quoted_ = true;
        quoteRecord_ = records_ + 1;
      } else if (c == separator_) {
        endField();
      } else if (c == u'\r' || c == u'\n') {
        pendingCr_ = c == u'\r';
        endRow();
      } else {
        add(c);
      }
    }
  }

  // Ends the text: the last record; false when a quoted value does not end.
  bool Finish() {
    if (pendingQuote_) {
      pendingQuote_ = false;
      inQuotes_ = false;
    }
    if (inQuotes_) return false;
    if (!value_.isEmpty() || index_ > 0 || quoted_) endRow();
    return true;
  }

 private:
  void add(QChar c) {
    value_ += c;
    if (value_.size() % 4096 == 0) check_(value_);
  }
  void endField() {
    check_(value_);
    field_(index_++, std::exchange(value_, QString()));
    quoted_ = false;
  }
  void endRow() {
    endField();
    ++records_;
    endRow_();
    index_ = 0;
  }

  std::function<void(int, QString)> field_;
  std::function<void()> endRow_;
  std::function<void(const QString&)> check_;
  QString value_;
  int index_ = 0;  // the position of the field being read in its record
  int records_ = 0, quoteRecord_ = 0;
  QChar separator_ = u',';
  bool inQuotes_ = false, quoted_ = false, pendingQuote_ = false, pendingCr_ = false;
};

// ---- CSV text ------------------------------------------------------------------------------------

enum class CsvText { Utf8, Utf16LE, Utf16BE, Windows1252 };

QString TextName(CsvText t) {
  switch (t) {
    case CsvText::Utf8: return QStringLiteral("UTF-8");
    case CsvText::Utf16LE: case CsvText::Utf16BE: return QStringLiteral("UTF-16");
    case CsvText::Windows1252: break;
  }
  return QStringLiteral("Windows-1252");
}

// Windows-1252's characters for the bytes 0x80 to 0x9F (the others are Latin-1's); the five bytes
// it leaves undefined keep their own code, as Windows reads them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes the pieces of a file in one encoding, a character split between pieces included.
class TextDecoder {
 public:
  explicit TextDecoder(CsvText kind)
      : kind_(kind),
        decoder_(kind == CsvText::Utf16LE   ? QStringDecoder::Utf16LE
                 : kind == CsvText::Utf16BE ? QStringDecoder::Utf16BE
                                            : QStringDecoder::Utf8) {}
  QString operator()(const QByteArray& bytes) {
    if (kind_ != CsvText::Windows1252) return decoder_(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
      const uchar b = uchar(bytes[i]);
      text[i] = b >= 0x80 && b < 0xA0 ? QChar(kWindows1252High[b - 0x80]) : QChar(b);
    }
    return text;
  }
  bool HasError() const { return kind_ != CsvText::Windows1252 && decoder_.hasError(); }

 private:
  CsvText kind_;
  QStringDecoder decoder_;
};

// The fields of one line split at a separator, quotes honoured (a value quoted over several lines
// is cut at the line's end: this only looks for column names).
QStringList LineFields(QStringView line, QChar separator) {
  QStringList fields{QString()};
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c == u'"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
        fields.last() += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == separator && !quoted) {
      fields << QString();
    } else {
      fields.last() += c;
    }
  }
  return fields;
}

// The separator of CSV text, from its first piece: the one that splits a line into a kept column
// name ("," before ";" before a tab), else the most frequent one in the first line with a value.
// A first line "sep=X" names it itself (and is no row of the sheet: sepLine).
constexpr QChar kSeparators[] = {u',', u';', u'\t'};

QChar CsvSeparator(QStringView text, const QStringList& keep, bool& sepLine) {
  sepLine = false;
  QList<QStringView> lines;
  for (qsizetype start = 0; start < text.size() && lines.size() < 200;) {
    qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) end = text.size();
    QStringView line = text.mid(start, end - start);
    if (line.endsWith(u'\r')) line.chop(1);
    lines << line;
    start = end + 1;
  }
  if (!lines.isEmpty()) {
    const QStringView first = lines.first();  // "sep=" and a tab, a space or any other character
    if (first.size() >= 5 && first.left(4).compare(QLatin1StringView("sep="), Qt::CaseInsensitive) == 0 &&
        first.mid(5).trimmed().isEmpty()) {
      sepLine = true;
      return first[4];
    }
  }
  if (!keep.isEmpty())
    for (QStringView line : lines)
      for (QChar sep : kSeparators)
        for (const QString& f : LineFields(line, sep))
          if (keep.contains(f.trimmed(), Qt::CaseInsensitive)) return sep;
  for (QStringView line : lines) {
    if (line.trimmed().isEmpty()) continue;
    QChar best = u',';
    qsizetype most = 0;
    for (QChar sep : kSeparators)
      if (const qsizetype n = LineFields(line, sep).size(); n > most) {
        best = sep;
        most = n;
      }
    return best;
  }
  return u',';
}

const QString kCsvExpected = QStringLiteral("a CSV file is text in UTF-8, in UTF-16 with its byte-order mark, or in Windows-1252");

// ---- .xls (BIFF8) -----------------------------------------------------------------------------

quint16 Le16(const char* p) { return quint16(uchar(p[0]) | uchar(p[1]) << 8); }
quint32 Le32(const char* p) { return quint32(Le16(p)) | quint32(Le16(p + 2)) << 16; }
double LeDouble(const char* p) {
  const quint64 bits = quint64(Le32(p)) | quint64(Le32(p + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// A number of an RK value: an integer or the high bits of a double, either perhaps hundredths.
double RkValue(quint32 rk) {
  double v;
  if (rk & 0x02) {
    v = double(qint32(rk) >> 2);
  } else {
    const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 0x01) ? v / 100.0 : v;
}

// What an error cell or formula result shows.
QString ErrorText(uchar code) {
  switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    default: return QStringLiteral("#ERROR!");
  }
}

// One record of a workbook stream, with the CONTINUE records that follow it as further pieces.
struct BiffRecord {
  quint16 Type = 0;
  QList<QByteArrayView> Pieces;
  QByteArrayView Data() const { return Pieces.isEmpty() ? QByteArrayView() : Pieces.first(); }
};

class BiffRecords {
 public:
  explicit BiffRecords(const QByteArray& stream, qint64 at = 0) : s_(stream), at_(at) {}
  // The next record; false at the end of the stream. Throws through fail for a record cut short.
  bool Next(BiffRecord& r, const std::function<void(const QString&)>& fail) {
    if (at_ + 4 > s_.size()) return false;
    r.Type = Le16(s_.constData() + at_);
    r.Pieces.clear();
    r.Pieces << piece(fail);
    while (at_ + 4 <= s_.size() && Le16(s_.constData() + at_) == 0x003C) r.Pieces << piece(fail);
    return true;
  }

 private:
  QByteArrayView piece(const std::function<void(const QString&)>& fail) {
    const qint64 length = Le16(s_.constData() + at_ + 2);
    if (at_ + 4 + length > s_.size()) fail(QStringLiteral("a record at byte %1 of its workbook runs past its end").arg(at_));
    const QByteArrayView v(s_.constData() + at_ + 4, length);
    at_ += 4 + length;
    return v;
  }
  const QByteArray& s_;
  qint64 at_;
};

// Reads across the pieces of a record as one, except that characters of a string carried over to
// a CONTINUE record start there with a byte of their own saying how they are stored.
class PieceReader {
 public:
  PieceReader(const QList<QByteArrayView>& pieces, qsizetype at, std::function<void(const QString&)> fail)
      : pieces_(pieces), at_(at), fail_(std::move(fail)) {}
  uchar U8() {
    need();
    return uchar(pieces_[piece_][at_++]);
  }
  quint16 U16() {
    const uchar lo = U8();
    return quint16(lo | U8() << 8);
  }
  quint32 U32() {
    const quint16 lo = U16();
    return quint32(lo) | quint32(U16()) << 16;
  }
  void Skip(qint64 n) {
    while (n > 0) {
      need();
      const qint64 step = std::min<qint64>(n, pieces_[piece_].size() - at_);
      at_ += step;
      n -= step;
    }
  }
  // An XLUnicodeString's characters: `count` of them, one byte or two each as the flags say.
  QString Chars(int count, bool wide) {
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
      if (at_ >= pieces_[piece_].size()) {
        next();
        wide = U8() & 0x01;
      }
      out += QChar(wide ? U16() : U8());
    }
    return out;
  }
  // A whole string: its length (one byte or two), flags, rich-text and phonetic runs.
  QString String(bool shortLength) {
    const int count = shortLength ? U8() : U16();
    const uchar flags = U8();
    const int runs = (flags & 0x08) ? U16() : 0;
    const qint64 phonetic = (flags & 0x04) ? U32() : 0;
    if (count > XlsxReader::MaxCellLength) fail_(QStringLiteral("a text holds more than %1 characters").arg(XlsxReader::MaxCellLength));
    QString text = Chars(count, flags & 0x01);
    Skip(qint64(runs) * 4 + phonetic);
    return text;
  }

 private:
  void need() {
    if (piece_ < pieces_.size() && at_ < pieces_[piece_].size()) return;
    next();
  }
  void next() {
    if (++piece_ >= pieces_.size()) fail_(QStringLiteral("a text runs past the end of its record"));
    at_ = 0;
  }
  const QList<QByteArrayView>& pieces_;
  qsizetype piece_ = 0, at_ = 0;
  std::function<void(const QString&)> fail_;
};

}  // namespace

QString SheetTable::ColumnLetters(int column) const {
  QString letters;
  for (int c = column + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters;
}

int SheetTable::Column(const QString& name) const {
  for (int i = 0; i < Columns.size(); ++i)
    if (Columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString SheetTable::Value(int row, const QString& name) const {
  const int c = Column(name);
  if (c < 0 || row < 0 || row >= Rows.size()) return {};
  return Rows[row].value(c);
}

SheetTable XlsxReader::FromRows(const QList<QStringList>& rows) {
  TableBuilder table([](const QString& why) { throw EQuorvelError(QStringLiteral("The sheet is refused: ") + why); });
  int number = 0;
  for (const QStringList& r : rows) {
    for (const QString& v : r) table.CheckCell(v);
    table.AddRow(r, ++number);
  }
  return table.Take();
}

SheetTable XlsxReader::ReadXlsx(const QString& path, const QStringList& keep) {
  const Package pkg(path);
  const QString workbookPart = QStringLiteral("xl/workbook.xml");
  if (!pkg.Has(workbookPart)) Damaged(path, QStringLiteral("it holds no workbook"));

  // The sheet the workbook opens on (its active tab) when it is visible, else its first visible
  // sheet: what the person who saved it sees, never a hidden draft or lookup list.
  struct SheetEntry {
    QString Name, Id;
    bool Visible = true;
  };
  QList<SheetEntry> sheets;
  int activeTab = 0;
  CellStyles styles;
  {
    QXmlStreamReader x(pkg.Read(workbookPart));
    bool viewRead = false;
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1StringView("workbookPr")) {
        const QString d = Attr(x, QLatin1StringView("date1904"));
        styles.date1904 = d == QLatin1StringView("1") || d.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
      } else if (x.name() == QLatin1StringView("workbookView") && !viewRead) {
        viewRead = true;
        activeTab = Attr(x, QLatin1StringView("activeTab")).toInt();
      } else if (x.name() == QLatin1StringView("sheet")) {
        if (sheets.size() >= SheetColumns) Damaged(path, QStringLiteral("it names more sheets than a workbook holds"));
        const QString state = Attr(x, QLatin1StringView("state"));
        sheets << SheetEntry{Attr(x, QLatin1StringView("name")), Attr(x, QLatin1StringView("id")),
                             state.isEmpty() || state == QLatin1StringView("visible")};
      }
    }
    CheckXml(x, path, workbookPart);
  }
  if (sheets.isEmpty()) Damaged(path, QStringLiteral("the workbook has no sheet"));
  qsizetype chosen = activeTab >= 0 && activeTab < sheets.size() && sheets[activeTab].Visible ? activeTab : -1;
  for (qsizetype i = 0; i < sheets.size() && chosen < 0; ++i)
    if (sheets[i].Visible) chosen = i;
  if (chosen < 0)
    Damaged(path, QStringLiteral("every sheet of the workbook is hidden (found %1 hidden sheets, expected the marks on a "
                                 "visible one)")
                      .arg(sheets.size()));
  const QString sheetId = sheets[chosen].Id, sheetName = sheets[chosen].Name;
  const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
  const QHash<QString, Relation> rels = ReadRelations(pkg.Read(relsPart), path, relsPart);
  const auto sheetRel = rels.constFind(sheetId);
  if (sheetRel == rels.cend() || sheetRel->Target.isEmpty())
    Damaged(path, QStringLiteral("the sheet \"%1\" is missing").arg(sheetName));
  const QString sheetPart = PartName(QStringLiteral("xl"), sheetRel->Target);

  QStringList shared;
  for (const Relation& r : rels) {
    if (!r.Type.endsWith(QLatin1StringView("/sharedStrings"))) continue;
    const QString part = PartName(QStringLiteral("xl"), r.Target);
    QXmlStreamReader x(pkg.Read(part));
    while (!x.atEnd()) {
      x.readNext();
      if (!x.isStartElement() || x.name() != QLatin1StringView("si")) continue;
      if (shared.size() >= MaxCells)
        Damaged(path, QStringLiteral("it holds more than %1 texts, more than a mark sheet holds").arg(MaxCells));
      shared << ItemText(x);
    }
    CheckXml(x, path, part);
    break;
  }

  // What each cell style shows its numbers as, from the number formats of the style sheet.
  for (const Relation& r : rels) {
    if (!r.Type.endsWith(QLatin1StringView("/styles"))) continue;
    const QString part = PartName(QStringLiteral("xl"), r.Target);
    if (!pkg.Has(part)) break;
    QHash<int, QString> codes;
    QXmlStreamReader x(pkg.Read(part));
    bool inCellXfs = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == QLatin1StringView("cellXfs")) inCellXfs = false;
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1StringView("numFmt")) {
        codes.insert(Attr(x, QLatin1StringView("numFmtId")).toInt(), Attr(x, QLatin1StringView("formatCode")));
      } else if (x.name() == QLatin1StringView("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && x.name() == QLatin1StringView("xf")) {
        const int id = Attr(x, QLatin1StringView("numFmtId")).toInt();
        styles.Add(FormatShows(id, codes.value(id)));
      }
    }
    CheckXml(x, path, part);
    break;
  }

  TableBuilder table([&](const QString& why) { Damaged(path, why); }, keep);
  table.Table().Sheet = sheetName;
  QXmlStreamReader x(pkg.Read(sheetPart));
  bool inRow = false;
  int col = -1, rowNumber = 0;
  while (!x.atEnd()) {
    x.readNext();
    if (x.isEndElement() && x.name() == QLatin1StringView("sheetData") && inRow) {
      table.EndRow(rowNumber);
      inRow = false;
    }
    if (!x.isStartElement()) continue;
    if (x.name() == QLatin1StringView("row")) {
      if (inRow) table.EndRow(rowNumber);
      inRow = true;
      col = -1;
      bool numbered = false;
      const int r = Attr(x, QLatin1StringView("r")).toInt(&numbered);
      rowNumber = numbered && r > 0 ? r : rowNumber + 1;
      continue;
    }
    if (x.name() != QLatin1StringView("c") || !inRow) continue;
    const QString ref = Attr(x, QLatin1StringView("r"));
    col = ref.isEmpty() ? col + 1 : ColumnOf(ref);
    if (col < 0 || col >= SheetColumns) Damaged(path, QStringLiteral("%1: bad cell reference \"%2\"").arg(sheetPart, ref));
    const QString type = Attr(x, QLatin1StringView("t"));
    const int style = Attr(x, QLatin1StringView("s")).toInt();
    QString raw, formula;
    bool hasValue = false, hasFormula = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isEndElement() && x.name() == QLatin1StringView("c")) break;
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1StringView("v")) {
        raw = x.readElementText();
        hasValue = true;
      } else if (x.name() == QLatin1StringView("is")) {
        raw = ItemText(x);
        hasValue = true;
      } else if (x.name() == QLatin1StringView("f")) {
        formula = x.readElementText();
        hasFormula = true;
      } else {
        x.skipCurrentElement();  // an extension
      }
    }
    // A formula stored without its result (an empty one, where only a text result may be empty)
    // is no value and no blank: it comes back as written, for the caller to refuse.
    const bool textResult = type == QLatin1StringView("str") || type == QLatin1StringView("inlineStr");
    if (hasFormula && (!hasValue || (raw.isEmpty() && !textResult))) {
      QString value = u'=' + formula;
      table.CheckCell(value);
      table.Cell(col, std::move(value), CellKind::NoResult);
      continue;
    }
    if (!hasValue) continue;
    QString value, shown;
    CellKind kind = CellKind::Value;
    if (type == QLatin1StringView("s")) {
      bool ok = false;
      const int i = raw.trimmed().toInt(&ok);
      if (!ok || i < 0 || i >= shared.size()) Damaged(path, QStringLiteral("%1: shared string %2 is missing").arg(sheetPart, raw));
      value = shared[i];
    } else if (type == QLatin1StringView("b")) {
      value = raw.trimmed() == QLatin1StringView("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else if (type == QLatin1StringView("inlineStr") || type == QLatin1StringView("str") || type == QLatin1StringView("e")) {
      value = raw;
    } else if (type == QLatin1StringView("d")) {
      // A date written as such ("2026-03-14T00:00:00"): its number, shown as any other date.
      const QDateTime when = QDateTime::fromString(raw.trimmed(), Qt::ISODate);
      value = raw;
      if (when.isValid()) {
        const double serial = double(QDate(1899, 12, 30).daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86'400'000.0;
        value = NumberText(serial);
        kind = CellKind::Date;
        shown = DateText(serial, false, when.time() == QTime(0, 0) ? Shown::Date : Shown::DateTime);
      }
    } else {
      bool ok = false;
      const double d = raw.trimmed().toDouble(&ok);
      if (ok) {
        NumberCell n = styles.Text(d, style);
        value = std::move(n.Value);
        kind = n.Kind;
        shown = std::move(n.Shown);
      } else {
        value = raw;
      }
    }
    table.CheckCell(value);
    table.Cell(col, std::move(value), kind, std::move(shown));
  }
  CheckXml(x, path, sheetPart);
  if (inRow) table.EndRow(rowNumber);
  return table.Take();
}

SheetTable XlsxReader::ReadXls(const QString& path, const QStringList& keep) {
  const auto damaged = [&](const QString& why) {
    Damaged(path, QStringLiteral("the Excel 97-2003 file is damaged or incomplete: %1 (copy it again from where it was made, "
                                 "or save it from Excel as an Excel Workbook (.xlsx))")
                      .arg(why));
  };
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw EQuorvelError(QStringLiteral("Cannot open %1 !").arg(QDir::toNativeSeparators(path)));
  if (f.size() > MaxPartSize) Damaged(path, QStringLiteral("the file is too large"));
  CompoundFile file(f.readAll());
  if (f.error() != QFileDevice::NoError) Damaged(path, f.errorString());
  f.close();
  if (!file.Valid()) damaged(file.Fault());
  const std::optional<QByteArray> found = file.Stream(QStringLiteral("Workbook"));
  if (!file.Valid()) damaged(file.Fault());
  if (!found) {
    if (file.Stream(QStringLiteral("Book")))
      Damaged(path, QStringLiteral("it is saved in the Excel 5.0/95 format, older than Excel 97-2003; open it in a spreadsheet "
                                   "program and save it as an Excel Workbook (.xlsx)"));
    Damaged(path, QStringLiteral("it holds no Excel 97-2003 workbook (it may be another kind of document); save the sheet from "
                                 "Excel as an Excel Workbook (.xlsx)"));
  }
  const QByteArray& stream = *found;
  const std::function<void(const QString&)> fail = damaged;

  // The workbook's globals: its sheets with their states, the tab it opens on, the number formats
  // of its cell styles, its date system and its shared strings.
  struct SheetEntry {
    QString Name;
    quint32 At = 0;
    bool Visible = true, Worksheet = true;
  };
  QList<SheetEntry> sheets;
  int activeTab = 0;
  bool windowRead = false;
  QHash<int, QString> codes;
  QList<int> formats;  // the number format of each cell style
  CellStyles styles;
  QStringList shared;
  {
    BiffRecords records(stream);
    BiffRecord r;
    if (!records.Next(r, fail) || r.Type != 0x0809 || r.Data().size() < 4) damaged(QStringLiteral("its workbook does not begin as one"));
    const quint16 version = Le16(r.Data().data());
    if (version != 0x0600)
      Damaged(path, QStringLiteral("it is saved in an Excel format older than Excel 97-2003; open it in a spreadsheet program "
                                   "and save it as an Excel Workbook (.xlsx)"));
    while (records.Next(r, fail)) {
      const QByteArrayView d = r.Data();
      if (r.Type == 0x000A) break;  // the end of the globals
      switch (r.Type) {
        case 0x002F:  // FILEPASS
          Damaged(path, QStringLiteral("it is protected with a password; open it in a spreadsheet program, remove the password "
                                       "and save it again"));
        case 0x0022:  // DATEMODE
          if (d.size() >= 2) styles.date1904 = Le16(d.data()) == 1;
          break;
        case 0x003D:  // WINDOW1: the first window's active tab
          if (!windowRead && d.size() >= 12) activeTab = Le16(d.data() + 10);
          windowRead = true;
          break;
        case 0x0085: {  // BOUNDSHEET
          if (d.size() < 8) damaged(QStringLiteral("a sheet's record is cut short"));
          if (sheets.size() >= SheetColumns) Damaged(path, QStringLiteral("it names more sheets than a workbook holds"));
          PieceReader name(r.Pieces, 6, fail);
          sheets << SheetEntry{name.String(true), Le32(d.data()), (uchar(d[4]) & 0x03) == 0, uchar(d[5]) == 0};
          break;
        }
        case 0x041E: {  // FORMAT
          if (d.size() < 5) break;
          PieceReader code(r.Pieces, 2, fail);
          codes.insert(Le16(d.data()), code.String(false));
          break;
        }
        case 0x00E0:  // XF
          if (d.size() >= 4) formats << Le16(d.data() + 2);
          break;
        case 0x00FC: {  // SST, carried on in CONTINUE records
          if (d.size() < 8) damaged(QStringLiteral("its table of texts is cut short"));
          const quint32 count = Le32(d.data() + 4);
          if (count > quint32(MaxCells)) Damaged(path, QStringLiteral("it holds more than %1 texts, more than a mark sheet holds").arg(MaxCells));
          PieceReader texts(r.Pieces, 8, fail);
          shared.reserve(count);
          for (quint32 i = 0; i < count; ++i) shared << texts.String(false);
          break;
        }
        default: break;
      }
    }
  }
  for (int id : std::as_const(formats)) styles.Add(FormatShows(id, codes.value(id)));

  // The sheet it opens on when that is a visible worksheet, else its first visible worksheet.
  if (sheets.isEmpty()) Damaged(path, QStringLiteral("the workbook has no sheet"));
  qsizetype chosen = activeTab < sheets.size() && sheets[activeTab].Visible && sheets[activeTab].Worksheet ? activeTab : -1;
  for (qsizetype i = 0; i < sheets.size() && chosen < 0; ++i)
    if (sheets[i].Visible && sheets[i].Worksheet) chosen = i;
  if (chosen < 0)
    Damaged(path, QStringLiteral("every sheet of the workbook is hidden (found %1 hidden sheets, expected the marks on a "
                                 "visible one)")
                      .arg(sheets.size()));
  const SheetEntry& sheet = sheets[chosen];
  if (qint64(sheet.At) + 4 > stream.size()) damaged(QStringLiteral("the sheet \"%1\" is missing").arg(sheet.Name));

  TableBuilder table([&](const QString& why) { Damaged(path, why); }, keep);
  table.Table().Sheet = sheet.Name;
  BiffRecords records(stream, sheet.At);
  BiffRecord r;
  if (!records.Next(r, fail) || r.Type != 0x0809) damaged(QStringLiteral("the sheet \"%1\" does not begin as one").arg(sheet.Name));
  int row = -1, depth = 1;
  const auto at = [&](int cellRow) {
    if (cellRow < row)
      damaged(QStringLiteral("the cells of the sheet \"%1\" are out of order (row %2 after row %3)").arg(sheet.Name).arg(cellRow + 1).arg(row + 1));
    if (cellRow > row) {
      if (row >= 0) table.EndRow(row + 1);
      row = cellRow;
    }
  };
  const auto put = [&](int cellRow, int col, QString value, CellKind kind = CellKind::Value, QString shown = {}) {
    at(cellRow);
    table.CheckCell(value);
    table.Cell(col, std::move(value), kind, std::move(shown));
  };
  const auto number = [&](int cellRow, int col, int style, double v) {
    NumberCell n = styles.Text(v, style);
    put(cellRow, col, std::move(n.Value), n.Kind, std::move(n.Shown));
  };
  // A formula whose result is a text waits for the STRING record after it.
  std::optional<std::pair<int, int>> pendingText;
  const auto noText = [&] {
    if (pendingText) put(pendingText->first, pendingText->second, QStringLiteral("=(formula)"), CellKind::NoResult);
    pendingText.reset();
  };
  while (depth > 0 && records.Next(r, fail)) {
    const QByteArrayView d = r.Data();
    if (r.Type == 0x0809) ++depth;  // a chart's records inside the sheet
    if (r.Type == 0x000A) --depth;
    if (depth != 1) continue;
    if (r.Type == 0x0207) {  // STRING: the text a formula gave
      if (!pendingText) continue;
      PieceReader text(r.Pieces, 0, fail);
      put(pendingText->first, pendingText->second, text.String(false));
      pendingText.reset();
      continue;
    }
    if (r.Type == 0x04BC || r.Type == 0x0221 || r.Type == 0x0236) continue;  // shared, array, table formulas
    noText();
    const auto need = [&](qsizetype size) {
      if (d.size() < size) damaged(QStringLiteral("a cell's record in the sheet \"%1\" is cut short").arg(sheet.Name));
    };
    switch (r.Type) {
      case 0x0203:  // NUMBER
        need(14);
        number(Le16(d.data()), Le16(d.data() + 2), Le16(d.data() + 4), LeDouble(d.data() + 6));
        break;
      case 0x027E:  // RK
        need(10);
        number(Le16(d.data()), Le16(d.data() + 2), Le16(d.data() + 4), RkValue(Le32(d.data() + 6)));
        break;
      case 0x00BD: {  // MULRK: several RK cells of a row
        need(6);
        const int first = Le16(d.data() + 2);
        for (qsizetype i = 0; 4 + i * 6 + 6 <= d.size() - 2; ++i)
          number(Le16(d.data()), first + int(i), Le16(d.data() + 4 + i * 6), RkValue(Le32(d.data() + 6 + i * 6)));
        break;
      }
      case 0x00FD: {  // LABELSST
        need(10);
        const quint32 i = Le32(d.data() + 6);
        if (i >= quint32(shared.size())) damaged(QStringLiteral("the shared text %1 is missing").arg(i));
        put(Le16(d.data()), Le16(d.data() + 2), shared[qsizetype(i)]);
        break;
      }
      case 0x0204: case 0x00D6: {  // LABEL, RSTRING: a text of its own
        need(9);
        PieceReader text(r.Pieces, 6, fail);
        put(Le16(d.data()), Le16(d.data() + 2), text.String(false));
        break;
      }
      case 0x0205:  // BOOLERR
        need(8);
        put(Le16(d.data()), Le16(d.data() + 2),
            d[7] ? ErrorText(uchar(d[6])) : d[6] ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        break;
      case 0x0006: {  // FORMULA: its stored result
        need(20);
        const int cellRow = Le16(d.data()), col = Le16(d.data() + 2);
        const quint16 flags = Le16(d.data() + 14);
        if (Le16(d.data() + 12) != 0xFFFF) {
          number(cellRow, col, Le16(d.data() + 4), LeDouble(d.data() + 6));
          break;
        }
        switch (uchar(d[6])) {
          case 0: pendingText = std::pair{cellRow, col}; break;
          case 1: put(cellRow, col, d[8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); break;
          case 2: put(cellRow, col, ErrorText(uchar(d[8]))); break;
          default:
            // An empty text; one left for the spreadsheet to reckon when it opens the file is none.
            if (flags & 0x0002) put(cellRow, col, QStringLiteral("=(formula)"), CellKind::NoResult);
            else at(cellRow);
            break;
        }
        break;
      }
      default: break;
    }
  }
  noText();
  if (row >= 0) table.EndRow(row + 1);
  return table.Take();
}

QList<QStringList> XlsxReader::ParseCsv(const QByteArray& bytes) {
  if (bytes.contains('\0')) throw EQuorvelError(QStringLiteral("it is not a text file"));
  QStringDecoder decode(QStringDecoder::Utf8);
  QString s = decode(bytes);
  if (decode.hasError()) throw EQuorvelError(QStringLiteral("it is not UTF-8 text"));
  if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
  QList<QStringList> rows{QStringList()};
  CsvSplitter split([&](int, QString v) { rows.last() << std::move(v); }, [&] { rows << QStringList(); },
                    [](const QString&) {});
  split.Feed(s);
  if (!split.Finish()) throw EQuorvelError(QStringLiteral("a quoted value does not end"));
  rows.removeLast();  // the record after the last end, never begun
  return rows;
}

SheetTable XlsxReader::ReadCsv(const QString& path, const QStringList& keep) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw EQuorvelError(QStringLiteral("Cannot open %1 !").arg(QDir::toNativeSeparators(path)));
  if (f.size() > MaxPartSize) Damaged(path, QStringLiteral("the file is too large"));
  const auto refuse = [&](const QString& why) {
    throw EQuorvelError(QStringLiteral("%1 is not a readable CSV file: %2").arg(QDir::toNativeSeparators(path), why));
  };
  const auto noNul = [&](const QByteArray& bytes, qint64 at) {
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
      refuse(QStringLiteral("byte %1 is a NUL byte, which no text holds (%2)").arg(at + nul + 1).arg(kCsvExpected));
  };
  constexpr qint64 Piece = 1 << 20;

  // What the text is: UTF-16 by its byte-order mark; else UTF-8 when every byte sequence is one,
  // and Windows-1252 (what a spreadsheet's plain CSV save writes) when one is not.
  CsvText kind = CsvText::Utf8;
  const QByteArray mark = f.peek(2);
  if (mark == QByteArray("\xFF\xFE", 2)) {
    kind = CsvText::Utf16LE;
  } else if (mark == QByteArray("\xFE\xFF", 2)) {
    kind = CsvText::Utf16BE;
  } else {
    QStringDecoder probe(QStringDecoder::Utf8);
    qint64 at = 0;
    for (QByteArray bytes; !(bytes = f.read(Piece)).isEmpty(); at += bytes.size()) {
      if (at + bytes.size() > MaxPartSize) Damaged(path, QStringLiteral("the file is too large"));
      noNul(bytes, at);
      const QString text = probe.decode(bytes);  // decoded only to learn whether it is UTF-8
      if (probe.hasError()) {
        kind = CsvText::Windows1252;
        break;
      }
    }
    if (f.error() != QFileDevice::NoError) refuse(f.errorString());
    if (!f.seek(0)) refuse(f.errorString());
  }

  TableBuilder table(refuse, keep);
  table.Table().Encoding = TextName(kind);
  int record = 0;
  bool sepLine = false;
  CsvSplitter split(
      [&](int col, QString v) {
        if (!(sepLine && record == 0)) table.Cell(col, std::move(v));
      },
      [&] {
        if (++record == 1 && sepLine) return;
        table.EndRow(sepLine ? record - 1 : record);  // a spreadsheet shows no "sep=" line
      },
      [&](const QString& v) { table.CheckCell(v); });
  TextDecoder decode(kind);
  qint64 read = 0;
  bool first = true;
  // Read and split a piece at a time: the file is never held whole, neither as bytes nor as text.
  for (;;) {
    const QByteArray bytes = f.read(Piece);
    if (bytes.isEmpty()) break;
    if (read + bytes.size() > MaxPartSize) Damaged(path, QStringLiteral("the file is too large"));
    if (kind != CsvText::Utf16LE && kind != CsvText::Utf16BE) noNul(bytes, read);
    read += bytes.size();
    QString text = decode(bytes);
    if (decode.HasError())
      refuse((kind == CsvText::Utf8 ? QStringLiteral("a character before byte %1 is not UTF-8 (%2)")
                                    : QStringLiteral("it starts with the mark of UTF-16 text, but a character before byte %1 "
                                                     "is not UTF-16 (%2)"))
                 .arg(read)
                 .arg(kCsvExpected));
    if (first) {
      if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
      const QChar separator = CsvSeparator(text, keep, sepLine);
      split.SetSeparator(separator);
      table.Table().Separator = separator;
      first = false;
    }
    split.Feed(text);
  }
  if (f.error() != QFileDevice::NoError) refuse(f.errorString());
  if (!split.Finish())
    refuse(QStringLiteral("a value opened with a double quote in row %1 does not end (expected a closing double quote "
                          "before the end of the file)")
               .arg(split.OpenQuoteRecord()));
  if (first) table.Table().Separator = u',';
  return table.Take();
}

SheetTable XlsxReader::ReadFile(const QString& path, const QStringList& keep) {
  QFile f(path);
  if (!f.exists() || !f.open(QIODevice::ReadOnly))
    throw EQuorvelError(QStringLiteral("Cannot open %1 !").arg(QDir::toNativeSeparators(path)));
  const QByteArray head = f.read(8);
  f.close();
  if (head.startsWith("PK\x03\x04")) return ReadXlsx(path, keep);
  if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return ReadXls(path, keep);
  // A spreadsheet saves values as text under either name (its "Unicode text" save ends in .txt).
  const QString suffix = QFileInfo(path).suffix();
  if (suffix.compare(QLatin1StringView("csv"), Qt::CaseInsensitive) == 0 ||
      suffix.compare(QLatin1StringView("txt"), Qt::CaseInsensitive) == 0)
    return ReadCsv(path, keep);
  Damaged(path, head.isEmpty() ? QStringLiteral("the file is empty") : QStringLiteral("it is not an Excel workbook"));
}
