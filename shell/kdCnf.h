#pragma once
// TfrmCnf "System Configuration": the SYSCONFIG row (TdmCnf), the comm key beside each clock's
// address (ClockKeys.h; saved with the row) and the main window's background picture (registry
// values BackGroundImage and BackGroundImageStyle).
#include <QDialog>
#include <QHash>
#include <memory>

#include "kdCnfDm.h"

class QComboBox;
class QLineEdit;
class QButtonGroup;
class QTabWidget;
class QPushButton;

class TfrmCnf : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCnf(DbConnection& db, QWidget* parent = nullptr);
  ~TfrmCnf() override;

  TdmCnf* dmCnf() const { return dm_.get(); }
  QTabWidget* pgc = nullptr;
  QComboBox* cboBgImg = nullptr;
  QButtonGroup* rgStyle = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* sBtnSetRights = nullptr;
  QWidget* Control(const QString& field) const { return controls_.value(field.toUpper()); }
  // The comm key edit beside a clock's address field ("BCIPADDRS2").
  QLineEdit* KeyEdit(const QString& field) const { return keys_.value(field.toUpper()); }

  void btnSaveClick();
  void btnCancelClick();
  void cboBgImgCustomDlg();

 public Q_SLOTS:
  // A window command (1025: "Set User Rights" for this window).
  void SystemCommand(int id);

 protected:
  void done(int r) override;

 private:
  bool closeQuery(bool withOk);
  bool checkKeys();
  void saveKeys();
  void showValues();
  void writeRegistry();
  std::unique_ptr<TdmCnf> dm_;
  QHash<QString, QWidget*> controls_;
  QHash<QString, QLineEdit*> keys_;
  bool loading_ = false;
};

// The registry values of the background picture.
struct TBackground {
  QString Image;  // file name; "" for none
  int Style = 0;  // 0 normal, 1 centre, 2 stretch, 3 tile, 4 proportional
  static TBackground Read();  // the missing name defaults to "background.jpg"
};
