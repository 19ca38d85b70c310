/*
 * Holds the datasets behind student maintenance and the rules that run as their rows change. The
 * constructor builds the tables, ties their events and field checks to the methods below, and
 * opens the data last. An edit passes the class check and remembers the old name and family ICs;
 * the post validates the row, derives guardian and income, and compares with what was remembered;
 * after the commit the shared lists are refreshed and the portal gets what changed. SetClassFilter
 * has to choose a class first, since class_ decides whether students may be added, edited or
 * deleted. familyChanged_ links the parent, aid and dependant posts to the student's export.
 */
#include "kdStuDm.h"

#include "framework/SeatNumbers.h"
#include "framework/SqlFuc.h"
#include "framework/WhereUsed.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "framework/kvSchema.h"
#include "framework/kvStdFuc.h"
#include "platform/core/Errors.h"
#include "platform/db/Connection.h"
#include "records/PortalExport.h"
#include "records/kdPrtDm.h"

namespace {

// Adds a text field to ds that shows the result column of the source row whose sourceKey equals
// ds's key field. The names are copied into QStrings, so a caller may pass short-lived buffers.
void AddLookup(Dataset& ds, const char* name, int size, const char* key, Dataset* source, const char* sourceKey,
               const char* result) {
  ds.AddLookupField(QString::fromLatin1(name), FieldType::String, size, QString::fromLatin1(key), source,
                    QString::fromLatin1(sourceKey), QString::fromLatin1(result));
}

// An exact match: case counts and blanks are not trimmed, so "a" is not "A". An empty text is in
// none of the lists used below, which is why the callers let it through beforehand.
bool OneOf(const QString& v, std::initializer_list<const char*> allowed) {
  for (const char* a : allowed)
    if (v == QLatin1String(a)) return true;
  return false;
}

// Blanks and line breaks off both ends; one line feed after a text that is left.
QString TrimMemo(const QString& s) {
  // b and e close in on the text that is left. For two blanks, "ab", CR, LF and a blank, b stops
  // at 2 and e at 4, which leaves "ab". A text of blanks ends with b equal to e and so comes out
  // empty.
  qsizetype b = 0, e = s.size();
  auto blank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  const QString t = s.mid(b, e - b);
  // The result is stable: a text already trimmed with its one line feed comes back unchanged, so
  // saving a row again does not lengthen its memo.
  return t.isEmpty() ? t : t + QChar(10);
}

}  // namespace

// ---------------------------------------------------------------- module

TdmStu::TdmStu(TdmMain& main, QObject* owner) : TdmStu(main, TSysSettings::Read(*main.db), owner) {}

