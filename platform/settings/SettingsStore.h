#pragma once
// The program's two settings stores on Linux: the ini file that sat beside the program
// ("quorvel.ini") and the registry key of the current user ("registry.ini"), both in the user's
// configuration folder. Sections and keys keep the names the system gives them; a "/" or "\"
// inside a name (captions, "form\grid" subkeys) is escaped so it never splits the name.
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace qv::settings {

// $QUORVEL_CONFIG_DIR when set (tests), else $XDG_CONFIG_HOME/quorvel (~/.config/quorvel).
// The folder is created on first use.
QString ConfigDir();
QString IniFilePath();       // ConfigDir()/quorvel.ini
QString RegistryFilePath();  // ConfigDir()/registry.ini
// A file that comes with the program (the dictionary): beside the program in the build tree, or
// in ../share/quorvel from the program in an installed tree. Empty when neither holds it.
QString ProgramDataFile(const QString& name);

// Escaping of one section or key name so QSettings stores it as one name.
QString EscapeName(const QString& name);
QString UnescapeName(const QString& name);

// A file of sections holding name=value pairs, with the reading and writing calls the system's
// modules use. Every write is flushed at once, so another store object (or the next start)
// reads it; a write of the value the file holds already leaves the file as it is. With ownerOnly
// the file is kept readable by its owner alone (mode 0600).
class SettingsStore {
 public:
  explicit SettingsStore(const QString& filePath, bool ownerOnly = false);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  QString FileName() const { return path_; }

  QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
  int ReadInteger(const QString& section, const QString& key, int def = 0) const;
  bool ReadBool(const QString& section, const QString& key, bool def = false) const;
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);

  bool ValueExists(const QString& section, const QString& key) const;
  bool SectionExists(const QString& section) const;
  QStringList ReadSection(const QString& section) const;  // the keys (sorted by name)
  QStringList ReadSections() const;
  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

 private:
  QString fullKey(const QString& section, const QString& key) const;
  void flush();

  QString path_;
  bool ownerOnly_;
  std::unique_ptr<QSettings> s_;
};

// The ini file of the program (sections "Default", "Company List", "Company Version"). It may
// hold the server account's password, so it is owner-only.
class IniFile : public SettingsStore {
 public:
  IniFile() : SettingsStore(IniFilePath(), true) {}
};

// The registry key of the current user (subkeys "Default", "Printer Setup", grid layouts).
class RegistryKey : public SettingsStore {
 public:
  RegistryKey() : SettingsStore(RegistryFilePath(), false) {}
};

}  // namespace qv::settings
