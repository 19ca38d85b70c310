/*
 * Works out where the program's settings files live and reads and writes them as sections of named
 * values through QSettings. Integers and booleans travel as strings through ReadString and
 * WriteString, so the handling of defaults, lists and unchanged values sits in those two. Names
 * are escaped before they reach QSettings and unescaped when they are listed, so callers see the
 * names they gave. A change ends in flush, which also renews the permissions of an owner-only
 * file.
 */
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv::settings {

QString ConfigDir() {
  QString dir = qEnvironmentVariable("QUORVEL_CONFIG_DIR");
  if (dir.isEmpty()) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.config";
    dir = base + "/quorvel";
  }
  QDir().mkpath(dir);
  return QDir(dir).absolutePath();
}

QString IniFilePath() { return ConfigDir() + "/quorvel.ini"; }
QString RegistryFilePath() { return ConfigDir() + "/registry.ini"; }

QString ProgramDataFile(const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath();
  // The folder of the program comes first and wins when both places hold the file; cleanPath then
  // takes the ".." out of the second one.
  for (const QString& candidate : {dir + u'/' + name, dir + QStringLiteral("/../share/quorvel/") + name})
    if (QFileInfo::exists(candidate)) return QDir::cleanPath(candidate);
  return {};
}

QString EscapeName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (QChar c : name) {
    // The percent sign is escaped too, or a name that really holds "%2F" would come back with a
    // slash: "a%2F" is stored as "a%252F" and read back whole.
    if (c == u'%')
      out += QStringLiteral("%25");
    else if (c == u'/')
      out += QStringLiteral("%2F");
    else if (c == u'\\')
      out += QStringLiteral("%5C");
    else
      out += c;
  }
  return out;
}

QString UnescapeName(const QString& name) {
  QString out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    // Only the three codes EscapeName writes are turned back. Any other percent sign, or one with
    // fewer than two characters after it, is kept as it stands.
    if (name[i] == u'%' && i + 2 < name.size()) {
      const QStringView code = QStringView(name).mid(i + 1, 2);
      if (code == u"25") { out += u'%'; i += 2; continue; }
      if (code.compare(u"2F", Qt::CaseInsensitive) == 0) { out += u'/'; i += 2; continue; }
      if (code.compare(u"5C", Qt::CaseInsensitive) == 0) { out += u'\\'; i += 2; continue; }
    }
    out += name[i];
  }
  return out;
}

SettingsStore::SettingsStore(const QString& filePath, bool ownerOnly)
    : path_(filePath), ownerOnly_(ownerOnly) {
  // Opening with WriteOnly empties a file, so this is done only when there is none yet.
  if (ownerOnly_ && !QFile::exists(path_)) {
    // Create it empty and private before QSettings writes anything into it.
    QFile f(path_);
    if (f.open(QIODevice::WriteOnly)) f.close();
  }
  // This also narrows a file that was there before, ahead of QSettings opening it.
  if (ownerOnly_) QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
  s_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::fullKey(const QString& section, const QString& key) const {
  return EscapeName(section) + u'/' + EscapeName(key);
}

void SettingsStore::flush() {
  s_->sync();
  // The sync can put a new file in place of the old one, so the mode is set again after it.
  if (ownerOnly_) QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

QString SettingsStore::ReadString(const QString& section, const QString& key, const QString& def) const {
  const QVariant v = s_->value(fullKey(section, key));
  if (!v.isValid()) return def;
  // QSettings hands back a list for a value written with commas by another tool.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',');
  return v.toString();
}

int SettingsStore::ReadInteger(const QString& section, const QString& key, int def) const {
  bool ok = false;
  const int v = ReadString(section, key).trimmed().toInt(&ok);
  // A missing, blank, non-numeric or out-of-range value gives the default: "12a" does, " 12 "
  // reads as 12.
  return ok ? v : def;
}

bool SettingsStore::ReadBool(const QString& section, const QString& key, bool def) const {
  const QString v = ReadString(section, key).trimmed();
  if (v.isEmpty()) return def;
  if (v.compare(u"true", Qt::CaseInsensitive) == 0 || v == u"1") return true;
  if (v.compare(u"false", Qt::CaseInsensitive) == 0 || v == u"0") return false;
  // Any other word, such as "yes", counts as not set.
  return def;
}

void SettingsStore::WriteString(const QString& section, const QString& key, const QString& value) {
  // The comparison below needs a held string: a value QSettings read as a list is written again
  // even if its joined text is the same.
  const QString name = fullKey(section, key);
  // A value the file holds already is not written again: the file is written anew, and waited
  // for on the disk, only for a change (the program's end writes back what it read at its start).
  if (const QVariant held = s_->value(name); held.typeId() == QMetaType::QString && held.toString() == value) return;
  s_->setValue(name, value);
  flush();
}

void SettingsStore::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void SettingsStore::WriteBool(const QString& section, const QString& key, bool value) {
  // Stored as 1/0, as the ini files of the system always held them.
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SettingsStore::ValueExists(const QString& section, const QString& key) const {
  return s_->contains(fullKey(section, key));
}

bool SettingsStore::SectionExists(const QString& section) const {
  return s_->childGroups().contains(EscapeName(section));
}

QStringList SettingsStore::ReadSection(const QString& section) const {
  // The group prefixes every later key of the shared QSettings object, so endGroup must run before
  // anything else uses it.
  s_->beginGroup(EscapeName(section));
  const QStringList keys = s_->childKeys();
  s_->endGroup();
  QStringList out;
  out.reserve(keys.size());
  for (const QString& k : keys) out << UnescapeName(k);
  return out;
}

QStringList SettingsStore::ReadSections() const {
  QStringList out;
  for (const QString& g : s_->childGroups()) out << UnescapeName(g);
  return out;
}

void SettingsStore::DeleteKey(const QString& section, const QString& key) {
  s_->remove(fullKey(section, key));
  flush();
}

void SettingsStore::EraseSection(const QString& section) {
  // Removing a group's name takes all the keys under it as well.
  s_->remove(EscapeName(section));
  flush();
}

}  // namespace qv::settings
