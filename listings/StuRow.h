#pragma once
// The student listing row: one student's record with its codes turned into descriptions, the
// printed forms of sex, library flag, distance and age, the guardian, the class teacher and the
// photo, written into a listing's work table. One routine serves every student listing; each
// listing says which blocks and extras its row has (TStuRowOptions), adds the row's fields to its
// work table with AddStuRowFields and fills each appended row with FillStuRow. The pieces
// (lookups, guardian and class-teacher blocks, photo) serve the student card too. Texts are cut
// to their field's width. It needs no window.
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Dataset;
class MemDataset;
class TdmMain;

struct TStuRowOptions {
  bool Guardian = true;        // PGICNO and the guardian's particulars
  bool ClassTeacher = true;    // ClassTeacher, ClassTeacherC
  bool Exc1FromStudent = true; // EXC1 = the student's first co-curricular unit (else the listing's)
  bool ExcSlots = false;       // EXC2 .. EXC5, the student's other units
  bool ClassDesc = false;      // ClassD, the class's CDesc
  bool CoCurriculum = false;   // EXC1C, EXC1T (filled by the listing)
  bool PrintCheck = false;     // SPBT, never filled
  bool Notes = false;          // NOTE1, NOTE2, never filled
  bool GuardianIncome = true;  // PGIncome in the guardian block
  bool ExcChinese = false;     // EXC1C .. EXC5C, the Chinese descriptions of the five units
  bool ExcChineseNames = false;  // ExC1_C .. ExC5_C, the same under the certificate's names
  bool Titles = false;         // ExC1T .. ExC3T, ExC1T_C .. ExC3T_C: the positions held in the first three units
  bool ParentBlocks = false;   // the father's (PF...) and the mother's (PM...) particulars
  bool TeacherOfNewClass = false;  // the class teacher of the next year's class instead
  bool DutyTexts = false;      // DUTY1M .. DUTY3M, DUTY1C .. DUTY3C, DUTYCC1M/C, DUTYCC2M/C (the co-curricular
                               // duties): the student's duties' Malay and Chinese texts
  bool Duties = false;         // DUTY, DUTYM, DUTYC (the chosen duty), and the duty texts above
  QString ChosenDuty;          // the duty of DUTY, DUTYM and DUTYC
};

// The shared datasets the row reads (to open or refresh when the listing's window is made).
QList<Dataset*> StuRowTables(TdmMain& main, const TStuRowOptions& o);
// Adds the row's fields to a work table not yet created.
void AddStuRowFields(MemDataset& work, const TStuRowOptions& o);
// Fills the current (appended, not yet posted) row of `work` from the current row of `students`
// (all columns of Student). The age is counted on 1 January of workDate's year; photos are read
// from dataPath.
void FillStuRow(TdmMain& main, Dataset& students, Dataset& work, const TStuRowOptions& o, const QDate& workDate,
                const QString& dataPath);

// ---- the pieces
// The value of `result` of the row of `table` whose Code is `code`; null for an empty or unknown
// code.
QVariant DescribeCode(Dataset* table, const QVariant& code, const QString& result = QStringLiteral("Description"));
// Sets a work field, a text cut to the field's width.
void SetCut(Dataset& work, const QString& field, const QVariant& value);
// The guardian block: PGICNO := icNo; when the parent is on file, PGName, PGCName, PGTEL (HTel),
// PGFAX (OTel), PGHP (HPhone), PGNation, PGIncome (when the table has it), PGAdd1..3, PGRelation
// and PGOccup (empty for an unknown occupation).
void FillGuardian(TdmMain& main, const QVariant& icNo, Dataset& work);
// The same block of another parent under its prefix ("PF" the father, "PM" the mother), without
// the relation.
void FillParent(TdmMain& main, const QVariant& icNo, Dataset& work, const QString& prefix);
// ClassTeacher and ClassTeacherC: the form teacher of the class when both are found among the
// serving teachers; else left empty.
void FillClassTeacher(TdmMain& main, const QVariant& classCode, Dataset& work);
// The photo file's bytes of a code, or null when there is none.
QVariant PhotoBytes(const QString& dataPath, const QString& code);
