#pragma once
// TfrmWebMark, the modal dialog "Import Web Mark" (form name "frmWebMark", Tools menu): fetches the
// mark sheets of a test, or the height and weight or comment sheets of a semester, of a class
// range and year from the remote results database (TWebMarkImport). The remote database is opened
// when the dialog is made and closed when it closes; without a school code the dialog says
// "School code not define ! " and closes; when the connection fails its message is shown and the
// import buttons stay disabled. Each import ends with the rows stored and the list of the remote
// rows it refused.
#include <QDialog>
#include <memory>

#include "exchange/WebMarkData.h"

class QLabel;
class QPushButton;
class QSpinBox;
class TCodeRange;
class TdmMain;
class TRemoteResultsDb;

class TfrmWebMark : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmWebMark(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmWebMark() override;

  TWebImportCriteria Criteria() const;
  TRemoteResultsDb* Remote() const { return remote_.get(); }

  void btnImpMarkClick();
  void btnImpGrowClick();
  void btnCommentClick();

  QPushButton *btnImpMark = nullptr, *btnImpGrow = nullptr, *btnComment = nullptr, *btnClose = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void openRemote();
  void importSheets(TWebSheetKind kind);
  static QString Summary(const QString& what, const TWebImportResult& r);
  TdmMain& main_;
  TCodeRange* rngClass = nullptr;
  QSpinBox *spnYear = nullptr, *spnTest = nullptr;
  std::unique_ptr<TRemoteResultsDb> remote_;
  bool refused_ = false;
};
