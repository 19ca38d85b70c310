/*
 * Sets up the shared student field editor for entering examination results of standard 6, and
 * warns about results that reports would leave out. UpsrColumns() gives each field its type, its
 * table column and, for the results, the accepted values with the message for a wrong one. The
 * constructor lays out the grid, and GenerateQuery() supplies the rows. After a post, Posted()
 * asks WithoutCandidateNo() for pupils who have a grade but lack a year or candidate number, and
 * shows their names if there are any.
 */
#include "kdStuUpsrFE.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>

#include "framework/kvMainDm.h"
#include "platform/db/Connection.h"
#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

namespace {
// Builds the entry of one subject grade, so that all eight subjects share the same letters and
// message. The first name is the dataset field, the second the table column.
TStuEditColumn Grade(const char* field, const char* column) {
  return {QLatin1String(field), FieldType::String, 2, QLatin1String(column),
          QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                      QStringLiteral("E"), QStringLiteral("T"), QStringLiteral("R")},
          QStringLiteral("UPSR Grade should be A, B, C, D, E, T or R only ! ")};
}

// The entries without a table column, such as UPSRYEAR and UPSRNO, are read-only in the grid or
// not shown there. UPSRSP is three characters long because its longest value is III.
QList<TStuEditColumn> UpsrColumns() {
  return {{QStringLiteral("CODE"), FieldType::String, 10},
          {QStringLiteral("NAME"), FieldType::String, 70},
          {QStringLiteral("CNAME"), FieldType::String, 12},
          {QStringLiteral("SEX"), FieldType::String, 1},
          {QStringLiteral("CLASS"), FieldType::String, 2},
          {QStringLiteral("UPSRKOD"), FieldType::String, 1, QStringLiteral("UPSRKod")},
          {QStringLiteral("UPSRYEAR"), FieldType::Smallint},
          {QStringLiteral("UPSRNO"), FieldType::String, 15},
          Grade("UPSRC1", "UPSRC1"),
          Grade("UPSRC2", "UPSRC2"),
          Grade("UPSRB1", "UPSRB1"),
          Grade("UPSRB2", "UPSRB2"),
          Grade("UPSRE1", "UPSRE1"),
          Grade("UPSRE", "UPSRE"),
          Grade("UPSRM", "UPSRM"),
          Grade("UPSRS", "UPSRS"),
          {QStringLiteral("UPSRP"), FieldType::String, 2, QStringLiteral("UPSRP"), {QStringLiteral("L"), QStringLiteral("G")},
           QStringLiteral("UPSR PAFA should be L or G only ! ")},
          {QStringLiteral("UPSRSP"), FieldType::String, 3, QStringLiteral("UPSRSP"),
           {QStringLiteral("I"), QStringLiteral("II"), QStringLiteral("III"), QStringLiteral("IV")},
           QStringLiteral("UPSR PEKA should be I,II,III or IV only ! ")}};
}
}  // namespace

TfrmEdtUpsr::TfrmEdtUpsr(TdmMain& main, QWidget* owner)
    : TfrmStuFieldEdit(main, QStringLiteral("frmEdtUpsr"), QStringLiteral("Edit Student UPSR"),
                       QStringLiteral("Post UPSR Result"), QStringLiteral("CODE"), UpsrColumns(), owner) {
  if (main.db && main.db->Connected()) qv::widgets::Guarded([&main] { main.OpenOrRefresh({main.tblClass}); });
  // The brackets make the character optional, so a grade can be cleared, and the exclamation mark
  // turns letters into capitals. The mask alone would take an F; the value list in UpsrColumns()
  // does not contain it.
  const QString grade = QStringLiteral("[!]");
  // Columns are matched by field name, so their order here may differ from UpsrColumns(). SEX is
  // loaded but has no grid column.
  SetGridColumns({{QStringLiteral("CODE"), 10, QStringLiteral("Student ID"), true},
                  {QStringLiteral("NAME"), 24, QStringLiteral("Name"), true},
                  {QStringLiteral("CNAME"), 10, QStringLiteral("(Chinese)"), true},
                  {QStringLiteral("CLASS"), 5, QStringLiteral("Class"), true},
                  {QStringLiteral("UPSRYEAR"), 5, QStringLiteral("Year"), true},
                  {QStringLiteral("UPSRNO"), 14, QStringLiteral("Candidate's No."), true},
                  {QStringLiteral("UPSRKOD"), 10, QStringLiteral("Code")},
                  {QStringLiteral("UPSRB2"), 5, QStringLiteral("BM(F)"), false, grade},
                  {QStringLiteral("UPSRB1"), 5, QStringLiteral("BM(T)"), false, grade},
                  {QStringLiteral("UPSRC2"), 5, QStringLiteral("BC(F)"), false, grade},
                  {QStringLiteral("UPSRC1"), 5, QStringLiteral("BC(T)"), false, grade},
                  {QStringLiteral("UPSRE"), 5, QStringLiteral("BI(F)"), false, grade},
                  {QStringLiteral("UPSRE1"), 5, QStringLiteral("BI(T)"), false, grade},
                  {QStringLiteral("UPSRM"), 4, QStringLiteral("Mth"), false, grade},
                  {QStringLiteral("UPSRS"), 4, QStringLiteral("Sci"), false, grade},
                  {QStringLiteral("UPSRP"), 4, QStringLiteral("PAF"), false, QStringLiteral("[!][!]")},
                  {QStringLiteral("UPSRSP"), 4, QStringLiteral("PEK"), false, QStringLiteral("[!][!][!]")}},
                 6);
  // The year and the candidate's number come from the student's record: said where the teacher
  // types the grades.
  auto* note = new QLabel(QStringLiteral("Year and Candidate's No.: Student Maintenance, UPSR Info."), this);
  note->setObjectName(QStringLiteral("lblUpsrNote"));
  CriteriaBar()->insertWidget(0, note);
  // The user picks a pair of paper codes while the field holds a single character: choosing "021 &
  // 022" stores 2.
  grdEdit->SetComboMap(QStringLiteral("UPSRKOD"),
                       {{QStringLiteral("011 & 012"), QStringLiteral("1")}, {QStringLiteral("021 & 022"), QStringLiteral("2")}});
}

