/*
 * Defines how a class and its subject rows behave on top of the generic batch document. Definition
 * supplies the tables, the extra name fields and the hooks for loading, generating, editing and
 * posting; the constructor then adds field rules, the delete check and a second, directly written
 * table for fast edit. Names beside codes are filled in two ways: by the load hooks while a class
 * is read, and by change handlers when a user alters a code, with Loading() keeping the two apart.
 * sqlStu holds the students of one class at a time and is reopened as the class changes.
 */
#include "kdClasDm.h"

#include <QSet>
#include <QSqlQuery>
#include <utility>

#include "framework/DataModule.h"
#include "framework/SqlFuc.h"
#include "framework/SysSettings.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"

namespace {
// Name and Chinese-script name of a code: (Name, CName) of a serving teacher, of a student not
// yet left, (Description, CDesc) of a subject. Empty when not found.
std::pair<QString, QString> Names(DbConnection& db, const QString& sql, const QString& code) {
  // A blank code skips the query and yields two empty names, so clearing a teacher or monitor also
  // clears the names beside it.
  if (code.trimmed().isEmpty()) return {};
  QSqlQuery q = db.Execute(sql, {code});
  if (!q.next()) return {};
  return {q.value(0).toString(), q.value(1).toString()};
}

// Names reads the result by position, so these statements must return the name first and the
// Chinese name second.
const QString kTeacherSQL = QStringLiteral("SELECT Name, CName FROM Teacher WHERE Code=? AND QDate IS NULL");
const QString kStudentSQL = QStringLiteral("SELECT Name, CName FROM Student WHERE Code=? AND GYear=0");
const QString kSubjectSQL = QStringLiteral("SELECT Description, CDesc FROM Subject WHERE Code=?");

// Both name fields are written even when nothing was found; otherwise the name of the previous
// code would stay beside the new one.
void FillNames(TdmBatchDoc& dm, Dataset& ds, const QString& codeField, const QString& sql, const QString& name,
               const QString& cname) {
  const auto [n, c] = Names(*dm.Connection(), sql, ds.FieldByName(codeField).AsString());
  ds.FieldByName(name).SetValue(n);
  ds.FieldByName(cname).SetValue(c);
}

// Needed after a load because the change handlers that normally fill these names do nothing while
// Loading() is true.
void FillHeaderNames(TdmBatchDoc& dm, Dataset& h) {
  FillNames(dm, h, QStringLiteral("FormTch"), kTeacherSQL, QStringLiteral("TchName"), QStringLiteral("TchCName"));
  FillNames(dm, h, QStringLiteral("Monitor"), kStudentSQL, QStringLiteral("StuName"), QStringLiteral("StuCName"));
  FillNames(dm, h, QStringLiteral("Monitor2"), kStudentSQL, QStringLiteral("StuName2"), QStringLiteral("StuCName2"));
}

void FillDetailNames(TdmBatchDoc& dm, Dataset& d) {
  FillNames(dm, d, QStringLiteral("SubjTch"), kTeacherSQL, QStringLiteral("TchName"), QStringLiteral("TchCName"));
  FillNames(dm, d, QStringLiteral("Subject"), kSubjectSQL, QStringLiteral("SubjDesc"), QStringLiteral("SubjCDesc"));
}

// Adds the standard's subjects (STDSUBJ, in subject order) the class has neither stored nor on
// screen; nothing but the code and the subject is filled.
void GenerateSubjects(TdmBatchDoc& dm) {
  const QString code = dm.tblM->FieldByName(QStringLiteral("Code")).AsString().trimmed();
  // Without a code there is neither a standard to look up nor a key to give the new rows.
  if (code.isEmpty()) return;
  DbConnection& db = *dm.Connection();
  Dataset& d = *dm.tblD;
  // Settles a row still being edited before the loop below moves the cursor, so that its subject
  // is counted too.
  d.CheckBrowseMode();
  QSet<QString> present;
  {
    // Stored rows count as well as those on screen, so a subject the user has removed but not yet
    // posted is not brought back.
    QSqlQuery q = db.Execute(QStringLiteral("SELECT Subject FROM ClassD WHERE Code=?"), {code});
    while (q.next()) present.insert(q.value(0).toString());
  }
  for (d.First(); !d.Eof(); d.Next()) present.insert(d.FieldByName(QStringLiteral("Subject")).AsString());
  QStringList subjects;
  {
    // The standard is the first character of the code, so class "3A" takes the subjects listed for
    // "3".
    QSqlQuery q = db.Execute(
        QStringLiteral("SELECT Subject FROM StdSubj WHERE Standard=? ORDER BY Standard, Subject"), {code.left(1)});
    while (q.next()) subjects << q.value(0).toString();
  }
  // If the standard lists S1, S2 and S3 and the class has S2, rows are appended for S1 and S3, in
  // that order.
  for (const QString& s : std::as_const(subjects)) {
    if (present.contains(s)) continue;
    // Recorded at once so that a subject listed twice for the standard is still added a single
    // time.
    present.insert(s);
    d.Append();
    d.FieldByName(QStringLiteral("Code")).SetValue(code);
    // Setting the subject also triggers its change handler, which fills in the description unless
    // a load is running.
    d.FieldByName(QStringLiteral("Subject")).SetValue(s);
    d.Post();
  }
  // Appending leaves the cursor on the last new row; the user starts at the top instead.
  d.First();
}
}  // namespace

