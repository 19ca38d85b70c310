#pragma once
// TdmTch: the staff register (table TEACHER) and every rule a change of a teacher must pass:
// field checks with their messages, the new-row defaults, the trimmed key, the where-used check
// before a delete, the teacher's login account, the audit trail and the portal hand-over.
//
// The module works on the main module's connection and lookup tables and lives as long as its
// window. The settings (the portal switch) are a snapshot taken when it starts.
//
// Login accounts: a new teacher gets a Users row under his code with no usable password (a
// supervisor sets one before the account is used). The account is made once, when the teacher
// row is first stored; later saves never make it again, so an account a supervisor removed stays
// removed. Deleting the teacher removes his account and its rights rows.
//
// A save is one transaction with its audit row and, for a new teacher, his login account; a
// delete is one transaction with the account, its rights rows and the audit row. The portal is
// told after the commit, so a save or delete that fails tells it nothing.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/DataModule.h"
#include "framework/LoggedTable.h"
#include "framework/PortalExport.h"
#include "framework/SysSettings.h"
#include "framework/WhereUsed.h"

class DataSource;
class Dataset;
class DbConnection;
class Field;
class SqlQuery;
class SqlTable;
class TTrxLog;
class TdmMain;


class TdmTch : public TDataModule {
  Q_OBJECT
 public:
  // Opens the shared tables it needs and the teacher table (the main module must be connected).
  explicit TdmTch(TdmMain& main, QObject* owner = nullptr);
  TdmTch(TdmMain& main, const TSysSettings& settings, QObject* owner = nullptr);
  ~TdmTch() override;
  const TSysSettings& Settings() const { return settings_; }

  TLoggedTable* tblTch = nullptr;   // TEACHER by NAME
  DataSource* dsTch = nullptr;
  SqlQuery* sqlLookup = nullptr;    // the search list
  SqlQuery* sqlSort = nullptr;      // scratch query (the teacher count)
  SqlQuery* sqlClass = nullptr;     // classes and subjects taught (sCode)
  SqlQuery* sqlLibrary = nullptr;   // open loans and unpaid fines (sCode)
  TTrxLog* TrxLog = nullptr;     // the audit trail of edits and deletes
  TProgressFn OnProgress;        // told how far the where-used scan before a delete has got


  // Shows only the teacher of this code (empty: every row; the filter is then off).
  void SetCodeFilter(const QString& code);
  QString CodeFilter() const { return codeFilter_; }

  // "<data path>/Image/<code>.jpg": the photo of a teacher in the open school's data folder
  // (the session's DataPath), or in the given one.
  QString PhotoFileName(const QString& code) const;
  static QString PhotoFileName(const QString& dataPath, const QString& code);

  // The texts remembered when editing began (NAME, TEL, TCHTYPE).
  QString OldName() const { return oldName_; }
  QString OldTel() const { return oldTel_; }
  QString OldType() const { return oldType_; }

 Q_SIGNALS:
  // A teacher row was stored or deleted: counts shown of the register are stale.
  void RowsChanged();

 private:
  void DataModuleCreate();
  void DataModuleDestroy();
  void dsTchStateChange();
  void tblTchNewRecord();
  void tblTchBeforeEdit();
  void tblTchAfterEdit();
  void tblTchBeforePost();
  void tblTchAfterPost();
  void tblTchAfterCancel();
  void tblTchBeforeDelete();
  void tblTchAfterDelete();
  void tblTchCODEValidate(Field& f);
  void tblTchBDATEValidate(Field& f);
  void tblTchQDATEValidate(Field& f);
  bool PortalEnabled() const;
  void SendToPortal(const QString& code, bool del);

  TdmMain& main_;
  TSysSettings settings_;
  QString oldName_, oldTel_, oldType_;
  QString codeFilter_;
  bool posting_insert_ = false;
  QString deletedCode_;
  std::function<void()> deletionUpload_;  // the portal's record of the row being deleted
};
