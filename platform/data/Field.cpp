/*
 * Converts values to and from a column's storage form and makes the texts that grids and editors
 * show. A Field keeps no value of its own: reads go through the dataset's ReadValue and writes end
 * in its WriteValue, so the dataset must outlive its fields. A typed text passes from SetText to
 * SetAsString and SetValue, and ConvertValue parses it by field type or throws EConvertError.
 * AsString writes dates in forms that ConvertValue reads back, so change the two together. The
 * money rule is one setting for the whole process and must be installed before columns are asked
 * about.
 */
#include "Field.h"

#include <cmath>

#include <QLocale>
#include <climits>
#include <utility>

#include "platform/data/Dataset.h"
#include "platform/data/Money.h"
#include "platform/data/ValueMessage.h"

namespace {
// The rule is a local static, built on first use, so it exists even when another file's static
// initialisation asks for it.
MoneyColumnRule& MoneyRule() {
  static MoneyColumnRule rule;
  return rule;
}
}  // namespace

// The three texts go into one arg call, which fills all places in one pass: a "%2" inside the
// user's text stays as typed.
QString InvalidValueMessage(const QString& text, const QString& kind, const QString& label) {
  return QStringLiteral("'%1' is not a valid %2 value for %3").arg(text, kind, label);
}

QString MoneyFormat() { return QStringLiteral("#,##0.00"); }

void SetMoneyColumnRule(MoneyColumnRule rule) { MoneyRule() = std::move(rule); }

// Until a rule is installed the function object is empty, and every column counts as not money.
bool IsMoneyColumn(const QString& table, const QString& column) {
  const MoneyColumnRule& rule = MoneyRule();
  return rule && rule(table, column);
}

Field::Field(Dataset* dataset, QString name, FieldType type, int size, FieldKind kind)
    : dataset_(dataset), name_(std::move(name)), type_(type), size_(size), kind_(kind) {
  if (IsIntegerType(type) || IsFloatType(type)) Alignment = Qt::AlignRight;
}

// Memos count as blobs here, while Bytes and VarBytes do not.
bool Field::IsBlob() const {
  return IsMemoType(type_) || type_ == FieldType::Blob || type_ == FieldType::Graphic;
}

// A width set by hand wins; 0 means none was set. A text field takes its declared size, but at
// least 1, so a field without a size still gets a column.
int Field::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  if (IsTextType(type_)) return qMax(size_, 1);
  switch (type_) {
    case FieldType::Date: return 10;
    case FieldType::DateTime: return 18;
    case FieldType::Boolean: return 5;
    case FieldType::Smallint: return 6;
    case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc: return 10;
    case FieldType::Largeint: return 15;
    default: return 10;
  }
}

QVariant Field::Value() const { return dataset_->ReadValue(*this); }

// Reads the record's stored values directly by index_, so the field must have its index by then. A
// row being inserted has no earlier value, and that gives null, as having no row does.
QVariant Field::OldValue() const {
  const Dataset::Record* r = dataset_->editRecord_ ? dataset_->editRecord_ : dataset_->CurrentRecord();
  if (dataset_->state_ == DataSetState::Insert || !r) return {};
  return r->values[index_];
}

// Convert runs first, so a value that does not fit throws before the dataset is touched.
void Field::SetValue(const QVariant& value) { dataset_->WriteValue(*this, Convert(value)); }

qsizetype Field::CharacterCount(const QString& s) {
  // Firebird counts the characters of UTF8 text, that is code points: a character outside the
  // basic plane is one character (two UTF-16 units here).
  qsizetype n = s.size();
  // Each pair has exactly one low surrogate, so taking those off counts the pair once: a letter
  // and an emoji have size 3 and count as 2.
  for (const QChar c : s)
    if (c.isLowSurrogate()) --n;
  return n;
}

QVariant Field::Convert(const QVariant& v) const { return ConvertValue(v, true); }

