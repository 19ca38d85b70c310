#pragma once
// Reading-partner records for the report tests: activities with their marks, session rows,
// yearly marks of earlier years and the marks ranges of the awards, written with bound values.
#include <QDate>
#include <QString>
#include <QVariant>

#include "tests/reading/ReadRepTestSupport.h"

namespace rder {

struct Records {
  const readrep::Fixture& f;
  void clear() const {
    for (const char* t : {"ReadRk", "Activity"}) f.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
  }
  void activity(const QString& code, const QVariant& marks) const {
    f.exec(QStringLiteral("INSERT INTO Activity (Code, Description, Marks) VALUES (?, ?, ?)"), {code, code, marks});
  }
  // A session row; an invalid QVariant leaves Listener or NumSess empty.
  void session(const QString& stu, const QDate& day, const QString& activity, const QVariant& listener, const QVariant& numSess,
               const QString& cls = QStringLiteral("3A")) const {
    const int item = f.db().Scalar(QStringLiteral("SELECT COALESCE(MAX(ItemNo), 0) + 1 FROM ReadRk")).toInt();
    f.exec(QStringLiteral("INSERT INTO ReadRk (TchID, Doc_Date, Activity, ItemNo, Class, StuID, Listener, NumSess) "
                          "VALUES ('T01', ?, ?, ?, ?, ?, ?, ?)"),
           {day, activity, item, cls, stu, listener.isValid() ? listener : QVariant(QMetaType(QMetaType::Int)),
            numSess.isValid() ? numSess : QVariant(QMetaType(QMetaType::Int))});
  }
  void yearMarks(const QString& stu, int year, int marks) const {
    f.exec(QStringLiteral("INSERT INTO ReadBkH (StuID, RdYear, Marks) VALUES (?, ?, ?)"), {stu, year, marks});
  }
  // An award row with its book range far from its marks range.
  void band(const QString& std, const QString& prize, int from, int to) const {
    f.exec(QStringLiteral("INSERT INTO NilamRew (Standard, Prize, JFrom, JTo, RFrom, RTo) VALUES (?, ?, 900, 999, ?, ?)"),
           {std, prize, from, to});
  }
};

}  // namespace rder