// Static because the result is passed to the base constructor, before a TdmClass exists. For the
// same reason the hooks capture nothing and work on the TdmBatchDoc they are handed.
TBatchDocDef TdmClass::Definition() {
  TBatchDocDef def;
  def.HeaderTable = QStringLiteral("Class");
  def.DetailTable = QStringLiteral("ClassD");
  def.KeyFields = {QStringLiteral("Code")};
  def.KeyTitles = {QStringLiteral("Class")};
  def.KeyCaption = QStringLiteral("Class code");
  def.ListSQL = QStringLiteral("SELECT Code, CDesc FROM Class ORDER BY ClassStd,ClassPos,Code");
  def.LinkKeyFields = QStringLiteral("Subject");
  // Read in subject order; rows typed stay where they were typed until the class is read again.
  def.LoadOrder = QStringLiteral("Subject");
  def.ItemNoField.clear();
  def.DoNotPostIfNoDetail = false;
  def.ClassField.clear();
  def.StudentField.clear();
  def.CheckClassRights = false;
  def.DefineFields = [](TdmBatchDoc& dm) {
    // These names are not taken from the table's columns; FillHeaderNames and FillDetailNames give
    // them their values.
    for (const char* name : {"TchName", "StuName", "StuName2"}) dm.tblM->AddField(name, FieldType::String, 70).Tag = 99;
    for (const char* name : {"TchCName", "StuCName", "StuCName2"})
      dm.tblM->AddField(name, FieldType::String, 20).Tag = 99;
    dm.tblD->AddField(QStringLiteral("TchName"), FieldType::String, 70).Tag = 99;
    dm.tblD->AddField(QStringLiteral("TchCName"), FieldType::String, 20).Tag = 99;
    dm.tblD->AddField(QStringLiteral("SubjDesc"), FieldType::String, 35).Tag = 99;
    dm.tblD->AddField(QStringLiteral("SubjCDesc"), FieldType::String, 30).Tag = 99;
    dm.tblD->FieldByName(QStringLiteral("Subject")).Required = true;
  };
  // A new class starts in the morning session, which also satisfies the rule that the session may
  // not be empty.
  def.NewHeader = [](TdmBatchDoc&, Dataset& h) { h.FieldByName(QStringLiteral("Session")).SetValue(QStringLiteral("M")); };
  def.AfterLoadHeader = FillHeaderNames;
  def.AfterLoadDetail = FillDetailNames;
  def.BeforePostDocument = [](TdmBatchDoc& dm) {
    Field& code = dm.tblM->FieldByName(QStringLiteral("Code"));
    // "3A" is stored with standard "3". NextClassPos searches by this field and derives its value
    // the same way, so both must change together.
    dm.tblM->FieldByName(QStringLiteral("ClassStd")).SetValue(code.AsString().left(1));
    return true;
  };
  def.GenerateDetail = GenerateSubjects;
  // An edit offers the class's own students as monitors.
  def.PrepareEdit = [](TdmBatchDoc& dm) {
    // The same steps as OpenClassStudents, which cannot be called here because the hook knows the
    // document only by its base type.
    dm.sqlStu->Close();
    dm.sqlStu->SetParam(QStringLiteral("sClass"), dm.tblM->FieldByName(QStringLiteral("Code")).AsString());
    dm.sqlStu->Open();
    return true;
  };
  return def;
}

