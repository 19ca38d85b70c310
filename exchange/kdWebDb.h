#pragma once
// The remote results database: one Firebird database per school, named by the school code
// (<folder>/<code>.fdb), on a server reached over TCP (or, with no server set, a file the embedded
// engine opens). The web mark import and export open it through TRemoteResultsDb, a connection of
// its own beside the school's.
//
// Where it is comes from the installation settings, section [Remote Results] of quorvel.ini
// (a file only its owner reads): Server, Port, Folder, User and Password. Nothing has a default.
// Password holds the scrambled text ScramblePassword makes, as [Default] SYSDBA does (blanks
// around it dropped); Read hands back the clear password, which is never shown,
// logged or put in a message. Left out of the settings, the password of a server account is asked
// for each time the import or export window opens.
#include <QString>
#include <memory>

class DbConnection;
class QWidget;

struct TRemoteResultsSettings {
  QString Server;  // empty: the embedded engine (a local folder)
  int Port = -1;   // -1: the server's default port
  QString Folder;
  QString User;
  QString Password;  // in clear once read

  // Reads [Remote Results], unscrambling the password.
  static TRemoteResultsSettings Read();
  // Read, and for a server account whose password is not kept in the settings, the password
  // asked of the user (masked, never stored); an empty or cancelled answer leaves it empty.
  static TRemoteResultsSettings ReadAsking(QWidget* parent);
  // The connection string of a school's database: "[server[/port]:]folder/<code>.fdb".
  QString DatabaseName(const QString& schoolCode) const;
};

// Refuses a school code the remote database cannot be named by: "School code not define ! " when
// it is empty (after the blanks around it are removed), a message naming it when it holds other
// than letters, digits, "-" and "_". Answers the trimmed code.
QString CheckSchoolCode(const QString& schoolCode);

class TRemoteResultsDb {
 public:
  TRemoteResultsDb(const TRemoteResultsSettings& settings, const QString& schoolCode);
  ~TRemoteResultsDb();
  TRemoteResultsDb(const TRemoteResultsDb&) = delete;
  TRemoteResultsDb& operator=(const TRemoteResultsDb&) = delete;

  // Opens the connection (EDatabaseError with the server's message, EQuorvelError when the
  // settings name no folder).
  void Connect();
  void Disconnect();
  bool Connected() const;
  DbConnection& Db() { return *db_; }
  QString DatabaseName() const;

 private:
  TRemoteResultsSettings settings_;
  QString code_;
  std::unique_ptr<DbConnection> db_;
};
