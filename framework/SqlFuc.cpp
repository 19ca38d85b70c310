#include "SqlFuc.h"

#include "SysMems.h"

QString DateToSQL(const QDate& d) {
  if (!d.isValid() || d.isNull()) return QStringLiteral("NULL");
  return u'\'' + d.toString(QStringLiteral("MM/dd/yyyy")) + u'\'';
}

QString DateToSQL(const QDateTime& d) { return d.isValid() ? DateToSQL(d.date()) : QStringLiteral("NULL"); }

QString DateTimeToSQL(const QDateTime& d) {
  if (!d.isValid()) return QStringLiteral("NULL");
  return u'\'' + d.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")) + u'\'';
}

QString QuotedSQL(const QString& s) {
  QString out = s;
  out.replace(u'\'', QStringLiteral("''"));
  return u'\'' + out + u'\'';
}

QString MemoToSQL(const QString& s) {
  if (SysMem && SysMem->IBVersion == u"6") return QStringLiteral("f_StrBlob(") + QuotedSQL(s.left(32000)) + u')';
  return QuotedSQL(s);
}
