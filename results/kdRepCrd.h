#pragma once
// TrepRepCrd, the report window "Report Card" (form name "repRepCrd"): the report cards of a
// semester for a class and student range or for picked students, one layout per semester and
// standard ("REPORT CARD S<period> D<standard>", else the factory "*REPORT CARD S<period>"),
// each card followed by the student's honours marked for the report card. Pipelines: plMaster
// (the cards), plSubject (each card's subjects, linked by CODE) and plDetail (the honours of
// the card, from the honours marked for the report card read once per printing). Printing also writes
// the yearly grades of MA01 and MA04 (semester 2, standards 4-6) into the student records, once
// the cards are built.
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

#include "framework/kvRBRep.h"
#include "results/RepCrdData.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class SqlQuery;
class TCodeCombo;
class TCodeRange;
class TdmMain;
namespace qv::report {
class CallbackPipeline;
class DatasetPipeline;
}

class TrepRepCrd : public TrepRbRep {
  Q_OBJECT
 public:
  explicit TrepRepCrd(TdmMain& main, QWidget* owner = nullptr);
  ~TrepRepCrd() override;

  MemDataset* Master() const { return tblMaster; }
  MemDataset* Subjects() const { return tblSubject; }
  // Every honour marked for the report card, read by PrepareData.
  SqlQuery* Honours() const { return sqlDetail; }
  // "REPORT CARD S<period> D<first character of the From class>".
  QString LayoutKey() const;
  // Checks the criteria and builds the cards; true when there is something to print.
  bool PrepareData();
  void btnPrintClick(QAbstractButton* sender) override;

 private:
  void cboPeriodChange();
  void cboFromClassExit();
  void chkMultiSelClick();
  void selectLayout();
  TdmMain& main_;
  TCodeRange *rngClass = nullptr, *rngCode = nullptr;
  QComboBox *cboStatus = nullptr, *cboPeriod = nullptr;
  QSpinBox* spnYear = nullptr;
  QDateEdit* dtpPrintDate = nullptr;
  QCheckBox *chkMultiSel = nullptr, *chkCalc = nullptr, *chkGrade = nullptr;
  MemDataset *tblMaster = nullptr, *tblSubject = nullptr;
  void loadHonours();
  SqlQuery* sqlDetail = nullptr;
  QHash<QString, QVector<QVector<QVariant>>> honours_;  // by student ID, in item order
  QVector<QVector<QVariant>> cardHonours_;               // those of the card being printed
  int honourRow_ = -1;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plSubject_;
  std::unique_ptr<qv::report::CallbackPipeline> plDetail_;
};
