#pragma once
// The three kinds of co-curriculum group, as every window offers them: the shown text (a text of
// the program, shown in the language of the interface) and the letter the tables store.
#include <QString>
#include <QStringList>
#include <QVariantList>

// "Uniform Troop", "Club / Society", "Sport / Games": each begins with its own letter in every
// language, so the first letter typed picks it.
inline QStringList CcTypeTexts() {
  return {QStringLiteral("Uniform Troop"), QStringLiteral("Club / Society"), QStringLiteral("Sport / Games")};
}
// "U", "C", "S", in the order of CcTypeTexts.
inline QVariantList CcTypeCodes() { return {QStringLiteral("U"), QStringLiteral("C"), QStringLiteral("S")}; }
// The items of a code table's type column: "Uniform Troop=U" ...
inline QStringList CcTypeItems() {
  QStringList out;
  const QStringList texts = CcTypeTexts();
  const QVariantList codes = CcTypeCodes();
  for (qsizetype i = 0; i < texts.size(); ++i) out << texts[i] + u'=' + codes[i].toString();
  return out;
}
