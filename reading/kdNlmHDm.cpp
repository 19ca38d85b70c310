/*
 * Shows, fills and corrects the yearly reading totals of one class, mostly through callbacks that
 * Definition hands to the batch-document base. On a load the header callback resets the shared
 * load state and the row callback then numbers the rows and puts in leavers' names, so the header
 * has to come first. On a new document GenerateNlmH appends the class's students who have no total
 * for the year. The constructor sets the document list by the user's rights before it retrieves a
 * document.
 */
#include "kdNlmHDm.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

#include "framework/SqlFuc.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "reading/ReadingRows.h"

namespace {
const QString kClass = QStringLiteral("Class");
const QString kYear = QStringLiteral("RdYear");
const QString kClassDesc = QStringLiteral("ClassDesc");
const QString kItemNo = QStringLiteral("ItemNo");
const QString kTotal = QStringLiteral("TotalRG");

// An empty class skips the query and clears the text, so no old description stays beside a blank
// class.
void FillClassDesc(TdmBatchDoc& dm) {
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  QString desc;
  if (!cls.isEmpty())
    desc = dm.Connection()->Scalar(QStringLiteral("SELECT CDesc FROM Class WHERE Code=?"), {cls}).toString();
  dm.tblM->FieldByName(kClassDesc).SetValue(desc);
}

// Goes by the first character alone: 6A counts, 5A and an empty code do not.
bool LeavingStandard(const QString& cls) { return cls.startsWith(u'6'); }

// What a load keeps between its rows: the row counter and the leavers' names.
struct TNlmHLoad {
  int Counter = 0;
  QHash<QString, TBatchStudent> Leavers;
};

void AfterLoadHeader(TNlmHLoad& st, TdmBatchDoc& dm) {
  st.Counter = 0;
  // The state outlives a load, so the names of the class shown before must go.
  st.Leavers.clear();
  FillClassDesc(dm);
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  if (!LeavingStandard(cls)) return;
  // Picks students with GYear set who have a total stored under this very class and year; others
  // are not in Leavers, and their rows keep the names they came with.
  const QList<TBatchStudent> gone = TReadingRows::Students(
      *dm.Connection(),
      QStringLiteral("SELECT s.Code,s.Name,s.CName,s.Class,s.Sex,s.SeqNo FROM Student s WHERE s.GYear<>0 AND "
                     "s.Code IN (SELECT h.StuID FROM ReadNmH h WHERE h.Class=? AND h.RdYear=?)"),
      {cls, dm.tblM->FieldValue(kYear)});
  for (const TBatchStudent& s : gone) st.Leavers.insert(s.Code, s);
}

void AfterLoadDetail(TNlmHLoad& st, Dataset& d) {
  // Counts up in load order, which is StuID order: three rows become 1, 2 and 3.
  d.FieldByName(kItemNo).SetValue(++st.Counter);
  const auto it = st.Leavers.constFind(d.FieldByName(QStringLiteral("StuID")).AsString());
  if (it == st.Leavers.constEnd()) return;
  d.FieldByName(QStringLiteral("StuName")).SetValue(it->Name);
  d.FieldByName(QStringLiteral("StuCName")).SetValue(it->CName);
  d.FieldByName(QStringLiteral("Sex")).SetValue(it->Sex);
}

// Only a new document is filled: the class's current students without a total of the year,
// numbered on from 1 (rows already listed keep their numbers). A student whose total of the year
// is stored under another class (he moved) is not offered: a student has one total a year, and
// the sheet could not be saved with him on it.
void GenerateNlmH(TdmBatchDoc& dm) {
  if (dm.tblM->State() != DataSetState::Insert) return;
  DbConnection& db = *dm.Connection();
  const QString cls = dm.tblM->FieldByName(kClass).AsString();
  const QVariant year = dm.tblM->FieldValue(kYear);
  QSet<QString> stored;
  {
    // Has no class condition, so that totals stored under other classes are found too. The inner
    // block destroys the query before the next one runs.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT StuID FROM ReadNmH WHERE RdYear=?"), {year});
    while (q.next()) stored.insert(q.value(0).toString());
  }
  const QList<TBatchStudent> students = TReadingRows::Students(
      db,
      QStringLiteral("SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Class=? AND QDate is Null AND "
                     "GYear=0 Order by Class,SeqNo"),
      {cls});
  Dataset& d = *dm.tblD;
  int counter = 0;
  // Finds the highest number on screen: with rows 1, 2 and 5 the next student gets 6, with no rows
  // he gets 1.
  for (d.First(); !d.Eof(); d.Next()) counter = std::max(counter, d.FieldByName(kItemNo).AsInteger());
  TReadingRows::Generate(dm, QStringLiteral("Generating record, Class: ") + cls, students, [&](const TBatchStudent& s) {
    // Leaves before the counter moves, so a skipped student makes no gap in the numbers.
    if (stored.contains(s.Code)) return;
    d.Append();
    d.FieldByName(kClass).SetValue(cls);
    d.FieldByName(kYear).SetValue(year);
    d.FieldByName(kItemNo).SetValue(++counter);
    d.FieldByName(QStringLiteral("StuID")).SetValue(s.Code);
    d.FieldByName(QStringLiteral("StuName")).SetValue(s.Name);
    d.FieldByName(QStringLiteral("StuCName")).SetValue(s.CName);
    d.FieldByName(QStringLiteral("Sex")).SetValue(s.Sex);
    d.FieldByName(kTotal).SetValue(0);
    d.Post();
  });
}
}  // namespace

