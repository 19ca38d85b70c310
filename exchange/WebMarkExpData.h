#pragma once
// TWebMarkExport: sends the school's master data to the remote results database (the school
// profile, the current students and the classes with their subject teachers of a class range,
// the subjects and each standard's subjects, the test settings, the comment codes and the users)
// and erases the remote sheets of past years. Each export is one remote transaction (its removal
// and its rows), so a failure leaves the remote tables as they were; "All" is one transaction
// over every export and sends every class. Users go with their stored salted hash only: a
// password not kept as a hash goes empty. An empty birth date goes as no date. A text longer than
// the remote field that takes it stops the export before anything is sent, naming the table,
// the field and the record.
#include <QHash>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <QStringList>
#include <functional>
#include "framework/Session.h"

class DbConnection;

enum class TWebExport { School, Students, Classes, Subjects, TestSettings, Comments, Users };

class TWebMarkExport {
 public:
  // The session is the login's: every export needs the right of Export Web Mark.
  TWebMarkExport(DbConnection& local, DbConnection& remote, TSessionInfo session);

  // "Duplicate Student Serno in Class:<class> Seqno:<n>" for each class and seat number that two
  // current students share (every class); the student export and "All" refuse while any exist.
  QStringList DuplicateSeats() const;
  // One export; the class range is read by the student and class exports. Answers the rows sent.
  int Export(TWebExport kind, const QString& fromClass = {}, const QString& toClass = {});
  // Every remote master table emptied and every export sent, every class included.
  void ExportAll();
  // Erases the remote mark, growth and comment sheets of the year before the first semester's
  // start (SYSCONFIG.STDATE1) and every earlier year; answers that year.
  int DeleteLastYear();

  // Told a status line and the percentage done.
  std::function<void(const QString& status, int percent)> OnProgress;

 private:
  int send(TWebExport kind, const QString& fromClass, const QString& toClass, bool remove);
  // Inserts one remote row of table; a text longer than its remote field refuses the export,
  // naming the table, the field and the record.
  void insert(const QString& table, std::initializer_list<const char*> columns, const QVariantList& values,
              const QString& record);
  QHash<QString, QHash<QString, int>> remoteLengths_;
  DbConnection& local_;
  DbConnection& remote_;
  TSessionInfo session_;
};
