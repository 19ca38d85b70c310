#pragma once
// The online absence enquiry database: a Firebird database on another server in which every row
// carries the school's code. It keeps the days on which a class's attendance was taken (attd_log:
// schid, class, log_date) and each student's marks other than present (absent: schid, stuid,
// log_date, type). The attendance register writes it when the school's setting SysConfig.Abs2Web
// is 1; otherwise the null implementation stands in and nothing is opened or written.
//
// Where it is: an installation setting of quorvel.ini (owner-only), section [Online Absent]:
//   Server=host or host/port     Database=path on that server     User=...     Password=...
// Nothing has a default; an incomplete section is refused with a message naming the section,
// never the password, which is neither shown nor logged.
//
// The statements run in a transaction of the remote connection that the register opens inside
// its own save or delete and commits right after its own commit (or rolls back with it).
#include <QDate>
#include <QString>
#include <memory>

class DbConnection;
namespace qv::settings {
class SettingsStore;
}

struct TAbsentRemoteSettings {
  QString Server, Database, User, Password;
  // The section of quorvel.ini that holds them.
  static const QString Section;
  bool Complete() const;
  // "host:path" or "host/port:path".
  QString ConnectionString() const;
  static TAbsentRemoteSettings Read(const qv::settings::SettingsStore& ini);
  static TAbsentRemoteSettings Read();  // the program's quorvel.ini
};

class TAbsentRemote {
 public:
  virtual ~TAbsentRemote() = default;
  // Whether the statements reach a database (false: the null implementation).
  virtual bool Active() const = 0;
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // The class's day log written afresh: its row deleted, then inserted.
  virtual void WriteDayLog(const QString& school, const QString& cls, const QDate& day) = 0;
  virtual void DeleteDayLog(const QString& school, const QString& cls, const QDate& day) = 0;
  virtual void DeleteAbsence(const QString& school, const QString& stuId, const QDate& day) = 0;
  virtual void InsertAbsence(const QString& school, const QString& stuId, const QDate& day, const QString& type) = 0;
};

// Stands in while the school keeps no online absence database: does nothing.
class TAbsentRemoteNull : public TAbsentRemote {
 public:
  bool Active() const override { return false; }
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  void WriteDayLog(const QString&, const QString&, const QDate&) override {}
  void DeleteDayLog(const QString&, const QString&, const QDate&) override {}
  void DeleteAbsence(const QString&, const QString&, const QDate&) override {}
  void InsertAbsence(const QString&, const QString&, const QDate&, const QString&) override {}
};

// The remote database over its own connection (every value a bound parameter).
class TAbsentRemoteDb : public TAbsentRemote {
 public:
  // Takes a connected connection.
  explicit TAbsentRemoteDb(std::unique_ptr<DbConnection> connection);
  ~TAbsentRemoteDb() override;
  // Connects with the settings; EQuorvelError when they are incomplete or the server refuses.
  static std::unique_ptr<TAbsentRemoteDb> Connect(const TAbsentRemoteSettings& settings);

  DbConnection& Connection() const { return *db_; }
  bool Active() const override { return true; }
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  void WriteDayLog(const QString& school, const QString& cls, const QDate& day) override;
  void DeleteDayLog(const QString& school, const QString& cls, const QDate& day) override;
  void DeleteAbsence(const QString& school, const QString& stuId, const QDate& day) override;
  void InsertAbsence(const QString& school, const QString& stuId, const QDate& day, const QString& type) override;

 private:
  std::unique_ptr<DbConnection> db_;
};

// The remote of a school: the null implementation unless abs2Web is 1 (then the ini's settings
// are read and the database connected; EQuorvelError on failure).
std::unique_ptr<TAbsentRemote> MakeAbsentRemote(int abs2Web);
