/*
 * Defines the mentor document and fills its list from the teacher's form class. Definition bundles
 * the table, the keys and the hooks, most of which pass on to TReadingRows; the constructor hands
 * it to the base class, which calls the hooks. Generate works only while GenerateOwnClass is set,
 * looks up the class and its standard's limits, then appends the students who qualify.
 */
#include "kdMentorDm.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "framework/kvReadFuc.h"
#include "platform/db/Connection.h"
#include "reading/ReadingRows.h"

namespace {
const QString kTeacher = QStringLiteral("TchID");

void Generate(TdmBatchDoc& module) {
  // The cast holds because this hook is installed by TdmMentor::Definition, which the TdmMentor
  // constructor gives to its base.
  auto& dm = static_cast<TdmMentor&>(module);
  if (!dm.GenerateOwnClass) return;
  DbConnection& db = *dm.Connection();
  const QString teacher = dm.tblM->FieldByName(kTeacher).AsString();
  const QString cls = TdmMentor::FormClass(db, teacher);
  if (cls.isEmpty()) return;
  TReadingSettings settings;
  // Stays 0, with default settings, when the standard has no NilamDef row; the pass then still
  // runs.
  int qlfyMem = 0;
  {
    QSqlQuery q = db.Execute(QStringLiteral("SELECT QlfyMem, CntPage, PageTot, ImpLib FROM NilamDef WHERE Standard=?"),
                             {cls.left(1)});
    if (q.next()) {
      qlfyMem = q.value(0).toInt();
      settings = {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
    }
  }
  const int year = dm.Session.Today().year();
  const QList<TBatchStudent> students = TReadingRows::Students(
      db,
      QStringLiteral("SELECT Code,Name,CName,Class,Sex,SeqNo FROM Student WHERE Class=? AND QDate is Null AND "
                     "GYear=0 Order by Class,SeqNo"),
      {cls});
  Dataset& d = *dm.tblD;
  int last = 0;
  // Finds the highest number in use, not the row count: rows 1, 2 and 5 make the next one 6, and
  // an empty list starts at 1.
  for (d.First(); !d.Eof(); d.Next()) last = std::max(last, d.FieldByName(QStringLiteral("ItemNo")).AsInteger());
  TReadingRows::Generate(dm, QStringLiteral("Generating record, Class: ") + cls, students, [&](const TBatchStudent& s) {
    if (!MentorQualifies(MentorBooks(db, s.Code, settings, year), qlfyMem)) return;
    // Looks through the lists of all teachers in the table, whereas the pass itself skips only
    // students in this document.
    if (RecordExists(db, QStringLiteral("Mentor"), QStringLiteral("StuID=?"), {s.Code})) return;
    d.Append();
    d.FieldByName(kTeacher).SetValue(teacher);
    // Counted up only after both tests, so students passed over leave no gaps in the numbers.
    d.FieldByName(QStringLiteral("ItemNo")).SetValue(++last);
    d.FieldByName(QStringLiteral("StuID")).SetValue(s.Code);
    d.FieldByName(QStringLiteral("Class")).SetValue(cls);
    d.FieldByName(QStringLiteral("StuName")).SetValue(s.Name);
    d.FieldByName(QStringLiteral("StuCName")).SetValue(s.CName);
    d.FieldByName(QStringLiteral("Sex")).SetValue(s.Sex);
    d.Post();
  });
}
}  // namespace

QString TdmMentor::FormClass(DbConnection& db, const QString& teacher) {
  // A teacher may have several classes; the sort makes the choice repeatable, with Closed deciding
  // first.
  QSqlQuery q = db.Execute(
      QStringLiteral("SELECT Code FROM Class WHERE FormTch=? ORDER BY Closed, ClassStd, ClassPos, Code"), {teacher});
  return q.next() ? q.value(0).toString() : QString();
}

TBatchDocDef TdmMentor::Definition() {
  TBatchDocDef def;
  def.DetailTable = QStringLiteral("Mentor");
  def.KeyFields = {kTeacher};
  def.KeyTitles = {QStringLiteral("Teacher ID")};
  def.KeyCaption = QStringLiteral("Teacher ID");
  def.ListSQL = QStringLiteral("SELECT Distinct TchID FROM Mentor");
  def.LinkKeyFields = QStringLiteral("StuID");
  def.LinkItemNoField = QStringLiteral("ItemNo");
  // The teacher is the only key, so there is no class field on which rights could be checked.
  def.ClassField.clear();
  def.CheckClassRights = false;
  def.DefineFields = [](TdmBatchDoc& dm) {
    TReadingRows::DefineTeacherKey(dm);
    TReadingRows::DefineStudentWithClass(dm);
  };
  def.ValidateKey = [](TdmBatchDoc& dm, Field& f) { TReadingRows::RequireTeacher(dm, f); };
  // The change handlers are silent during a load, so these two hooks supply the teacher's names
  // and each student's present class.
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset&) { TReadingRows::FillTeacherNames(dm); };
  def.AfterLoadDetail = [](TdmBatchDoc& dm, Dataset& d) { TReadingRows::CurrentClass(dm, d); };
  def.GenerateDetail = &Generate;
  return def;
}

TdmMentor::TdmMentor(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner) {
  setObjectName(QStringLiteral("dmMentor"));
  // Generate takes the current year from this session.
  Session = main.Session;
}

TdmMentor::~TdmMentor() = default;
