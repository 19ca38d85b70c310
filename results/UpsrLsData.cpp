/*
 * Builds the UPSR listing, one master row per student, and beside it a map of pass figures for
 * last year and this year. Build checks the criteria and calls fill, which reads the students,
 * takes the pass grades from the first student's standard, computes the figures and then completes
 * each row from lookup tables. The figures come from their own counts over Student, limited by
 * year and permitted classes, and not from the listed students. The field table drives both the
 * creation of the master table and the order in which values are appended.
 */
#include "UpsrLsData.h"

#include "framework/ClassLimit.h"

#include <QFile>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

#include "framework/General.h"
#include "framework/PhotoFile.h"
#include "framework/ResultCalc.h"
#include "framework/UpsrPapers.h"
#include "framework/kvMainDm.h"
#include "platform/core/Errors.h"
#include "platform/data/Dataset.h"
#include "platform/db/Connection.h"

namespace {

// The order here is the order of the fields and of the appended values. The names are also the
// keys by which fill looks up its row, and those are case-sensitive: a key spelled otherwise
// leaves its field null.
const TRepVarDef kMasterFields[] = {
    {"CODE", FieldType::String, 10},       {"NAME", FieldType::String, 70},     {"CNAME", FieldType::String, 12},
    {"CLASS", FieldType::String, 2},       {"SEX", FieldType::String, 1},       {"BCERT", FieldType::String, 25},
    {"ICNO", FieldType::String, 25},       {"REGDATE", FieldType::DateTime, 0}, {"REGSTD", FieldType::String, 6},
    {"TFFROM", FieldType::String, 25},     {"HADDR1", FieldType::String, 35},   {"HADDR2", FieldType::String, 35},
    {"HADDR3", FieldType::String, 35},     {"POSCOD", FieldType::String, 6},    {"DISTRICT", FieldType::String, 35},
    {"STATE", FieldType::String, 35},      {"HTEL", FieldType::String, 16},     {"QDATE", FieldType::DateTime, 0},
    {"QUITTO", FieldType::String, 25},     {"QREM", FieldType::String, 70},     {"UPSRKOD", FieldType::String, 20},
    {"UPSRYEAR", FieldType::Smallint, 0},  {"UPSRNO", FieldType::String, 15},   {"UPSRC1", FieldType::String, 2},
    {"UPSRC2", FieldType::String, 2},      {"UPSRB1", FieldType::String, 2},    {"UPSRB2", FieldType::String, 2},
    {"UPSRE", FieldType::String, 2},       {"UPSRM", FieldType::String, 2},     {"UPSRS", FieldType::String, 2},
    {"UPSRP", FieldType::String, 2},       {"UPSRSP", FieldType::String, 3},    {"REMARK", FieldType::Memo, 0},
    {"EXREM", FieldType::Memo, 0},         {"EXREMM", FieldType::Memo, 0},      {"HEALTHREM", FieldType::String, 50},
    {"UNIFINT", FieldType::String, 1},     {"UNIFTAL", FieldType::Smallint, 0}, {"SOCIINT", FieldType::String, 1},
    {"SOCITAL", FieldType::Smallint, 0},   {"SPORINT", FieldType::String, 1},   {"SPORTAL", FieldType::Smallint, 0},
    {"EXC1", FieldType::String, 35},       {"EXC2", FieldType::String, 35},     {"EXC3", FieldType::String, 35},
    {"EXC4", FieldType::String, 35},       {"EXC5", FieldType::String, 35},     {"GUARDTYPE", FieldType::String, 1},
    {"Photo", FieldType::Blob, 0},         {"ClassTeacher", FieldType::String, 70}, {"ClassTeacherC", FieldType::String, 20},
    {"NoGrdA", FieldType::Smallint, 0},    {"NoGrdB", FieldType::Smallint, 0},  {"NoGrdC", FieldType::Smallint, 0},
    {"NoGrdD", FieldType::Smallint, 0},    {"NoGrdE", FieldType::Smallint, 0},  {"NoGrdT", FieldType::Smallint, 0},
    {"NoGrdR", FieldType::Smallint, 0},    {"SeqNo", FieldType::Integer, 0},    {"CDesc", FieldType::String, 50},
    {"UPSRE1", FieldType::String, 2},
};

// Copied from the student row unchanged.
const char* const kCopied[] = {"CODE",   "NAME",   "CNAME",  "CLASS",   "BCERT",   "REGSTD",  "TFFROM",  "ICNO",
                               "HADDR1", "HADDR2", "HADDR3", "POSCOD",  "DISTRICT", "HTEL",   "REGDATE", "QDATE",
                               "QUITTO", "QREM",   "UPSRYEAR", "UPSRNO", "UPSRC1",  "UPSRC2",  "UPSRB1",  "UPSRB2",
                               "UPSRE1", "UPSRE",  "UPSRM",  "UPSRS",   "UPSRP",   "UPSRSP",  "REMARK",  "EXREM",
                               "EXREMM", "UNIFINT", "UNIFTAL", "SOCIINT", "SOCITAL", "SPORINT", "SPORTAL", "GUARDTYPE"};

// Maps the first column of a query to the second. Keys are trimmed because codes may come padded
// with blanks, so a lookup must trim its code as well. For a repeated code the last row wins.
QHash<QString, QVariant> CodeTable(DbConnection& db, const QString& sql) {
  QHash<QString, QVariant> out;
  QSqlQuery q = db.Execute(sql);
  while (q.next()) out.insert(q.value(0).toString().trimmed(), q.value(1));
  return out;
}

// A passes-analysis entry: the paper's suffix, its grade column, the code group ("" none) and
// whether it has a count field.
struct TPassEntry {
  // The end of the result names, as in LYCntB201 and LYPcntB201.
  const char* suffix;
  // The code by which FindUpsrPaper finds the column.
  const char* paperCode;
  // Compared with UPSRKod; when empty, the counts take in students of whatever code group.
  const char* kod;
  // False gives the entry a percentage only.
  bool count;
};
// B1 and B2 each stand here three times: once for each code group, with a count, and once over
// both groups, with the percentage alone.
const TPassEntry kPassEntries[] = {
    {"B201", "B2", "1", true}, {"B202", "B2", "2", true}, {"B101", "B1", "1", true}, {"B102", "B1", "2", true},
    {"C2", "C2", "", true},    {"C1", "C1", "", true},    {"E", "E", "", true},      {"E1", "E1", "", true},
    {"M", "M", "", true},      {"S", "S", "", true},      {"B2", "B2", "", false},   {"B1", "B1", "", false},
};

// The whole must be above 0, which the callers test first. The cast comes before the division,
// since two integers would drop the fraction.
double Percent(int part, int whole) { return RoundResultMark(double(part) / whole * 100).ToDouble(); }

}  // namespace

