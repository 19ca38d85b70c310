/*
 * Builds one SELECT from the export criteria, runs it on a query the object owns, and hands the
 * open result to the exporter. The field lists in the unnamed namespace drive it all: they give
 * the names that may be selected, their order and their labels. Export checks the user's right and
 * calls Open; Open calls SQL, and SQL calls Columns. The static functions use no connection, so a
 * window can list fields or build a file name before anything is read. Open leaves its rows in
 * query_, and Export relies on that result still being open when it writes and counts.
 */
#include "Ex2excData.h"

#include <QDir>

#include "framework/kvExport.h"
#include "platform/data/SqlDataset.h"
#include "framework/kvStdFuc.h"

TEx2excData::TEx2excData(DbConnection* db, TSessionInfo session)
    : query_(std::make_unique<SqlQuery>()), db_(db), session_(std::move(session)) {
  query_->Name = QStringLiteral("sqlMaster");
  query_->SetReadOnly(true);
  query_->SetConnection(db);
}

// Defined here, where SqlQuery is a complete type: the header only declares it, and the unique_ptr
// cannot delete an incomplete one.
TEx2excData::~TEx2excData() = default;

namespace {
// Each page's fields in the order offered, with the label the list shows for it (the captions of
// the record windows where they have one).
using TFieldLabels = QList<std::pair<QString, QString>>;
// The literals are read as Latin-1, so a label with a character outside that set would come out
// garbled.
TFieldLabels Labelled(std::initializer_list<std::pair<const char*, const char*>> rows) {
  TFieldLabels out;
  for (const auto& [name, label] : rows) out.append({QString::fromLatin1(name), QString::fromLatin1(label)});
  return out;
}

// The first of each pair goes into the statement as a column name, so it must be a real column of
// the page's table. The lists are built once, on the first call, and live until the program ends,
// which is why references to them may be kept.
const TFieldLabels& Fields(TEx2excCriteria::Page page) {
  static const TFieldLabels student = Labelled({
      {"Code", "Student ID"}, {"Name", "Name (B.Mal)"}, {"CName", "Name (Chinese)"}, {"SeqNo", "Seq No."},
      {"Class", "Class"}, {"NewClass", "Next Year Class"}, {"Sex", "Sex"}, {"Race", "Race"}, {"Religion", "Religion"},
      {"Nation", "Nationality"}, {"Country", "Country"}, {"BDate", "Date of Birth"}, {"BArea", "Place of Birth"},
      {"BCert", "Birth Certificate No."}, {"IcNo", "I/C No."}, {"RegDate", "Starting Date"}, {"RegStd", "Starting Std."},
      {"TfFrom", "Transfer From"}, {"Duty1", "Duty 1"}, {"Duty2", "Duty 2"}, {"Duty3", "Duty 3"}, {"HAddr1", "Address 1"},
      {"HAddr2", "Address 2"}, {"HAddr3", "Address 3"}, {"PosCod", "Poscode"}, {"District", "Town"}, {"State", "State"},
      {"HTel", "Tel No."}, {"QDate", "Quit Date"}, {"QuitTo", "Transfer To"}, {"QRem", "Reason"},
      {"UnifInt", "Uniform: Grade of Interest"}, {"UnifTal", "Uniform: Talented"},
      {"SociInt", "Club / Society: Grade of Interest"}, {"SociTal", "Club / Society: Talented"},
      {"SporInt", "Sport / Games: Grade of Interest"}, {"SporTal", "Sport / Games: Talented"}, {"ExC1", "Uniform"},
      {"ExC2", "Club / Society"}, {"ExC3", "Sport / Games"}, {"ExC4", "Others 1"}, {"ExC5", "Others 2"},
      {"ExC1P", "Uniform: Position Title"}, {"ExC2P", "Club / Society: Position Title"},
      {"ExC3P", "Sport / Games: Position Title"}, {"ExC1C", "Uniform: Participation"},
      {"ExC2C", "Club / Society: Participation"}, {"ExC3C", "Sport / Games: Participation"},
      {"ExC1A", "Uniform: Achievement"}, {"ExC2A", "Club / Society: Achievement"}, {"ExC3A", "Sport / Games: Achievement"},
      {"DutyC1", "Co-Curriculum Duty 1"}, {"DutyC2", "Co-Curriculum Duty 2"}, {"GIcNo", "Guardian I/C"},
      {"FIcNo", "Father I/C"}, {"MIcNo", "Mother I/C"}, {"Hos_Type", "Hostel Type"}, {"Hos_Name", "Hostel Name"},
      {"Hos_Addr", "Hostel Address"}, {"RegNo", "Registration No."}, {"ChildNo", "Position in house"}, {"Yatim", "Orphan"},
      {"OKU", "OKU"}, {"OKUCard", "OKU Card No."}, {"OKUCat", "OKU Category"}, {"Behaviour", "Behaviour"},
      {"BloodType", "Blood Type"}, {"JobType", "Career"}});
  static const TFieldLabels parents = Labelled({
      {"IcNo", "Parent I/C"}, {"Name", "Name (B.Mal)"}, {"CName", "Name (Chinese)"}, {"Relation", "Relation"},
      {"Race", "Race"}, {"Religion", "Religion"}, {"Nation", "Nationality"}, {"Country", "Country"},
      {"NaCert", "Nationality Cert#"}, {"PStatus", "Status"}, {"Tanggn", "Family support#"}, {"OldIC", "I/C No. (Old)"},
      {"RefNo", "Ref No."}, {"Occup", "Occupation"}, {"Addr1", "Address 1"}, {"Addr2", "Address 2"},
      {"Addr3", "Address 3"}, {"PosCod", "Poscode"}, {"District", "Town"}, {"State", "State"},
      {"HTel", "Tel No. (Home)"}, {"OTel", "Tel No. (Office)"}, {"HPhone", "H/P No."}, {"EpName", "Employer Name"},
      {"EpAddr1", "Employer Address 1"}, {"EpAddr2", "Employer Address 2"}, {"EpAddr3", "Employer Address 3"},
      {"EpPosCod", "Employer Poscode"}, {"EpDistrict", "Employer Town"}, {"EpState", "Employer State"}});
  static const TFieldLabels teacher = Labelled({
      {"Code", "Teacher ID"}, {"Name", "Name (B.Mal)"}, {"CName", "Name (Chinese)"}, {"IcNo", "I/C No."}, {"Sex", "Sex"},
      {"Race", "Race"}, {"Religion", "Religion"}, {"Nation", "Nationality"}, {"BDate", "Date of Birth"},
      {"Addr1", "Address 1"}, {"Addr2", "Address 2"}, {"Addr3", "Address 3"}, {"PosCod", "Poscode"}, {"District", "Town"},
      {"State", "State"}, {"Tel", "Tel No."}, {"RegDate", "Starting Date"}, {"QDate", "Quit Date"}, {"QRem", "Reason"},
      {"PosTitle", "Position Title"}, {"Job", "Duty"}, {"Education", "Qualification"}});
  switch (page) {
    case TEx2excCriteria::Page::Parents: return parents;
    case TEx2excCriteria::Page::Teacher: return teacher;
    case TEx2excCriteria::Page::Student: break;
  }
  return student;
}

QStringList Names(const TFieldLabels& fields) {
  QStringList out;
  for (const auto& f : fields) out << f.first;
  return out;
}
}  // namespace