// The order matters: the session is copied before the rights are tested, the shared tables are
// opened before lookups are built on them, and existing handlers are saved before they are
// replaced.
TdmClass::TdmClass(TdmMain& main, QObject* owner) : TdmBatchDoc(Definition(), main.db, owner), main_(main) {
  Session = main.Session;
  main_.OpenOrRefresh({main_.tblClass, main_.tblClassD, main_.tblSubject, main_.sqlTch, main_.sqlStu});
  // The subject rows keep the places they were typed in (an order would move a posted row).
  tblD->SetIndexFieldNames(QString());
  sqlStu->SetSQL(QStringLiteral("SELECT * FROM Student WHERE Class=:sClass AND GYear=0 ORDER BY Code"));

  // The rules of the class's own fields (none runs while a class is loaded).
  Field& code = tblM->FieldByName(QStringLiteral("Code"));
  // A typed code gets the next free position and its own student list. Without the Loading() test,
  // reading a stored class would overwrite its position with a new one.
  code.OnChange = [this](Field& f) {
    if (Loading() || f.AsString().trimmed().isEmpty()) return;
    tblM->FieldByName(QStringLiteral("ClassPos")).SetValue(NextClassPos(f.AsString()));
    OpenClassStudents(f.AsString());
  };
  // An empty session is refused when a user changes it, but a stored class without one can still
  // be loaded.
  tblM->FieldByName(QStringLiteral("Session")).OnValidate = [this](Field& f) {
    if (!Loading()) RequireValue(f);
  };
  // Installs a handler that refreshes two names when their code changes. The handlers outlive this
  // constructor, so the strings are captured by value; the dataset is captured by reference and
  // must last as long as its handlers.
  auto names = [this](Dataset& ds, const char* codeField, const QString& sql, const char* name, const char* cname) {
    ds.FieldByName(codeField).OnChange = [this, &ds, sql, name, cname, codeField](Field&) {
      if (!Loading()) FillNames(*this, ds, codeField, sql, name, cname);
    };
  };
  names(*tblM, "FormTch", kTeacherSQL, "TchName", "TchCName");
  names(*tblM, "Monitor", kStudentSQL, "StuName", "StuCName");
  names(*tblM, "Monitor2", kStudentSQL, "StuName2", "StuCName2");
  names(*tblD, "SubjTch", kTeacherSQL, "TchName", "TchCName");
  names(*tblD, "Subject", kSubjectSQL, "SubjDesc", "SubjCDesc");

  // A class any student names stays; after a post or a delete the shared tables are read again.
  auto beforeDelete = tblM->BeforeDelete;
  // The class check runs ahead of the framework's own handler, and its exception stops the delete
  // before that handler has done anything.
  tblM->BeforeDelete = [this, beforeDelete](Dataset& ds) {
    const QString c = tblM->FieldByName(QStringLiteral("Code")).AsString();
    if (ClassInUse(c))
      throw EQuorvelError(QStringLiteral("Cannot Delete ! Class code ") + c + QStringLiteral(" already in used."));
    if (beforeDelete) beforeDelete(ds);
  };
  for (auto* handler : {&tblM->AfterPost, &tblM->AfterDelete}) {
    // The old handler is copied before the slot is overwritten, as the new one would otherwise
    // call itself. It runs first, so the shared tables are read after the framework has finished
    // its part.
    auto previous = *handler;
    *handler = [this, previous](Dataset& ds) {
      if (previous) previous(ds);
      if (!Loading()) refreshMain();
    };
  }
  // The fast-edit table of every class.
  tblClass = new SqlTable(this);
  tblClass->setObjectName(QStringLiteral("tblClass"));
  tblClass->Name = QStringLiteral("tblClass");
  tblClass->SetConnection(main.db);
  tblClass->SetTableName(QStringLiteral("CLASS"));
  TDataModule::AddSchemaFields(*tblClass, QStringLiteral("CLASS"));
  // Rows here bypass the document's rules, so nothing would carry a changed code into the subject
  // rows or students that refer to it.
  tblClass->FieldByName(QStringLiteral("CODE")).ReadOnly = true;
  tblClass->AddLookupField(QStringLiteral("TchName"), FieldType::String, 70, QStringLiteral("FORMTCH"), main_.sqlTch,
                           QStringLiteral("CODE"), QStringLiteral("NAME"));
  tblClass->AddLookupField(QStringLiteral("StuName"), FieldType::String, 70, QStringLiteral("MONITOR"), main_.sqlStu,
                           QStringLiteral("CODE"), QStringLiteral("NAME"));
  tblClass->AddLookupField(QStringLiteral("StuName2"), FieldType::String, 70, QStringLiteral("MONITOR2"),
                           main_.sqlStu, QStringLiteral("CODE"), QStringLiteral("NAME"));
  tblClass->SetIndexFieldNames(QStringLiteral("CLASSSTD;CLASSPOS;CODE"));
  // An empty table has no code to open students for. The fast-edit window wraps this handler and
  // relies on sqlStu being reopened here.
  tblClass->AfterScroll = [this](Dataset& ds) {
    if (!ds.IsEmpty()) OpenClassStudents(ds.FieldByName(QStringLiteral("CODE")).AsString());
  };
  tblClass->AfterPost = [this](Dataset&) { refreshMain(); };
  dsClass = new DataSource(tblClass, this);

  // A form teacher under the class check sees only his own classes.
  const TSysSettings settings = TSysSettings::Read(*main.db);
  if (!Session.Privileged() && settings.SecuChk == 1) {
    // The user's own code is bound to :P0, so the list holds the classes where he is form teacher;
    // the document is then read again under the narrowed list.
    SetListSQL(QStringLiteral("SELECT Code, CDesc FROM Class WHERE FormTch=:P0 ORDER BY ClassStd,ClassPos,Code"),
               {Session.UserCode});
    RetrieveDocument();
  }
}

// MAX over no rows still returns one row, holding null, hence the second test. Stored positions 1,
// 2 and 5 give 6: gaps are not filled.
int TdmClass::NextClassPos(const QString& code) const {
  QSqlQuery q = Connection()->Execute(QStringLiteral("SELECT MAX(ClassPos) FROM Class WHERE ClassStd=?"),
                                      {code.left(1)});
  if (!q.next() || q.value(0).isNull()) return 1;
  return q.value(0).toInt() + 1;
}

bool TdmClass::ClassInUse(const QString& code) const {
  return RecordExists(*Connection(), QStringLiteral("Student"), QStringLiteral("Class=?"), {code});
}

// The parameter takes effect when the query opens, so it is closed first. The class window and
// fast edit share this query, which therefore holds the students of whichever code was opened
// last.
void TdmClass::OpenClassStudents(const QString& code) {
  sqlStu->Close();
  sqlStu->SetParam(QStringLiteral("sClass"), code);
  sqlStu->Open();
}

void TdmClass::refreshMain() { main_.OpenOrRefresh({main_.tblClass, main_.tblClassD}); }