// Takes the settings from the caller; the other constructor reads them from the database. The
// order inside matters: tables exist before their fields are looked up, and handlers are in place
// before DataModuleCreate opens anything.
TdmStu::TdmStu(TdmMain& main, const TSysSettings& settings, QObject* owner)
    : TDataModule(main.db, owner), main_(main), settings_(settings) {
  setObjectName(QStringLiteral("dmStu"));
  DbConnection* db = main.db;
  TrxLog = new TTrxLog(this);
  TrxLog->UserCode = main.Session.UserCode;
  TrxLog->setObjectName(QStringLiteral("TrxLog"));
  TrxLog->IB_Connection = db;
  TrxLog->LogMsg = QStringLiteral("Student Maintenance");
  TrxLog->TrxSource = QStringLiteral("SA");
  TrxLog->TrxType = QStringLiteral("SAS");

  tblStu = MakeTable<TLoggedTable>(QStringLiteral("tblStu"), QStringLiteral("Student"), QStringLiteral("Class;SeqNo"));
  tblStu->SetTrxLog(TrxLog, QStringLiteral("STUDENT"));
  tblStu->Tag = 1;
  {
    AddLookup(*tblStu, "ClassDesc", 15, "CLASS", main_.tblClass, "Code", "CDesc");
    AddLookup(*tblStu, "FName", 70, "FICNO", main_.sqlParent, "IcNo", "Name");
    AddLookup(*tblStu, "MName", 70, "MICNO", main_.sqlParent, "IcNo", "Name");
    AddLookup(*tblStu, "GName", 70, "GICNO", main_.sqlParent, "IcNo", "Name");
    AddLookup(*tblStu, "FCName", 12, "FICNO", main_.sqlParent, "IcNo", "CName");
    AddLookup(*tblStu, "MCName", 12, "MICNO", main_.sqlParent, "IcNo", "CName");
    AddLookup(*tblStu, "GCName", 12, "GICNO", main_.sqlParent, "IcNo", "CName");
    AddLookup(*tblStu, "SecSchDesc", 35, "SECDRSCH", main_.tblSecSch, "Code", "Description");
    // Gives ExC1Desc from EXC1 up to ExC5Desc from EXC5. The qPrintable buffers last until the end
    // of the call, which is long enough because AddLookup copies them.
    for (int i = 1; i <= 5; ++i)
      AddLookup(*tblStu, qPrintable(QStringLiteral("ExC%1Desc").arg(i)), 35, qPrintable(QStringLiteral("EXC%1").arg(i)),
                main_.tblExClass, "Code", "Description");
    AddLookup(*tblStu, "SGrp_Desc", 15, "SGROUP", main_.tblSportGrp, "Code", "Description");
    AddLookup(*tblStu, "DutyCD1", 35, "DUTYC1", main_.tblDuty, "Code", "Description");
    AddLookup(*tblStu, "DutyCD2", 35, "DUTYC2", main_.tblDuty, "Code", "Description");
    // These three show the CDesc text of the duty table, where DutyCD1 and DutyCD2 above show its
    // Description.
    for (int i = 1; i <= 3; ++i)
      AddLookup(*tblStu, qPrintable(QStringLiteral("DutyD%1").arg(i)), 35, qPrintable(QStringLiteral("DUTY%1").arg(i)),
                main_.tblDuty, "Code", "CDesc");
    AddLookup(*tblStu, "StateDesc", 35, "STATE", main_.tblState, "Code", "Description");
    AddLookup(*tblStu, "CountryDesc", 35, "COUNTRY", main_.tblCtry, "Code", "Description");
    AddLookup(*tblStu, "SickDesc", 50, "HEALTHREM", main_.tblSick, "Code", "Description");
    AddLookup(*tblStu, "CareerDesc", 35, "JOBTYPE", main_.tblJobTyp, "Code", "Description");
  }
  tblStu->FieldByName(QStringLiteral("CODE")).Tag = -1;
  tblStu->FieldByName(QStringLiteral("CODE")).Required = true;
  tblStu->FieldByName(QStringLiteral("NAME")).Tag = -2;
  dsStu = new DataSource(tblStu, this);

  sqlLookup = MakeQuery(QStringLiteral("sqlLookup"), {}, QStringLiteral("SELECT Code, Name, CName, Sex, Class FROM Student\nWHERE GYEAR=0\nORDER BY Class, SeqNo"));

  tblParent = MakeTable(QStringLiteral("tblParent"), QStringLiteral("Parent"), QStringLiteral("ICNO"));
  tblParent->Tag = 1;
  TdmPrt::DefineParentDisplay(*tblParent, main_);
  tblParent->FieldByName(QStringLiteral("ICNO")).Tag = 1;
  tblParent->FieldByName(QStringLiteral("ICNO")).Required = true;
  dsParent = new DataSource(tblParent, this);

  // The children of the parent row in view: the one IcNo parameter follows tblParent and is
  // compared with the father, mother and guardian columns, so a parent in any of these roles finds
  // the student.
  sqlStu = MakeQuery(QStringLiteral("sqlStu"), {},
                     QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo, QDate FROM Student\n"
                                    "WHERE ((FIcNo=:IcNo) or (MIcNo=:IcNo) or (GIcNo=:IcNo))\nand (GYEAR=0)\n"
                                    "ORDER BY Class, SeqNo"));
  sqlStu->Tag = 1;
  sqlStu->SetMasterSource(tblParent, QStringLiteral("IcNo"));
  dsStuList = new DataSource(sqlStu, this);

  // Loans still open, plus returned ones whose penalty is not fully paid. A returned book with
  // penalty 5 and payment 2 stays listed; with payment 5 it drops out.
  sqlLibrary = MakeQuery(QStringLiteral("sqlLibrary"), {}, QStringLiteral("SELECT t.StuID, t.BookID, b.Name, t.DateOut, t.ExpDate, \nt.DateRet, t.Payment, t.Penalty \n"
                                    "FROM BkTrx t, Book b\nWHERE b.Code=t.BookID AND\n"
                                    "(t.DateRet is null or (t.Payment<t.Penalty))\nAND t.StuID =:sCode"));
  dsLibrary = new DataSource(sqlLibrary, this);
  sqlSort = MakeQuery(QStringLiteral("sqlSort"), {}, {});
  sqlUpd = MakeQuery(QStringLiteral("sqlUpd"), {}, {});

  tblExClass = MakeTable(QStringLiteral("tblExClass"), QStringLiteral("ExClass"), QStringLiteral("Code"),
                         {.persistent = false});
  tblExClass->Tag = 1;
  tblExClass->SetReadOnly(true);

  tblSuppTrx = MakeTable(QStringLiteral("tblSuppTrx"), QStringLiteral("SuppTrx"), QStringLiteral("StuID"));
  tblSuppTrx->Tag = 1;
  tblSuppTrx->FieldByName(QStringLiteral("STUID")).Required = true;
  // The aid rows follow the student row in view by CODE = STUID, as the dependant rows do below.
  // New rows get the same key from their OnNewRecord handlers.
  tblSuppTrx->SetMasterSource(tblStu, QStringLiteral("CODE"), QStringLiteral("STUID"));
  dsSuppTrx = new DataSource(tblSuppTrx, this);

  tblDepdTrx = MakeTable(QStringLiteral("tblDepdTrx"), QStringLiteral("DepdTrx"), QStringLiteral("StuID"));
  tblDepdTrx->Tag = 1;
  tblDepdTrx->FieldByName(QStringLiteral("STUID")).Required = true;
  tblDepdTrx->FieldByName(QStringLiteral("DEPDIC")).Required = true;
  tblDepdTrx->SetMasterSource(tblStu, QStringLiteral("CODE"), QStringLiteral("STUID"));
  dsDepdTrx = new DataSource(tblDepdTrx, this);

  // The dependant and parent rows are written under the student form's rights: the provider the
  // window gives the student table.
  for (Dataset* d : std::initializer_list<Dataset*>{tblParent, tblSuppTrx, tblDepdTrx})
    d->SetRightsProvider([this] { return tblStu->RightsMask(); });

  // ---- Bindings.
  for (DataSource* s : {dsStu, dsParent, dsSuppTrx, dsDepdTrx})
    s->OnStateChange = [this](DataSource& src) { dsStuStateChange(src); };
  tblStu->OnNewRecord = [this](Dataset& d) { tblStuNewRecord(d); };
  tblStu->BeforeEdit = [this](Dataset& d) { tblStuBeforeEdit(d); };
  // An insert shares the edit's handler so that it passes the same class check; tblStuNewRecord
  // clears the remembered values for the new row.
  tblStu->BeforeInsert = [this](Dataset& d) { tblStuBeforeEdit(d); };
  tblStu->AfterEdit = [this](Dataset& d) { tblStuAfterEdit(d); };
  tblStu->BeforePost = [this](Dataset& d) { tblStuBeforePost(d); };
  tblStu->AfterPost = [this](Dataset& d) { tblStuAfterPost(d); };
  tblStu->AfterCancel = [this](Dataset& d) { tblStuAfterCancel(d); };
  tblStu->BeforeDelete = [this](Dataset& d) { tblStuBeforeDelete(d); };
  tblStu->AfterDelete = [this](Dataset& d) { tblStuAfterDelete(d); };
  // A student still used elsewhere is not deleted: checked inside the delete's transaction, so a
  // reference added meanwhile either shows here or makes the delete fail (LockReferencedRow).
  tblStu->BeforeWriteDelete = [this](const Dataset::Record& row) {
    // The code is taken from the record handed to the write, not from the table's current row.
    const QString code = row.values.at(tblStu->FieldByName(QStringLiteral("CODE")).Index()).toString();
    static const QList<TWhereUsed> places{{QStringLiteral("BkTrx"), QStringLiteral("StuID"), QStringLiteral("Book Transaction")},
                                          {QStringLiteral("MarkShD"), QStringLiteral("StuID"), QStringLiteral("Mark Sheet")},
                                          {QStringLiteral("AbsentD"), QStringLiteral("StuID"), QStringLiteral("Absent")}};
    CheckNotUsed(Db(), code, places, OnProgress);
  };
  // The aid and dependant rows go in the student's own delete transaction.
  tblStu->DeleteDependants = [this](const Dataset::Record& row) {
    // Both deletes use the connection of the running transaction, so if the student's delete fails
    // these rows are rolled back with it.
    const QVariant stuId = row.values.at(tblStu->FieldByName(QStringLiteral("CODE")).Index());
    Db().ExecuteNonQuery(QStringLiteral("DELETE FROM SuppTrx WHERE StuID=?"), {stuId});
    Db().ExecuteNonQuery(QStringLiteral("DELETE FROM DepdTrx WHERE StuID=?"), {stuId});
  };

  // Gives the same check to several fields. A field holds one OnValidate, so naming it in a second
  // call would replace the first check, not add to it.
  auto bind = [](Dataset* ds, std::initializer_list<const char*> names, std::function<void(Field&)> fn) {
    for (const char* n : names) ds->FieldByName(QString::fromLatin1(n)).OnValidate = fn;
  };
  bind(tblStu, {"CODE"}, [this](Field& f) { tblStuCODEValidate(f); });
  bind(tblParent, {"ICNO"}, [this](Field& f) { tblStuCODEValidate(f); });
  bind(tblStu, {"NAME", "CLASS", "SEX", "RACE", "RELIGION", "NATION", "BCERT"}, [this](Field& f) { CheckForBlank(f); });
  bind(tblParent, {"NAME"}, [this](Field& f) { CheckForBlank(f); });
  bind(tblStu, {"BDATE"}, [this](Field& f) { tblStuBDATEValidate(f); });
  bind(tblStu, {"QDATE"}, [this](Field& f) { tblStuQDATEValidate(f); });
  bind(tblStu, {"UPSRC1", "UPSRC2", "UPSRB1", "UPSRB2", "UPSRE", "UPSRE1", "UPSRM", "UPSRS"},
       [this](Field& f) { tblStuUPSRC1Validate(f); });
  bind(tblStu, {"UPSRP"}, [this](Field& f) { tblStuUPSRPValidate(f); });
  bind(tblStu, {"UPSRSP"}, [this](Field& f) { tblStuUPSRSPValidate(f); });
  bind(tblStu, {"UNIFINT", "SOCIINT", "SPORINT", "M1GRED4", "M1GRED5", "M1GRED6", "M4GRED4", "M4GRED5", "M4GRED6"},
       [this](Field& f) { tblStuUNIFINTValidate(f); });
  // The clock number is checked as it is carried into the row (and again by the full check of a
  // post), so a number in use never stays in the row.
  bind(tblStu, {"BCENRLNO"}, [this](Field& f) { tblStuBCENRLNOValidate(f); });
  bind(tblSuppTrx, {"SUPPID"}, [this](Field& f) { tblSuppTrxSUPPIDValidate(f); });

  TdmStu::ShowMalayTexts(*tblStu, *tblParent);

  tblParent->OnNewRecord = [this](Dataset& d) { tblParentNewRecord(d); };
  tblParent->BeforeEdit = [this](Dataset& d) { tblParentBeforeEdit(d); };
  for (Dataset* d : {static_cast<Dataset*>(tblParent), static_cast<Dataset*>(tblSuppTrx), static_cast<Dataset*>(tblDepdTrx)})
    d->BeforePost = [this](Dataset& ds) { tblParentBeforePost(ds); };
  tblParent->AfterPost = [this](Dataset& d) { tblParentAfterPost(d); };
  // A deleted parent needs the same refresh of the shared parent list as a saved one.
  tblParent->AfterDelete = [this](Dataset& d) { tblParentAfterPost(d); };
  tblSuppTrx->OnNewRecord = [this](Dataset& d) { tblSuppTrxNewRecord(d); };
  tblDepdTrx->OnNewRecord = [this](Dataset& d) { tblDepdTrxNewRecord(d); };
  for (Dataset* d : {static_cast<Dataset*>(tblSuppTrx), static_cast<Dataset*>(tblDepdTrx)})
    d->BeforeInsert = [this](Dataset&) { CheckStudentSaved(); };
  // Has to follow the loop that gives all four sources dsStuStateChange: it replaces that handler
  // for the aid and dependant sources, and in the other order their own key rule would be lost.
  SetUpDetailRows();

  DataModuleCreate();
}

