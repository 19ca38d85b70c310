#pragma once
// What every benchmark program shares: timing, the median of repeated runs, settings of its own
// (never the user's), the database messages printed instead of shown, and a fresh school file.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "framework/DBStructureUi.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"

namespace bench {

// A statement of the plain code: the connection's kept statement, bound and run; the caller
// reads it and finishes it.
inline QSqlQuery& Run(DbConnection& db, const QString& sql, const QVariantList& values) { return db.RunPrepared(sql, values); }

// What plain code reads: every row and column of a query (the connection's kept statement),
// each row handed to `row` when given; the number of rows.
inline int ReadAll(DbConnection& db, const QString& sql, const QVariantList& values = {},
                   const std::function<void(const QSqlQuery&)>& row = {}) {
  QSqlQuery& q = Run(db, sql, values);
  int rows = 0;
  const int n = q.record().count();
  while (q.next()) {
    for (int i = 0; i < n; ++i) (void)q.value(i);
    if (row) row(q);
    ++rows;
  }
  q.finish();
  return rows;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline double TimeMs(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return double(t.nsecsElapsed()) / 1e6;
}

// Before the application object: settings in the given folder unless one is set, no display.
inline void UseOwnSettings(const QTemporaryDir& config) {
  if (qEnvironmentVariableIsEmpty("QUORVEL_CONFIG_DIR")) qputenv("QUORVEL_CONFIG_DIR", config.path().toLocal8Bit());
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
}

// After it: the database's questions answered No, its messages printed.
inline void QuietDatabaseUi() {
  DbUi().ShowProgress = false;
  DbUi().Confirm = [](const QString&, const QString&) { return false; };
  DbUi().Information = [](const QString& t) { std::fprintf(stderr, "info: %s\n", qPrintable(t)); };
  DbUi().Error = [](const QString& t) { std::fprintf(stderr, "error: %s\n", qPrintable(t)); };
}

// The school file <root>/Data/Bench/<fileName>, its folder made; empty (after saying so) when
// the file exists already, since a benchmark creates its school.
inline QString NewSchoolFile(const QString& root, const QString& fileName) {
  const QString folder = root + QStringLiteral("/Data/Bench");
  QDir().mkpath(folder);
  const QString path = folder + u'/' + fileName;
  if (QFileInfo::exists(path)) {
    std::fprintf(stderr, "%s exists already; give an empty folder\n", qPrintable(path));
    return {};
  }
  return path;
}

// Creates the school file with the whole schema and connects `dm` to it; false (after saying so)
// when it could not be made.
inline bool OpenNewSchool(TdmMain& dm, const QString& dbPath) {
  TDBTableList list;
  dm.DefineTables(list);
  TOpenDbOptions opt;
  opt.CreateNew = true;
  if (OpenCompanyDatabase(*dm.db, QFileInfo(dbPath).absolutePath(), dbPath, list, opt)) return true;
  std::fprintf(stderr, "open failed\n");
  return false;
}

}  // namespace bench
