/*
 * Turns the current student record into one printable row of a listing's work table. The field
 * lists at the top drive both the making of the columns and their filling, so the two agree by
 * name; the options then switch further blocks on. Codes are looked up in the shared tables held
 * by TdmMain. AddStuRowFields, StuRowTables and FillStuRow must get the same options: a column not
 * added cannot be filled, and a table not opened gives blank texts.
 */
#include "StuRow.h"

#include <QFile>

#include "framework/PhotoFile.h"
#include "framework/StuFormat.h"
#include "framework/kvMainDm.h"
#include "listings/ListingFieldTypes.h"
#include "platform/data/Dataset.h"

namespace {

using namespace listingtypes;

struct RowField {
  const char* name;
  FieldType type;
  int size;
};

// Copied from the student's column of the same name.
const RowField kCopied[] = {
    {"CODE", S, 10},    {"NAME", S, 70},    {"CNAME", S, 12},     {"CLASS", S, 2},       {"NEWCLASS", S, 2},
    {"NATION", S, 15},  {"BDATE", D, 0},    {"BAREA", S, 30},     {"BCERT", S, 25},      {"ICNO", S, 25},
    {"REGDATE", D, 0},  {"REGSTD", S, 6},   {"TFFROM", S, 25},    {"DUTY1", S, 25},      {"DUTY2", S, 25},
    {"DUTY3", S, 25},   {"HADDR1", S, 35},  {"HADDR2", S, 35},    {"HADDR3", S, 35},     {"POSCOD", S, 6},
    {"DISTRICT", S, 35}, {"HTEL", S, 16},   {"QDATE", D, 0},      {"QUITTO", S, 25},     {"QREM", S, 70},
    {"UPSRKOD", S, 1},  {"UPSRYEAR", SI, 0}, {"UPSRNO", S, 15},   {"UPSRC1", S, 2},      {"UPSRC2", S, 2},
    {"UPSRB1", S, 2},   {"UPSRB2", S, 2},   {"UPSRE1", S, 2},     {"UPSRE", S, 2},       {"UPSRM", S, 2},
    {"UPSRS", S, 2},    {"UPSRP", S, 2},    {"UPSRSP", S, 3},     {"REMARK", M, 0},      {"TDATE", D, 0},
    {"OLDCODE", S, 10}, {"EXREM", M, 0},    {"EXREMM", M, 0},     {"UNIFINT", S, 1},     {"SOCIINT", S, 1},
    {"SPORINT", S, 1},  {"UNIFTAL", SI, 0}, {"SOCITAL", SI, 0},   {"SPORTAL", SI, 0},    {"GUARDTYPE", S, 1},
    {"GICNO", S, 25},   {"FICNO", S, 25},   {"MICNO", S, 25},     {"Income", FieldType::Float, 0}, {"SeqNo", I, 0}};

// Descriptions of the student's codes: (field, student column, shared table, width).
struct DescField {
  const char* name;
  const char* column;
  SqlTable* TdmMain::*table;
  int size;
};
// One list serves three functions: StuRowTables collects the tables, AddStuRowFields makes the
// columns and FillStuRow looks the codes up. An entry added here needs no change in them.
const DescField kDescs[] = {
    {"RACE", "RACE", &TdmMain::tblRace, 15},           {"RELIGION", "RELIGION", &TdmMain::tblReligion, 15},
    {"STATE", "STATE", &TdmMain::tblState, 35},        {"SGROUP", "SGROUP", &TdmMain::tblSportGrp, 15},
    {"TRANSPORT", "TRANSPORT", &TdmMain::tblTrans, 20}, {"HEALTHREM", "HEALTHREM", &TdmMain::tblSick, 50},
    {"Hos_TYPE", "HOS_TYPE", &TdmMain::tblHosTyp, 25}};

// EXC1 stands here rather than with the optional slots because its column is added whatever the
// options are, even when Exc1FromStudent is off and FillStuRow leaves it for the listing.
const RowField kComputed[] = {{"SEX", S, 1}, {"DISTANCE", S, 20}, {"Age1stJan", S, 5}, {"LIB", S, 2},
                              {"EXC1", S, 35}, {"Photo", FieldType::Blob, 0}};

// The names carry the PG prefix; for the father and mother the first two letters are swapped for
// PF or PM. PGIncome and Relation are matched by exact spelling in AddStuRowFields, so a renamed
// entry must be changed there too.
const RowField kGuardian[] = {{"PGICNO", S, 20},  {"PGName", S, 70},   {"PGCName", S, 20}, {"PGTEL", S, 20},
                              {"PGFAX", S, 20},   {"PGHP", S, 20},     {"PGNation", S, 20}, {"PGIncome", FieldType::Currency, 0},
                              {"PGAdd1", S, 35},  {"PGAdd2", S, 35},   {"PGAdd3", S, 35},  {"PGRelation", S, 20},
                              {"PGOccup", S, 35}};

// Gives a null value for a column the dataset lacks, so a narrower student query leaves blanks in
// the row.
QVariant Column(Dataset& ds, const char* name) {
  const QString n = QString::fromLatin1(name);
  return ds.FindField(n) ? ds.FieldValue(n) : QVariant();
}

}  // namespace

