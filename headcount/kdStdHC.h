#pragma once
// TfrmStdHC, "Head Count Maintenance" (form name "frmStdHC", modal): the head-count settings of
// the standard chosen in its combo, on its own TdmStdSub, in four tabs:
//   - "TOV, ATI": where the starting mark comes from ("Last Year", "Test No.", "Use Current Year",
//     "Allow Edit") and the four tracked tests;
//   - "UPSR (Best Year)": per paper the best year's counts of grades A..E and their total (shown
//     only, kept by the data module);
//   - "ETR %": per paper the school subject it maps to and the increase rate;
//   - "ETR % (Advance)": per paper the subject and the advance rates, with the starting rates
//     report (5) last wrote (shown only).
// Only the tab active while the row is edited can be typed into. "Generate ALL" copies the
// standard's settings to the standards above it; "Set User Rights" (button, F7, context menu).
#include <QList>

#include "framework/RecordFrm.h"

class QComboBox;
class QTabWidget;
class QToolButton;
class TdmMain;
class TdmStdSub;

class TfrmStdHC : public TfrmRecord {
  Q_OBJECT
 public:
  explicit TfrmStdHC(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmStdHC() override;

  TdmStdSub* DataModule() const { return dm_; }
  DbConnection* Connection() const override;

  // The labels of a paper on the settings tabs: its group ("Bahasa Malaysia" ...) and row
  // ("Comprehension", "Composition"; empty for Maths and Science).
  static QString PaperGroup(const QString& paper);
  static QString PaperRow(const QString& paper);
  // The order of the paper rows of the "UPSR (Best Year)" and "ETR % (Advance)" tabs.
  static QStringList PaperRows() { return {"B2", "B1", "C2", "C1", "E", "E1", "M", "S"}; }

 public Q_SLOTS:
  void cboStdChange();
  void PageControl1Change(int page);
  void sBtnGenClick();

 private:
  void fdsMasterStateChange();
  void SetPageEditMode(bool editing);

  TdmMain& main_;
  TdmStdSub* dm_ = nullptr;
  QComboBox* cboStd = nullptr;
  QToolButton* sBtnGen = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QList<QWidget*> pages_;
};
