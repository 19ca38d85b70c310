#pragma once
// TdmMark: the mark sheet of one class, subject, year and test, a batch-entry document
// (TdmBatchDoc): the header MARKSH (Class, Subject, TestYear, TestNo) and one MARKSHD row per
// student (ItemNo, StuID, Mark, Grade).
//
// Particulars of the kind:
//   - a new sheet takes the year of the first semester's start (SYSCONFIG.STDATE1), else the year
//     of the session's work date, and test 1;
//   - generation gives every current student of the class without a stored line a line with
//     Mark -1 (absent) and an empty grade, numbered with his seat;
//   - a line is checked by the subject's type in the class's standard (the header's SubjType,
//     from the standard's settings snapshot): "T" a whole TP level 1 to 6 or -1; every subject but
//     the attendance count "HADIR" a mark from -1 to 100; "G" an empty grade or A to F;
//   - edit and delete need the class rights of the header's subject (RequireClassRights) and an
//     open test (RequireTestOpen); a save needs an open test the session may enter marks for
//     (RequireTestValid);
//   - the audit trail: "Mark Sheet Entry", source "SA", type "SAM", document "<year>/<test>", card
//     "<class>/<subject>"; "E" for a saved edit of a stored sheet, "D" for a delete;
//   - under the class-level switch (SYSCONFIG.SECUCHK = 1) a user who is neither supervisor nor
//     service user lists only the sheets of the classes he is form teacher of and of the subjects
//     he teaches in a class;
//   - the header shows SubjName, SubjCName, ClassDesc and SubjType (Tag 99), filled on load and
//     when the class or the subject changes.
#include <QString>
#include <QVariant>
#include <memory>

#include "framework/StdSettings.h"
#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmMark : public TdmBatchDoc {
  Q_OBJECT
 public:
  // The connection and the session of the main module; opens the document list of the session
  // and loads its first sheet.
  explicit TdmMark(TdmMain& main, QObject* owner = nullptr);
  ~TdmMark() override;

  // The document list of the login: every sheet, or under the class-level switch for a user who
  // is neither supervisor nor service user only his (the user code bound); then loads the sheet at
  // its top.
  void OpenDocumentList();

  // The subjects the session's user teaches in the class (sqlSubj, all columns of SUBJECT, by
  // code): the subject lookup of a teacher.
  void OpenTeacherSubjects(const QString& classCode);
  SqlQuery* sqlSubj = nullptr;
  DataSource* dsSubj = nullptr;

  // The header's subject type ("M", "T", "G"; empty when the standard has no such subject) and
  // standard (the class's first character).
  QString SubjType() const;
  QString Standard() const;
  // The settings of the header's standard (read once per standard; again for a new sheet).
  const TStandardSettings& Settings();

  // The line checks, with the messages the user sees (EQuorvelError); a null mark passes.
  // The rules of a line, shared with the mark sheet import: a TP level is -1 (absent) or a whole
  // 1 to 6; a mark lies from -1 to 100, except the attendance count "HADIR"; a grade is one of
  // A to F.
  static bool TpLevelValid(double level);
  static bool MarkInRange(const QString& subject, double mark);
  static bool GradeLetterValid(const QString& grade);
  static void CheckMark(const QString& subjType, const QString& subject, const QVariant& mark);
  static void CheckGrade(const QString& subjType, const QString& grade);

  // What the window says after a load that found a stored header without lines
  // (LoadedWithoutDetail()).
  static QString NoDetailMessage() { return QStringLiteral("No Detail Records !"); }

  static constexpr const char* kListSQL =
      "SELECT m.Class,m.Subject,m.TestYear,m.TestNo,s.Description FROM MarkSh m, Subject s "
      "WHERE m.Subject=s.Code ORDER BY Class,Subject,TestYear,TestNo";
  // The form teacher's classes (:P0) and the subjects he teaches in a class (:P1), both the user.
  static constexpr const char* kTeacherListSQL =
      "SELECT m.Class, m.Subject, m.TestYear, m.TestNo, s.Description FROM MarkSh m JOIN Subject s "
      "ON m.Subject=s.Code WHERE EXISTS (SELECT 1 FROM Class c WHERE c.Code=m.Class AND c.FormTch=:P0) "
      "OR EXISTS (SELECT 1 FROM ClassD d WHERE d.Code=m.Class AND d.Subject=m.Subject AND d.SubjTch=:P1) "
      "ORDER BY m.Class,m.Subject,m.TestYear,m.TestNo";
  // (The class rows stay in a subquery, so the lookup control's "Code=:LookupCode" names the
  // subject's code alone.)
  static constexpr const char* kSubjSQL =
      "select s.* from Subject s where s.Code in (select c.Subject from ClassD c where c.Code=:sClass "
      "and c.SubjTch=:sTchID) order by s.Code";

  struct TSettingsCache;

 private:
  TdmMark(TdmMain& main, std::shared_ptr<TSettingsCache> cache, QObject* owner);
  static TBatchDocDef Definition(std::shared_ptr<TSettingsCache> cache);
  std::shared_ptr<TSettingsCache> cache_;
};
