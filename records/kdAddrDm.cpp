/*
 * Runs three bulk corrections over the Parent and Student tables. Each checks the user's right,
 * reads its rows whole and hands a function for one record to RunInBatches, which commits in
 * groups and wraps a failure in one error. Parents and students are linked by card number:
 * Parent.IcNo against the student's three card columns. The address conversion also keeps a log
 * file in the data folder.
 */
#include "kdAddrDm.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <vector>

#include "framework/General.h"
#include "framework/SharedFiles.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "records/AddrFuc.h"

namespace {
const QString kLogFile = QStringLiteral("UpdateError.Log");

// The rows of a query, read whole before the first batch commits.
std::vector<QVariantList> ReadRows(DbConnection& db, const QString& sql) {
  std::vector<QVariantList> rows;
  QSqlQuery q = db.Execute(sql);
  const int columns = q.record().count();
  while (q.next()) {
    QVariantList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) row << q.value(c);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The parent columns the child's same columns fill while they are empty.
constexpr std::array<const char*, 4> kFills{"PosCod", "District", "State", "HTel"};
// Follows the column order of the SELECT in UpdateParentAddress, where entry c is read from column
// 8 + c.
constexpr std::array<const char*, 3> kCardColumns{"GIcNo", "FIcNo", "MIcNo"};
// Used only to name the columns to update, so the order has no effect here.
constexpr std::array<const char*, 3> kStudentCardColumns{"MIcNo", "FIcNo", "GIcNo"};
// Follows the SELECT in VerifyParentData, where entry c is read from column 1 + c.
constexpr std::array<const char*, 3> kPhoneColumns{"HTel", "OTel", "HPhone"};
}  // namespace

TdmUpdAddr::TdmUpdAddr(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {}

TdmUpdAddr::~TdmUpdAddr() = default;

QString TdmUpdAddr::LogFileName() const { return QDir(main_.Session.DataPath).filePath(kLogFile); }

// Opens and closes the file for each line. The log lies outside the database transaction, so its
// lines remain when a batch is rolled back.
void TdmUpdAddr::WriteUpdateLog(const QString& text) {
  const QString name = LogFileName();
  // Opening a QFile does not create missing folders, so the folder has to come first.
  MakeSharedFolder(QFileInfo(name).absolutePath());
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
    throw EQuorvelError(QStringLiteral("Cannot write the update log ") + name, f.errorString());
  MakeSharedFile(f.handle());  // every user of the school's group adds to it
  QByteArray line;
  // Only an empty file gets the UTF-8 byte order mark; later lines find a size above 0 and go in
  // without it.
  if (f.size() == 0) line = QByteArrayLiteral("\xEF\xBB\xBF");
  line += text.toUtf8() + '\n';
  if (f.write(line) != line.size()) throw EQuorvelError(QStringLiteral("Cannot write the update log ") + name, f.errorString());
}

// Calls record with 0 to total - 1, committing after every kBatchRecords records. If that were
// 100, a total of 250 would give commits after 100 and 200 records and a last one for the
// remaining 50. Batches already committed stay when a later one fails.
void TdmUpdAddr::RunInBatches(int total, const std::function<void(int)>& record, const QString& failure) {
  DbConnection& db = Db();
  try {
    db.StartTransaction();
    int counter = 0;
    for (int i = 0; i < total; ++i) {
      record(i);
      if (++counter > kBatchRecords - 1) {
        db.Commit();
        db.StartTransaction();
        counter = 0;
      }
    }
    db.Commit();
  } catch (const std::exception& e) {
    QString cause = QString::fromStdString(e.what());
    if (const auto* q = dynamic_cast<const EQuorvelError*>(&e)) {
      cause = q->Message();
      if (!q->Details().isEmpty()) cause += u'\n' + q->Details();
    }
    // Undoes the current batch only. The failure may have come from starting or committing a
    // transaction, so there may be none open.
    if (db.InTransaction()) {
      try {
        db.Rollback();
      } catch (const std::exception&) {
        // The connection is gone: nothing more to undo from here.
      }
    }
    throw EQuorvelError(failure, cause);
  }
}

// Called first in each run, so a refusal comes before a row is read or a log line written.
void TdmUpdAddr::RequireRight(bool serviceUser) const {
  if (serviceUser ? !main_.Session.ServiceUser : !main_.Session.Privileged())
    throw ERightsError(serviceUser ? QStringLiteral("Denied ! Only Service User allow to enter.")
                                   : QStringLiteral("Denied ! Only Supervisor allow to enter."));
}

// Offers each current student's address to the parents named by its card numbers. Only empty
// columns are filled, so the first student in Code order with a value wins: if A01 and A02 share a
// father, A02 supplies only what A01 left empty.
void TdmUpdAddr::UpdateParentAddress() {
  RequireRight(false);
  DbConnection& db = Db();
  const std::vector<QVariantList> students =
      ReadRows(db, QStringLiteral("SELECT Code, HAddr1, HAddr2, HAddr3, PosCod, District, State, HTel, GIcNo, FIcNo, MIcNo "
                                  "FROM Student WHERE QDate IS NULL ORDER BY Code"));
  // The three lines are filled as a unit: a parent with just Addr2 set gets no Addr1 or Addr3, so
  // two addresses are not mixed.
  const QString fillAddress = QStringLiteral(
      "UPDATE Parent SET Addr1 = ?, Addr2 = ?, Addr3 = ? WHERE (Addr1 = '' OR Addr1 IS NULL) AND "
      "(Addr2 = '' OR Addr2 IS NULL) AND (Addr3 = '' OR Addr3 IS NULL) AND IcNo = ?");
  // One statement for each column, built ahead of the loop, because a column name cannot be bound
  // as a parameter.
  std::array<QString, kFills.size()> fills;
  for (std::size_t i = 0; i < kFills.size(); ++i)
    fills[i] = QStringLiteral("UPDATE Parent SET %1 = ? WHERE (%1 = '' OR %1 IS NULL) AND IcNo = ?").arg(QLatin1String(kFills[i]));
  const int total = int(students.size());
  RunInBatches(
      total,
      [&](int i) {
        const QVariantList& s = students[std::size_t(i)];
        // With a total of 0 this function is not called, so the division holds. The third of 8
        // students reports 3 * 100 / 8 = 37.
        if (OnProgress) OnProgress((i + 1) * 100 / total, QStringLiteral("Student ID: ") + s[0].toString());
        // Columns: 1..3 address, 4 PosCod, 5 District, 6 State, 7 HTel, 8.. GIcNo, FIcNo, MIcNo.
        for (std::size_t c = 0; c < kCardColumns.size(); ++c) {
          const QString card = s[int(8 + c)].toString();
          // Without this, the updates would also run for a parent row whose IcNo is empty.
          if (card.isEmpty()) continue;
          db.ExecutePrepared(fillAddress, {s[1], s[2], s[3], card});
          for (std::size_t f = 0; f < kFills.size(); ++f) db.ExecutePrepared(fills[f], {s[int(4 + f)], card});
        }
      },
      QStringLiteral("Update Process Error ! Please check your data."));
  // The updates bypass this dataset, so an open one has to be read again to show them.
  if (main_.sqlParent->Active()) main_.sqlParent->Refresh();
}

// Cleans the card and telephone numbers of each parent. A changed card number goes to the parent
// and the students' card columns within the same batch, so the link between them is not left half
// changed.
void TdmUpdAddr::VerifyParentData() {
  RequireRight(true);
  DbConnection& db = Db();
  const std::vector<QVariantList> parents =
      ReadRows(db, QStringLiteral("SELECT IcNo, HTel, OTel, HPhone FROM Parent ORDER BY IcNo"));
  const int total = int(parents.size());
  RunInBatches(
      total,
      [&](int i) {
        const QVariantList& p = parents[std::size_t(i)];
        QString card = p[0].toString();
        if (OnProgress) OnProgress((i + 1) * 100 / total, QStringLiteral("Parent I/C: ") + card);
        // The card changes only if the cleaned number is not empty and no parent holds it yet. If
        // 12-34 cleans to 1234 and a parent 1234 exists, 12-34 stays, so two parents do not end up
        // with one number. The count reads the table itself and sees cards changed earlier in the
        // run.
        if (const auto clean = CleanIcTel(card); clean && !clean->isEmpty() &&
            db.Scalar(QStringLiteral("SELECT Count(*) Cnt FROM Parent WHERE IcNo = ?"), {*clean}).toInt() == 0) {
          db.ExecutePrepared(QStringLiteral("UPDATE Parent SET IcNo = ? WHERE IcNo = ?"), {*clean, card});
          for (const char* column : kStudentCardColumns)
            db.ExecutePrepared(QStringLiteral("UPDATE Student SET %1 = ? WHERE %1 = ?").arg(QLatin1String(column)), {*clean, card});
          // The telephone updates below find the parent by card number, which is now the new one.
          card = *clean;
        }
        for (std::size_t c = 0; c < kPhoneColumns.size(); ++c)
          if (const auto clean = CleanIcTel(p[int(1 + c)].toString()))
            db.ExecutePrepared(QStringLiteral("UPDATE Parent SET %1 = ? WHERE IcNo = ?").arg(QLatin1String(kPhoneColumns[c])),
                         {*clean, card});
      },
      QStringLiteral("Verify Process Error ! Please check your data."));
  if (main_.sqlParent->Active()) main_.sqlParent->Refresh();
}

// Splits the free-text address of current students whose postcode is NULL. Committed students have
// a postcode, even if empty, so a repeated run takes up only those left over.
void TdmUpdAddr::ConvertStudentAddress() {
  RequireRight(true);
  const QString failure = QStringLiteral("Update Error ! Please check your data.");
  DbConnection& db = Db();
  std::vector<QVariantList> students;
  // This part runs outside RunInBatches and therefore puts its errors under the same failure text
  // itself.
  try {
    WriteUpdateLog(QStringLiteral("*** Convert Address for Student  ***"));
    WriteUpdateLog(QStringLiteral("Start DateTime : ") + DateTimeToStr(QDateTime::currentDateTime()));
    students = ReadRows(db, QStringLiteral("SELECT Code, HAddr1, HAddr2, HAddr3, District, PosCod FROM Student "
                                           "WHERE PosCod IS NULL AND QDate IS NULL ORDER BY Code"));
  } catch (const EQuorvelError& e) {
    throw EQuorvelError(failure, e.Message() + u'\n' + e.Details());
  }
  const QString update = QStringLiteral(
      "UPDATE Student SET HAddr1 = ?, HAddr2 = ?, HAddr3 = ?, PosCod = ?, District = ? WHERE Code = ?");
  const int total = int(students.size());
  RunInBatches(
      total,
      [&](int i) {
        const QVariantList& s = students[std::size_t(i)];
        const QString code = s[0].toString();
        if (OnProgress) OnProgress((i + 1) * 100 / total, QStringLiteral("Student ID: ") + code);
        // The SELECT and this call have District before PosCod, while the update takes PosCod
        // first; keep the two apart when changing either.
        const TSplitAddress a =
            SplitAddress(s[1].toString(), s[2].toString(), s[3].toString(), s[4].toString(), s[5].toString());
        try {
          // Empty lines are written empty, not NULL (a NULL postcode would select the student again).
          auto text = [](const QString& v) { return v.isNull() ? QStringLiteral("") : v; };
          db.ExecutePrepared(update, {text(a.Line1), text(a.Line2), text(a.Line3), text(a.PosCod), text(a.District), code});
        } catch (const EDatabaseError&) {
          // Only this student's statement was undone; a lost connection ends the run.
          if (!db.Connected()) throw;
          // A quote inside the code is doubled, so O'1 is reported as 'O''1'.
          const QString message = QStringLiteral("Error in Address for Student code '") + QString(code).replace(u'\'', QStringLiteral("''")) + u'\'';
          // If the log cannot be written, the exception leaves this handler, and RunInBatches
          // rolls back the open batch and ends the run.
          WriteUpdateLog(message);
          if (OnStudentError) OnStudentError(message);
        }
      },
      failure);
  if (main_.sqlStu->Active()) main_.sqlStu->Refresh();
}
