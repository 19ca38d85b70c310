/*
 * Keeps the holiday table for the window and works out and stores the dates of a generator run.
 * Editing goes through tblHoliday, whose handlers fill in the standard, refuse a second row for
 * the same date and renew the main module's copy after each post or delete. A run takes another
 * path: checkRun tests the right and the codes, SelectHolidayDates turns the selection into a date
 * list without touching the database, and Generate or Delete writes directly by SQL in one
 * transaction. Both paths must leave the two open copies of the table fresh, which refresh does
 * after a run.
 */
#include "kdHDayDm.h"

#include <QSet>
#include <algorithm>
#include <QSqlQuery>

#include "framework/SqlFuc.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"

namespace {
// The holiday window's form name: its rights rows.
const QString kFormName = QStringLiteral("FRMHDAY");
// The value is 32, tested as one bit of the mask: 40 (32 + 8) grants the right, 31 does not.
constexpr int kGenerateRight = 1 << 5;  // the second extra right
constexpr qsizetype kDescriptionLength = 50;  // Holiday.DateDesc

const QString kInsert = QStringLiteral("INSERT INTO Holiday (Standard, HDate, DateDesc) VALUES (?, ?, ?)");
// The date is bound first here and the standard second, the reverse of the insert above.
const QString kDelete = QStringLiteral("Delete From Holiday where HDate = ? and Standard = ?");
}  // namespace

// Built at the first call and kept for the whole program, so the reference stays valid. The list
// order is not the code order: code 0 stands last. checkRun accepts just the codes listed here.
const QList<THolidayStandard>& HolidayStandards() {
  static const QList<THolidayStandard> list = [] {
    QList<THolidayStandard> l;
    for (int i = 1; i <= 6; ++i) {
      const QString n = QString::number(i);
      l.append({n, QStringLiteral("Standard ") + n, QStringLiteral("Std ") + n, n});
    }
    l.append({QStringLiteral("7"), QStringLiteral("Teacher"), QStringLiteral("Teacher"), QStringLiteral("Teacher")});
    l.append({QStringLiteral("8"), QStringLiteral("Staff"), QStringLiteral("Staff"), QStringLiteral("Staff")});
    l.append({QStringLiteral("9"), QStringLiteral("Library"), QStringLiteral("Library"), QStringLiteral("Library")});
    l.append({QStringLiteral("0"), QStringLiteral("Kindergarden"), QStringLiteral("Kindergarden"),
              QStringLiteral("Kindergarden")});
    return l;
  }();
  return list;
}

QString MalayDayName(const QDate& d) {
  static const char* const names[] = {"ISNIN", "SELASA", "RABU", "KHAMIS", "JUMAAT", "SABTU", "AHAD"};
  const int w = d.dayOfWeek();  // 1 Monday .. 7 Sunday
  // An invalid date has day 0 and gives an empty name. A Monday is day 1 and takes names[0].
  return w >= 1 && w <= 7 ? QString::fromLatin1(names[w - 1]) : QString();
}

QList<THolidayDate> SelectHolidayDates(const THolidaySelection& s) {
  QList<THolidayDate> out;
  if (s.Period) {
    // The limit is on the difference, not the number of dates: 1 January to 1 April 2023 is 90
    // days apart, passes and yields 91 dates; 2 April is refused. A reversed period has a negative
    // difference, passes here and leaves the loop below without a turn.
    if (s.From.isValid() && s.To.isValid() && s.From.daysTo(s.To) > MaxHolidayPeriod)
      throw EQuorvelError(QStringLiteral("The Period cannot exceed 90 days !"));
    if (!s.From.isValid() || !s.To.isValid()) return out;
    // Trimmed just to see whether anything was typed; a remark with text is stored as entered,
    // outer blanks included.
    const QString remark = s.Remark.trimmed();
    // Counts whole characters rather than UTF-16 units, so one outside the basic plane counts
    // once. The untrimmed text is measured because that is what gets stored.
    if (const qsizetype n = s.Remark.toUcs4().size(); n > kDescriptionLength)
      throw EQuorvelError(QStringLiteral("Description is too long: %1 characters where at most %2 fit")
                              .arg(n)
                              .arg(kDescriptionLength));
    for (QDate d = s.From; d <= s.To; d = d.addDays(1))
      out.append({d, remark.isEmpty() ? MalayDayName(d) : s.Remark});
    return out;
  }
  const bool anySaturday = std::ranges::any_of(s.SaturdayWeeks, [](bool b) { return b; });
  const QDate first(s.Year, 1, 1), last(s.Year, 12, 31);
  // Year 0, the default of the selection, has no valid date and selects nothing.
  if (!first.isValid()) return out;
  for (QDate d = first; d <= last; d = d.addDays(1)) {
    // A date has one weekday, so at most one branch takes it and no date appears twice. The
    // Saturday index stays within the five marks: the 8th gives (8 - 1) / 7 + 1 = 2, so mark 1,
    // and the 31st gives week 5, so mark 4.
    const int w = d.dayOfWeek();
    if (s.Friday && w == Qt::Friday)
      out.append({d, QStringLiteral("JUMAAT")});
    else if (s.Sunday && w == Qt::Sunday)
      out.append({d, QStringLiteral("AHAD")});
    else if (anySaturday && w == Qt::Saturday && s.SaturdayWeeks[WeekOfMonth(d) - 1])
      out.append({d, QStringLiteral("SABTU")});
  }
  return out;
}

