#pragma once
// TdmClass, the class document: one CLASS row (code, description, teachers, monitors, session,
// position, status) with its CLASSD rows (one per subject taught, with its subject teacher), on
// the framework's batch document. What the class differs in: the link's key is the subject (no
// item numbers), a class may be stored without subjects, the subject rows are generated from the
// standard's subjects (STDSUBJ), and there is no class-rights check. The standard (CLASSSTD) is the
// first character of the code on every post; a new code takes the next position of its standard.
#include "framework/kvBatchDoc.h"

class SqlTable;
class TdmMain;

class TdmClass : public TdmBatchDoc {
  Q_OBJECT
 public:
  // Made on the open school's main data module: its connection, its session (the document list of
  // a form teacher under the class check is cut to his own classes) and its shared CLASS and
  // CLASSD tables, re-read after each post or delete.
  explicit TdmClass(TdmMain& main, QObject* owner = nullptr);

  static TBatchDocDef Definition();

  // The position a new class of this code's standard takes: one past the highest stored (1 when
  // the standard has none).
  int NextClassPos(const QString& code) const;
  // Whether a student row (current or former) names the class.
  bool ClassInUse(const QString& code) const;
  // The class's students not yet left school (the monitor choices), opened for this code.
  void OpenClassStudents(const QString& code);

  // Every class, for the fast-edit grid of teachers and monitors: rows are written straight to
  // CLASS (none of the document's rules), with the form teacher's and the monitors' names
  // (TchName, StuName, StuName2) looked up in the main module's serving teachers and current
  // students. Each scroll opens the scrolled class's students in sqlStu. Closed until the
  // fast-edit window opens it.
  SqlTable* tblClass = nullptr;
  DataSource* dsClass = nullptr;

 private:
  void refreshMain();
  TdmMain& main_;
};
