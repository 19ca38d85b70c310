/*
 * Keeps the reader sessions of one teacher, date and activity as rows of ReadRk. Definition gives
 * the batch-document base its key, checks and callbacks; Generate proposes the teacher's readers,
 * and StoreDetail later drops those left without sessions. Rows thus appear on screen first and
 * reach the table only once NumSess is above 0. The constructor puts its own new-row handler
 * around the one already set, so that new rows begin with 0 sessions.
 */
#include "kdRdMemDm.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

#include "framework/SqlFuc.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "reading/ReadingRows.h"

namespace {
const QString kTeacher = QStringLiteral("TchID");
const QString kDate = QStringLiteral("Doc_Date");
const QString kActivity = QStringLiteral("Activity");
const QString kItemNo = QStringLiteral("ItemNo");

// Has no check on the document's state, so it can also add missing readers to a stored document.
void Generate(TdmBatchDoc& dm) {
  DbConnection& db = *dm.Connection();
  const QString teacher = dm.tblM->FieldByName(kTeacher).AsString();
  const QVariant date = dm.tblM->FieldValue(kDate);
  const QString activity = dm.tblM->FieldByName(kActivity).AsString();
  // After the highest number of the document, stored or on screen.
  int last = db.Scalar(QStringLiteral("SELECT MAX(ItemNo) FROM ReadRk WHERE TchID=? AND Doc_Date=? AND Activity=?"),
                       {teacher, date, activity})
                 .toInt();
  Dataset& d = *dm.tblD;
  // Both sources count, since a row deleted on screen may still hold its number in the table. With
  // 4 stored and 6 on screen the next is 7; with neither, MAX gives null, toInt makes it 0 and
  // numbering starts at 1.
  for (d.First(); !d.Eof(); d.Next()) last = std::max(last, d.FieldByName(kItemNo).AsInteger());
  const int marks = TdmRdMem::ActivityMarks(db, activity);
  const QList<TBatchStudent> readers = TReadingRows::Students(
      db,
      QStringLiteral("SELECT s.Code,s.Name,s.CName,s.Class,s.Sex,s.SeqNo FROM Student s JOIN Mentor m ON s.Code=m.StuID "
                     "WHERE m.TchID=? Order by s.Class,s.SeqNo"),
      {teacher});
  TReadingRows::Generate(dm, QStringLiteral("Generating record, Teacher ID: ") + teacher, readers,
                         [&](const TBatchStudent& s) {
                           // Leaves the teacher out of the condition: a reader already entered by
                           // another teacher for this date and activity is skipped, and as the
                           // counter has not moved yet, no number is lost.
                           if (RecordExists(db, QStringLiteral("ReadRk"),
                                            QStringLiteral("StuID=? AND Doc_Date=? AND Activity=?"),
                                            {s.Code, date, activity}))
                             return;
                           d.Append();
                           d.FieldByName(QStringLiteral("Class")).SetValue(s.Class);
                           d.FieldByName(kItemNo).SetValue(++last);
                           d.FieldByName(QStringLiteral("StuID")).SetValue(s.Code);
                           d.FieldByName(QStringLiteral("StuName")).SetValue(s.Name);
                           d.FieldByName(QStringLiteral("StuCName")).SetValue(s.CName);
                           d.FieldByName(QStringLiteral("Sex")).SetValue(s.Sex);
                           d.FieldByName(QStringLiteral("Listener")).SetValue(marks);
                           d.Post();
                         });
}
}  // namespace

int TdmRdMem::ActivityMarks(DbConnection& db, const QString& activity) {
  return db.Scalar(QStringLiteral("SELECT Marks FROM Activity WHERE Code=?"), {activity}).toInt();
}

TBatchDocDef TdmRdMem::Definition() {
  TBatchDocDef def;
  def.DetailTable = QStringLiteral("ReadRk");
  def.KeyFields = {kTeacher, kDate, kActivity};
  def.KeyTitles = {QStringLiteral("Teacher ID"), QStringLiteral("Date"), QStringLiteral("Activity")};
  def.KeyCaption = QStringLiteral("Teacher ID, Date, Activity");
  def.ListSQL = QStringLiteral("SELECT Distinct TchID, Doc_Date, Activity FROM ReadRk");
  def.LinkKeyFields = QStringLiteral("StuID");
  def.LinkItemNoField = kItemNo;
  // A teacher's readers can come from several classes, so no class field is tied to the document.
  def.ClassField.clear();
  def.CheckClassRights = false;
  def.DefineFields = [](TdmBatchDoc& dm) {
    TReadingRows::DefineTeacherKey(dm);
    TReadingRows::DefineStudentWithClass(dm);
    Dataset& h = *dm.tblM;
    h.FieldByName(kDate).SetDisplayLabel(QStringLiteral("Date"));
    h.FieldByName(kDate).Required = true;
    h.FieldByName(kActivity).SetDisplayLabel(QStringLiteral("Activity"));
    h.FieldByName(kActivity).Required = true;
  };
  def.NewHeader = [](TdmBatchDoc& dm, Dataset& h) {
    h.FieldByName(kDate).SetValue(dm.Session.Today());
  };
  def.ValidateKey = [](TdmBatchDoc& dm, Field& f) {
    // Field names are compared without regard to case. The teacher has his own check, the activity
    // is looked up below, and the date passes without one.
    if (f.FieldName().compare(kTeacher, Qt::CaseInsensitive) == 0) return TReadingRows::RequireTeacher(dm, f);
    if (f.FieldName().compare(kActivity, Qt::CaseInsensitive) != 0) return;
    const QString code = f.AsString();
    if (!RecordExists(*dm.Connection(), QStringLiteral("Activity"), QStringLiteral("Code=?"), {code}))
      throw EQuorvelError(QStringLiteral("Code ") + code + QStringLiteral(" Not Found !"));
  };
  def.AfterLoadHeader = [](TdmBatchDoc& dm, Dataset&) { TReadingRows::FillTeacherNames(dm); };
  def.AfterLoadDetail = [](TdmBatchDoc& dm, Dataset& d) { TReadingRows::CurrentClass(dm, d); };
  def.GenerateDetail = &Generate;
  // A reader without sessions is not stored.
  def.StoreDetail = [](TdmBatchDoc&, const Dataset& d) { return d.FieldByName(QStringLiteral("NumSess")).AsInteger() > 0; };
  return def;
}

TdmRdMem::TdmRdMem(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner) {
  setObjectName(QStringLiteral("dmRdMem"));
  Session = main.Session;
  // A row typed by hand starts without sessions (after the link has numbered it).
  auto linked = tblD->OnNewRecord;
  // The lambda holds a copy of the earlier handler, because this assignment replaces it and the
  // link's numbering would otherwise be lost.
  tblD->OnNewRecord = [this, linked](Dataset& d) {
    if (linked) linked(d);
    // Only rows added outside a load are set to 0; a loaded row brings its own count, on which
    // StoreDetail decides whether it is kept.
    if (!Loading()) d.FieldByName(QStringLiteral("NumSess")).SetValue(0);
  };
}

TdmRdMem::~TdmRdMem() = default;