// Null goes in and out as null for every type. After that each case either returns the type's
// storage form or throws through bad.
QVariant Field::ConvertValue(const QVariant& v, bool checkLength) const {
  if (v.isNull() || !v.isValid()) return {};
  const int id = v.metaType().id();
  // An empty date, time or timestamp is no value, as an empty text is: a builder that has no
  // date to give (a setting not filled in yet) writes a null, not an error.
  switch (id) {
    // In Qt 6 a variant that holds an invalid date is not itself null, so the test above lets it
    // through and it is caught here.
    case QMetaType::QDate: if (!v.toDate().isValid()) return {}; break;
    case QMetaType::QDateTime: if (!v.toDateTime().isValid()) return {}; break;
    case QMetaType::QTime: if (!v.toTime().isValid()) return {}; break;
    default: break;
  }
  const bool isText = id == QMetaType::QString;
  // An empty text stays an empty text in text and memo fields but is null elsewhere. Blanks are
  // not empty here: in a number field "  " goes on to the parser and is refused.
  if (isText && v.toString().isEmpty() && !IsTextType(type_) && !IsMemoType(type_)) return {};
  // This always throws; the QVariant return type only lets it stand in a return or a conditional
  // expression.
  auto bad = [&](const char* what) -> QVariant {
    throw EConvertError(InvalidValueMessage(v.toString(), QLatin1String(what), DisplayLabel()));
  };
  bool ok = true;
  switch (type_) {
    case FieldType::String: case FieldType::FixedChar: case FieldType::WideString: {
      QString s = id == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
      // size() counts UTF-16 units, never fewer than the characters, so a text within the limit
      // needs no count. With size 10, a text of 11 units holding one emoji counts 10 and is kept.
      // A size of 0 sets no limit.
      if (checkLength && size_ > 0 && s.size() > size_) {
        const qsizetype n = CharacterCount(s);
        if (n > size_)
          throw EConvertError(QStringLiteral("%1 is too long: %2 characters where at most %3 fit")
                                  .arg(DisplayLabel())
                                  .arg(n)
                                  .arg(size_));
      }
      return s;
    }
    case FieldType::Memo: case FieldType::FmtMemo:
      return v.toString();
    case FieldType::Smallint: case FieldType::Integer: case FieldType::Word: case FieldType::AutoInc: {
      if (id == QMetaType::Bool) return v.toBool() ? 1 : 0;
      // A double is rounded to the nearest whole number, so 2.6 is stored as 3, but the text "2.6"
      // is no integer and is refused.
      qlonglong i = 0;
      // The commonest value, a whole number, is read straight.
      if (id == QMetaType::Int) i = *static_cast<const int*>(v.constData());
      else if (id == QMetaType::Double) i = qRound64(v.toDouble());
      else i = isText ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
      if (!ok) return bad("integer");
      // A number the column cannot hold is refused here: the database would store a smallint's
      // 99999 as -31073 without a word.
      const auto [low, high] = type_ == FieldType::Smallint ? std::pair<qlonglong, qlonglong>{-32768, 32767}
                               : type_ == FieldType::Word   ? std::pair<qlonglong, qlonglong>{0, 65535}
                                                            : std::pair<qlonglong, qlonglong>{INT_MIN, INT_MAX};
      if (i < low || i > high)
        throw EConvertError(QStringLiteral("%1 is out of range for %2: it must lie from %3 to %4")
                                .arg(v.toString().trimmed(), DisplayLabel())
                                .arg(low)
                                .arg(high));
      // The range check has kept i within int, so this cast loses nothing.
      return QVariant(int(i));
    }
    case FieldType::Largeint: {
      // There is no range check because qlonglong is the column's full range; a text with too many
      // digits already fails in toLongLong.
      const qlonglong i = isText ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
      return ok ? QVariant(i) : bad("integer");
    }
    case FieldType::Boolean: {
      if (isText) {
        // Only the listed words are accepted, in either case; another text is an error and does
        // not become False.
        const QString s = v.toString().trimmed().toUpper();
        if (s == u"TRUE" || s == u"T" || s == u"Y" || s == u"YES" || s == u"1") return true;
        if (s == u"FALSE" || s == u"F" || s == u"N" || s == u"NO" || s == u"0") return false;
        return bad("boolean");
      }
      return v.toBool();
    }
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd: {
      // The plain form with a decimal point is tried first and the user's locale second. "3500.5"
      // is read here under every locale, while "3,500.50" fails here and is read next where commas
      // group thousands.
      double d = isText ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
      if (!ok && isText) d = QLocale().toDouble(v.toString().trimmed(), &ok);
      // "nan" and "inf" read as numbers: no height, mark or fee a clerk types or a file brings
      // means them, and every sum or average they reach would print them.
      if (isText && !std::isfinite(d)) ok = false;
      return ok ? QVariant(d) : bad("floating point");
    }
    case FieldType::Date: {
      QDate d;
      if (id == QMetaType::QDateTime) d = v.toDateTime().date();
      else if (isText) {
        // Day comes before month: "03/04/2024" is 3 April. "2024-04-03" does not fit that form and
        // is read as ISO.
        d = QDate::fromString(v.toString().trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) d = QDate::fromString(v.toString().trimmed(), Qt::ISODate);
      } else d = v.toDate();
      return d.isValid() ? QVariant(d) : bad("date");
    }
    case FieldType::DateTime: {
      QDateTime dt;
      if (id == QMetaType::QDate) dt = QDateTime(v.toDate(), QTime(0, 0));
      else if (isText) {
        // The forms are tried from the fullest down: "03/04/2024 09:30" fails the one with seconds
        // and fits the next. A date alone means midnight, which is how AsString writes a midnight
        // timestamp.
        const QString s = v.toString().trimmed();
        dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy HH:mm"));
        if (!dt.isValid()) {
          const QDate d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
          if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
      } else dt = v.toDateTime();
      return dt.isValid() ? QVariant(dt) : bad("date and time");
    }
    case FieldType::Time: {
      QTime t = isText ? QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm:ss")) : v.toTime();
      if (!t.isValid() && isText) t = QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm"));
      if (!t.isValid() && id == QMetaType::QDateTime) t = v.toDateTime().time();
      return t.isValid() ? QVariant(t) : bad("time");
    }
    case FieldType::Blob: case FieldType::Graphic: case FieldType::Bytes: case FieldType::VarBytes:
      // A text is stored as its UTF-8 bytes.
      return v.toByteArray();
    default:
      return v;
  }
}

QString Field::AsString() const {
  const QVariant v = Value();
  if (v.isNull()) return {};
  switch (type_) {
    case FieldType::Date: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::DateTime: {
      const QDateTime dt = v.toDateTime();
      // Midnight is shown as a date alone; ConvertValue puts the zero time back when it reads the
      // text.
      return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                       : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case FieldType::Time: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float: case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd:
      // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 gives "0.3".
      // Numbers of 1e15 and above come out with an exponent.
      return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
  }
}

void Field::SetAsString(const QString& s) { SetValue(s); }

// Texts are compared by word because QVariant's own toBool would make "N" true. A text not listed
// here gives false, without an error.
bool Field::AsBoolean() const {
  const QVariant v = Value();
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString().trimmed().toUpper();
    return s == u"TRUE" || s == u"T" || s == u"Y" || s == u"1";
  }
  return v.toBool();
}

QDate Field::AsDate() const {
  const QVariant v = Value();
  return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}
QDateTime Field::AsDateTime() const {
  const QVariant v = Value();
  return v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}
QTime Field::AsTime() const {
  const QVariant v = Value();
  return v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

QString NumberFormat(const Field& f) {
  if (!IsFloatType(f.DataType()) && !IsIntegerType(f.DataType())) return {};
  return f.DisplayFormat;
}

// The edit text (display false) skips DisplayFormat and Precision and is AsString's plain form,
// which ConvertValue can parse again.
QString Field::DefaultText(bool display) const {
  const QVariant v = Value();
  if (v.isNull()) return {};
  if (display && !DisplayFormat.isEmpty()) {
    if (IsFloatType(type_) || IsIntegerType(type_)) {
      // "0.00", "#,##0.00": the decimals after the point; grouping when a comma is present.
      const int dot = DisplayFormat.indexOf(u'.');
      // For "#,##0.00" the size is 8 and the point is at 5, so 8 - 5 - 1 = 2 decimals, and 3500.5
      // shows as "3,500.50". A format without a point rounds to a whole number.
      const int decimals = dot < 0 ? 0 : static_cast<int>(DisplayFormat.size() - dot - 1);
      QString s = QString::number(v.toDouble(), 'f', decimals);
      if (DisplayFormat.contains(u',')) s = QLocale(QLocale::English).toString(v.toDouble(), 'f', decimals);
      return s;
    }
    if (type_ == FieldType::Date || type_ == FieldType::DateTime) {
      QString fmt = DisplayFormat;
      // These formats write months as mm and minutes as nn, where Qt wants MM and mm. Months must
      // be replaced first, or the new minutes would turn into months: "dd/mm/yyyy hh:nn" becomes
      // "dd/MM/yyyy hh:mm".
      fmt.replace(QStringLiteral("mm"), QStringLiteral("MM")).replace(QStringLiteral("nn"), QStringLiteral("mm"));
      return AsDateTime().toString(fmt);
    }
  }
  // Reached only without a DisplayFormat: with Precision 2, 3.5 shows as "3.50".
  if (IsFloatType(type_) && Precision > 0 && display) return QString::number(v.toDouble(), 'f', Precision);
  return AsString();
}

QString Field::DisplayText() const { return OnGetText ? OnGetText(*this, true) : DefaultText(true); }
QString Field::Text() const { return OnGetText ? OnGetText(*this, false) : DefaultText(false); }
// A handler takes the write over completely: nothing is stored unless it sets the value itself.
void Field::SetText(const QString& s) {
  if (OnSetText) OnSetText(*this, s);
  else SetAsString(s);
}

// Field is no QObject, so the dataset emits the signal for it.
void Field::FocusControl() { Q_EMIT dataset_->FocusControlRequested(this); }
