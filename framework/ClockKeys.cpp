/*
 * Keeps the clocks' comm keys in the ini file, scrambled on saving and unscrambled on reading.
 * Each call opens the ini itself, so no key is cached between calls.
 */
#include "ClockKeys.h"

#include "SysMems.h"
#include "platform/clock/ClockDevice.h"
#include "platform/settings/SettingsStore.h"

std::optional<uint32_t> ParseCommKey(const QString& text) {
  const QString t = text.trimmed();
  // Ten digits are the length of 4294967295; the limit also keeps toULongLong from overflowing.
  if (t.isEmpty() || t.size() > 10) return std::nullopt;
  // QChar::isDigit accepts digits of other scripts as well, so the code limit narrows it to 0 to
  // 9.
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  const qulonglong v = t.toULongLong();
  // Ten digits can still be too large: 4294967296 is refused here.
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return uint32_t(v);
}

QString StoredClockKey(const QString& address) {
  const QString a = address.trimmed();
  if (a.isEmpty()) return {};
  const qv::settings::IniFile ini;
  if (!ini.ValueExists(ClockKeysSection, a)) return {};
  return UnscramblePassword(ini.ReadString(ClockKeysSection, a));
}

QString ClockKeyInForce(const QString& address) {
  // A stored "0" is not empty, so it wins over the workstation's key.
  if (const QString own = StoredClockKey(address); !own.isEmpty()) return own;
  const qv::settings::IniFile ini;
  const int key = ini.ReadInteger(qv::clock::kClockIniSection, qv::clock::kCommKeyIniKey, 0);
  return key > 0 ? QString::number(key) : QString();
}

void SaveClockKey(const QString& address, const QString& key) {
  const QString a = address.trimmed();
  if (a.isEmpty()) return;
  qv::settings::IniFile ini;
  if (key.trimmed().isEmpty()) ini.DeleteKey(ClockKeysSection, a);
  else ini.WriteString(ClockKeysSection, a, ScramblePassword(key.trimmed()));
}

QHash<QString, uint32_t> StoredClockKeys() {
  QHash<QString, uint32_t> out;
  const qv::settings::IniFile ini;
  // An entry that does not unscramble to a valid number is left out of the result.
  for (const QString& address : ini.ReadSection(ClockKeysSection))
    if (const std::optional<uint32_t> key = ParseCommKey(UnscramblePassword(ini.ReadString(ClockKeysSection, address))))
      out.insert(address, *key);
  return out;
}