// The name lists are derived from the labelled ones, so a field added there appears here too, in
// the same place.
const QStringList& TEx2excData::FieldNames(TEx2excCriteria::Page page) {
  static const QStringList student = Names(Fields(TEx2excCriteria::Page::Student));
  static const QStringList parents = Names(Fields(TEx2excCriteria::Page::Parents));
  static const QStringList teacher = Names(Fields(TEx2excCriteria::Page::Teacher));
  switch (page) {
    case TEx2excCriteria::Page::Parents: return parents;
    case TEx2excCriteria::Page::Teacher: return teacher;
    case TEx2excCriteria::Page::Student: break;
  }
  return student;
}

QString TEx2excData::FieldLabel(TEx2excCriteria::Page page, const QString& name) {
  for (const auto& [field, label] : Fields(page))
    if (field.compare(name, Qt::CaseInsensitive) == 0) return label;
  return name;
}

QString TEx2excData::Caption(TEx2excCriteria::Page page) {
  switch (page) {
    case TEx2excCriteria::Page::Parents: return QStringLiteral("Parents");
    case TEx2excCriteria::Page::Teacher: return QStringLiteral("Teacher");
    case TEx2excCriteria::Page::Student: break;
  }
  return QStringLiteral("Student");
}

QString TEx2excData::FileName(const QString& folder, const QString& caption, bool csv) {
  // Without this test an empty folder would mean the current directory to QDir, and the file would
  // get a path nobody chose.
  if (folder.isEmpty()) return {};
  return QDir::toNativeSeparators(QDir(folder).filePath(caption + (csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx"))));
}

QStringList TEx2excData::Columns(const TEx2excCriteria& c) {
  QStringList out;
  // Walks the fixed list and not the ticked names, so order and spelling come from the list and a
  // name ticked twice gives one column. On the student page, ticking "name", "Foo", "Code" gives
  // Code, Name.
  for (const QString& name : FieldNames(c.Sheet))
    if (c.Fields.contains(name, Qt::CaseInsensitive)) out << name;
  return out;
}

QString TEx2excData::SQL(const TEx2excCriteria& c) {
  const QStringList columns = Columns(c);
  // A SELECT needs at least one column; Open takes the empty text as nothing to read.
  if (columns.isEmpty()) return {};
  // All leaves this empty, so no condition is added. The Parents statement never appends it,
  // whatever Standing holds.
  QString status;
  if (c.Standing == TEx2excCriteria::Status::Current) status = QStringLiteral(" AND QDate IS NULL");
  if (c.Standing == TEx2excCriteria::Status::Quit) status = QStringLiteral(" AND QDate IS NOT NULL");
  const QString table = c.Sheet == TEx2excCriteria::Page::Parents   ? QStringLiteral("Parent")
                        : c.Sheet == TEx2excCriteria::Page::Teacher ? QStringLiteral("Teacher")
                                                                     : QStringLiteral("Student");
  QStringList selected;
  // The lookup table bears the column's own name: Race on the student page reads Description from
  // Race where d.Code = Student.Race. COALESCE falls back to the stored code when no description
  // is found, and FIRST 1 keeps the subquery to a single value. The CASE passes through any sex
  // other than M or F, and its CASTs give the two parameters a type. Each expression is renamed
  // with AS, so the result keeps the field name that a plain column would have.
  for (const QString& name : columns) {
    // A person reads the workbook: codes a record window shows in words are written so.
    if (!c.Csv && (name == QLatin1String("Race") || name == QLatin1String("Religion")))
      selected << QStringLiteral("COALESCE((SELECT FIRST 1 d.Description FROM %2 d WHERE d.Code = %1.%2), %1.%2) AS %2")
                      .arg(table, name);
    else if (!c.Csv && name == QLatin1String("Sex"))
      selected << QStringLiteral("CASE %1.Sex WHEN 'M' THEN CAST(:Male AS VARCHAR(60)) WHEN 'F' THEN CAST(:Female AS "
                                 "VARCHAR(60)) ELSE %1.Sex END AS Sex")
                      .arg(table);
    else selected << name;
  }
  const QString select = QStringLiteral("SELECT ") + selected.join(u',');
  // Both ends of each range are included, and a row whose compared column is NULL lies outside
  // every range. The parameter names here must match those Open binds.
  switch (c.Sheet) {
    case TEx2excCriteria::Page::Parents:
      return select + QStringLiteral(" FROM Parent WHERE IcNo >= :StaCode AND IcNo <= :EndCode ORDER BY IcNo");
    case TEx2excCriteria::Page::Teacher:
      return select + QStringLiteral(" FROM Teacher WHERE Code >= :StaCode AND Code <= :EndCode") + status +
             QStringLiteral(" ORDER BY Code");
    case TEx2excCriteria::Page::Student: break;
  }
  return select +
         QStringLiteral(" FROM Student WHERE Class >= :StaClass AND Class <= :EndClass AND Code >= :StaCode AND Code <= :EndCode") +
         status + QStringLiteral(" ORDER BY Class, SeqNo");
}

bool TEx2excData::Open(const TEx2excCriteria& c) {
  SqlQuery& q = *query_;
  // Closed before the statement is built, so a false return for want of columns does not leave the
  // rows of earlier criteria open.
  q.Close();
  const QString sql = SQL(c);
  if (sql.isEmpty()) return false;
  // The same query serves all pages in turn; values bound for one page, such as StaClass, must not
  // linger for a statement that lacks them.
  q.ClearParams();
  q.SetSQL(sql);
  // These two exist only when a workbook has Sex among its columns. The statement text is the
  // test, which spares repeating that condition here.
  if (sql.contains(QLatin1String(":Male"))) {
    q.SetParam(QStringLiteral("Male"), c.Male);
    q.SetParam(QStringLiteral("Female"), c.Female);
  }
  q.SetParam(QStringLiteral("StaCode"), c.FromCode);
  q.SetParam(QStringLiteral("EndCode"), c.ToCode);
  // Only the student statement has a class range; the code range above is in all three.
  if (c.Sheet == TEx2excCriteria::Page::Student) {
    q.SetParam(QStringLiteral("StaClass"), c.FromClass);
    q.SetParam(QStringLiteral("EndClass"), c.ToClass);
  }
  q.Open();
  return !q.IsEmpty();
}

// Sets written_ and writtenRows_ last, so a refusal, an empty result or a failed write leaves them
// describing the previous successful export.
bool TEx2excData::Export(const TEx2excCriteria& c, const QString& fileName) {
  // A missing connection is refused like a missing right, and is tested first because the right is
  // looked up through it.
  if (!db_ || !MayRunProcess(*db_, session_, QStringLiteral("frmEx2exc"))) throw ERightsError(QStringLiteral("Access Denied !"));
  if (!Open(c)) return false;
  // The file is for a spreadsheet: one value under each column name, UTF-8 with its mark so
  // Chinese names open readable.
  QStringList headings;
  // headings.size() is the index of the column in hand, as one heading is added per column and
  // Columns gives the select order. With Code and Name ticked and a heading for NAME only, index 0
  // falls back to the field name Code.
  if (!c.Csv && !c.Headings.isEmpty())
    for (const QString& name : Columns(c)) headings << c.Headings.value(name.toUpper(), query_->Fields(int(headings.size())).FieldName());
  ExportDataSet(*query_, fileName, c.Csv ? 2 : 3, false, true, nullptr, QStringConverter::Utf8, true, false, headings);
  // Must get the same format number as the export call, 2 for CSV and 3 for a workbook, or the
  // recorded name could differ from the file's.
  written_ = ExportedFileName(fileName, c.Csv ? 2 : 3);
  writtenRows_ = query_->RecordCount();
  return true;
}
