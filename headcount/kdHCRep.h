#pragma once
// TrepHCRep, the criteria of the head-count report windows on the report criteria frame: the
// class range (preset to the lowest and highest class from 1A to 6Z), the subject range (the UPSR
// subjects), the test year (the work date's) and the order ("Class", "Standard"; none until the
// window shows, then "Class"). The report key is the caption, " - By " and the order. Preview and
// Print check the class range, then the subject range, run the report's builder behind the wait
// window, name the standards left out for want of settings, and set the report variables Rep_Order,
// Range_Class, Range_Subject and Range_Test.
#include "framework/RepCrit.h"

class QSpinBox;
class MemDataset;

struct THCRepCriteria {
  QString FromClass, ToClass, FromSubject, ToSubject, Order;
  QString FromCode, ToCode;  // the student code range, where the window has one
  int Year = 0;
};

struct THCountCriteria;
// The class and subject ranges, year and order of the criteria, as the head-count builders take them.
THCountCriteria CountCriteria(const THCRepCriteria& c);

// What sets a head-count window's criteria apart: the report key, the "Student ID" range and the
// order chosen when the window shows.
struct THCRepOptions {
  TRepKeyPolicy Keys = TRepKeyPolicy::ByOrder;
  bool StudentRange = false;
  int OrderAtShow = 0;  // "Class"
};

class TrepHCRep : public TrepCrit {
  Q_OBJECT
 public:
  // keys: ByOrder (the caption, " - By " and the order) or Base (the form name and the caption).
  TrepHCRep(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner = nullptr,
            TRepKeyPolicy keys = TRepKeyPolicy::ByOrder);
  TrepHCRep(TdmMain& main, const QString& formName, const QString& caption, QWidget* owner, const THCRepOptions& options);
  ~TrepHCRep() override;

  QSpinBox* spnFromYear = nullptr;
  THCRepCriteria Criteria() const;
  // Checks, builds; true when there is something to print (after the messages).
  bool PrepareReport();
  void btnPrintClick(QAbstractButton* sender) override;
  // Narrows the class and subject ranges to one class and subject of a year (a sheet's).
  void PresetSheet(const QString& cls, const QString& subject, int year);
  // The message naming the standards a report left out.
  static QString MissingMessage(const QStringList& standards);

 protected:
  // The report's builder: fills its work tables; answers the standards left out.
  virtual QStringList BuildHeadCount(const THCRepCriteria& c) = 0;
  virtual MemDataset* MasterTable() const = 0;
  // The range variables after a build: Range_Class, Range_Subject and Range_Test.
  virtual void SetRangeVariables(const THCRepCriteria& c);
  // Hides the criteria grid's cells of a row from column fromCol on (a control and its label).
  void HideCriteriaRow(int row, int fromCol = 0);
  // A window of one subject: hides the end of the subject range, which then follows its start,
  // so any subject chosen is a valid range of one.
  void OneSubject();
  // The criteria grid's row of a control.
  int CriteriaRowOf(QWidget* control);
  void BuildReportData(SqlQuery&) final {}
};
