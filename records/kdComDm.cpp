/*
 * Describes the comment document to the general batch-document module and chooses which documents
 * a login may list. Definition fills a descriptor with table names, key fields and callbacks,
 * which the base class receives at construction; the callbacks then add the extra fields, check
 * typed codes and preset a new header. The constructor takes over the session and calls
 * OpenDocumentList, which sets the list query and loads a document.
 */
#include "kdComDm.h"

#include <QSqlQuery>

#include "framework/SqlFuc.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
const QString kComment[] = {QStringLiteral("Comen1"), QStringLiteral("Comen2"), QStringLiteral("Comen3")};

// A null column becomes an invalid date, which SemesterOf treats as a start that is not set.
QDate DateOf(const QVariant& v) { return v.isNull() ? QDate() : v.toDate(); }

// The class's description ("" for an unknown class).
QString ClassDescription(DbConnection& db, const QString& cls) {
  if (cls.isEmpty()) return {};
  return db.Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
}
}  // namespace

// The second start is tested first, since a day in the second semester is also past the first
// start. With starts on days 10 and 150 of a year, day 150 gives 2, day 149 gives 1 and day 9
// gives null.
QVariant TdmComen::SemesterOf(const QDate& day, const QDate& start1, const QDate& start2) {
  if (start2.isValid() && day >= start2) return 2;
  if (start1.isValid() && day >= start1) return 1;
  return {};
}

QString TdmComen::SemesterText(int semester) {
  switch (semester) {
    case 1: return QStringLiteral("Penggal 1");
    case 2: return QStringLiteral("Penggal 2");
    case 4: return QStringLiteral("Sijil");
    default: return {};
  }
}

// Runs in the constructor's initializer list, before the members of TdmComen exist; that is why it
// is static and takes all it needs from main. The shared tables are opened first because the
// lookup fields defined below read tblComen.
TBatchDocDef TdmComen::Definition(TdmMain& main) {
  main.OpenOrRefresh({main.tblSysCnf, main.sqlStu, main.tblClass, main.tblComen});
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("StuCome");
  def.DetailTable = QStringLiteral("StuComeD");
  def.KeyFields = {QStringLiteral("Class"), QStringLiteral("SmesYear"), QStringLiteral("SmesNo")};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("SmesYear"), QStringLiteral("Smes#")};
  def.KeyCaption = QStringLiteral("Class, Year, Smester#");
  def.ListSQL = QString::fromLatin1(kListSQL);
  def.ClassRightsKind = QString();
  SqlTable* comen = main.tblComen;

  def.DefineFields = [comen](TdmBatchDoc& module) {
    TdmBatchDoc* dm = &module;
    Dataset& h = *dm->tblM;
    h.AddField(QStringLiteral("ClassDesc"), FieldType::String, 50).Tag = 99;
    h.FieldByName(QStringLiteral("Class")).OnChange = [dm](Field& f) {
      // During a load the description is filled by AfterLoadHeader instead, so the change event
      // stays out of it.
      if (dm->Loading()) return;
      dm->tblM->FieldByName(QStringLiteral("ClassDesc")).SetValue(ClassDescription(*dm->Connection(), f.AsString()));
    };
    Dataset& d = *dm->tblD;
    d.AddLookupField(QStringLiteral("Comen1Desc"), FieldType::String, 220, QStringLiteral("Comen1"), comen,
                     QStringLiteral("Code"), QStringLiteral("CDesc"));
    d.AddLookupField(QStringLiteral("Comen1BM"), FieldType::String, 220, QStringLiteral("Comen1"), comen,
                     QStringLiteral("Code"), QStringLiteral("MDesc"));
    // A typed comment code must be one of the table's.
    for (int i = 0; i < 3; ++i)
      d.FieldByName(kComment[i]).OnValidate = [dm, i](Field& f) {
        // An empty comment is accepted, so a code can be cleared again.
        if (dm->Loading() || f.IsNull() || f.AsString().trimmed().isEmpty()) return;
        // The code is looked up in the database and not in the open tblComen, so one added since
        // that table was last read is also accepted. For i = 1 and an unknown "B07" the message
        // reads "Comment 2 B07 Not Found !".
        if (!RecordExists(*dm->Connection(), QStringLiteral("Comen"), QStringLiteral("Code=?"), {f.AsString()}))
          throw EQuorvelError(QStringLiteral("Comment %1 %2 Not Found !").arg(i + 1).arg(f.AsString()));
      };
    // While the document is edited every row the user moves to is put into edit, so that it can
    // be typed into at once (not while the module itself goes through the rows).
    d.AfterScroll = [dm](Dataset& ds) {
      if (dm->Loading() || ds.ControlsDisabled() || !dm->tblM->IsEditing()) return;
      if (ds.State() == DataSetState::Browse && !ds.IsEmpty()) ds.Edit();
    };
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset& h) {
    h.FieldByName(QStringLiteral("ClassDesc"))
        .SetValue(ClassDescription(*dm.Connection(), h.FieldByName(QStringLiteral("Class")).AsString()));
  };
  // Without a SysConfig row both dates are invalid and neither year nor semester is preset. The
  // year is that of the first start, not of today, so a semester running over New Year keeps the
  // earlier year.
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    QSqlQuery q = dm.Connection()->Execute(QStringLiteral("SELECT StDate1, StDate2 FROM SysConfig"));
    const bool found = q.next();
    const QDate start1 = found ? DateOf(q.value(0)) : QDate();
    const QDate start2 = found ? DateOf(q.value(1)) : QDate();
    const QDate today = dm.Session.Today();
    if (start1.isValid()) h.FieldByName(QStringLiteral("SmesYear")).SetValue(start1.year());
    if (const QVariant s = SemesterOf(today, start1, start2); !s.isNull())
      h.FieldByName(QStringLiteral("SmesNo")).SetValue(s);
  };
  return def;
}

TdmComen::TdmComen(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(main), main.db, owner), main_(main) {
  setObjectName(QStringLiteral("dmComen"));
  // The session must be in place before OpenDocumentList, which reads the user's rights and code
  // from it.
  Session = main_.Session;
  OpenDocumentList();
}

TdmComen::~TdmComen() = default;

void TdmComen::OpenDocumentList() {
  // The setting is read only for users without privileges; for the others the first test already
  // decides.
  const bool limited = !Session.Privileged() && TSysSettings::Read(*Connection()).SecuChk == 1;
  if (limited) SetListSQL(QString::fromLatin1(kTeacherListSQL), {Session.UserCode});
  else SetListSQL(QString::fromLatin1(kListSQL));
  RetrieveDocument();
}
