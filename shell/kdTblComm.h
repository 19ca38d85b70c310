#pragma once
// TfrmTblComm, "Comment Maintenance" (form name "frmTblComm"): the comment codes (table COMEN:
// the code, the comment in Chinese script and in Malay) in the code-table grid, rows twice the
// usual height with their texts wrapped; Print opens the Comment Listing.
//
// Below its bar the window has an add-code panel, collapsed in the maintenance window. The
// comment window adds a code on the spot through AddCommentCode, which shows the window with the
// panel open and the bar hidden: "Save" stores a new code and closes, a code already stored is
// reported and handed back as it is, an empty code is reported and closes as a cancel. While the
// code is typed the grid goes to the stored row with exactly that code.
#include <QString>

#include "shell/kdTbl.h"

class QFrame;
class QLineEdit;
class QPushButton;
class TdmMain;

class TfrmTblComm : public TfrmTbl {
  Q_OBJECT
 public:
  explicit TfrmTblComm(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmTblComm() override;

  // Opens the add-code panel (177 pixels high) and hides the bar.
  void ShowAddPanel();
  bool AddPanelShown() const;
  // How the window was closed: Save (true) or otherwise (false).
  bool Saved() const { return saved_; }
  // The code edit's text (trimmed).
  QString Code() const;

  void sBtnPrintClick() override;

 Q_SIGNALS:
  // The window has closed (Saved tells how).
  void Finished();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void btnSaveClick();
  void finish(bool saved);

  // The panel's controls (tests find them by these object names).
  QFrame* pnlAdd = nullptr;
  QLineEdit* edtCode = nullptr;
  QLineEdit* edtCDesc = nullptr;
  QLineEdit* edtMDesc = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  bool saved_ = false;
};

// Shows the comment-code window with its add-code panel modally (a window of the application);
// the code typed when it closed with Save (a new code, or an existing one the user typed), or an
// empty text when it was cancelled.
QString AddCommentCode(TdmMain& main, QWidget* owner = nullptr);