TdmStu::~TdmStu() { CloseAllDataSets(this); }

// Reads the current row of tblStu, whichever dataset the calling handler was given.
QString TdmStu::Str(const char* field) const { return tblStu->FieldByName(QString::fromLatin1(field)).AsString(); }

void TdmStu::DataModuleCreate() {
  {
    // The shared code tables come before the module's own, because the description fields of the
    // student and parent tables look their texts up in them.
    main_.OpenOrRefresh({main_.tblSysCnf, main_.tblRace, main_.tblReligion, main_.tblNation, main_.tblClass,
                           main_.tblExClass, main_.tblExClassP, main_.tblSportGrp, main_.tblHosTyp,
                           main_.tblOKUCat, main_.tblTrans, main_.tblBloodT, main_.tblGuard,
                           main_.tblRelation, main_.tblPStatus, main_.tblExC, main_.tblExA, main_.tblSupport,
                           main_.sqlParent, main_.sqlStu,
                           // the tables the description fields name
                           main_.tblSecSch, main_.tblState, main_.tblCtry, main_.tblSick, main_.tblJobTyp,
                           main_.tblDuty, main_.tblOccup});
  }
  OpenTaggedDataSets(this);
  // Other users keep the constructor's query over all students with GYEAR=0. The parameter belongs
  // to the new text, so it is set after SetSQL and before Open.
  if (!main_.Session.Privileged() && settings_.SecuChk == 1) {
    // A teacher under the class check finds only the students of his own classes.
    sqlLookup->SetSQL(QStringLiteral("SELECT m.Code, m.Name, m.CName, m.Sex, m.Class FROM Student m JOIN Class d ON "
                                     "m.Class=d.Code WHERE GYEAR=0 AND d.FormTch=:UserCode  ORDER BY m.CLASS, m.SEQNO"));
    sqlLookup->SetParam(QStringLiteral("UserCode"), main_.Session.UserCode);
    sqlLookup->Open();
  }
}

