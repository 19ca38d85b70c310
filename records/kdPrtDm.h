#pragma once
// TdmPrt: the data module of the parent and guardian register (table PARENT, keyed by the
// identity-card number ICNO). Holds the parent table with its field rules, the parent's children,
// the search list, the where-used check before a delete, and the change (or merge) of a parent's
// IC number everywhere.
//
// The module works on the main module's connection and lookup tables and lives as long as its
// window. A refused value or delete throws EQuorvelError with the message the window shows; a
// save or delete is one transaction (the where-used check runs inside the delete's).
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "framework/DataModule.h"
#include "framework/LoggedTable.h"
#include "framework/WhereUsed.h"
#include "platform/data/DataSource.h"
#include "platform/data/SqlDataset.h"

class TdmMain;

class TdmPrt : public TDataModule {
  Q_OBJECT
 public:
  // Opens the shared code tables and parent query it needs and the parent table (the main module
  // must be connected).
  explicit TdmPrt(TdmMain& main, QObject* owner = nullptr);
  ~TdmPrt() override;

  TLoggedTable* tblParent;  // PARENT by ICNO (Tag 1: opened with the module); not audited
  DataSource* dsParent;
  SqlQuery* sqlStu;      // the current parent's children, as father, mother or guardian
  SqlQuery* sqlLookup;   // the search list: Code (the IC), Name, CName
  TProgressFn OnProgress;  // told how far the where-used scan before a delete has got

  // The relation code as the parent form shows it ("F" -> "Bapa", ... anything else "Lain-lain").
  static QString RelationText(const QString& code);
  // What every window that keeps parents shows of a PARENT table beyond its columns, defined in
  // one place (before the table opens): the descriptions of the occupation, the home and
  // employer's states and the country (OccupDesc, StateDesc, EPStateDesc, CountryDesc), and the
  // income shown as money, "1,234.50".
  static void DefineParentDisplay(Dataset& parent, TdmMain& main);
  // A parent's occupation in words, as the parent and student reports print it: his own
  // description (OCCUPLD), else the description `describe` gives of his occupation code (OCCUP).
  // Blanks around either are not words: a description of blanks leaves the code's.
  static QString OccupationText(const QVariant& ownText, const QVariant& code,
                                const std::function<QString(const QString& code)>& describe);

  enum class TIcChange { Unchanged, Renamed, Merged };
  // Changes the IC number of the current parent to newIc everywhere, in one transaction: when a
  // parent with the new number exists the current row is deleted (the two merge), else the row is
  // renamed (an old number of at most 10 characters is kept in OLDIC); then every student's
  // guardian, father and mother references follow. The new number is checked as an insert checks
  // it (not blank, no blank inside, not longer than the column); a refused number throws
  // EQuorvelError with its message. Any database error rolls everything back and is thrown.
  TIcChange ChangeParentIC(const QString& newIc);

  // The number of parent rows.
  int ParentCount() const;

 Q_SIGNALS:
  // A parent row was stored, deleted or renumbered: counts shown of the register are stale.
  void RowsChanged();

 private:
  void tblPrtCODEValidate(Field& f);
  void CheckForBlank(Field& f);
  void tblParentBeforePost(Dataset& ds);
  void tblParentAfterPost(Dataset& ds);
  void tblPrtBeforeDelete(const Dataset::Record& row);
  void dsParentStateChange();
  void ValidIcText(const QString& ic, const QString& label) const;
  void RefreshMainParents();

  TdmMain& main_;
};
