#pragma once
// TdmHCount: the head-count sheet of one class, subject and year, a batch-entry document
// (TdmBatchDoc): the header HEADCNT (Class, Subject, TestYear) and one HEADCNTD line per student
// (ItemNo, StuID, TOV, ETR, Increase).
//
// Particulars of the kind:
//   - a new sheet takes the year of the session's work date;
//   - generation gives every current student of the class without a stored line a line numbered
//     with his seat (the number after the highest when the seat is taken), his starting mark (TOV)
//     by the head-count settings of the class's standard, the increase from the "ETR %" rate of
//     the paper the subject maps to and the target (ETR, 0..100); "AGAMA" and "MORAL" get TOV -1
//     and no target. A standard without its head-count or result settings is refused with a
//     message naming it;
//   - TOV and ETR lie from -1 to 100, except for the attendance count "HADIR";
//   - edit and delete need the class rights of the header's subject (RequireClassRights);
//   - under the class-level switch (SYSCONFIG.SECUCHK = 1) a user who is neither supervisor nor
//     service user lists only the sheets of the classes he is form teacher of and of the subjects
//     he teaches in a class (the user code bound);
//   - the header shows SubjName, SubjCName and ClassDesc (Tag 99), the lines StuName, StuCName,
//     Sex.
#include <QString>
#include <QVariant>
#include <memory>

#include "framework/kvBatchDoc.h"
#include "headcount/HCountCalc.h"

class TdmMain;

class TdmHCount : public TdmBatchDoc {
  Q_OBJECT
 public:
  // The connection and session of the main module; opens the document list of the session and
  // loads its first sheet.
  explicit TdmHCount(TdmMain& main, QObject* owner = nullptr);
  ~TdmHCount() override;

  void OpenDocumentList();
  // The UPSR subjects the session's user teaches in a class (sqlSubj), and all of them (sqlSubject).
  void OpenTeacherSubjects(const QString& classCode);
  SqlQuery* sqlSubj = nullptr;
  DataSource* dsSubj = nullptr;
  SqlQuery* sqlSubject = nullptr;
  DataSource* dsSubject = nullptr;

  // The header's standard (the class's first character) and its head-count settings as stored
  // now.
  QString Standard() const;
  THeadCountDef HeadCountDef() const;

  // A TOV or ETR typed on a line: -1 to 100 unless the subject is "HADIR" (EQuorvelError).
  static void CheckMark(const QString& subject, const QVariant& mark);
  static QString RangeMessage() { return QStringLiteral("Marks should be in the range from -1 to 100 only ! "); }
  // The refusal of a generation for a standard without its settings.
  static QString NoSettingsMessage(const QString& standard);

  static constexpr const char* kListSQL =
      "SELECT m.Class,m.Subject,m.TestYear,s.Description FROM HeadCnt m, Subject s "
      "WHERE m.Subject=s.Code ORDER BY Class,Subject,TestYear";
  // The form teacher's classes (:P0) and the subjects he teaches in a class (:P1), both the user.
  static constexpr const char* kTeacherListSQL =
      "SELECT m.Class, m.Subject, m.TestYear, s.Description FROM HeadCnt m JOIN Subject s "
      "ON m.Subject=s.Code WHERE EXISTS (SELECT 1 FROM Class c WHERE c.Code=m.Class AND c.FormTch=:P0) "
      "OR EXISTS (SELECT 1 FROM ClassD d WHERE d.Code=m.Class AND d.Subject=m.Subject AND d.SubjTch=:P1) "
      "ORDER BY m.Class,m.Subject,m.TestYear";
  static constexpr const char* kSubjSQL =
      "select s.* from Subject s where s.UPSRSub=1 and s.Code in (select c.Subject from ClassD c "
      "where c.Code=:sClass and c.SubjTch=:sTchID) order by s.Code";
  static constexpr const char* kSubjectSQL = "select * from Subject where UPSRSub=1 order by Code";

  struct TGenState;

 private:
  TdmHCount(TdmMain& main, std::shared_ptr<TGenState> state, QObject* owner);
  static TBatchDocDef Definition(std::shared_ptr<TGenState> state);
  std::shared_ptr<TGenState> state_;
};