// The filter is switched off while its text changes and comes back on for a real class, as in
// Class='1A' AND GYear=0. An empty class leaves the table unfiltered, but CheckClassRights then
// refuses changes.
void TdmStu::SetClassFilter(const QString& cls) {
  tblStu->SetFiltered(false);
  class_ = cls;
  if (!cls.isEmpty()) {
    tblStu->SetFilter(QStringLiteral("Class=") + QuotedSQL(cls) + QStringLiteral(" AND GYear=0"));
    tblStu->SetFiltered(true);
  }
}

// Locks the key while an existing row is edited and frees it otherwise, so a code or IC can be
// typed in a new row but not altered later. Serves the student and parent sources; the detail
// sources have a stricter rule in dsDetailStateChange.
void TdmStu::dsStuStateChange(DataSource& source) {
  Dataset* ds = source.DataSet();
  if (ds) SetKeyFieldsReadOnly(*ds, ds->State() == DataSetState::Edit);
}

// ---------------------------------------------------------------- student row

void TdmStu::tblStuNewRecord(Dataset& ds) {
  const QVariant maxSeq =
      Db().Scalar(QStringLiteral("SELECT MAX(SeqNo) SeqNo FROM Student WHERE GYear=0 AND Class=?"), {class_});
  // The next seat follows the highest one in use: seats 1, 2 and 5 give 6, as gaps are not filled.
  // A class without current students gives null and so starts at 1.
  ds.FieldByName(QStringLiteral("SEQNO")).SetValue(maxSeq.isNull() ? 1 : maxSeq.toInt() + 1);
  // With blank old values, whatever name and ICs are typed count as changed, so tblStuAfterPost
  // exports a new student's name and, if an IC is given, the family.
  familyChanged_ = false;
  oldName_.clear();
  oldGIcNo_.clear();
  oldFIcNo_.clear();
  oldMIcNo_.clear();
  ds.FieldByName(QStringLiteral("CLASS")).SetValue(class_);
  // The starting date of the last saved student is offered again, which spares retyping when
  // several join on one day. Before the first save, today is used.
  ds.FieldByName(QStringLiteral("REGDATE")).SetValue(lastRegDate_.isValid() ? lastRegDate_ : main_.Session.Today());
  for (const char* f : {"LIB", "OKU", "YATIM", "PRINTSEL", "UNIFTAL", "SOCITAL", "SPORTAL", "GYEAR"})
    ds.FieldByName(QString::fromLatin1(f)).SetValue(0);
  ds.FieldByName(QStringLiteral("HEALTHREM")).SetValue(QStringLiteral("0000"));
  // With type B, DeriveFamily fills an empty guardian IC from the father's.
  ds.FieldByName(QStringLiteral("GUARDTYPE")).SetValue(QStringLiteral("B"));
}

void TdmStu::CheckClassRights() {
  // Add, edit and delete of a student come through here. Throwing from a before-event stops the
  // operation, so nothing has changed yet when the message appears.
  if (class_.isEmpty()) {
    throw EQuorvelError(QStringLiteral("Please select a Class first before Add, Edit or Delete !"));
  }
  // Under the class check a teacher changes only the students of the classes he is form teacher of.
  RequireClassRights(Db(), main_.Session, class_, {});
}

// The limit is the session's work date, which is a separate value from the Today used for new
// rows.
void TdmStu::CheckEntryDate(const QDate& d) const { RequireEntryDate(d, main_.Session.WorkDate); }

void TdmStu::tblStuBeforeEdit(Dataset& ds) {
  CheckClassRights();
  // Reset at the start of the student's edit, so that parent, aid or dependant posts made from now
  // until the student is saved can set it.
  familyChanged_ = false;
  // A student with a quit date is treated as having no old values. If the date is then cleared to
  // take him back, name and family ICs differ from blank and are exported again, although nobody
  // retyped them.
  if (ds.IsEmpty() || !ds.FieldByName(QStringLiteral("QDATE")).IsNull()) {
    oldName_.clear();
    oldGIcNo_.clear();
    oldFIcNo_.clear();
    oldMIcNo_.clear();
  } else {
    oldName_ = Str("NAME");
    oldGIcNo_ = Str("GICNO");
    oldFIcNo_ = Str("FICNO");
    oldMIcNo_ = Str("MICNO");
  }
}