TdmHDay::TdmHDay(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmHDay"));
  tblHoliday = MakeTable<SqlTable>(QStringLiteral("tblHoliday"), QStringLiteral("HOLIDAY"),
                                   QStringLiteral("STANDARD;HDATE"), {.required = true});
  tblHoliday->Tag = 1;
  tblHoliday->SetUpdateTable(QStringLiteral("HOLIDAY"), QStringLiteral("STANDARD;HDATE"));
  Field& hdate = tblHoliday->FieldByName(QStringLiteral("HDATE"));
  hdate.Required = true;
  hdate.Tag = 1;
  hdate.SetDisplayLabel(QStringLiteral("Holiday Date"));
  Field& desc = tblHoliday->FieldByName(QStringLiteral("DATEDESC"));
  desc.SetDisplayLabel(QStringLiteral("Description"));
  tblHoliday->FieldByName(QStringLiteral("STANDARD")).Required = true;

  hdate.OnValidate = [this](Field& f) {
    // Only a new row is looked up. In an edit the stored row would find itself and be refused; its
    // date cannot change then, since the key fields are read-only in that state.
    if (tblHoliday->State() != DataSetState::Insert) return;
    RequireValue(f);
    const QVariant found = Db().Scalar(QStringLiteral("SELECT COUNT(*) FROM Holiday WHERE Standard = ? AND HDate = ?"),
                                       {tblHoliday->FieldByName(QStringLiteral("STANDARD")).AsString(), f.AsDate()});
    if (found.toInt() > 0) throw EQuorvelError(QStringLiteral("Record Already Exist !"));
  };
  desc.OnValidate = [](Field& f) { RequireValue(f); };
  tblHoliday->OnNewRecord = [this](Dataset&) {
    tblHoliday->FieldByName(QStringLiteral("STANDARD")).SetValue(standard_);
  };
  // Runs the field checks once more for the whole row, so a field that was never entered is
  // checked too. The date is thus looked up again just before the post, which also catches a row
  // stored since it was typed.
  tblHoliday->BeforePost = [this](Dataset&) {
    if (tblHoliday->FieldByName(QStringLiteral("STANDARD")).AsString().trimmed().isEmpty())
      throw EQuorvelError(QStringLiteral("Standard must have a value !"));
    for (const char* name : {"HDATE", "DATEDESC"}) {
      Field& f = tblHoliday->FieldByName(QLatin1String(name));
      if (f.OnValidate) f.OnValidate(f);
    }
  };
  // The main module holds its own open copy of the table, which would otherwise still show the old
  // rows.
  tblHoliday->AfterPost = [this](Dataset&) { main_.OpenOrRefresh({main_.tblHoliday}); };
  tblHoliday->AfterDelete = [this](Dataset&) { main_.OpenOrRefresh({main_.tblHoliday}); };

  dsHoliday = new DataSource(tblHoliday, this);
  dsHoliday->setObjectName(QStringLiteral("dsHoliday"));
  // Standard and date identify the row for the update, so they are locked in an edit and free
  // again in an insert. To move a holiday, the clerk deletes it and adds another.
  dsHoliday->OnStateChange = [this](DataSource&) {
    SetKeyFieldsReadOnly(*tblHoliday, tblHoliday->State() == DataSetState::Edit);
  };

  main_.OpenOrRefresh({main_.tblHoliday});
  OpenTaggedDataSets(this);
}

