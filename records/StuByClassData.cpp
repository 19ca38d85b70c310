/*
 * Builds the student listing as an in-memory table, one row per student plus empty filler lines,
 * grouped by class or run on by registration date. Build turns the criteria into one shared
 * condition, opens three queries with it (students, head counts per class, aid rows) and refreshes
 * the code tables. It then calls fill, which hands callbacks to TGroupedListing; these use fillRow
 * for a student and a heading routine for the class. The code tables and queries must be open
 * before fill runs, because a lookup in a closed table quietly yields null.
 */
#include "StuByClassData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include "framework/General.h"
#include "framework/GroupedListing.h"
#include "framework/PhotoFile.h"
#include "framework/StuFormat.h"
#include "framework/StuStatement.h"
#include "framework/kvCalendar.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "records/kdPrtDm.h"

namespace {

// Short names keep the field tables below readable; Blob has none and is written out where it is
// needed.
constexpr auto S = FieldType::String;
constexpr auto D = FieldType::Date;
constexpr auto I = FieldType::Integer;
constexpr auto SI = FieldType::Smallint;
constexpr auto F = FieldType::Float;
constexpr auto M = FieldType::Memo;
constexpr auto C = FieldType::Currency;

// A size of 0 goes with the types that have no text length, such as dates, numbers and memos.
struct WorkField {
  const char* name;
  FieldType type;
  int size;
};

// The student columns copied as they are. The portal password is not among them: it is never
// printed.
const WorkField kCopied[] = {
    {"SEQNO", I, 0}, {"CODE", S, 10}, {"NAME", S, 70}, {"CNAME", S, 12}, {"CLASS", S, 3}, {"NEWCLASS", S, 2},
    {"BAREA", S, 30}, {"BCERT", S, 25}, {"ICNO", S, 25}, {"NATION", S, 15}, {"BDATE", D, 0}, {"REGDATE", D, 0},
    {"QDATE", D, 0}, {"TDATE", D, 0}, {"REGSTD", S, 6}, {"TFFROM", S, 25}, {"DUTY1", S, 25}, {"DUTY2", S, 25},
    {"DUTY3", S, 25}, {"HADDR1", S, 35}, {"HADDR2", S, 35}, {"HADDR3", S, 35}, {"POSCOD", S, 6}, {"DISTRICT", S, 35},
    {"HTEL", S, 16}, {"QUITTO", S, 25}, {"QREM", S, 70}, {"UPSRKOD", S, 1}, {"UPSRYEAR", SI, 0}, {"UPSRNO", S, 15},
    {"UPSRC1", S, 2}, {"UPSRC2", S, 2}, {"UPSRB1", S, 2}, {"UPSRB2", S, 2}, {"UPSRE", S, 2}, {"UPSRE1", S, 2},
    {"UPSRM", S, 2}, {"UPSRS", S, 2}, {"UPSRP", S, 2}, {"UPSRSP", S, 3}, {"REMARK", M, 0}, {"EXREM", M, 0},
    {"EXREMM", M, 0}, {"OLDCODE", S, 10}, {"UNIFINT", S, 1}, {"SOCIINT", S, 1}, {"SPORINT", S, 1}, {"UNIFTAL", SI, 0},
    {"SOCITAL", SI, 0}, {"SPORTAL", SI, 0}, {"GUARDTYPE", S, 1}, {"GICNO", S, 25}, {"FICNO", S, 25}, {"MICNO", S, 25},
    {"INCOME", F, 0}, {"REGNO", S, 10}, {"M1GRED4", S, 1}, {"M1GRED5", S, 1}, {"M1GRED6", S, 1}, {"M4GRED4", S, 1},
    {"M4GRED5", S, 1}, {"M4GRED6", S, 1}, {"CHILDNO", SI, 0}, {"BEHAVIOUR", S, 1}, {"RESULTGRP", S, 20},
    {"USERNAME", S, 30}, {"OKUCARD", S, 12}};

// Description fields: (work field, student column, code table member, result column, size).
struct DescField {
  const char* name;
  const char* column;
  // A pointer to member, because these tables are constant and no TdmMain exists yet when they are
  // set up; fillRow applies it to main_ with the .* operator.
  SqlTable* TdmMain::*table;
  const char* result;
  int size;
};
// One student column may feed two fields: EXC1 gives both EXC1 (Description) and EXC1C (CDesc). A
// code table newly named here must also join the OpenOrRefresh list in Build, or its field may
// stay blank.
const DescField kDescs[] = {
    {"RACE", "RACE", &TdmMain::tblRace, "Description", 15},
    {"RELIGION", "RELIGION", &TdmMain::tblReligion, "Description", 15},
    {"STATE", "STATE", &TdmMain::tblState, "Description", 35},
    {"Country", "COUNTRY", &TdmMain::tblCtry, "Description", 35},
    {"SGROUP", "SGROUP", &TdmMain::tblSportGrp, "Description", 15},
    {"TRANSPORT", "TRANSPORT", &TdmMain::tblTrans, "Description", 20},
    {"HEALTHREM", "HEALTHREM", &TdmMain::tblSick, "Description", 50},
    {"Hos_TYPE", "HOS_TYPE", &TdmMain::tblHosTyp, "Description", 25},
    {"BloodType", "BLOODTYPE", &TdmMain::tblBloodT, "Description", 15},
    {"JobType", "JOBTYPE", &TdmMain::tblJobTyp, "Description", 35},
    {"SecdrSch", "SECDRSCH", &TdmMain::tblSecSch, "Description", 35},
    {"OKUCat", "OKUCAT", &TdmMain::tblOKUCat, "Description", 35},
    {"DutyC1", "DUTYC1", &TdmMain::tblDuty, "Description", 35},
    {"DutyC2", "DUTYC2", &TdmMain::tblDuty, "Description", 35},
    {"EXC1", "EXC1", &TdmMain::tblExClass, "Description", 35},
    {"EXC2", "EXC2", &TdmMain::tblExClass, "Description", 35},
    {"EXC3", "EXC3", &TdmMain::tblExClass, "Description", 35},
    {"EXC4", "EXC4", &TdmMain::tblExClass, "Description", 35},
    {"EXC5", "EXC5", &TdmMain::tblExClass, "Description", 35},
    {"EXC1C", "EXC1", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC2C", "EXC2", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC3C", "EXC3", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC4C", "EXC4", &TdmMain::tblExClass, "CDesc", 30},
    {"EXC5C", "EXC5", &TdmMain::tblExClass, "CDesc", 30},
    {"ClassD", "CLASS", &TdmMain::tblClass, "CDesc", 50},  // as wide as the class's description
};

// These have no plain source column or need converting first, so fillRow and the class heading set
// them one by one.
const WorkField kComputed[] = {
    {"SEX", S, 1}, {"LIB", S, 2}, {"OKU", S, 2}, {"DISTANCE", S, 20}, {"StartDate", D, 0}, {"Age1stJan", S, 5},
    {"Height", F, 0}, {"Weight", F, 0}, {"MaleCnt", SI, 0}, {"FemaleCnt", SI, 0}, {"ClassTeacher", S, 70},
    {"ClassTeacherC", S, 20}, {"Relative", S, 70}, {"Photo", FieldType::Blob, 0}};

// The guardian's, father's and mother's fields share one pattern: prefix PG, PF, PM.
const WorkField kParentFields[] = {{"ICNO", S, 25}, {"Name", S, 70}, {"CName", S, 20}, {"Relation", S, 35},
                                   {"Nation", S, 35}, {"TEL", S, 35}, {"FAX", S, 35}, {"HP", S, 35},
                                   {"Occup", S, 35}, {"Income", C, 0}, {"Add1", S, 35}, {"Add2", S, 35},
                                   {"Add3", S, 35}};

// Returns null for a missing or closed table and for an empty code, so callers can chain lookups,
// class to teacher to name, without testing each step.
QVariant LookupIn(Dataset* table, const char* key, const QVariant& value, const char* result) {
  if (!table || !table->Active() || value.toString().isEmpty()) return {};
  return table->Lookup(QString::fromLatin1(key), value, QString::fromLatin1(result));
}

}  // namespace

TStuByClassData::TStuByClassData(TdmMain& main)
    : main_(main),
      students_(std::make_unique<SqlQuery>()),
      classes_(std::make_unique<SqlQuery>()),
      detail_(std::make_unique<SqlQuery>()),
      work_(std::make_unique<MemDataset>()) {
  students_->Name = QStringLiteral("sqlMaster");
  classes_->SetReadOnly(true);
  detail_->Name = QStringLiteral("sqlDetail");
  // The connection is taken once, here, so main_.db has to be set before this object is made.
  for (SqlQuery* q : {students_.get(), classes_.get(), detail_.get()}) q->SetConnection(main_.db);
  work_->Name = QStringLiteral("tblMaster");
  for (const WorkField& f : kCopied) work_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  for (const DescField& f : kDescs) work_->AddField(QString::fromLatin1(f.name), S, f.size);
  for (const WorkField& f : kComputed) work_->AddField(QString::fromLatin1(f.name), f.type, f.size);
  // Adds each parent field under each prefix, such as PGName, PFName and PMName. Only the guardian
  // gets a Relation field, which matches the PG test in fillRow; the two must change together.
  for (const char* p : {"PG", "PF", "PM"})
    for (const WorkField& f : kParentFields)
      if (!(QLatin1String(p) != QLatin1String("PG") && QLatin1String(f.name) == QLatin1String("Relation")))
        work_->AddField(QString::fromLatin1(p) + QString::fromLatin1(f.name), f.type, f.size);
  work_->CreateDataSet();
}

TStuByClassData::~TStuByClassData() = default;

void TStuByClassData::Build(const TStuByClassCriteria& c) {
  // Checked before anything is emptied or closed, so a refused range leaves the previous listing
  // in place.
  if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Student ID")); !e.isEmpty())
    throw EQuorvelError(e);
  // The pieces added here start with " AND ", so the text can be appended to a WHERE that already
  // has a condition. All three queries share it, which keeps head counts and aid rows under the
  // same filters as the students.
  QString cond;
  if (c.CheckDate) cond += QStringLiteral(" AND RegDate >=:StaDate AND RegDate <=:EndDate");
  cond += QStringLiteral(" AND Class >=:StaClass AND Class <=:EndClass");
  // A null GYear fails this test as well as a zero one.
  if (c.ExStudents) cond += QStringLiteral(" AND GYear <> 0");
  cond += StudentStatementBuilder::StatusClause(c.State == TStuByClassCriteria::Status::Current ? TStuStatementCriteria::Status::Current
                                                : c.State == TStuByClassCriteria::Status::Quit  ? TStuStatementCriteria::Status::Quit
                                                                                                : TStuStatementCriteria::Status::All);
  // Binds only what the condition mentions: the two date parameters exist in the SQL only when
  // CheckDate is set.
  auto bind = [&](SqlQuery& q) {
    q.SetParam(QStringLiteral("StaClass"), c.FromClass);
    q.SetParam(QStringLiteral("EndClass"), c.ToClass);
    if (c.CheckDate) {
      q.SetParam(QStringLiteral("StaDate"), c.FromDate);
      q.SetParam(QStringLiteral("EndDate"), c.ToDate);
    }
  };
  work_->EmptyDataSet();
  detail_->Close();
  // Refreshed on every build, so descriptions follow edits made to the code tables since the last
  // one. The list covers what fill and fillRow look up through main_.
  main_.OpenOrRefresh({main_.tblSysCnf, main_.tblRace, main_.tblReligion, main_.tblClass, main_.tblExClass,
                       main_.tblSportGrp, main_.tblOccup, main_.tblState, main_.tblTrans, main_.tblSick,
                       main_.tblHosTyp, main_.tblSecSch, main_.tblRelation, main_.tblCtry, main_.tblDuty,
                       main_.tblBloodT, main_.tblJobTyp, main_.tblOKUCat, main_.sqlTch, main_.sqlParent});
  classes_->Close();
  classes_->ClearParams();
  // mid(5) cuts the leading " AND ", five characters, so that the condition can stand right after
  // WHERE: " AND Class >=:StaClass" becomes "Class >=:StaClass". The student code range is not
  // part of it, so the counts take in the whole class under the other filters, even when only a
  // few of its students are listed.
  classes_->SetSQL(QStringLiteral("SELECT Class, SUM(case when Sex='M' then 1 else 0 end) as Male, SUM(case when Sex='F' "
                                  "then 1 else 0 end) as FeMale FROM Student  WHERE ") +
                   cond.mid(5) + QStringLiteral(" Group by Class "));
  bind(*classes_);
  classes_->Open();
  students_->Close();
  students_->ClearParams();
  // Sorting by class first keeps the students of a class together, as the grouping by key in fill
  // needs. In date order the whole listing is one group, so classes may mix.
  students_->SetSQL(QStringLiteral("SELECT * FROM Student\nWHERE \nCode BETWEEN :sFromCode AND :sToCode") + cond +
                    (c.OrderByDate ? QStringLiteral(" Order by RegDate,Code") : QStringLiteral(" Order by Class,SeqNo")));
  students_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
  students_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  bind(*students_);
  students_->Open();
  // The aid rows of every student listed, with the aid's description; the layouts print them
  // under their student through the link CODE = STUID.
  detail_->Close();
  detail_->ClearParams();
  // The inner SELECT repeats the student query's code range and condition, so no aid row comes
  // without its student. The left join keeps an aid whose code has no description.
  detail_->SetSQL(QStringLiteral("SELECT t.StuID, t.SuppID, s.Description, t.SRP, t.SR1, t.SR2, t.SR3, t.SR4, t.SR5, "
                                 "t.SR6 FROM SuppTrx t LEFT JOIN SuppTbl s ON s.Code = t.SuppID\n"
                                 "WHERE t.StuID IN (SELECT Code FROM Student WHERE Code BETWEEN :sFromCode AND :sToCode") +
                  cond + QStringLiteral(")\nORDER BY t.StuID, t.SuppID"));
  detail_->SetParam(QStringLiteral("sFromCode"), c.FromCode);
  detail_->SetParam(QStringLiteral("sToCode"), c.ToCode);
  bind(*detail_);
  detail_->Open();
  // An error while filling empties the table before it is passed on with a heading text, so a
  // partial listing is not left to print. The opening of the queries above lies outside this and
  // reports its own errors.
  try {
    fill(c);
  } catch (const EQuorvelError& e) {
    work_->EmptyDataSet();
    throw EQuorvelError(QStringLiteral("Generate table Terminated, Error Message :") + QChar(10) + e.Message());
  } catch (const std::exception& e) {
    work_->EmptyDataSet();
    throw EQuorvelError(QStringLiteral("Generate table Terminated, Error Message :") + QChar(10) + QString::fromUtf8(e.what()));
  }
}

void TStuByClassData::fill(const TStuByClassCriteria& c) {
  // Stays invalid when the configuration table is closed or empty; fillRow then falls back on the
  // registration date alone.
  QDate stDate1;
  if (main_.tblSysCnf->Active() && !main_.tblSysCnf->IsEmpty())
    stDate1 = main_.tblSysCnf->FieldByName(QStringLiteral("StDate1")).AsDate();
  TGroupedListing g;
  g.TotalLine = c.TotalLine;
  // The key decides where a group ends. In date order it is the constant "ALL", which makes a
  // single group and just fits the three characters of the CLASS column that SetFiller writes it
  // to.
  g.KeyOf = [&](Dataset& s) { return c.OrderByDate ? QStringLiteral("ALL") : s.FieldValue(QStringLiteral("CLASS")).toString(); };
  // The class's head count; the empty lines of a class carry its heading too (description, head
  // count and form teacher), so a class that runs onto another page is headed there as on its first.
  auto classHeading = [&](Dataset& w, const QString& key, bool filler) {
    w.FieldByName(QStringLiteral("MaleCnt")).SetValue(LookupIn(classes_.get(), "CLASS", key, "MALE"));
    w.FieldByName(QStringLiteral("FemaleCnt")).SetValue(LookupIn(classes_.get(), "CLASS", key, "FEMALE"));
    // A student's own row stops here, since fillRow has already set its class description and
    // teacher. A filler line has no student behind it, so the rest is looked up from the class
    // code.
    if (!filler) return;
    const Field& desc = w.FieldByName(QStringLiteral("ClassD"));
    // Cut to the field's own size, as fillRow does with its texts.
    w.FieldByName(QStringLiteral("ClassD")).SetValue(LookupIn(main_.tblClass, "Code", key, "CDesc").toString().left(desc.Size()));
    const QVariant tch = LookupIn(main_.tblClass, "Code", key, "FormTch");
    w.FieldByName(QStringLiteral("ClassTeacher")).SetValue(LookupIn(main_.sqlTch, "Code", tch, "Name"));
    w.FieldByName(QStringLiteral("ClassTeacherC")).SetValue(LookupIn(main_.sqlTch, "Code", tch, "CName"));
  };
  // fillRow reads the members students_ and work_, the same two datasets passed to g.Build below,
  // so it needs neither s nor w.
  g.WriteRow = [&](Dataset& s, Dataset& w) {
    fillRow(c, stDate1);
    if (!c.OrderByDate) classHeading(w, s.FieldValue(QStringLiteral("CLASS")).toString(), false);
  };
  // A filler line gets only its group key and, in class order, the heading; its other fields are
  // not set here.
  g.SetFiller = [&](Dataset& w, const QString& key) {
    w.FieldByName(QStringLiteral("CLASS")).SetValue(key);
    if (!c.OrderByDate) classHeading(w, key, true);
  };
  g.Build(*students_, *work_);
}

void TStuByClassData::fillRow(const TStuByClassCriteria& c, const QDate& stDate1) {
  Dataset& w = *work_;
  Dataset& s = *students_;
  auto sv = [&](const char* n) { return s.FieldValue(QString::fromLatin1(n)); };
  // A description or parent's detail longer than its column of the listing (a class description
  // of more than ten characters) is cut to the column, never an error that stops the listing.
  auto set = [&](const QString& n, const QVariant& v) {
    Field& f = w.FieldByName(n);
    // Only text fields with a declared length are cut. A 60-character description meant for the
    // 50-wide ClassD keeps its first 50, while numbers, dates and nulls pass unchanged.
    const bool cut = IsTextType(f.DataType()) && f.Size() > 0 && !v.isNull() && v.toString().size() > f.Size();
    f.SetValue(cut ? QVariant(v.toString().left(f.Size())) : v);
  };
  // A column the Student table lacks is skipped and its field stays null, so the listing still
  // runs.
  for (const WorkField& f : kCopied)
    if (s.FindField(QString::fromLatin1(f.name))) set(QString::fromLatin1(f.name), sv(f.name));
  // Fields such as RACE and STATE share their name with the student column but receive the
  // description, which is why they are absent from kCopied. A code without an entry leaves the
  // field null.
  for (const DescField& f : kDescs) set(QString::fromLatin1(f.name), LookupIn(main_.*(f.table), "Code", sv(f.column), f.result));
  const QVariant dist = sv("DISTCEKM");
  // A null distance is not passed to the formatter, so the field stays blank.
  if (!dist.isNull()) set(QStringLiteral("DISTANCE"), DistanceText(dist));
  const QDate reg = sv("REGDATE").toDate(), tDate = sv("TDATE").toDate();
  // The start date is the later of the registration date and StDate1: a student registered ten
  // days after StDate1 gets his own date, one registered ten days before it gets StDate1. If only
  // one of the two is valid, that one is used.
  QDate start = reg.isValid() && (!stDate1.isValid() || reg > stDate1) ? reg : stDate1;
  // A TDATE later than StDate1 replaces either choice, even when the registration date is later
  // still. Without a valid StDate1 it is ignored.
  if (tDate.isValid() && stDate1.isValid() && tDate > stDate1) start = tDate;
  set(QStringLiteral("StartDate"), start.isValid() ? QVariant(start) : QVariant());
  set(QStringLiteral("LIB"), YesNoText(sv("LIB")));
  set(QStringLiteral("OKU"), YesNoText(sv("OKU")));
  set(QStringLiteral("SEX"), SexText(sv("SEX").toString()));
  const QString code = sv("CODE").toString();
  // The reference day picks the year of the growth records and the basis for the age; today stands
  // in when the caller gives none.
  const QDate work = c.WorkDate.isValid() ? c.WorkDate : QDate::currentDate();
  DbConnection* db = main_.db;
  if (db) {
    // The second semester is read last, so its figures replace those of the first when it has a
    // row. Otherwise the first semester's stay, and with neither the fields remain null.
    for (int smes : {1, 2}) {
      QSqlQuery q = db->Execute(QStringLiteral("Select StuID,Height,Weight From StuGrowD Where SmesYear =? And SmesNo =? And StuID =?"),
                                {work.year(), smes, code});
      if (q.next()) {
        set(QStringLiteral("Height"), q.value(1));
        set(QStringLiteral("Weight"), q.value(2));
      }
    }
  }
  set(QStringLiteral("Age1stJan"), Age1stJanText(sv("BDATE").toDate(), work));
  {
    const QVariant tch = LookupIn(main_.tblClass, "Code", sv("CLASS"), "FormTch");
    // In date order the listing has no class heading, so the teacher is left out there too.
    if (!c.OrderByDate && !tch.toString().isEmpty()) {
      set(QStringLiteral("ClassTeacher"), LookupIn(main_.sqlTch, "Code", tch, "Name"));
      set(QStringLiteral("ClassTeacherC"), LookupIn(main_.sqlTch, "Code", tch, "CName"));
    }
    // Copies one parent's details into the fields with the given prefix and tells whether the
    // parent was found. The IC number is written first, so it prints even when no parent record
    // matches.
    auto parent = [&](const char* prefix, const char* icField) {
      const QString p = QString::fromLatin1(prefix);
      const QVariant ic = sv(icField);
      set(p + QStringLiteral("ICNO"), ic);
      Dataset* par = main_.sqlParent;
      // Locate moves the shared sqlParent cursor, and pv reads whatever row it stands on, so the
      // values must be copied before the next parent is looked up.
      if (!par->Active() || ic.toString().isEmpty() || !par->Locate(QStringLiteral("IcNo"), ic)) return false;
      auto pv = [&](const char* n) { return par->FieldValue(QString::fromLatin1(n)); };
      set(p + QStringLiteral("Name"), pv("Name"));
      set(p + QStringLiteral("CName"), pv("CName"));
      set(p + QStringLiteral("TEL"), pv("HTel"));
      set(p + QStringLiteral("FAX"), pv("OTel"));
      set(p + QStringLiteral("HP"), pv("HPhone"));
      set(p + QStringLiteral("Nation"), pv("Nation"));
      set(p + QStringLiteral("Income"), pv("Income"));
      set(p + QStringLiteral("Add1"), pv("Addr1"));
      set(p + QStringLiteral("Add2"), pv("Addr2"));
      set(p + QStringLiteral("Add3"), pv("Addr3"));
      set(p + QStringLiteral("Occup"), TdmPrt::OccupationText(pv("OccupLD"), pv("Occup"), [this](const QString& code) {
            return LookupIn(main_.tblOccup, "Code", code, "Description").toString();
          }));
      // Only PG has this field; writing it for PF or PM would ask for one the constructor never
      // added.
      if (p == QLatin1String("PG")) set(QStringLiteral("PGRelation"), LookupIn(main_.tblRelation, "Code", pv("Relation"), "Description"));
      return true;
    };
    // The relative is sought only when the guardian has a parent record. The query lists the
    // guardian's students without a QDate, highest class first.
    if (parent("PG", "GICNO") && db) {
      QSqlQuery q = db->Execute(QStringLiteral("SELECT Code, Name, CName, Sex, Class, SeqNo FROM Student WHERE GIcNo=? AND QDate is "
                                               "null ORDER BY Class DESC, SeqNo"),
                                {sv("GICNO")});
      // Takes the first student who is not the one being listed. With children in 6A, 4B and 2C,
      // the row of the 6A child names the one in 4B, and the other two rows name the one in 6A,
      // written as "Name (6A)".
      while (q.next())
        if (q.value(0).toString() != code) {
          set(QStringLiteral("Relative"), q.value(1).toString().trimmed() + QStringLiteral(" (") + q.value(4).toString() + u')');
          break;
        }
    }
    // The result is ignored for father and mother, because the search for a relative goes through
    // the guardian alone.
    parent("PF", "FICNO");
    parent("PM", "MICNO");
  }
  // A missing data path, a missing file or one that will not open leaves Photo null, and the
  // student is listed without a picture.
  if (const QString photo = c.DataPath.isEmpty() ? QString() : ExistingPhotoFile(c.DataPath, code); !photo.isEmpty())
    if (QFile f(photo); f.open(QIODevice::ReadOnly)) set(QStringLiteral("Photo"), f.readAll());
}

