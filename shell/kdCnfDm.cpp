/*
 * Keeps one configuration row as a map from upper-case column names to values, loaded whole and
 * written back in one statement. SetValue judges a single value when it is entered; Post runs
 * Validate over the dates and times together, since a row can break the rules through a value that
 * was accepted when set. A failed check throws before anything is changed, so the copy in memory
 * and the flags stay as they were.
 */
#include "kdCnfDm.h"

#include <QLocale>
#include <QTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "framework/SysSettings.h"
#include "platform/core/Errors.h"
#include "platform/core/TimeText.h"
#include "platform/db/Connection.h"

namespace {
const QStringList kZeroFlags = {"SECUCHK", "CLOSESM1", "TOUCHNGO", "CLOSETS1", "CLOSETS2", "CLOSETS3", "CLOSETS4",
                                "CLOSETS5", "CLOSETS6", "ABSINIT", "ABS2WEB", "TESSARS", "INCLHOL"};
const QStringList kEmptyTexts = {"COMPORT", "BCIPADDR", "BCIPADDRT", "BCIPADDRS", "BCIPADDRS2",
                                 "BCIPADDRS3", "BCIPADDRS4", "BCIPADDRS5"};
// The columns the window edits (and the new row's defaults); others keep their stored values.
const QStringList kColumns = {"STDATE1", "ENDATE1", "STDATE2", "ENDATE2", "STDATENY", "SECUCHK", "TOUCHNGO",
                              "COMPORT", "BCIPADDR", "BCIPADDRT", "BCIPADDRS", "BCIPADDRS2", "BCIPADDRS3",
                              "BCIPADDRS4", "BCIPADDRS5", "BCFACEID", "CLOSESM1", "CLOSETS1", "CLOSETS2",
                              "CLOSETS3", "CLOSETS4", "CLOSETS5", "CLOSETS6", "TIMEI_MOR", "TIMEI_AFN",
                              "ABSINIT", "ABS2WEB", "TESSARS", "TESSSTU", "TESSTCH", "NEWSTUID", "REPLINE",
                              "INCLHOL"};
QDate dateOf(const QMap<QString, QVariant>& row, const char* f) { return row.value(QLatin1String(f)).toDate(); }
}  // namespace

TdmCnf::TdmCnf(DbConnection& db) : db_(db) { load(); }

// Also serves Cancel, so it must reset everything. Only the first row is read. Without a row,
// dates and other columns outside the default lists stay absent from the map.
void TdmCnf::load() {
  values_.clear();
  modified_ = false;
  QSqlQuery q = db_.Execute(QStringLiteral("SELECT * FROM SysConfig"));
  exists_ = q.next();
  if (exists_) {
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) values_.insert(rec.fieldName(i).toUpper(), q.value(i));
    return;
  }
  for (const QString& f : kZeroFlags) values_.insert(f, 0);
  for (const QString& f : kEmptyTexts) values_.insert(f, QString());
  values_.insert(QStringLiteral("REPLINE"), 55);
}

// Each date is compared only with the one before it in the order start 1, end 1, start 2, end 2;
// equal days pass, and an unset neighbour gives no objection. STDATE1 and STDATENY have no rule
// here.
QString TdmCnf::CheckDate(const QString& field, const QDate& value, const QMap<QString, QVariant>& row) {
  const QString f = field.toUpper();
  if (!value.isValid()) return {};
  if (f == QLatin1String("ENDATE1") && dateOf(row, "STDATE1").isValid() && value < dateOf(row, "STDATE1"))
    return QStringLiteral("Ending date for Smester 1 is before Starting date ! ");
  if (f == QLatin1String("STDATE2") && dateOf(row, "ENDATE1").isValid() && value < dateOf(row, "ENDATE1"))
    return QStringLiteral("Starting date for Smester 2 is before Ending date for Smester 1 ! ");
  if (f == QLatin1String("ENDATE2") && dateOf(row, "STDATE2").isValid() && value < dateOf(row, "STDATE2"))
    return QStringLiteral("Ending date for Smester 2 is before Starting date ! ");
  return {};
}

bool TdmCnf::IsTimeField(const QString& field) {
  const QString f = field.toUpper();
  return f == QLatin1String("TIMEI_MOR") || f == QLatin1String("TIMEI_AFN");
}

std::optional<QString> TdmCnf::NormalizeTime(const QString& text) {
  QString t = text.simplified();
  if (t.remove(u':').remove(u'.').remove(u' ').remove(u'_').isEmpty()) return QString();  // blank
  // Typed as any time box takes it ("7:45", "0745", "7:45 pm", "19:30"); "_" is what an older
  // picture left in the unfilled places.
  const QTime time = qv::ReadTypedTime(QString(text).remove(u'_').simplified());
  if (!time.isValid()) return std::nullopt;
  // The C locale keeps AM and PM the same on every workstation: 0745 becomes 07:45 AM and 19:30
  // becomes 07:30 PM.
  return QLocale::c().toString(time, QStringLiteral("hh:mm AP"));
}

void TdmCnf::SetValue(const QString& field, const QVariant& value) {
  const QString f = field.toUpper();
  QVariant v = value;
  if (value.metaType().id() == QMetaType::QDate)
    if (const QString err = CheckDate(f, value.toDate(), values_); !err.isEmpty()) throw EQuorvelError(err);
  if (IsTimeField(f)) {
    const auto t = NormalizeTime(value.toString());
    if (!t) throw EQuorvelError(QStringLiteral("Invalid Time !"));
    v = *t;
  }
  // Compared after the time was normalised, so typing 7:45 am over a stored 07:45 AM does not
  // count as a change.
  if (values_.value(f) != v) {
    values_.insert(f, v);
    modified_ = true;
  }
}

// Catches what SetValue lets through: STDATE1 moved behind ENDATE1 is accepted on entry, and the
// check of ENDATE1 refuses it here.
QString TdmCnf::Validate() const {
  for (const char* f : {"TIMEI_MOR", "TIMEI_AFN"})
    if (!values_.value(QLatin1String(f)).isNull() && !NormalizeTime(values_.value(QLatin1String(f)).toString()))
      return QStringLiteral("Invalid Time !");
  for (const char* f : {"ENDATE1", "STDATE2", "ENDATE2"}) {
    const QString err = CheckDate(QLatin1String(f), dateOf(values_, f), values_);
    if (!err.isEmpty()) return err;
  }
  return {};
}

void TdmCnf::Post() {
  if (const QString err = Validate(); !err.isEmpty()) throw EQuorvelError(err);
  QStringList cols;
  QVariantList params;
  for (const QString& c : kColumns) {
    // A column neither loaded nor set is left out, so the statement does not name it.
    if (!values_.contains(c)) continue;
    cols << c;
    params << values_.value(c);
  }
  UpsertSingleRow(db_, QStringLiteral("SysConfig"), cols, params);
  // Reached only if the statement did not throw; after a failure a changed row still counts as
  // changed.
  exists_ = true;
  modified_ = false;
}

void TdmCnf::Cancel() { load(); }