TdmHDay::~TdmHDay() = default;

QDate TdmHDay::Today() const { return main_.Session.Today(); }

void TdmHDay::SetStandard(const QString& code) {
  // Kept beside the filter because OnNewRecord copies it into each new row; the two must agree, or
  // a new row would fall outside the rows shown.
  standard_ = code;
  FilterTableByValue(*tblHoliday, QStringLiteral("STANDARD"), code);
}

bool TdmHDay::MayGenerate() const {
  if (main_.Session.Privileged()) return true;
  if (main_.Session.UserCode.isEmpty()) return false;
  try {
    bool ok = false;
    const int mask = Db().Scalar(QStringLiteral("SELECT Rights FROM UserRights WHERE Code = ? AND FormName = ?"),
                                 {main_.Session.UserCode, kFormName})
                         .toInt(&ok);
    // A value that does not read as a number leaves ok false and counts as no right.
    return ok && (mask & kGenerateRight) != 0;
  } catch (const std::exception&) {
    return false;  // an unreadable mask is no right
  }
}

// Runs at the start of both Generate and Delete. The right is asked for again because it may have
// changed since the window read it, and one unknown code refuses the whole run before anything is
// written.
void TdmHDay::checkRun(const QStringList& standards) const {
  if (!MayGenerate()) throw ERightsError(QStringLiteral("You have no right to generate holidays."));
  for (const QString& code : standards)
    if (std::ranges::none_of(HolidayStandards(), [&](const THolidayStandard& s) { return s.Code == code; }))
      throw EQuorvelError(QStringLiteral("Invalid Standard ") + code + QStringLiteral(" !"));
}

int TdmHDay::Generate(const QStringList& standards, const THolidaySelection& s) {
  checkRun(standards);
  const QList<THolidayDate> dates = SelectHolidayDates(s);  // the period is checked before any write
  if (dates.isEmpty() || standards.isEmpty()) return 0;
  int added = 0;
  {
    TransactionGuard trx(Db());
    for (const QString& code : standards) {
      // Collected anew for each standard, as the same date may be stored for one and not for
      // another.
      QSet<QDate> stored;
      // One query covers the whole span. It relies on the dates being in ascending order, so that
      // first and last are its ends; stored dates between them that were not selected do no harm.
      QSqlQuery q = Db().Execute(
          QStringLiteral("SELECT HDate FROM Holiday WHERE Standard = ? AND HDate BETWEEN ? AND ?"),
          {code, dates.first().Date, dates.last().Date});
      while (q.next()) stored.insert(q.value(0).toDate());
      for (const THolidayDate& d : dates) {
        // Skips the stored date and keeps its description. With 52 dates of which 3 are stored,
        // this standard adds 49.
        if (stored.contains(d.Date)) continue;
        Db().ExecuteNonQuery(kInsert, {code, d.Date, d.Description});
        stored.insert(d.Date);
        ++added;
      }
    }
    // An exception before this point leaves the run uncommitted for all standards, not just the
    // current one.
    trx.Commit();
  }
  refresh();
  return added;
}

// Takes the same selection as Generate but looks only at date and standard, so it also removes a
// holiday typed by hand on a selected date. A date with no row adds nothing to the count.
int TdmHDay::Delete(const QStringList& standards, const THolidaySelection& s) {
  checkRun(standards);
  const QList<THolidayDate> dates = SelectHolidayDates(s);
  if (dates.isEmpty() || standards.isEmpty()) return 0;
  int deleted = 0;
  {
    TransactionGuard trx(Db());
    for (const QString& code : standards)
      for (const THolidayDate& d : dates) deleted += Db().ExecuteNonQuery(kDelete, {d.Date, code});
    trx.Commit();
  }
  // Called after the guard's block has ended, so the tables are read again outside the
  // transaction.
  refresh();
  return deleted;
}

// The runs write past tblHoliday, so its post and delete handlers do not fire and both copies must
// be renewed here.
void TdmHDay::refresh() {
  if (tblHoliday->Active()) tblHoliday->Refresh();
  main_.OpenOrRefresh({main_.tblHoliday});
}
