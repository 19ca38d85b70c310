#pragma once
// The comm keys of the school's time clocks: the number a clock may ask of a workstation before
// it hands over its log. The key of each clock is kept under the clock's address in the
// owner-only quorvel.ini (section ClockKeysSection), scrambled like the other stored passwords,
// and set beside the address on the Bio-Clock tab of System Configuration. A clock without a key
// of its own takes the workstation's key of ini [BioClock] CommKey (0 or none: no key).
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

inline const QString ClockKeysSection = QStringLiteral("BioClock Keys");

// A key as typed: digits, 0 .. 4294967295 (0: the clock asks for no key); none for anything else.
std::optional<uint32_t> ParseCommKey(const QString& text);
// The key stored for the clock at the address, as typed; empty when it has none of its own.
QString StoredClockKey(const QString& address);
// The key the clock at the address is opened with, as the Bio-Clock tab shows it: its own key,
// else the workstation's key of ini [BioClock] CommKey; empty when neither is set.
QString ClockKeyInForce(const QString& address);
// Stores the key of the clock at the address; an empty key removes it.
void SaveClockKey(const QString& address, const QString& key);
// Every clock's own key, by address.
QHash<QString, uint32_t> StoredClockKeys();
