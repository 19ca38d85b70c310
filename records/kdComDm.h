#pragma once
// TdmComen: the semester comments of a class, a batch-entry document (TdmBatchDoc): the header
// STUCOME (class, year, semester) and one STUCOMED row per student with up to three coded
// comments (COMEN1..3, codes of table COMEN) and one free comment (COMEN4).
//
// Particulars of the kind:
//   - a new document takes the year of the first semester's start (SYSCONFIG.STDATE1) and the
//     semester the session's work date falls in: 2 from STDATE2, 1 from STDATE1, else none (the
//     key is then incomplete until it is chosen);
//   - generation lists the class's active students in seat order;
//   - the class-level check (RequireClassRights, the class's own records) guards edit and delete;
//   - under the class-level switch (SYSCONFIG.SECUCHK = 1) a user who is neither supervisor nor
//     service user lists only the documents of the classes he is form teacher of;
//   - while the document is edited, a row moved to is put into edit at once;
//   - the header shows the class description (ClassDesc), the rows the student's names and sex
//     and the texts of comment 1 (Comen1Desc, Comen1BM); a typed comment code must be in COMEN.
#include <QDate>
#include <QVariant>

#include "framework/kvBatchDoc.h"

class TdmMain;

class TdmComen : public TdmBatchDoc {
  Q_OBJECT
 public:
  // Opens the shared tables it needs (SYSCONFIG, the student query, CLASS, COMEN) and the
  // document list of the main module's session, and loads its first document.
  explicit TdmComen(TdmMain& main, QObject* owner = nullptr);
  ~TdmComen() override;

  // The descriptor of the kind, over the main module's tables.
  static TBatchDocDef Definition(TdmMain& main);

  // The document list of the login: every document, or under the class-level switch for a user
  // who is neither supervisor nor service user only his classes' (the user code bound).
  void OpenDocumentList();

  // The semester of a day: 2 on or after the second semester's start, 1 on or after the first's,
  // else null (also when a start date is not set).
  static QVariant SemesterOf(const QDate& day, const QDate& start1, const QDate& start2);
  // "Penggal 1", "Penggal 2", "Sijil" for 1, 2, 4; empty otherwise.
  static QString SemesterText(int semester);

  static constexpr const char* kListSQL = "SELECT CLASS,SMESYEAR,SMESNO FROM StuCome ORDER BY CLASS,SMESYEAR,SMESNO";
  static constexpr const char* kTeacherListSQL =
      "SELECT m.CLASS, m.SMESYEAR, m.SMESNO FROM StuCome m JOIN Class d ON m.Class=d.Code WHERE d.FormTch=:P0 "
      "ORDER BY m.CLASS, m.SMESYEAR, m.SMESNO";

 private:
  TdmMain& main_;
};
