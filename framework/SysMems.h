#pragma once
// TSysMem: the run-time settings of the program and the state of the current login. The start-up
// code creates it first of all and keeps it in the global SysMem for the whole run.
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "framework/Session.h"

// The school profile from table Company, in this order.
struct TCompanyInfo {
  QString Name, NameC, Address1, Address2, Address3, Address4, Poscod, State, Tel, Tel2, Fax,
      ROC_No, Website, Email;
};

// Dates show and parse as "dd/mm/yyyy" everywhere in the program.
inline const QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
inline const QString ShortDateTimeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");
inline constexpr QChar DateSeparator = u'/';

class QDialog;

class TSysMem : public QObject {
  Q_OBJECT
 public:
  // Asks the user for the default data folder; given the current one, answers the chosen one.
  using FolderChooser = std::function<QString(const QString& current)>;

  // Builds the object, computes the file names, fixes the date format and loads the settings.
  // The chooser replaces the dialog where no screen may be shown (tests).
  explicit TSysMem(QObject* owner = nullptr, FolderChooser chooser = {});
  ~TSysMem() override;  // saves the registry values

  void LoadSettings();
  void SaveSettings();

  // The current login and school as the data modules see them (TdmMain::Session).
  TSessionInfo Session() const;

  // The current login.
  QDate WorkDate;
  // The work date chosen at the login, or the computer's date where none was chosen.
  QDate Today() const { return WorkDate.isValid() ? WorkDate : QDate::currentDate(); }
  QString UserCode;
  bool ServiceUser = false;
  bool Supervisor = false;
  // Where the settings live.
  QString IniFileName;
  QString RegistryKey;
  int FontSize = 8;
  // The open school.
  QString DataPath;
  QString Server;  // "", a host, or a host with "/" and a port
  QString LockFolder;
  QString CompanyName;
  // The default data folder (the drive of old).
  QString DefaultDrive;
  TCompanyInfo CompanyInfo;
  std::array<QString, 4> ExtraFormRights;  // captions of the extra per-form rights 1..4
  QString ReportFont = QStringLiteral("Arial");
  int ReportFontSize = 9;
  QString IBVersion;
  int LoginMode = 0;

 private:
  FolderChooser chooser_;
};

// The one settings object of the run (owned by the application object).
extern TSysMem* SysMem;

// The program's arguments without the program name; set by main() (tests may set them).
void SetProgramArguments(const QStringList& args);
QStringList ProgramArguments();
// The first program argument is "-C" (maintenance) / "-A" (quick attendance), any case.
bool HasSwitchC();
bool HasSwitchA();

// The modal "Set Default Drive" dialog: on Linux it chooses the folder where the school
// databases are kept. Returns the folder selected when it closes, however it was closed.
QString SelectDefaultDrive(const QString& currentDrive);
// Its window ("Set Default Drive"), not shown yet, its folder edit showing start.
QDialog* NewDefaultDriveDialog(const QString& start);

// The database administrator password kept in ini [Default] SYSDBA, in its scrambled form (32
// characters, more for a password over 16). The ini file is owner-only; the password is never
// logged or shown.
QString ScramblePassword(const QString& password);
QString UnscramblePassword(const QString& stored);