TBatchDocDef TdmNlmH::Definition() {
  TBatchDocDef def;
  def.DetailTable = QStringLiteral("ReadNmH");
  def.KeyFields = {kClass, kYear};
  def.KeyTitles = {QStringLiteral("Class"), QStringLiteral("Year")};
  def.KeyCaption = QStringLiteral("Class, Year");
  def.ListSQL = QStringLiteral("SELECT Distinct CLASS,RDYear FROM ReadNmH");
  def.LoadOrder = QStringLiteral("StuID");
  def.CheckClassRights = true;
  def.ClassRightsKind = QStringLiteral("NILAM");
  def.DefineFields = [](TdmBatchDoc& dm) {
    Dataset& h = *dm.tblM;
    h.FieldByName(kClass).SetDisplayLabel(QStringLiteral("Class"));
    h.FieldByName(kClass).Tag = -1;
    h.FieldByName(kClass).Required = true;
    h.FieldByName(kYear).SetDisplayLabel(QStringLiteral("Year"));
    h.AddField(kClassDesc, FieldType::String, 50).Tag = 99;
    TdmBatchDoc* module = &dm;
    // During a load AfterLoadHeader fills the description itself, so the handler acts only on
    // changes made outside a load.
    h.FieldByName(kClass).OnChange = [module](Field&) {
      if (!module->Loading()) FillClassDesc(*module);
    };
    // The table keeps no row number: the screen's own.
    Field& item = dm.tblD->AddField(kItemNo, FieldType::Smallint);
    item.Tag = 99;
    item.Alignment = Qt::AlignCenter;
  };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    const QDate work = dm.Session.Today();
    h.FieldByName(kYear).SetValue(work.year());
  };
  // Both callbacks share one state object, which lives as long as they do; each call of Definition
  // makes its own, so two open documents do not mix their counters.
  auto load = std::make_shared<TNlmHLoad>();
  def.AfterLoadHeader = [load](TdmBatchDoc& dm, Dataset&) { AfterLoadHeader(*load, dm); };
  def.AfterLoadDetail = [load](TdmBatchDoc&, Dataset& d) { AfterLoadDetail(*load, d); };
  def.GenerateDetail = &GenerateNlmH;
  return def;
}

TdmNlmH::TdmNlmH(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner) {
  setObjectName(QStringLiteral("dmNlmH"));
  Session = main.Session;
  // A restricted user gets just the classes where he is FormTch or NlamTch, hence his code twice
  // in the parameters; the join also leaves out totals whose class has no Class row.
  const bool limited = !Session.Privileged() && TSysSettings::Read(*Connection()).SecuChk == 1;
  if (limited)
    SetListSQL(QStringLiteral("SELECT Distinct m.CLASS, m.RdYear FROM ReadNmH m JOIN Class d ON m.Class=d.Code "
                              "WHERE ( d.FormTch=:P0 ) OR ( d.NlamTch=:P1 )"),
               {Session.UserCode, Session.UserCode});
  else
    SetListSQL(QStringLiteral("SELECT Distinct CLASS,RDYear FROM ReadNmH"));
  RetrieveDocument();
}

TdmNlmH::~TdmNlmH() = default;
