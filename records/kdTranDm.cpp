/*
 * Moves a current student to another class within one transaction and leaves a copy of the row
 * behind in the old class. TransferStudent checks the student and the class, chooses a code for
 * the copy, stores the copy through the statement of CopyStatement and then updates the student's
 * own row. The order matters, since the copy is made from the row as it stands before the move.
 * Open prepares the lookups for the window and does not take part in the transfer.
 */
#include "kdTranDm.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

#include "framework/kvStdFuc.h"
#include "framework/SeatNumbers.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"

namespace {
// The columns the copy carries besides its code, OldCode, QDate and QuitTo.
const QStringList& CopiedColumns() {
  // The text is split at single spaces, so each quoted piece but the last must end in exactly one
  // space: without it two names would run together, and a second one would give an empty column
  // name. CLASS and SEQNO are in the list, so the copy keeps the old class and seat.
  static const QStringList columns = QStringLiteral(
      "NAME CNAME SEQNO CLASS NEWCLASS SEX RACE RELIGION NATION BDATE BAREA BCERT ICNO REGDATE REGSTD TFFROM DUTY1 "
      "DUTY2 DUTY3 HADDR1 HADDR2 HADDR3 POSCOD DISTRICT STATE HTEL QREM GYEAR SECDRSCH UPSRKOD UPSRYEAR UPSRNO "
      "UPSRC1 UPSRC2 UPSRB1 UPSRB2 UPSRE UPSRM UPSRS UPSRP UPSRSP LIB REMARK SGROUP TDATE DISTANCE TRANSPORT EXREM "
      "EXREMM HEALTHREM UNIFINT UNIFTAL SOCIINT SOCITAL SPORINT SPORTAL EXC1 EXC2 EXC3 EXC4 EXC5 GUARDTYPE INCOME "
      "GICNO FICNO MICNO HOS_TYPE PRINTSEL M1GRED4 M1GRED5 M1GRED6 M4GRED4 M4GRED5 M4GRED6 DISTCEKM COUNTRY EXREM1 "
      "CCREM EXBONUS EXC1P EXC2P EXC3P DUTYC1 DUTYC2 EXC1C EXC2C EXC3C EXC1A EXC2A EXC3A HOS_NAME HOS_ADDR BCENRLNO "
      "REGNO CHILDNO YATIM OKU OKUCARD OKUCAT BEHAVIOUR BLOODTYPE JOBTYPE UPSRE1")
                                        .split(u' ');
  return columns;
}

// One statement stores the copy: it overwrites the row of the copy code when there is one (the
// caller has made sure it is this student's own copy) and inserts it otherwise.
QString CopyStatement() {
  QStringList set, src;
  for (const QString& c : CopiedColumns()) {
    // The marker appears twice and arg replaces both, so NAME gives d.NAME=s.NAME.
    set << QStringLiteral("d.%1=s.%1").arg(c);
    src << QStringLiteral("s.") + c;
  }
  const QString columns = CopiedColumns().join(u',');
  // The nine question marks are, in order, the source code, the copy code, three values for the
  // update and four for the insert. TransferStudent passes its values in this order, so a new
  // marker needs a new value at the same place there.
  return QStringLiteral("MERGE INTO Student d USING (SELECT %1 FROM Student WHERE Code=?) s ON (d.Code=?) "
                        "WHEN MATCHED THEN UPDATE SET d.OldCode=?, d.QDate=?, d.QuitTo=?, %2 "
                        "WHEN NOT MATCHED THEN INSERT (Code, OldCode, QDate, QuitTo, %1) VALUES (?, ?, ?, ?, %3)")
      .arg(columns, set.join(u','), src.join(u','));
}
}  // namespace

TdmTransf::TdmTransf(TdmMain& main, QObject* owner) : TDataModule(main.db, owner), main_(main) {
  // TransferStudent looks its student up under the same two conditions, so the list offers the
  // students it would accept.
  sqlStu = MakeQuery(QStringLiteral("sqlStu"), {},
                     QStringLiteral("SELECT Code, Name, CName, Class FROM Student WHERE QDate IS NULL AND GYear=0 ORDER BY Code"));
  sqlStu->SetReadOnly(true);
  dsStu = new DataSource(sqlStu, this);
}

TdmTransf::~TdmTransf() = default;