// Gives the names and types of the pass figures. The analysis below fills its map from the same
// list, so the variables and the values cannot drift apart in their names.
QList<TRepVarDef> UpsrPassesFields() {
  QList<TRepVarDef> out{{QStringLiteral("Last_Year"), FieldType::Smallint}, {QStringLiteral("This_Year"), FieldType::Smallint},
                        {QStringLiteral("LYTotal"), FieldType::Smallint},   {QStringLiteral("CYTotal"), FieldType::Smallint}};
  for (const char* y : {"LY", "CY"})
    for (const TPassEntry& e : kPassEntries) {
      if (e.count) out.append({QString::fromLatin1(y) + QStringLiteral("Cnt") + QString::fromLatin1(e.suffix), FieldType::String, 20});
      out.append({QString::fromLatin1(y) + QStringLiteral("Pcnt") + QString::fromLatin1(e.suffix), FieldType::Float});
    }
  for (const char* f : {"TotPassLY", "TotalPass", "Tot7ALY", "Total7A"}) out.append({QString::fromLatin1(f), FieldType::Smallint});
  for (const char* f : {"PassPLY", "PassPcnt"}) out.append({QString::fromLatin1(f), FieldType::Float});
  return out;
}

QVariantMap UpsrPassesAnalysis(DbConnection& db, int thisYear, bool dPasses, const TClassLimit& limit) {
  QVariantMap out;
  // Each name starts as null, so a percentage that has no base is still present in the map, but
  // empty.
  for (const TRepVarDef& f : UpsrPassesFields()) out.insert(f.Name, QVariant());
  const QStringList passSet = dPasses ? QStringList{"A", "B", "C", "D"} : QStringList{"A", "B", "C"};
  // One placeholder for each pass grade: three marks in brackets for A to C, four when D passes
  // too.
  const QString inPass = u'(' + QStringList(passSet.size(), QStringLiteral("?")).join(u',') + u')';
  // Every count is of the pupils of the limit's classes alone.
  auto count = [&](QString sql, QVariantList params) {
    // Both arguments are copies, so the class condition added here belongs to this one count and
    // does not pile up in the caller's lists.
    sql += limit.And(QStringLiteral("Class"), params);
    QSqlQuery q = db.Execute(sql, params);
    return q.next() ? q.value(0).toInt() : 0;
  };
  out[QStringLiteral("Last_Year")] = thisYear - 1;
  out[QStringLiteral("This_Year")] = thisYear;
  // The same counts run twice, first for the year before and then for thisYear; the prefix keeps
  // their results apart.
  for (const auto& [prefix, year] : {std::pair{QStringLiteral("LY"), thisYear - 1}, std::pair{QStringLiteral("CY"), thisYear}}) {
    // The base of the overall pass percentage: students of the year who have a UPSR number.
    const int total = count(QStringLiteral("SELECT Count(*) FROM Student WHERE UPSRNo<>'' AND UPSRYear=?"), {year});
    out[prefix + QStringLiteral("Total")] = total;
    for (const TPassEntry& e : kPassEntries) {
      // A column name cannot be bound as a parameter and has to be joined into the text. The
      // result is used without a test, so each paper code in the entries must be one that
      // FindUpsrPaper knows.
      const QString col = FindUpsrPaper(QString::fromLatin1(e.paperCode))->Field;  // from the fixed table
      QString kod;
      QVariantList kodParam;
      if (*e.kod) {
        kod = QStringLiteral(" AND UPSRKod=?");
        kodParam << QString::fromLatin1(e.kod);
      }
      // A student counts as having sat when the column is not empty. The base therefore differs
      // from paper to paper and from the total above.
      const int sat = count(QStringLiteral("SELECT Count(*) FROM Student WHERE ") + col + QStringLiteral("<>''") + kod +
                                QStringLiteral(" AND UPSRYear=?"),
                            kodParam + QVariantList{year});
      QVariantList passParams;
      for (const QString& g : passSet) passParams << g;
      // The parameters must follow the placeholders: the pass grades, then the code group if there
      // is one, then the year.
      const int passed = count(QStringLiteral("SELECT Count(*) FROM Student WHERE ") + col + QStringLiteral(" IN ") + inPass + kod +
                                   QStringLiteral(" AND UPSRYear=?"),
                               passParams + kodParam + QVariantList{year});
      const QString suffix = QString::fromLatin1(e.suffix);
      // With 45 passes among 60 the text is "45/60" and the percentage 75. When nobody sat, the
      // text is "0/0" and the percentage stays null.
      if (e.count) out[prefix + QStringLiteral("Cnt") + suffix] = QString::number(passed) + u'/' + QString::number(sat);
      if (sat > 0) out[prefix + QStringLiteral("Pcnt") + suffix] = Percent(passed, sat);
    }
    QString allPass, allA;
    QVariantList allPassParams, allAParams;
    // Each paper adds one condition to both texts, each ending in AND, which the year condition
    // closes. Grades are added paper by paper, in the order of their placeholders: A, B, C for the
    // first paper, then A, B, C for the next.
    for (const TUpsrPaper& p : UpsrPapers()) {
      allPass += p.Field + QStringLiteral(" IN ") + inPass + QStringLiteral(" AND ");
      for (const QString& g : passSet) allPassParams << g;
      allA += p.Field + QStringLiteral("=? AND ");
      allAParams << QStringLiteral("A");
    }
    const int passAll = count(QStringLiteral("SELECT Count(*) FROM Student WHERE ") + allPass + QStringLiteral("UPSRYear=?"),
                              allPassParams + QVariantList{year});
    const int allOfA = count(QStringLiteral("SELECT Count(*) FROM Student WHERE ") + allA + QStringLiteral("UPSRYear=?"),
                             allAParams + QVariantList{year});
    // The overall figures do not use the LY and CY prefixes, so their names are chosen one by one.
    const bool last = prefix == u"LY";
    out[last ? QStringLiteral("TotPassLY") : QStringLiteral("TotalPass")] = passAll;
    if (total > 0) out[last ? QStringLiteral("PassPLY") : QStringLiteral("PassPcnt")] = Percent(passAll, total);
    out[last ? QStringLiteral("Tot7ALY") : QStringLiteral("Total7A")] = allOfA;
  }
  return out;
}