void TdmStu::tblStuAfterEdit(Dataset&) {
  // Runs before the user has typed, so the log text, such as 1A/12, names the class and seat held
  // before the change. tblStuAfterCancel drops the entry if the edit is given up.
  tblStu->StartLog(QStringLiteral("E"), Str("CLASS") + u'/' + Str("SEQNO"), Str("CODE"));
}

// ---------------------------------------------------------------- field checks

void TdmStu::tblStuCODEValidate(Field& f) {
  // A key can only be typed in a new row: the check runs while the key's own table inserts.
  const Dataset* ds = f.DataSet();
  if (!ds || ds->State() != DataSetState::Insert) return;
  // Serves both the student code and the parent IC. Blanks at the ends pass, since they are
  // trimmed for the test: " A12 " is accepted here, "A 12" is refused.
  if (f.AsString().trimmed().contains(u' ')) {
    throw EQuorvelError(QStringLiteral("Invalid string ! Make sure there is no Blank Space within."));
  }
  RequireUniqueKey(f);
}

void TdmStu::CheckForBlank(Field& f) { RequireCodedValue(main_, f); }

void TdmStu::RequireCodedValue(TdmMain& main, const Field& f) {
  struct TCodeKind {
    const char* Field;
    SqlTable* TdmMain::*Table;
    const char* MenuItem;
  };
  // Pairs a field with its code table in TdmMain and the menu item where that table is kept. The
  // member pointers let the table be read from whichever main object is passed in.
  static constexpr TCodeKind kinds[] = {{"RACE", &TdmMain::tblRace, "Race"},
                                        {"RELIGION", &TdmMain::tblReligion, "Religion"},
                                        {"NATION", &TdmMain::tblNation, "Nationality"}};
  try {
    // The ordinary blank check decides. The loop below runs after a failure and just looks for a
    // more helpful message.
    RequireValue(f);
  } catch (const EQuorvelError& e) {
    for (const TCodeKind& k : kinds) {
      const SqlTable* codes = main.*(k.Table);
      // The hint is added when the code table is open and has no rows, as the user then has
      // nothing to choose from. A closed table is not taken for an empty one.
      if (f.FieldName().compare(QLatin1String(k.Field), Qt::CaseInsensitive) == 0 && codes && codes->Active() && codes->IsEmpty())
        throw EQuorvelError(e.Message() + QStringLiteral(" The school has no codes for it yet: add them in Setup > Table "
                                                         "Maintenance > General > %1.")
                                              .arg(QLatin1String(k.MenuItem)));
    }
    // Rethrows the original error unchanged when the hint does not apply, for example for a blank
    // NAME.
    throw;
  }
}

void TdmStu::tblStuBDATEValidate(Field& f) {
  if (!f.IsNull()) CheckEntryDate(f.AsDate());
}

void TdmStu::tblStuQDATEValidate(Field& f) {
  if (f.IsNull()) return;
  CheckEntryDate(f.AsDate());
  const Field& reg = f.DataSet()->FieldByName(QStringLiteral("REGDATE"));
  // Leaving on the starting day itself is accepted. Without a starting date there is nothing to
  // compare, and the entry date check above is the one that counts.
  if (!reg.IsNull() && f.AsDate() < reg.AsDate()) {
    throw EQuorvelError(QStringLiteral("Invalid Date ! ") + f.Text() + QStringLiteral(" Below Starting Date."));
  }
}

// Shared by the UPSR subject grades bound in the constructor. An empty grade is allowed, and a
// lower-case letter is refused.
void TdmStu::tblStuUPSRC1Validate(Field& f) {
  const QString v = f.AsString();
  if (v.isEmpty() || OneOf(v, {"A", "B", "C", "D", "E", "F", "T", "R"})) return;
  throw EQuorvelError(QStringLiteral("UPSR Grade should be A, B, C, D, E, F, T or R only ! "));
}

void TdmStu::tblStuUPSRPValidate(Field& f) {
  const QString v = f.AsString();
  if (v.isEmpty() || OneOf(v, {"L", "G"})) return;
  throw EQuorvelError(QStringLiteral("UPSR PAFA should be L or G only ! "));
}

void TdmStu::tblStuUPSRSPValidate(Field& f) {
  const QString v = f.AsString();
  // The whole text is compared, so "II" passes while "2" or "IIII" does not.
  if (v.isEmpty() || OneOf(v, {"I", "II", "III", "IV"})) return;
  throw EQuorvelError(QStringLiteral("UPSR PEKA should be I,II,III or IV only ! "));
}

// Besides the three co-curriculum grades this also checks the M1GRED and M4GRED fields, which
// share the A to E scale.
void TdmStu::tblStuUNIFINTValidate(Field& f) {
  const QString v = f.AsString();
  if (v.isEmpty() || OneOf(v, {"A", "B", "C", "D", "E"})) return;
  throw EQuorvelError(QStringLiteral("Grade should be A, B, C, D, or E only ! "));
}

void TdmStu::tblStuBCENRLNOValidate(Field& f) {
  // No number (or 0) is no enrolment on the clock: never "in use".
  const int no = f.AsInteger();
  if (f.IsNull() || no == 0) return;
  const QString code = f.DataSet()->FieldByName(QStringLiteral("CODE")).AsString();
  // The student's own code is left out of the search; otherwise saving a row again with its number
  // unchanged would find itself and be refused.
  if (RecordExists(Db(), QStringLiteral("Student"), QStringLiteral("BCENRLNO=? AND Code <> ?"), {no, code})) {
    throw EQuorvelError(QStringLiteral("Number already in use !"));
  }
}

// ---------------------------------------------------------------- post

