#pragma once
// The pieces the class sheets (marks, head count, reading) share. Windows: a spin box bound to a
// whole-number field, the read-only names shown beside a code, and the class / subject / year rows
// of a sheet kept per class and subject. Their data modules share framework/ClassSheetDm.
#include <QSpinBox>
#include <QString>

#include "platform/widgets/DataLink.h"

class QGridLayout;
class QWidget;
class TLookupComboDlg;
namespace qv::widgets {
class DBComboBox;
class DBEdit;
}  // namespace qv::widgets

// Sets a control's object name and hands it back.
template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A read-only edit bound to a field, out of the focus chain (tag 99).
qv::widgets::DBEdit* ShownOnly(QWidget* parent, const char* field, const char* name);

// A whole number of a range, bound to its field (the range's low end while the field is null).
class TBoundSpin : public QSpinBox, public qv::widgets::DataAware {
 public:
  TBoundSpin(int low, int high, QWidget* parent);
  qv::widgets::FieldLink& Link() override { return *link_; }

 private:
  qv::widgets::FieldLink* link_;
  bool loading_ = false;
};

// The header of a sheet of a class in a subject for a year, on a grid in the panel: the class
// with its description (row 0), the subject lookup with its names (row 1), the year (row 2,
// column 2 left free). The subject lookup's code and Chinese-name columns take the widths given.
struct TSubjectSheetHeader {
  TSubjectSheetHeader(QWidget* panel, int codeWidth, int cdescWidth);
  // A caption in the grid, its buddy the control it names.
  void Label(const QString& caption, QWidget* buddy, int row, int col);

  QWidget* Panel;
  QGridLayout* Grid;
  qv::widgets::DBComboBox* Class;
  qv::widgets::DBEdit* ClassDesc;
  TLookupComboDlg* Subject;
  qv::widgets::DBEdit *SubjName, *SubjCName, *TestYear;
};