// The student's keys must be in upper case, as fill makes them. The grade has to match exactly, so
// an empty or padded value is not counted.
int CountUpsrGrade(const QVariantMap& student, const QString& grade) {
  int n = 0;
  for (const TUpsrPaper& p : UpsrPapers())
    if (student.value(p.Field.toUpper()).toString() == grade) ++n;
  return n;
}

TUpsrLsData::TUpsrLsData(TdmMain& main) : main_(main), master_(std::make_unique<MemDataset>()) {
  master_->Name = QStringLiteral("tblMaster");
  // The last argument is true for CODE alone.
  for (const TRepVarDef& f : kMasterFields) master_->AddField(f.Name, f.Type, f.Size, f.Name == u"CODE");
  master_->CreateDataSet();
}

TUpsrLsData::~TUpsrLsData() = default;

QString TUpsrLsData::CodeGroupText(const QString& upsrKod) {
  if (upsrKod == u"1") return QStringLiteral("KOD 011 DAN 012");
  if (upsrKod == u"2") return QStringLiteral("KOD 021 DAN 022");
  // For another code the text is empty, and fill then leaves the field null instead of showing the
  // raw code.
  return {};
}

QString TUpsrLsData::MissingMessage() const {
  if (missing_.isEmpty()) return {};
  return QStringLiteral("Standard ") + missing_ + QStringLiteral(" has no result settings: the UPSR listing is empty !");
}