double TdmStu::HouseholdIncome(DbConnection& db, const QString& fIcNo, const QString& mIcNo, const QString& gIcNo) {
  // Collects the different ICs first, so that one person in two roles is counted once. If the
  // father is also the guardian with 2000 and the mother has 1500, the sum is 3500, not 5500.
  QStringList counted;
  if (!fIcNo.isEmpty()) counted << fIcNo;
  if (!mIcNo.isEmpty() && !counted.contains(mIcNo)) counted << mIcNo;
  if (!gIcNo.isEmpty() && gIcNo != fIcNo && gIcNo != mIcNo) counted << gIcNo;
  double income = 0;
  for (const QString& ic : counted) {
    const QVariant v = db.Scalar(QStringLiteral("SELECT Income FROM Parent WHERE IcNo=?"), {ic});
    // A person without a Parent row, or with no income entered, adds nothing; the others still
    // count.
    if (!v.isNull()) income += v.toDouble();
  }
  return income;
}

void TdmStu::DeriveFamily(DbConnection& db, Dataset& ds) {
  // The guardian follows the guardian type; an empty parent IC is filled from the guardian's.
  Field& g = ds.FieldByName(QStringLiteral("GICNO"));
  Field& fa = ds.FieldByName(QStringLiteral("FICNO"));
  Field& mo = ds.FieldByName(QStringLiteral("MICNO"));
  const QString type = ds.FieldByName(QStringLiteral("GUARDTYPE")).AsString();
  const bool both = type == QLatin1String("B"), father = type == QLatin1String("F"), mother = type == QLatin1String("M");
  // First direction: an empty guardian is taken from the father for B and F, from the mother for
  // M. Any other type leaves the guardian as entered.
  if (g.AsString().isEmpty()) {
    if (both || father) g.SetValue(fa.Value());
    else if (mother) g.SetValue(mo.Value());
  }
  // Second direction: the parent the type names is filled from the guardian. With type F, no
  // father IC and guardian G1, the father becomes G1. For B this fills the father and leaves an
  // empty mother alone.
  if (fa.AsString().isEmpty() && (both || father)) fa.SetValue(g.Value());
  if (mo.AsString().isEmpty() && mother) mo.SetValue(g.Value());
  // Comes last because it reads the ICs as filled in above. The stored income is overwritten at
  // each call, so a value typed by hand does not last.
  ds.FieldByName(QStringLiteral("INCOME")).SetValue(HouseholdIncome(db, fa.AsString(), mo.AsString(), g.AsString()));
}

void TdmStu::tblStuBeforePost(Dataset& ds) {
  // Any exception from here on stops the post, so the checks stand before the steps that rewrite
  // fields.
  ValidateRow(ds);
  Field& gYear = ds.FieldByName(QStringLiteral("GYEAR"));
  // A null year would match neither GYear=0 nor a year in the queries, and the student would
  // vanish from the current lists.
  if (gYear.IsNull()) gYear.SetValue(0);
  const QString code = Str("CODE");
  if (gYear.AsInteger() > 0) {
    // A quit year needs a quit date, but not the other way round: a date with year 0 passes and
    // skips the three reference checks.
    if (ds.FieldByName(QStringLiteral("QDATE")).IsNull()) {
      throw EQuorvelError(QStringLiteral("Quit date cannot be Blank while key in Quit year."));
    }
    // Returned books do not stand in the way, just loans without a return date. For mark sheets
    // and absences below, any row is enough to refuse.
    if (RecordExists(Db(), QStringLiteral("BkTrx"), QStringLiteral("StuID=? AND DateRet is null"), {code})) {
      throw EQuorvelError(QStringLiteral("Cannot key in Quit year, record found in Book Trx"));
    }
    if (RecordExists(Db(), QStringLiteral("MarkShD"), QStringLiteral("StuID=?"), {code})) {
      throw EQuorvelError(QStringLiteral("Cannot key in Quit year, record found in Mark Sheet"));
    }
    if (RecordExists(Db(), QStringLiteral("AbsentD"), QStringLiteral("StuID=?"), {code})) {
      throw EQuorvelError(QStringLiteral("Cannot key in Quit year, record found in Absent"));
    }
  }
  // tblStuCODEValidate lets outer blanks through, so they are cut here before the key is written.
  if (code.trimmed() != code) ds.FieldByName(QStringLiteral("CODE")).SetValue(code.trimmed());

  // Has to run before the comparison below, so that an IC it fills in counts as a family change
  // too.
  DeriveFamily(Db(), ds);
  const Field& g = ds.FieldByName(QStringLiteral("GICNO"));
  const Field& fa = ds.FieldByName(QStringLiteral("FICNO"));
  const Field& mo = ds.FieldByName(QStringLiteral("MICNO"));
  // The flag is raised here but not lowered, which keeps a change already reported by
  // tblParentBeforePost.
  if (g.AsString() != oldGIcNo_ || fa.AsString() != oldFIcNo_ || mo.AsString() != oldMIcNo_) familyChanged_ = true;

  for (const char* memo : {"EXREM1UD", "EXREMUD"}) {
    Field& m = ds.FieldByName(QString::fromLatin1(memo));
    if (m.IsNull()) continue;
    const QString t = TrimMemo(m.AsString());
    // A memo already in its trimmed form is not set again, so it is not touched without need.
    if (t != m.AsString()) m.SetValue(t);
  }
}

