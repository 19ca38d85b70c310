/*
 * Fills an in-memory table with a monthly roll of co-curriculum groups, split by sex, race and
 * citizenship. Build empties the table, reads the groups of one type in a code range, and has
 * CountCcRoll count each group once per standard, 1 to 6, as of the month's last day. The counts
 * and their totals become one row per pair, and callers read the result through Master.
 */
#include "CCRaceStdData.h"

#include <QSqlQuery>

#include "framework/General.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {
// Build fills both lists by position, so their order must match its cells and sums arrays.
const char* const kCells[] = {"LM", "LC", "LI", "LO", "PM", "PC", "PI", "PO", "LWNA", "PWNA"};
const char* const kSums[] = {"MJum", "CJum", "IJum", "OJum", "LWN", "PWN", "JUMWN", "JUMWNA", "JumL", "JumP", "JumLP"};

// The student column of a type's group (a fixed name, never the caller's text).
QString GroupColumn(const QString& type) {
  if (type == u"U") return QStringLiteral("ExC1");
  if (type == u"C") return QStringLiteral("ExC2");
  if (type == u"S") return QStringLiteral("ExC3");
  // The result is spliced into the SQL as a column name, which a placeholder cannot supply, so an
  // unknown type must stop here.
  throw EQuorvelError(QStringLiteral("Invalid co-curriculum type ") + type);
}
}  // namespace

// The first of the next month less one day: month 2 of 2024 gives 1 March, then 29 February.
QDate CcRollDay(int month, int year) { return AddMonthsToDate(QDate(year, month, 1), 1, true).addDays(-1); }

TCcRollCounts CountCcRoll(DbConnection& db, const QDate& d, const QString& standard, const QString& type,
                          const QString& group, const TClassLimit& limit) {
  TCcRollCounts n;
  // Values follow the order of the question marks; the class limit's clause stands last in the
  // SQL, so it is added after these five.
  QVariantList params{d, standard, d, d, group};
  const QString mine = limit.And(QStringLiteral("Class"), params);
  // A student whose QDate is the roll day itself is no longer counted, while a RegDate or TDate on
  // that day still counts.
  QSqlQuery q = db.Execute(QStringLiteral("SELECT Sex, Race, Nation, COUNT(*) FROM Student "
                                          "WHERE RegDate <= ? AND Class STARTING WITH ? "
                                          "AND (QDate IS NULL OR QDate > ?) AND (TDate IS NULL OR TDate <= ?) "
                                          "AND %1 = ?%2 GROUP BY Sex, Race, Nation")
                               .arg(GroupColumn(type), mine),
                           params);
  while (q.next()) {
    const QString sex = q.value(0).toString(), race = q.value(1).toString();
    const QVariant nation = q.value(2);
    const int count = q.value(3).toInt();
    if ((sex != u"M" && sex != u"F") || nation.isNull() || nation.toString().isEmpty()) continue;
    const bool male = sex == u"M";
    // Tested before race, so a non-citizen is counted even when the race is null.
    if (!nation.toString().startsWith(QStringLiteral("MALAYSIA"))) {
      (male ? n.LWNA : n.PWNA) += count;
      continue;
    }
    if (q.value(1).isNull()) continue;  // a citizen without race
    if (race == u"M") (male ? n.LM : n.PM) += count;
    else if (race == u"C") (male ? n.LC : n.PC) += count;
    else if (race == u"I") (male ? n.LI : n.PI) += count;
    else (male ? n.LO : n.PO) += count;
  }
  return n;
}

TCCRaceStdData::TCCRaceStdData(DbConnection* db) : db_(db), master_(std::make_unique<MemDataset>()) {
  MemDataset& m = *master_;
  m.setObjectName(QStringLiteral("tblMaster"));
  m.AddField(QStringLiteral("MonthTitle"), FieldType::String, 20);
  m.AddField(QStringLiteral("Standard"), FieldType::String, 1);
  m.AddField(QStringLiteral("ExClass"), FieldType::String, 20);
  m.AddField(QStringLiteral("ExClassDesc"), FieldType::String, 40);
  m.AddField(QStringLiteral("ExClassCDesc"), FieldType::String, 20);
  for (const char* f : kCells) m.AddField(QString::fromLatin1(f), FieldType::Integer);
  for (const char* f : kSums) m.AddField(QString::fromLatin1(f), FieldType::Integer);
  m.CreateDataSet();
}

TCCRaceStdData::~TCCRaceStdData() = default;

// The table stays owned by this object, and the next Build refills the same one.
Dataset* TCCRaceStdData::Master() const { return master_.get(); }

void TCCRaceStdData::Build(const TCCRaceStdCriteria& c) {
  MemDataset& m = *master_;
  m.DisableControls();
  // Turns the controls back on however Build is left, by exception too.
  struct Enable {
    MemDataset* m;
    ~Enable() { m->EnableControls(); }
  } enable{master_.get()};
  m.SetIndexFieldNames(QString());
  m.EmptyDataSet();
  try {
    DbConnection& db = *db_;
    const QDate d = CcRollDay(c.Month, c.Year);
    const QString title = MalayMonthName(c.Month) + QStringLiteral(", ") + QString::number(c.Year);
    struct TGroup {
      QString Code, Desc, CDesc;
    };
    // Read in full first, so this query is done before the counting queries start.
    QList<TGroup> groups;
    {
      QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, Description, CDesc FROM ExClass WHERE Code >= ? AND Code <= ? "
                                              "AND ExType = ?"),
                               {c.FromGroup, c.ToGroup, c.Type});
      while (q.next()) groups.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    }
    for (int std = 1; std <= 6; ++std)
      for (const TGroup& g : groups) {
        const TCcRollCounts n = CountCcRoll(db, d, QString::number(std), c.Type, g.Code, c.Limit);
        m.Append();
        m.FieldByName(QStringLiteral("MonthTitle")).SetValue(title);
        m.FieldByName(QStringLiteral("Standard")).SetValue(QString::number(std));
        m.FieldByName(QStringLiteral("ExClass")).SetValue(g.Code);
        m.FieldByName(QStringLiteral("ExClassDesc")).SetValue(g.Desc.left(40));
        m.FieldByName(QStringLiteral("ExClassCDesc")).SetValue(g.CDesc.left(20));
        const int cells[] = {n.LM, n.LC, n.LI, n.LO, n.PM, n.PC, n.PI, n.PO, n.LWNA, n.PWNA};
        for (int i = 0; i < 10; ++i) m.FieldByName(QString::fromLatin1(kCells[i])).SetValue(cells[i]);
        // With LM 3, LC 2, PM 4, LWNA 1 and the rest 0: lwn 5, pwn 4, JUMWN 9, JumL 6, JumP 4,
        // JumLP 10.
        const int lwn = n.LM + n.LC + n.LI + n.LO, pwn = n.PM + n.PC + n.PI + n.PO;
        const int sums[] = {n.LM + n.PM, n.LC + n.PC, n.LI + n.PI, n.LO + n.PO, lwn, pwn, lwn + pwn, n.LWNA + n.PWNA,
                            lwn + n.LWNA, pwn + n.PWNA, lwn + pwn + n.LWNA + n.PWNA};
        for (int i = 0; i < 11; ++i) m.FieldByName(QString::fromLatin1(kSums[i])).SetValue(sums[i]);
        m.Post();
      }
    // Rows were appended standard by standard; the index brings the six standards of a group
    // together.
    m.SetIndexFieldNames(QStringLiteral("ExClass;Standard"));
    m.First();
  } catch (...) {
    // A failure midway leaves an empty table, not part of a roll.
    m.EmptyDataSet();
    throw;
  }
}