// A code of spaces counts as empty. An unopened table also ends in null, so a caller cannot tell
// it from an unknown code.
QVariant DescribeCode(Dataset* table, const QVariant& code, const QString& result) {
  if (!table || !table->Active() || code.isNull() || code.toString().trimmed().isEmpty()) return {};
  return table->Lookup(QStringLiteral("Code"), code, result);
}

void SetCut(Dataset& work, const QString& field, const QVariant& value) {
  Field& f = work.FieldByName(field);
  // Only a non-null text for a field with a width is cut: a 15-character CNAME goes into its
  // 12-wide field as its first 12 characters. Size 0 means no limit here; without that test
  // left(0) would empty the text.
  if (IsTextType(f.DataType()) && f.Size() > 0 && !value.isNull() && value.toString().size() > f.Size()) {
    f.SetValue(value.toString().left(f.Size()));
    return;
  }
  f.SetValue(value);
}

namespace {
// Serves guardian, father and mother alike. Locate moves the shared sqlParent to the parent's row
// and the Column calls read that row, so nothing may move the dataset in between.
void FillParentBlock(TdmMain& main, const QVariant& icNo, Dataset& work, const QString& prefix, bool relation) {
  // Written before the lookup, so the number is printed even for a parent not on file. PGICNO
  // holds 20 characters against 25 in GICNO, so a longer number is cut here, while Locate still
  // searches with the full one.
  SetCut(work, prefix + QStringLiteral("ICNO"), icNo);
  Dataset* par = main.sqlParent;
  if (!par || !par->Active() || icNo.toString().trimmed().isEmpty() || !par->Locate(QStringLiteral("IcNo"), icNo)) return;
  const std::pair<const char*, const char*> copied[] = {{"Name", "NAME"},     {"CName", "CNAME"}, {"TEL", "HTEL"},
                                                        {"FAX", "OTEL"},      {"HP", "HPHONE"},   {"Nation", "NATION"},
                                                        {"Add1", "ADDR1"},    {"Add2", "ADDR2"},  {"Add3", "ADDR3"},
                                                        {"Income", "INCOME"}};
  // The target is tested first because the row may have been made without PGIncome, when
  // GuardianIncome is off.
  for (const auto& [to, from] : copied)
    if (const QString f = prefix + QString::fromLatin1(to); work.FindField(f)) SetCut(work, f, Column(*par, from));
  if (relation) SetCut(work, prefix + QStringLiteral("Relation"), DescribeCode(main.tblRelation, Column(*par, "RELATION")));
  SetCut(work, prefix + QStringLiteral("Occup"), DescribeCode(main.tblOccup, Column(*par, "OCCUP")));
}
}  // namespace

void FillGuardian(TdmMain& main, const QVariant& icNo, Dataset& work) { FillParentBlock(main, icNo, work, QStringLiteral("PG"), true); }

void FillParent(TdmMain& main, const QVariant& icNo, Dataset& work, const QString& prefix) {
  FillParentBlock(main, icNo, work, prefix, false);
}

void FillClassTeacher(TdmMain& main, const QVariant& classCode, Dataset& work) {
  // Two lookups in a chain: the class gives its FormTch code, and that code finds the row in
  // sqlTch from which both names are read.
  const QVariant tch = DescribeCode(main.tblClass, classCode, QStringLiteral("FormTch"));
  Dataset* teachers = main.sqlTch;
  if (tch.toString().trimmed().isEmpty() || !teachers || !teachers->Active() || !teachers->Locate(QStringLiteral("Code"), tch))
    return;
  SetCut(work, QStringLiteral("ClassTeacher"), Column(*teachers, "NAME"));
  SetCut(work, QStringLiteral("ClassTeacherC"), Column(*teachers, "CNAME"));
}