void TdmStu::tblStuAfterPost(Dataset& ds) {
  // The row and its audit row are committed together; the shared list, then the portal.
  lastRegDate_ = ds.FieldByName(QStringLiteral("REGDATE")).AsDate();
  // The shared list is refreshed before the portal setting is looked at, so it stays current in
  // schools that do not export.
  if (main_.sqlStu->Active()) main_.sqlStu->Refresh();

  const TPortalExport& portal = PortalExport();
  if (!settings_.PortalStudents || !portal.Available()) return;
  const QString cls = Str("CLASS"), code = Str("CODE");
  // A quit date makes this a removal, sent with true as for a deleted student. Otherwise name and
  // family are tested apart, and a save that touched neither sends nothing.
  if (!ds.FieldByName(QStringLiteral("QDATE")).IsNull()) {
    portal.ExportStudent(cls, code, true);
  } else {
    if (Str("NAME") != oldName_) portal.ExportStudent(cls, code, false);
    if (familyChanged_) portal.ExportSubscribers(cls, code, false);
  }
}

void TdmStu::tblStuAfterCancel(Dataset&) { tblStu->CancelLog(); }

// ---------------------------------------------------------------- delete

void TdmStu::tblStuBeforeDelete(Dataset&) {
  CheckClassRights();
  // The where-used check runs in the delete's own transaction (BeforeWriteDelete).
  tblStu->StartLog(QStringLiteral("D"), Str("CLASS") + u'/' + Str("SEQNO"), Str("CODE"));
  // Kept because tblStuAfterDelete runs when the row is gone and the fields no longer show the
  // deleted student.
  deletedClass_ = Str("CLASS");
  deletedCode_ = Str("CODE");
  // The portal's record of the removal is read while the row is there; it goes after the commit.
  deletionUpload_ = {};
  const TPortalExport& portal = PortalExport();
  // StudentDeletion is optional. Where it is set it returns the upload as a callable, which waits
  // in deletionUpload_; clearing the member first keeps an earlier delete's upload from being sent
  // for this one.
  if (settings_.PortalStudents && portal.StudentDeletion) deletionUpload_ = portal.StudentDeletion(deletedClass_, deletedCode_);
}

void TdmStu::tblStuAfterDelete(Dataset&) {
  // The row, its aid and dependant rows and its audit row are committed: now the portal is told.
  if (main_.sqlStu->Active()) main_.sqlStu->Refresh();
  const TPortalExport& portal = PortalExport();
  if (!settings_.PortalStudents) return;
  if (portal.StudentDeletion) {
    // Taking the upload out empties the member before the call, so it cannot run a second time. An
    // empty one means there is nothing to send.
    const TPortalUpload upload = std::exchange(deletionUpload_, {});
    if (upload) upload();
  } else if (portal.Available()) {
    // Without a StudentDeletion hook, the removal goes through the general export, using the class
    // and code saved before the delete.
    portal.ExportStudent(deletedClass_, deletedCode_, true);
  }
}

// ---------------------------------------------------------------- class-wide updates

void TdmStu::CheckFormRight(int bit, const char* message) const {
  // Bit numbers count from 0: bit 1 tests the value 2, so a mask of 5 (binary 101) fails and a
  // mask of 3 passes.
  if ((tblStu->RightsMask() & (1 << bit)) == 0) throw ERightsError(QString::fromLatin1(message));
}

void TdmStu::RenumberSeats(const QString& cls, int sortTag) {
  CheckFormRight(1, "You have no rights to edit record !");
  // The sort items as (gender order, main order).
  static constexpr int orders[][2] = {{0, 0}, {0, 1}, {1, 0}, {2, 0}, {1, 1}, {2, 1}};
  // Checked before the tag is used as an index into the six pairs. Tag 4, for example, picks {1,
  // 1}: gender order 1 with main order 1.
  if (sortTag < 0 || sortTag > 5) throw EQuorvelError(QStringLiteral("Unknown sort order"));
  NumberClassSeats(Db(), cls, orders[sortTag][0], orders[sortTag][1], true);
}

bool TdmStu::SetPrintSelection(const QString& answer, const QString& cls, bool selected) {
  const QString a = answer.trimmed().toUpper();
  const int value = selected ? 1 : 0;
  // An unknown answer returns false before the rights are checked and without any update, so a
  // dismissed question raises no error. Case and outer blanks do not matter: " c " counts as C.
  if (a != QLatin1String("C") && a != QLatin1String("S") && a != QLatin1String("A")) return false;
  CheckFormRight(1, "You have no rights to edit record !");
  // C marks one class and S the classes with the same first character, so 1A reaches all that
  // begin with 1. A marks the whole Student table, including those who have left.
  if (a == QLatin1String("C"))
    Db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET PrintSel = ? WHERE Class = ?"), {value, cls});
  else if (a == QLatin1String("S"))
    // A prefix match without wildcards: a class code's own "%" or "_" matches only itself.
    Db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET PrintSel = ? WHERE Class STARTING WITH ?"), {value, cls.left(1)});
  else
    Db().ExecuteNonQuery(QStringLiteral("UPDATE Student SET PrintSel = ?"), {value});
  // The updates go past the dataset straight to the table, so the open rows would go on showing
  // the old marks without this.
  if (tblStu->Active()) tblStu->Refresh();
  return true;
}

// ---------------------------------------------------------------- parents, aid, dependants

void TdmStu::tblParentNewRecord(Dataset&) {
  // Blank old values make any name or phone of a new parent count as a family change in
  // tblParentBeforePost.
  oldParentName_.clear();
  oldParentHPhone_.clear();
}

void TdmStu::tblParentBeforeEdit(Dataset& ds) {
  oldParentName_ = ds.FieldByName(QStringLiteral("NAME")).AsString();
  oldParentHPhone_ = ds.FieldByName(QStringLiteral("HPHONE")).AsString();
}