TfrmEdtUpsr::~TfrmEdtUpsr() = default;

bool TfrmEdtUpsr::GenerateQuery(QString& sql, QVariantList& params) {
  // Standard 6 is recognised by the first character of the class code, so 6A and 6B both match.
  // Pupils with a quit year or a quit date are left out. WithoutCandidateNo() repeats these
  // conditions; keep the two alike, or the warning will cover other pupils than the grid.
  sql = QStringLiteral(
      "SELECT Code, Name, CName, Sex, Class, UPSRKod, UPSRYear, UPSRNo, UPSRC1, UPSRC2, UPSRB1, UPSRB2, UPSRE1, "
      "UPSRE, UPSRM, UPSRS, UPSRP, UPSRSP FROM Student "
      "WHERE Class STARTING WITH '6' AND GYear=0 AND QDate IS NULL ORDER BY UPSRNo, Code");
  // The statement has no placeholders, so the list must go back empty.
  params.clear();
  return true;
}

// Static and given its connection, so it can be used without opening this window. Each entry is
// the trimmed code, a space and the trimmed name.
QStringList TfrmEdtUpsr::WithoutCandidateNo(DbConnection& db) {
  QStringList pupils;
  // The eight subject grades are joined into one string, which is not empty as soon as one grade
  // is present: a lone A in UPSRM gives "A". COALESCE is needed because joining a null would make
  // the whole string null and hide the pupil. A year of 0 counts as missing, like a null or blank
  // number. UPSRP and UPSRSP are not examined, so a pupil with only those is not listed.
  QSqlQuery q = db.Execute(QStringLiteral(
      "SELECT Code, Name FROM Student WHERE Class STARTING WITH '6' AND GYear=0 AND QDate IS NULL "
      "AND (COALESCE(TRIM(UPSRNo), '') = '' OR COALESCE(UPSRYear, 0) = 0) "
      "AND COALESCE(TRIM(UPSRC1), '') || COALESCE(TRIM(UPSRC2), '') || COALESCE(TRIM(UPSRB1), '') || "
      "COALESCE(TRIM(UPSRB2), '') || COALESCE(TRIM(UPSRE1), '') || COALESCE(TRIM(UPSRE), '') || "
      "COALESCE(TRIM(UPSRM), '') || COALESCE(TRIM(UPSRS), '') <> '' ORDER BY Class, Code"));
  while (q.next()) pupils << q.value(0).toString().trimmed() + QStringLiteral(" ") + q.value(1).toString().trimmed();
  return pupils;
}

// Reads the database again after the post and checks the whole of standard 6, not just the rows
// changed now, so the same pupil is named after every post until the missing data is typed.
void TfrmEdtUpsr::Posted() {
  if (!Main().db || !Main().db->Connected()) return;
  const QStringList pupils = WithoutCandidateNo(*Main().db);
  // Nothing is shown when no pupil is affected.
  if (pupils.isEmpty()) return;
  ShowInfo(QStringLiteral("The UPSR reports count only pupils with a Year and a Candidate's No. Type them in Student "
                             "Maintenance, page UPSR Info., for:\n%1")
               .arg(pupils.join(u'\n')));
}
