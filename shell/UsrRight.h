#pragma once
// The rights panel shared by the users dialog and "Set User Rights": a dual list of available
// and granted entries (windows or users) with the eight check boxes of the rights mask, and the
// "Set User Rights" dialog TfrmUsrRights for one window.
#include <QDialog>
#include <QList>
#include <QHash>
#include <QMap>
#include <QString>
#include <array>

#include "kdUserDm.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class TDualLst;
class DbConnection;

class TRightsPanel : public QWidget {
  Q_OBJECT
 public:
  TRightsPanel(const QString& sourceCaption, const QString& targetCaption, QWidget* parent = nullptr);

  struct Entry {
    QString Key;   // upper-case form name or user code
    QString Text;  // what the list shows
    QString English = {};  // translated: the dictionary's text for it (empty: Text)
  };
  // All entries go to "available" with mask 0, then the granted ones move over with their masks
  // (granted keys that are not among the entries are listed too when keepUnknown is set).
  void Load(const QList<Entry>& entries, const TRightsMap& granted, bool keepUnknown = false);
  TRightsMap Granted() const;
  void SetEditable(bool on);
  // Moves every granted entry back to available (a supervisor needs none).
  void ClearGranted();

  TDualLst* DualLst = nullptr;
  QGroupBox* grpRights = nullptr;
  std::array<QCheckBox*, 8> chkRights{};
  // The entries' texts are interface texts (the windows' captions): they show in the language
  // of the interface, in its alphabetical order, and follow a change of language.
  void SetTranslated(bool on) { translated_ = on; }

 private:
  void showMask();
  QString shown(const QString& key) const;
  void retranslate();
  bool translated_ = false;
  QHash<QString, Entry> entries_;  // key -> the entry as given
  void boxClicked(int bit, bool on);
  QMap<QString, int> masks_;
  bool silent_ = false;
};

class TfrmUsrRights : public QDialog {
  Q_OBJECT
 public:
  TfrmUsrRights(DbConnection& db, const QString& formName, QWidget* parent = nullptr);
  TRightsPanel* Panel = nullptr;
  QPushButton* btnSave = nullptr;
  QPushButton* btnCancel = nullptr;
  // Writes the granted users in one transaction; on a failure nothing is written, the message
  // "User Rights Not Saved !" is shown (the database's text in its details) and the answer is false.
  bool Save();

 private:
  TdmUser dm_;
  QString formName_;
};

// Set User Rights for one window: supervisors and the service user only.
void ShowSetUserRightsDlg(DbConnection* connection, const QString& formName);
