#pragma once
// TfrmPrt, the window "Parent Maintenance" (form name "frmPrt"): one parent at a time on the
// parent data module, with the parent's children, the photo, the shared lookup edits of the code
// fields, and the change of a parent's IC number. The parent's fields are the shared parent
// controls (TParentFields); tests find them by object name.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "framework/kvDBFrm.h"

class TdmMain;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TdmPrt;
class TParentFields;

class TfrmPrt : public TfrmDB {
  Q_OBJECT
 public:
  explicit TfrmPrt(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmPrt() override;

  TdmPrt* dm = nullptr;

  // Answers the "Change Parent I/C" input box instead of a person (tests); nullopt = Cancel.
  // (The message boxes have one shared hook; input boxes have none yet.)
  static std::function<std::optional<QString>(const QString& prompt)> InputHook;

  // Whether the user may change an IC (supervisor, service user, or the second extra right).
  bool CanChangeIC() const;

 public Q_SLOTS:
  void btnChangeICClick();
  void sBtnPrintClick();

 protected:
  void CreateDataModule() override;
  void SetEditMode(bool editing, DataSetState state) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void RecountTotal();

  TdmMain& main_;
  QPushButton* btnChangeIC;
  QLineEdit* edtTotal;
  QTabWidget* pcDetail;
  // The particulars on the detail page, the contact, employer and children pages in pcDetail.
  std::unique_ptr<TParentFields> parent_;
};
