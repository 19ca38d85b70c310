#pragma once
// TrepRepCrd, the report window "Report Card" (form name "repRepCrd"): the report cards of a
// semester for a class and student range or for picked students, one layout per semester and
// standard ("REPORT CARD S<period> D<standard>", else the factory "*REPORT CARD S<period>"),
// each card followed by the student's honours marked for the report card. Pipelines: plMaster
// (the cards), plSubject (each card's subjects, linked by CODE) and plDetail (the honours of
// the card, from the honours marked for the report card read once per printing). Preview and Print
// build the cards a class at a time as the report walks them (TRepCrdParts), so that a print to a
// file or the printer holds one class's cards whatever the selection. Printing also writes the
// yearly grades of MA01 and MA04 (semester 2, standards 4-6) into the student records, once the
// cards are built.
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

#include "framework/kvRBRep.h"
#include "results/RepCrdData.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QDateEdit;
class QSpinBox;
class SqlQuery;
class TCodeCombo;
class TCodeRange;
class TdmMain;
class TfrmWaitDlg;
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
  // Checks the criteria and prepares the cards to be built a class at a time (TRepCrdParts) as
  // the report walks them: tblMaster and tblSubject then hold the part being printed. True when
  // there is something to print.
  bool PrepareParts(int partSize = kRepCrdPartSize);
  // Once the report was printed or previewed: the parts not walked are built for their yearly
  // grades, which are written unless a part failed. The parts stay until the next print: the
  // report walked again builds them again.
  void FinishParts();
  // Preview and Print: the cards a part at a time, then FinishParts.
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
  QLabel* lblStored = nullptr;  // said while the cards print the stored results
  MemDataset *tblMaster = nullptr, *tblSubject = nullptr;
  bool checkCriteria(TStudentSelection& sel, TRepCrdOptions& o);
  void setReportVariables(const TRepCrdOptions& o);
  bool nextPart();
  void loadHonours();
  std::unique_ptr<TRepCrdParts> parts_;
  bool partFailed_ = false;
  std::unique_ptr<TfrmWaitDlg> partWait_;  // the wait window while parts are built
  SqlQuery* sqlDetail = nullptr;
  QHash<QString, QVector<QVector<QVariant>>> honours_;  // by student ID, in item order
  QVector<QVector<QVariant>> cardHonours_;               // those of the card being printed
  int honourRow_ = -1;
  std::unique_ptr<qv::report::DatasetPipeline> plMaster_, plSubject_;
  std::unique_ptr<qv::report::CallbackPipeline> plDetail_;
};