void TUpsrLsData::Build(const TUpsrLsCriteria& c) {
  // The results of the previous build go before the criteria are checked, so a refused choice
  // leaves an empty listing and not the old one.
  master_->SetIndexFieldNames(QString());
  master_->EmptyDataSet();
  passes_.clear();
  missing_.clear();
  found_ = 0;
  // A list of picked students replaces the ranges, which are then not checked. An empty list is
  // refused here, before a query is run.
  if (c.MultiSel) {
    if (c.Codes.isEmpty()) throw EQuorvelError(QStringLiteral("No Record to print !!!"));
  } else {
    if (const QString e = CodeRangeError(c.FromClass, c.ToClass, QStringLiteral("Class")); !e.isEmpty()) throw EQuorvelError(e);
    if (const QString e = CodeRangeError(c.FromCode, c.ToCode, QStringLiteral("Student ID")); !e.isEmpty())
      throw EQuorvelError(e);
  }
  try {
    fill(c);
  } catch (...) {
    // The pass figures go together with the rows, so that a failed build does not leave figures
    // without a listing.
    master_->EmptyDataSet();
    passes_.clear();
    throw;
  }
  // The index is set after filling. Order 1 sorts by UPSR number within the class, and other
  // values by sequence number.
  master_->SetIndexFieldNames(c.Order == 1 ? QStringLiteral("CLASS;UPSRNO") : QStringLiteral("CLASS;SeqNo"));
  master_->First();
}

