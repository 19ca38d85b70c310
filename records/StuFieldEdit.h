#pragma once
// TfrmStuFieldEdit: the window shape the student fast edits share ("Edit Student Next Year
// Class", "Edit Co-Curriculum Grade", "Edit Student UPSR"): a bar with the window's criterion,
// "&Generate", "&Post" and Close over a grid of its TdmStuFieldEdit. Generate loads the students
// of the criterion (dropping unposted changes); Post (enabled once rows are loaded, for a user
// with the window's edit right) writes the changed rows behind the progress window and names
// the rows someone else changed meanwhile; changing the criterion empties the grid; closing over
// unposted changes asks first. "Set User Rights" is the window's action (F7).
#include <QString>
#include <QVariantList>

#include "framework/kvFrm.h"
#include "platform/widgets/DBGrid.h"
#include "records/StuFieldEditDm.h"

class QHBoxLayout;
class QPushButton;
class TdmMain;

class TfrmStuFieldEdit : public Tfrm {
  Q_OBJECT
 public:
  ~TfrmStuFieldEdit() override;

  TdmStuFieldEdit* DataModule() const { return dm_; }
  TdmMain& Main() const { return main_; }

  QPushButton* btnGen;
  QPushButton* btnPost;
  QPushButton* sBtnClose;
  qv::widgets::DBGrid* grdEdit;

 public Q_SLOTS:
  void btnGenClick();
  void btnPostClick();
  // The criterion changed: the grid is emptied.
  void CriterionChanged();

 protected:
  TfrmStuFieldEdit(TdmMain& main, const QString& formName, const QString& caption, const QString& postCaption,
                   const QString& keyField, const QList<TStuEditColumn>& columns, QWidget* owner);
  // The grid's columns, the first `fixed` of them not editable.
  void SetGridColumns(const QList<qv::widgets::DBGrid::Column>& columns, int fixed);
  // The criterion's place in the bar (before the buttons).
  QHBoxLayout* CriteriaBar() const { return bar_; }
  // The query of Generate and its values; false (after a message) to load nothing.
  virtual bool GenerateQuery(QString& sql, QVariantList& params) = 0;
  // After a post that wrote the rows (and told the refused ones): what the window has to add.
  virtual void Posted() {}

  void closeEvent(QCloseEvent* e) override;

 private:
  void updateButtons();
  TdmMain& main_;
  TdmStuFieldEdit* dm_;
  QString postCaption_;
  QHBoxLayout* bar_;
};
