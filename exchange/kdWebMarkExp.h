#pragma once
// TfrmWebMarkExp, the modal dialog "Export Master File to Web Server" (form name "frmWebMarkExp",
// Tools > Export Web Mark): sends the chosen master data ("School", "Student", "Class", "Subject",
// "TestFile", "Coment", "User" or "All") to the remote results database (TWebMarkExport), and
// erases the remote sheets of past years ("Delete Last Year"). "All" and the erase are confirmed
// first. The remote database is opened as for the import dialog.
#include <QDialog>
#include <memory>

class QButtonGroup;
class QPushButton;
class TCodeRange;
class TdmMain;
class TRemoteResultsDb;

class TfrmWebMarkExp : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmWebMarkExp(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmWebMarkExp() override;

  TRemoteResultsDb* Remote() const { return remote_.get(); }
  // The chosen item: 0 School .. 6 User, 7 All.
  int Selected() const;
  void SetSelected(int item);

  void btnExportClick();
  void btnEraseClick();

  QPushButton *btnExport = nullptr, *btnErase = nullptr, *btnClose = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void openRemote();
  TdmMain& main_;
  QButtonGroup* rgrpSelect = nullptr;
  TCodeRange* rngClass = nullptr;
  std::unique_ptr<TRemoteResultsDb> remote_;
  bool refused_ = false;
};