QVariant PhotoBytes(const QString& dataPath, const QString& code) {
  // No data path, no photo file and an unreadable file all give the same null, so the photo is
  // simply left empty.
  if (dataPath.isEmpty()) return {};
  const QString file = ExistingPhotoFile(dataPath, code);
  if (file.isEmpty()) return {};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Must follow what FillStuRow looks up: DescribeCode answers null for an inactive table, so a
// table left out here shows up as blank columns, not as an error.
QList<Dataset*> StuRowTables(TdmMain& main, const TStuRowOptions& o) {
  QList<Dataset*> out;
  for (const DescField& d : kDescs) out << main.*(d.table);
  out << main.tblExClass << main.tblClass;
  if (o.CoCurriculum || o.Titles) out << main.tblExClassP;
  if (o.Guardian || o.ParentBlocks) out << main.sqlParent << main.tblRelation << main.tblOccup;
  if (o.Duties || o.DutyTexts) out << main.tblDuty;
  if (o.ClassTeacher) out << main.sqlTch;
  return out;
}

void AddStuRowFields(MemDataset& work, const TStuRowOptions& o) {
  Dataset& w = work;
  for (const RowField& f : kCopied) w.AddField(QString::fromLatin1(f.name), f.type, f.size);
  for (const DescField& f : kDescs) w.AddField(QString::fromLatin1(f.name), S, f.size);
  for (const RowField& f : kComputed) w.AddField(QString::fromLatin1(f.name), f.type, f.size);
  if (o.ExcSlots)
    for (int i = 2; i <= 5; ++i) w.AddField(QStringLiteral("EXC%1").arg(i), S, 35);
  if (o.ClassDesc) w.AddField(QStringLiteral("ClassD"), S, 50);  // as wide as the class's description
  if (o.CoCurriculum) {
    w.AddField(QStringLiteral("EXC1C"), S, 30);
    w.AddField(QStringLiteral("EXC1T"), S, 25);
  }
  if (o.PrintCheck) w.AddField(QStringLiteral("SPBT"), S, 2);
  if (o.Notes) {
    w.AddField(QStringLiteral("NOTE1"), S, 100);
    w.AddField(QStringLiteral("NOTE2"), S, 100);
  }
  if (o.ExcChineseNames)
    for (int i = 1; i <= 5; ++i) w.AddField(QStringLiteral("ExC%1_C").arg(i), S, 30);
  if (o.Titles)
    for (int i = 1; i <= 3; ++i) {
      w.AddField(QStringLiteral("ExC%1T").arg(i), S, 25);
      w.AddField(QStringLiteral("ExC%1T_C").arg(i), S, 20);
    }
  // One condition covers both options because they share these columns; two separate blocks would
  // add the names twice when both are on.
  if (o.DutyTexts || o.Duties) {
    for (int i = 1; i <= 3; ++i) {
      w.AddField(QStringLiteral("DUTY%1C").arg(i), S, 30);
      w.AddField(QStringLiteral("DUTY%1M").arg(i), S, 35);
    }
    // The two co-curricular duties (Student.DutyC1, DutyC2), of the same duty table.
    for (int i = 1; i <= 2; ++i) {
      w.AddField(QStringLiteral("DUTYCC%1C").arg(i), S, 30);
      w.AddField(QStringLiteral("DUTYCC%1M").arg(i), S, 35);
    }
  }
  if (o.Guardian)
    for (const RowField& f : kGuardian)
      if (o.GuardianIncome || qstrcmp(f.name, "PGIncome") != 0) w.AddField(QString::fromLatin1(f.name), f.type, f.size);
  if (o.ClassTeacher) {
    w.AddField(QStringLiteral("ClassTeacher"), S, 70);
    w.AddField(QStringLiteral("ClassTeacherC"), S, 20);
  }
  // With CoCurriculum on, EXC1C has already been added and is the listing's to fill, so the count
  // starts at 2 to avoid a second field of that name. FillStuRow starts at the same number.
  if (o.ExcChinese)
    for (int i = o.CoCurriculum ? 2 : 1; i <= 5; ++i) w.AddField(QStringLiteral("EXC%1C").arg(i), S, 30);
  if (o.ParentBlocks)
    for (const QString& prefix : {QStringLiteral("PF"), QStringLiteral("PM")})
      for (const RowField& f : kGuardian) {
        // Dropping the first two letters turns PGTEL into TEL and then into PFTEL and PMTEL, the
        // names FillParentBlock forms from its prefix.
        const QString name = QString::fromLatin1(f.name).mid(2);
        if (name != u"Relation") w.AddField(prefix + name, f.type, f.size);
      }
  if (o.Duties) {
    w.AddField(QStringLiteral("DUTY"), S, 25);
    w.AddField(QStringLiteral("DUTYM"), S, 50);
    w.AddField(QStringLiteral("DUTYC"), S, 30);
  }
}

void FillStuRow(TdmMain& main, Dataset& students, Dataset& work, const TStuRowOptions& o, const QDate& workDate,
                const QString& dataPath) {
  for (const RowField& f : kCopied) SetCut(work, QString::fromLatin1(f.name), Column(students, f.name));
  for (const DescField& f : kDescs)
    SetCut(work, QString::fromLatin1(f.name), DescribeCode(main.*(f.table), Column(students, f.column)));
  SetCut(work, QStringLiteral("SEX"), SexText(Column(students, "SEX").toString()));
  SetCut(work, QStringLiteral("LIB"), YesNoText(Column(students, "LIB")));
  SetCut(work, QStringLiteral("DISTANCE"), DistanceText(Column(students, "DISTCEKM")));
  // An invalid work date falls back to today, so there is still a year to count the age in.
  SetCut(work, QStringLiteral("Age1stJan"),
         Age1stJanText(Column(students, "BDATE").toDate(), workDate.isValid() ? workDate : QDate::currentDate()));
  if (o.Exc1FromStudent) SetCut(work, QStringLiteral("EXC1"), DescribeCode(main.tblExClass, Column(students, "EXC1")));
  if (o.ExcSlots)
    for (int i = 2; i <= 5; ++i)
      SetCut(work, QStringLiteral("EXC%1").arg(i),
             DescribeCode(main.tblExClass, Column(students, QStringLiteral("EXC%1").arg(i).toLatin1().constData())));
  if (o.ClassDesc) SetCut(work, QStringLiteral("ClassD"), DescribeCode(main.tblClass, Column(students, "CLASS"), QStringLiteral("CDesc")));
  auto column = [&](const QString& name) { return students.FindField(name) ? students.FieldValue(name) : QVariant(); };
  if (o.ExcChineseNames)
    for (int i = 1; i <= 5; ++i)
      SetCut(work, QStringLiteral("ExC%1_C").arg(i), DescribeCode(main.tblExClass, column(QStringLiteral("EXC%1").arg(i)), QStringLiteral("CDesc")));
  if (o.Titles)
    for (int i = 1; i <= 3; ++i) {
      const QVariant title = column(QStringLiteral("EXC%1P").arg(i));
      SetCut(work, QStringLiteral("ExC%1T").arg(i), DescribeCode(main.tblExClassP, title));
      SetCut(work, QStringLiteral("ExC%1T_C").arg(i), DescribeCode(main.tblExClassP, title, QStringLiteral("CDesc")));
    }
  if (o.DutyTexts || o.Duties)
    for (int i = 1; i <= 3; ++i) {
      const QVariant duty = column(QStringLiteral("DUTY%1").arg(i));
      SetCut(work, QStringLiteral("DUTY%1M").arg(i), DescribeCode(main.tblDuty, duty));
      SetCut(work, QStringLiteral("DUTY%1C").arg(i), DescribeCode(main.tblDuty, duty, QStringLiteral("CDesc")));
    }
  if (o.DutyTexts || o.Duties)
    for (int i = 1; i <= 2; ++i) {
      // Mind the similar names: the student's column DUTYC1 holds a duty code and feeds DUTYCC1M
      // and DUTYCC1C, while DUTY1C is the Chinese text of DUTY1.
      const QVariant duty = column(QStringLiteral("DUTYC%1").arg(i));
      SetCut(work, QStringLiteral("DUTYCC%1M").arg(i), DescribeCode(main.tblDuty, duty));
      SetCut(work, QStringLiteral("DUTYCC%1C").arg(i), DescribeCode(main.tblDuty, duty, QStringLiteral("CDesc")));
    }
  if (o.Guardian) FillGuardian(main, Column(students, "GICNO"), work);
  // The option changes only whose form teacher is sought; CLASS and ClassD in the row still come
  // from the student's CLASS.
  if (o.ClassTeacher) FillClassTeacher(main, Column(students, o.TeacherOfNewClass ? "NEWCLASS" : "CLASS"), work);
  if (o.ExcChinese)
    for (int i = o.CoCurriculum ? 2 : 1; i <= 5; ++i)
      SetCut(work, QStringLiteral("EXC%1C").arg(i),
             DescribeCode(main.tblExClass, students.FieldValue(QStringLiteral("EXC%1").arg(i)), QStringLiteral("CDesc")));
  if (o.ParentBlocks) {
    FillParent(main, Column(students, "FICNO"), work, QStringLiteral("PF"));
    FillParent(main, Column(students, "MICNO"), work, QStringLiteral("PM"));
  }
  if (o.Duties) {
    // These three come from the options, not from the student, so rows filled with the same
    // options repeat the same duty.
    SetCut(work, QStringLiteral("DUTY"), o.ChosenDuty);
    SetCut(work, QStringLiteral("DUTYM"), DescribeCode(main.tblDuty, o.ChosenDuty));
    SetCut(work, QStringLiteral("DUTYC"), DescribeCode(main.tblDuty, o.ChosenDuty, QStringLiteral("CDesc")));
  }
  // The file is read for each row and its bytes are kept in the work table, so photos weigh on a
  // long listing; an empty dataPath leaves them out.
  work.FieldByName(QStringLiteral("Photo")).SetValue(PhotoBytes(dataPath, Column(students, "CODE").toString()));
}