void TUpsrLsData::fill(const TUpsrLsCriteria& c) {
  DbConnection& db = *main_.db;
  QString sql = QStringLiteral("SELECT * FROM Student WHERE ");
  QVariantList params;
  if (c.MultiSel) {
    // The whole list travels as one parameter, with commas around both the list and the code so
    // that only full codes match: in ",112,12," the code 12 is found as ",12," and not inside 112.
    // The conditions on class, status and UPSR number do not apply to picked students.
    sql += QStringLiteral("POSITION(',' || TRIM(Code) || ',' IN CAST(? AS VARCHAR(8000))) > 0");
    params << u',' + c.Codes.join(u',') + u',';
  } else {
    sql += QStringLiteral("Code BETWEEN ? AND ? AND UPSRNo<>'' AND Class >= ? AND Class <= ?");
    params << c.FromCode << c.ToCode << c.FromClass << c.ToClass;
    // C means no quit date and Q means one is set; another status adds no condition and lists
    // both.
    if (c.Status == u"C") sql += QStringLiteral(" AND QDate IS NULL");
    else if (c.Status == u"Q") sql += QStringLiteral(" AND QDate IS NOT NULL");
  }
  sql += QStringLiteral(" ORDER BY Code");
  QList<QVariantMap> students;
  {
    QSqlQuery q = db.Execute(sql, params);
    // The rows are copied out and the query goes out of scope before the next ones run. Upper-case
    // keys make the lookups independent of the database's spelling.
    while (q.next()) {
      QVariantMap s;
      const QSqlRecord r = q.record();
      for (int i = 0; i < r.count(); ++i) s.insert(r.fieldName(i).toUpper(), q.value(i));
      students << s;
    }
  }
  found_ = students.size();
  if (students.isEmpty()) return;

  // The pass grades of the first student's standard.
  const QString std = students.first().value(QStringLiteral("CLASS")).toString().left(1);
  QSqlQuery rd = db.Execute(QStringLiteral("SELECT PassGrd FROM ResultDef WHERE Standard=?"), {std});
  const bool hasDef = rd.next();
  // Without settings D does not pass, and the figures below are still computed on that basis.
  const bool dPasses = hasDef && rd.value(0).toString().contains(u'D');
  // This comes before the test for missing settings, so the pass figures are there even when the
  // listing stays empty. The year of the print date counts as this year.
  passes_ = UpsrPassesAnalysis(db, c.PrintDate.year(), dPasses, TClassLimit::Of(main_));
  if (!hasDef) {
    missing_ = std;
    return;
  }

  // The code tables are read once for the whole listing, instead of several queries for each
  // student.
  const auto states = CodeTable(db, QStringLiteral("SELECT Code, Description FROM State"));
  const auto sick = CodeTable(db, QStringLiteral("SELECT Code, Description FROM Sickness"));
  const auto groups = CodeTable(db, QStringLiteral("SELECT Code, Description FROM ExClass"));
  const auto classDesc = CodeTable(db, QStringLiteral("SELECT Code, CDesc FROM Class"));
  const auto formTch = CodeTable(db, QStringLiteral("SELECT Code, FormTch FROM Class"));
  // Teachers with a quit date are left out, so a class whose form teacher has left shows no
  // teacher.
  const auto tchName = CodeTable(db, QStringLiteral("SELECT Code, Name FROM Teacher WHERE QDate IS NULL"));
  const auto tchCName = CodeTable(db, QStringLiteral("SELECT Code, CName FROM Teacher WHERE QDate IS NULL"));
  const QString dataPath = main_.Session.DataPath;

  for (const QVariantMap& s : students) {
    QVariantMap row;
    for (const char* f : kCopied) row.insert(QString::fromLatin1(f), s.value(QString::fromLatin1(f)));
    row[QStringLiteral("SeqNo")] = s.value(QStringLiteral("SEQNO"));
    // A code that is not in its table gives null, so the raw code never reaches the listing.
    row[QStringLiteral("STATE")] = states.value(s.value(QStringLiteral("STATE")).toString().trimmed());
    row[QStringLiteral("HEALTHREM")] = sick.value(s.value(QStringLiteral("HEALTHREM")).toString().trimmed());
    for (int i = 1; i <= 5; ++i)
      row[QStringLiteral("EXC%1").arg(i)] = groups.value(s.value(QStringLiteral("EXC%1").arg(i)).toString().trimmed());
    const QString sex = s.value(QStringLiteral("SEX")).toString();
    row[QStringLiteral("SEX")] = sex == u"F" ? QStringLiteral("P") : sex == u"M" ? QStringLiteral("L") : QVariant();
    if (const QString kod = CodeGroupText(s.value(QStringLiteral("UPSRKOD")).toString()); !kod.isEmpty())
      row[QStringLiteral("UPSRKOD")] = kod;
    const QString letters = UpsrGradeLetters();
    // The letter completes the field name, as in NoGrdA, and has to be one of the NoGrd fields of
    // the master table to be stored.
    for (const QChar g : letters) row[QStringLiteral("NoGrd") + g] = CountUpsrGrade(s, QString(g));
    const QString cls = s.value(QStringLiteral("CLASS")).toString().trimmed();
    if (classDesc.contains(cls)) {
      row[QStringLiteral("CDesc")] = classDesc.value(cls);
      const QString tch = formTch.value(cls).toString().trimmed();
      // The class description stays even when the teacher is not found. Both teacher tables have
      // the same condition, so one test serves both names.
      if (tchName.contains(tch)) {
        row[QStringLiteral("ClassTeacher")] = tchName.value(tch);
        row[QStringLiteral("ClassTeacherC")] = tchCName.value(tch);
      }
    }
    if (const QString photo = ExistingPhotoFile(dataPath, s.value(QStringLiteral("CODE")).toString().trimmed()); !photo.isEmpty()) {
      QFile f(photo);
      // A photo that cannot be opened leaves the field null, and the student is listed without it.
      if (f.open(QIODevice::ReadOnly)) row[QStringLiteral("Photo")] = f.readAll();
    }
    QVariantList values;
    // The row is put in field order here. A name that was not set gives null, and a key that is
    // not a master field is dropped.
    for (const TRepVarDef& f : kMasterFields) values << row.value(f.Name);
    master_->AppendRecord(values);
  }
}
