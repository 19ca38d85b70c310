#pragma once
// TParentFields: the controls of one parent's row (PARENT), built in one place for every window
// that shows or edits a parent, so a parent typed in any of them is the same complete row: the
// particulars beside the photo, and the inner pages "Contact Info.", "Employer Info." and
// "Student Info." (the parent's students). The code fields are the shared lookup controls over
// their code tables with the description beside them; a code the table lacks is refused when the
// control is left ("Code <code> Not Found !").
//
//   parent_ = std::make_unique<TParentFields>(top, pages, TParentFields::Names{"parent", "imgPrt", "grdStu"});
//   ...                                    // in CreateDataModule:
//   BindFields(this, dm->dsStu, {{"parent", dm->dsParent}});
//   parent_->Setup(main);                  // the lists and lookups from the shared code tables
//
// The controls carry object names (tests find them under the container they were built in) and no
// focus tags: the window that holds them says which control an edit starts in.
#include <QString>
#include <QStringList>

class Dataset;
class QTabWidget;
class QWidget;
class TdmMain;
class TLookupCombo;
class TLookupComboDlg;
class TPhotoBox;
namespace qv::widgets {
class DBComboBox;
class DBEdit;
class DBGrid;
}  // namespace qv::widgets

// A list of "Description<TAB>Code" items from a code table, storing the code (its rows in table
// order; the table keeps its position). With `type`, only the rows whose ExType is that type.
void FillCodeList(qv::widgets::DBComboBox* list, Dataset* table, const char* codeField = "Code",
                  const char* descField = "Description", const QString& type = {});

class TParentFields {
 public:
  struct Names {
    const char* source = nullptr;                   // the data source name of BindFields (none: the window's own)
    QString photo = QStringLiteral("imgPhoto");    // the photo box
    QString studentGrid = QStringLiteral("grdStudent");  // the grid of the parent's students
  };
  // Builds the particulars into `top` (a grid layout is set on it) and the three inner pages
  // into `pages`.
  TParentFields(QWidget* top, QTabWidget* pages, const Names& names);

  // The fields each control is bound to, in the order they are built (the 33 columns of PARENT and
  // the four descriptions).
  static QStringList BoundColumns();

  // Fills the lists (Relation, Nationality, Status, Race, Religion) from the shared code tables
  // and points the lookups (Occupation, State, Country, employer's State) at theirs.
  void Setup(TdmMain& main);
  // The particulars and the contact and employer pages take input only while the parent is
  // edited; the students' page only while it is not. The IC only for a new parent.
  void SetEditing(bool editing, bool inserting);

  qv::widgets::DBEdit* edtIcNo;
  qv::widgets::DBEdit* edtName;
  qv::widgets::DBEdit* edtNaCert;
  qv::widgets::DBComboBox* cboRelation;
  qv::widgets::DBComboBox* cboNation;
  qv::widgets::DBComboBox* cboStatus;
  qv::widgets::DBComboBox* cboRace;
  qv::widgets::DBComboBox* cboReligion;
  TLookupComboDlg* cboOccup;
  TLookupCombo* cboState;
  TLookupCombo* cboCountry;
  TLookupCombo* cboEpState;
  TPhotoBox* imgPhoto;
  QWidget* top;
  QTabWidget* pages;
  QWidget* tsContact;
  QWidget* tsEmployer;
  QWidget* tsStudent;
  qv::widgets::DBGrid* grdStudent;
};
