#pragma once
// TfrmQryDB, the window "Query Database" (form name "frmQryDB"): a statement typed or loaded
// from a file runs against the open school and its rows show in the grid; the statements run
// are kept in the user's history (Previous / Next, Alt+P / Alt+N; Ctrl+E runs); the rows are
// saved as text, TSV, CSV, Excel or XML. Each menu click opens another window. What runs where
// is TdmQryDB's business (shell/kdQryDBDm).
#include <QStringList>
#include <memory>

#include "framework/kvFrm.h"
#include "shell/kdQryDBDm.h"

class QCheckBox;
class QFileDialog;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class TdmMain;
namespace qv::widgets {
class DBGrid;
}

class TfrmQryDB : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmQryDB(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmQryDB() override;

  QToolButton *sBtnOpen = nullptr, *sBtnSave = nullptr, *sBtnPrior = nullptr, *sBtnNext = nullptr,
              *sBtnRun = nullptr;
  QPlainTextEdit* mmSQL = nullptr;
  qv::widgets::DBGrid* grdResult = nullptr;
  QSplitter* splitter = nullptr;
  QPushButton *btnSaveResult = nullptr, *btnClose = nullptr;
  QCheckBox *chkHeader = nullptr, *chkBeginEndTag = nullptr;

  TdmQryDB* Dm() const { return dm_.get(); }
  const TQryHistory& History() const { return history_; }

  // The name filters of the result file types, in order: text, TSV, CSV, Excel, XML.
  static QStringList ResultFilters();

  void sBtnRunClick();
  void sBtnPriorClick();
  void sBtnNextClick();
  void sBtnOpenClick();
  void sBtnSaveClick();
  void btnSaveResultClick();
  // The commands the file dialogs end in.
  void LoadSqlFile(const QString& fileName);
  void SaveSqlFile(const QString& fileName);
  // Writes the result under the chosen name with the extension of the chosen file type ("txt",
  // "tsv", "csv", "xlsx", "xml") in place of its own; answers the file written.
  QString SaveResult(const QString& chosenName, const QString& extension);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  TdmMain& main_;
  std::unique_ptr<TdmQryDB> dm_;
  TQryHistory history_;
  QString historyFile_;
  bool historySaved_ = false;
};