void TdmTransf::Open() {
  main_.OpenOrRefresh({main_.tblClass, main_.sqlStu});
  if (sqlStu->Active())
    sqlStu->Refresh();
  else
    sqlStu->Open();
}

QString TdmTransf::CopyCodeOf(const QString& studentCode) {
  const QString id = studentCode.trimmed();
  // The result has at most ten characters, because an ID longer than nine is cut before the T is
  // added.
  return (id.size() > 9 ? id.left(9) : id) + u'T';
}

TdmTransf::TTransfer TdmTransf::TransferStudent(const QString& studentCode, const QString& newClassText,
                                                const QDate& transferDate) {
  RequireProcessRight(Db(), main_.Session, QStringLiteral("frmTransf"));
  const QString id = studentCode.trimmed();
  const QString newClass = newClassText.trimmed().toUpper();
  if (!transferDate.isValid()) throw EQuorvelError(QStringLiteral("Invalid Date !"));
  DbConnection& db = Db();
  // The transaction starts before the first read, so the checks, the choice of the copy code and
  // both writes belong together; an exception on the way leaves Commit unreached.
  TransactionGuard guard(db);

  TTransfer done;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Class FROM Student WHERE Code=? AND QDate IS NULL AND GYear=0"), {id});
    if (id.isEmpty() || !q.next()) throw EQuorvelError(QStringLiteral("Student ") + id + QStringLiteral(" Not Found !"));
    done.OldClass = q.value(0).toString().trimmed();
  }
  if (newClass.isEmpty() || db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Class WHERE Code=?"), {newClass}).toInt() == 0)
    throw EQuorvelError(QStringLiteral("Code ") + newClass + QStringLiteral(" Not Found !"));
  if (newClass == done.OldClass)
    throw EQuorvelError(QStringLiteral("Student ") + id + QStringLiteral(" is already in class ") + newClass + QStringLiteral(" !"));

  // The copy code: this student's own copy of the year if one of the codes holds it, else the
  // first free code.
  const QString first = CopyCodeOf(id);
  QStringList candidates{first};
  // The stem is the first code without its last two characters. For 20020022 the first code is
  // 20020022T and the stem 2002002, so the further candidates are 20020020T, 20020021T and so on
  // up to 2002002ZT, without 20020022T a second time.
  const QString stem = first.left(first.size() - 2);
  for (const QChar c : QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    if (const QString code = stem + c + u'T'; code != first) candidates << code;
  QHash<QString, bool> held;  // code -> it is this student's copy of the year
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Code, OldCode, GYear FROM Student WHERE Code STARTING WITH ?"), {stem});
    while (q.next()) {
      const QString code = q.value(0).toString().trimmed();
      // A code missing from the hash is free, false means that another row holds it, and true
      // means that it is this student's copy of the year. The student's own row is ruled out by
      // code != id, so it can never be overwritten as a copy.
      held[code] = code != id && q.value(1).toString().trimmed() == id && q.value(2).toInt() == 0;
    }
  }
  // Own copies are looked for through the whole list before a free code is taken. Otherwise a code
  // freed in the meantime near the front would win, and the student would end up with two copies.
  for (const QString& c : candidates)
    if (held.value(c, false)) {
      done.CopyCode = c;
      break;
    }
  if (done.CopyCode.isEmpty())
    for (const QString& c : candidates)
      if (!held.contains(c)) {
        done.CopyCode = c;
        break;
      }
  if (done.CopyCode.isEmpty())
    throw EQuorvelError(QStringLiteral("No free code for the copy of student ") + id + QStringLiteral(" !"));

  const QVariant date(transferDate);
  // This must run before the update below, because the statement reads the student's row and the
  // copy has to receive the old class, seat and earlier transfer data.
  db.ExecuteNonQuery(CopyStatement(), {id, done.CopyCode, id, date, newClass, done.CopyCode, id, date, newClass});
  // The seat is taken while the student is still in the old class, so the student's own row does
  // not count towards the new one.
  done.Seat = NextClassSeat(db, newClass);
  db.ExecuteNonQuery(QStringLiteral("UPDATE Student SET Class=?, TDate=?, TfFrom=?, SeqNo=? WHERE Code=?"),
                     {newClass, date, done.OldClass, done.Seat, id});
  guard.Commit();
  return done;
}
