#pragma once
// TfrmUpdID, the common window of the ID changes (TfrmUpdStuID, TfrmUpdTchID): "From" (the
// current code) and "To" (the new code), both upper case, a note on what the change does, Start
// and Close. Start checks the codes against the current people ("Record not exist", "Record
// already exist"), asks, and runs the change of its data module behind the progress window; after
// a change the edits are emptied for the next one. A failed change says "Update Process Error !
// Please check your data." and then the error itself, and keeps the typed codes.
#include <QString>
#include <functional>
#include <memory>

#include "framework/kvFrm.h"
#include "shell/UpdIDDm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmUpdID : public Tfrm {
  Q_OBJECT
 public:
  ~TfrmUpdID() override;

  QLineEdit* edtFrom = nullptr;
  QLineEdit* edtTo = nullptr;
  QPlainTextEdit* memNote = nullptr;
  QPushButton* btnStart = nullptr;
  QPushButton* btnClose = nullptr;

  TdmUpdID* Module() const { return dm_.get(); }

  void btnStartClick();

 protected:
  using TChange = std::function<TIdChangeResult(const QString& oldId, const QString& newId)>;
  // person: "Student" or "Teacher", as the window's texts name him.
  TfrmUpdID(const QString& name, const QString& person, QWidget* owner);
  // Called once by the descendant's constructor: the data module and how it changes a code.
  void SetModule(std::unique_ptr<TdmUpdID> dm, TChange change);

 private:
  QString person_;
  std::unique_ptr<TdmUpdID> dm_;
  TChange change_;
};
