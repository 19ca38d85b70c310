#pragma once
// TStuFieldRows: the labelled data-aware controls of a pupil's record (the former students'
// window, the intake window) built from tables of definitions: one row per field with its
// caption, kind (edit with a picture, date, number, code list, fixed list, code lookup with its
// description, check box, memo) and object name, and, once the main data module's code tables
// are open, every code list filled and every lookup pointed at its table by the field it edits.
//
//   TStuFieldRows rows;
//   rows.Page(pages, "Contact Info.", {{"Address", "HADDR1", TRowKind::Edit, "*!"}, ...});
//   ...                                 // in CreateDataModule, after BindFields:
//   rows.Setup(main);
#include <QList>
#include <QString>

class QFormLayout;
class QTabWidget;
class QWidget;
class TdmMain;
class TLookupComboDlg;
namespace qv::widgets {
class DBComboBox;
}

enum class TRowKind { Edit, ReadOnly, Date, Number, List, Fixed, Lookup, LookupDlg, Check, Memo };

struct TFieldRow {
  const char* caption;
  const char* field;
  TRowKind kind = TRowKind::Edit;
  // Edit: the picture mask; Fixed: the items as "Text=Code;Text=Code"; Lookup: the description
  // field shown beside the code (none: the code alone).
  const char* extra = nullptr;
  int maxLength = 0;
};

class TStuFieldRows {
 public:
  // Adds the rows to a form layout; answers the control of the last row.
  QWidget* Add(QFormLayout* form, const QList<TFieldRow>& rows);
  // A page of `pages` whose rows scroll when the window is low; `tag` is the page's tag (99: the
  // page stays usable while browsing).
  QWidget* Page(QTabWidget* pages, const QString& caption, const QList<TFieldRow>& rows, int tag = 0);
  // Fills the code lists from the shared code tables and points every lookup at its table
  // ("Code <code> Not Found !" when a code the table lacks is left in it).
  void Setup(TdmMain& main);

  QList<qv::widgets::DBComboBox*> lists;
  QList<TLookupComboDlg*> lookups;
};
