#pragma once
// TfrmCcBonus, "Edit Co-Curriculum Bonus" (form name "frmCcBonus", Processing > Co-Curriculum >
// Bonus): the current students of one class who belong to a group of all three types (ExC1,
// ExC2 and ExC3 all set; "A00" counts as set) with their bonus (Student.ExBonus). "&Generate"
// lists them, the grid edits the bonus, "&Post" writes every listed bonus in one transaction of
// bound updates (all or none). Closing over edits not posted asks first. A plain window: no
// document module; "Set User Rights" is its window action (F7).
#include <QList>
#include <QString>
#include <functional>

#include "framework/kvFrm.h"

struct TSessionInfo;
class DataSource;
class DbConnection;
class MemDataset;
class QPushButton;
class TdmMain;
class TLookupCombo;
namespace qv::widgets {
class DBGrid;
class DBNavigator;
}  // namespace qv::widgets

class TfrmCcBonus : public Tfrm {
  Q_OBJECT
 public:
  explicit TfrmCcBonus(TdmMain& main, QWidget* owner = nullptr);
  ~TfrmCcBonus() override;

  struct TStudentBonus {
    QString Code, Name, CName, Sex, Class;
    int SeqNo = 0;
    int Bonus = 0;
  };
  // The current students of the class whose three groups are set, by seat.
  static QList<TStudentBonus> Students(DbConnection& db, const QString& cls);
  // Writes the bonuses in one transaction: a failure writes none and passes on. progress(done,
  // row) is told before each row. The login needs the window's right ("Access Denied !").
  static void PostBonuses(DbConnection& db, const TSessionInfo& session, const QList<TStudentBonus>& rows,
                          const std::function<void(int, const TStudentBonus&)>& progress = {});

  TLookupCombo* cboClass = nullptr;
  MemDataset* tblStuCc = nullptr;
  DataSource* dsStuCc = nullptr;
  qv::widgets::DBGrid* grdDetail = nullptr;
  qv::widgets::DBNavigator* DBNavigator2 = nullptr;
  QPushButton* btnGen = nullptr;
  QPushButton* btnPost = nullptr;
  QPushButton* sBtnClose = nullptr;
  // A row was changed since the last Generate or Post.
  bool Changed = false;

  void cboClassChange();
  // False after "Class X Not Found !".
  bool cboClassExit();
  void btnGenClick();
  void btnPostClick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  TdmMain& main_;
};