void TdmStu::tblParentBeforePost(Dataset& ds) {
  // Also runs for aid and dependant rows: ds is the row being saved and gets validated, while the
  // comparison below looks at the parent table in each case.
  ValidateRow(ds);
  // Without a parent row there is nothing to compare. A first row being inserted is the exception,
  // as its fields already hold values.
  if (!tblParent->Active() || (tblParent->IsEmpty() && tblParent->State() != DataSetState::Insert)) return;
  if (tblParent->FieldByName(QStringLiteral("NAME")).AsString() != oldParentName_ ||
      tblParent->FieldByName(QStringLiteral("HPHONE")).AsString() != oldParentHPhone_)
    familyChanged_ = true;
}

void TdmStu::tblParentAfterPost(Dataset&) {
  // The father, mother and guardian names on the student row are looked up in this list and would
  // stay old until it is refreshed.
  if (main_.sqlParent->Active()) main_.sqlParent->Refresh();
}

void TdmStu::CheckStudentSaved() const {
  // An aid or dependant row needs the student's code as its key, and a student still being
  // inserted has no saved row for it to belong to.
  if (!tblStu->Active() || tblStu->IsEmpty() || tblStu->State() == DataSetState::Insert)
    throw EQuorvelError(QStringLiteral("Save The Student First !"));
}

void TdmStu::tblSuppTrxNewRecord(Dataset& ds) { ds.FieldByName(QStringLiteral("STUID")).SetValue(tblStu->FieldValue(QStringLiteral("CODE"))); }

void TdmStu::tblSuppTrxSUPPIDValidate(Field& f) {
  // On an edit the search below would find the row itself and report it as a duplicate, so the
  // test is limited to inserts.
  if (tblSuppTrx->State() != DataSetState::Insert) return;
  RequireValue(f);
  // The pair must be unique, not the aid code alone: two students may receive the same aid, one
  // student not twice.
  if (RecordExists(Db(), QStringLiteral("SuppTrx"), QStringLiteral("StuID=? AND SuppID=?"),
                   {tblSuppTrx->FieldValue(QStringLiteral("STUID")), f.Value()}))
    throw EQuorvelError(QStringLiteral("Record Already Exist !"));
}

void TdmStu::tblDepdTrxNewRecord(Dataset& ds) {
  // Links the dependant to the student in view, as CheckStudentSaved has made sure that there is a
  // saved one.
  ds.FieldByName(QStringLiteral("STUID")).SetValue(tblStu->FieldValue(QStringLiteral("CODE")));
  ds.FieldByName(QStringLiteral("DEPDREL")).SetValue(QStringLiteral("01"));
}

// ---------------------------------------------------------------- aid and dependant keys

void TdmStu::SetUpDetailRows() {
  for (Dataset* d : {static_cast<Dataset*>(tblSuppTrx), static_cast<Dataset*>(tblDepdTrx)}) {
    // The student's code comes from the master row, so the part of the key to protect is the aid
    // code or the dependant's IC.
    Field& key = d->FieldByName(d == tblSuppTrx ? QStringLiteral("SUPPID") : QStringLiteral("DEPDIC"));
    key.Tag = 1;
    key.ReadOnly = true;  // until a row is inserted
  }
  // Takes these two sources over from dsStuStateChange, which would leave the key open while the
  // rows are merely browsed.
  for (DataSource* s : {dsSuppTrx, dsDepdTrx}) s->OnStateChange = [this](DataSource& src) { dsDetailStateChange(src); };
  tblDepdTrx->FieldByName(QStringLiteral("DEPDIC")).OnValidate = [this](Field& f) { tblDepdTrxDEPDICValidate(f); };
}

void TdmStu::dsDetailStateChange(DataSource& source) {
  // The key is open during an insert and locked in all other states, which matches the starting
  // value set in SetUpDetailRows.
  if (Dataset* ds = source.DataSet()) SetKeyFieldsReadOnly(*ds, ds->State() != DataSetState::Insert);
}

void TdmStu::tblDepdTrxDEPDICValidate(Field& f) {
  if (tblDepdTrx->State() != DataSetState::Insert) return;
  RequireValue(f);
  // Uniqueness is per student, so brothers and sisters can both list the same dependant.
  if (RecordExists(Db(), QStringLiteral("DepdTrx"), QStringLiteral("StuID=? AND DepdIC=?"),
                   {tblDepdTrx->FieldValue(QStringLiteral("STUID")), f.Value()}))
    throw EQuorvelError(QStringLiteral("Record Already Exist !"));
}

bool TdmStu::ForeignNation(const QString& nation) const {
  if (nation.isEmpty()) return false;
  // A nation missing from the table gives an empty text and so counts as not foreign.
  return Db().Scalar(QStringLiteral("SELECT SMM FROM Nation WHERE Nation=?"), {nation}).toString() == QLatin1String("2");
}

bool TdmStu::HostelAsksOku(const QString& hostelType) const {
  if (hostelType.isEmpty()) return false;
  const QVariant smm = Db().Scalar(QStringLiteral("SELECT SMM FROM HosType WHERE Code=?"), {hostelType});
  // A comparison of text, not of numbers: "A4" and "B1" pass, "A3" does not, and neither does
  // "A10", since 1 sorts before 4. A type without a row or value answers false.
  return !smm.isNull() && smm.toString().trimmed().compare(QLatin1String("A4")) >= 0;
}

void TdmStu::ShowMalayTexts(Dataset& students, Dataset& parents) {
  students.FieldByName(QStringLiteral("SEX")).OnGetText = [](const Field& f, bool display) {
    // Just the displayed text changes. When display is false the stored code is returned, so
    // editing still works on M or the other letter; a code other than M shows as Perempuan.
    const QString v = f.AsString();
    if (!display || v.isEmpty()) return v;
    return v == QLatin1String("M") ? QStringLiteral("Lelaki") : QStringLiteral("Perempuan");
  };
  parents.FieldByName(QStringLiteral("RELATION")).OnGetText = [](const Field& f, bool display) {
    const QString v = f.AsString();
    return !display || v.isEmpty() ? v : TdmPrt::RelationText(v);
  };
}
