#pragma once
// TfrmAbsent, "Attendance Processing" (form name "frmAbsent"): the daily attendance register of a
// class on TdmAbsent. The header (class, its description, the date) above the grid of the class's
// roll on that date: entering the grid of a new register lists every student on roll as "Hadir";
// the mark column offers the marks by their Malay labels and stores their codes. Stored registers
// are browsed with the list navigator, the search dialog and "Search Date" (the register of the
// shown class on the picked date), and edited or deleted by the class's form teacher (under the
// class-level switch). "Initial All Attendance" (shown while SYSCONFIG.ABSINIT = 1; for the
// approval right, bit 5, a supervisor or the service user) creates empty registers for every open
// class up to a date and tells how many it created.
//
// Under the class-level switch a teacher is offered his form classes first, then the classes he
// teaches in. The window does not open while the online absence enquiry database is switched on
// and the school has no code ("School code not define ! "): Open, the registry's maker, checks it
// and connects the remote database before the window is made.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "attendance/kdAbsDm.h"
#include "framework/BatchDocFrm.h"

class QToolButton;
class TdmMain;
namespace qv::widgets {
class DateEdit;
class DBDateEdit;
class DBEdit;
}  // namespace qv::widgets

class TfrmAbsent : public TfrmBatchDoc {
  Q_OBJECT
 public:
  // The school's settings, and its remote database when switched on (a failure to connect
  // throws: Open reports it instead of opening).
  explicit TfrmAbsent(TdmMain& main, QWidget* owner = nullptr);
  TfrmAbsent(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote,
             QWidget* owner = nullptr);
  ~TfrmAbsent() override;

  // The settings of the open school (its code from the settings object).
  static TAbsentConfig SchoolConfig(TdmMain& main);
  // The registry's maker: none, after its message, when the school code is missing or the remote
  // database cannot be reached.
  static QWidget* Open(TdmMain& main, QWidget* owner);

  TdmAbsent* dm = nullptr;

  void SetupDetailGrid() override;
  // "Initial All Attendance": asks the date, confirms, creates, tells the number created.
  void sBtnGenClick();
  // "Search Date": the register of the shown class on the date entered, or "Record Not Found !".
  void dtpDateCloseUp();

  // How the until date is asked (caption, prompt, proposed text; none: cancelled).
  std::function<std::optional<QString>(const QString&, const QString&, const QString&)> InputBox;

 protected:
  TfrmAbsent(TdmMain& main, const TAbsentConfig& config, std::unique_ptr<TAbsentRemote> remote, bool quick,
             QWidget* owner);
  void CreateDataModule() override;
  void LoadDocument() override;
  void SetEditMode(bool editing, DataSetState state) override;
  void DBNavigator1Click(qv::widgets::NavBtn b) override;
  // Only the class's form teacher (under the class-level switch) takes its register.
  bool EntryRefused() override;
  // The date is entered after the class: "Please select class first !" when it is still empty.
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool MayInitialAll() const;
  // The class box of the quick window (a typed class); the drop-down list cboClass otherwise.
  qv::widgets::DBEdit* edtClass = nullptr;
  TdmMain& main_;
  TAbsentConfig config_;

 private:
  void build(bool quick);

  std::unique_ptr<TAbsentRemote> remote_;
  bool quick_ = false;
  QToolButton* sBtnGen = nullptr;
  qv::widgets::DateEdit* dtpDate = nullptr;
  qv::widgets::DBEdit* edtCDesc = nullptr;
  qv::widgets::DBDateEdit* dtpAbsDate = nullptr;
};
