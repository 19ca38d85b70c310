#pragma once
// What the result-analysis report windows share: re-keying a window to a report type and loading
// that type's factory layout ("*" + its name) when the user has chosen no layout of his own, the
// codes of a table for a criteria range, and the year of the work date.
#include <QString>
#include <QStringList>
#include <QVariant>

class DbConnection;
class TdmMain;
class TrepRbRep;

// SetReportID(key); then, unless the user's own layout for the key is loaded, the factory layout
// "*" + layoutName. factoryNames: the window's factory layouts (a loaded one is replaced).
void KeyTypeLayout(TrepRbRep& rep, const QString& key, const QString& layoutName, const QStringList& factoryNames);
// The codes of a table in order, with an optional fixed condition.
QStringList TableCodes(DbConnection& db, const QString& table, const QString& condition = {}, const QVariantList& params = {});
int WorkYear(const TdmMain& main);
