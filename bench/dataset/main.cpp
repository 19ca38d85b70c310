// Dataset layer against bare QSqlQuery: a 2,000-row, 120-column student-like table read into a
// dataset and the grid model, located and filtered in, and 10,000 rows inserted in one
// transaction, each side timed in alternate rounds. Prints each figure (medians), the ratio of the
// dataset's median time to the bare median time for the same reads and writes, and last the RESULT line.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/data/DatasetModel.h"
#include "platform/data/SqlDataset.h"
#include "platform/db/Connection.h"
#include "platform/db/FbClient.h"

namespace {
// Times two ways of doing the same database work and prints how they compare. A temporary database
// gets three tables with the same columns: STU is filled once and read by both sides, STU2 takes
// the bare inserts and STU3 the dataset's. Each side is a lambda that returns its phase times and
// leaves its row counts in variables of main, so the printed counts come from the last round. The
// times of the measured rounds are collected in two vectors and reduced to medians and ratios at
// the end.
constexpr int kRows = 2000, kCols = 120, kInserts = 10000;

// The number is padded to three digits, so Col(7) gives C007.
QString Col(int i) { return QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')); }

// The cycle of four must match the types array in main, which gives column c its SQL type by c %
// 4. For row 3, column 5 gives the integer 3 * 7 + 5 = 26 and column 6 the double 0.75 + 6 = 6.75.
// Dates start again after 3000 days.
QVariant ValueFor(int row, int col) {
  switch (col % 4) {
    case 0: return QStringLiteral("Text %1-%2").arg(row).arg(col);
    case 1: return row * 7 + col;
    case 2: return row * 0.25 + col;
    default: return QDate(2010, 1, 1).addDays((row + col) % 3000);
  }
}

// Nanoseconds keep the fraction that whole milliseconds would drop. The timer runs on, so callers
// restart it between phases.
double Ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }
}  // namespace

int main(int argc, char** argv) {
  // Declared before the connection and so destroyed after it: the folder is removed once db is
  // gone.
  QTemporaryDir dir;
  bench::UseOwnEngineLock(dir);
  QCoreApplication app(argc, argv);
  const QString path = dir.filePath("bench.fdb");
  FbClient::CreateDatabase(path, QStringLiteral("SYSDBA"), {});
  DbConnection db;
  db.SetDatabaseName(path);
  db.Connect();
  QString ddl = QStringLiteral("CREATE TABLE STU (CODE VARCHAR(10) NOT NULL PRIMARY KEY, CLASS VARCHAR(4)");
  // CODE and CLASS count towards kCols, so the generated columns run from C000 to C117 and column
  // c sits at position c + 2 in the table.
  for (int c = 0; c < kCols - 2; ++c) {
    static const char* types[] = {"VARCHAR(30)", "INTEGER", "DOUBLE PRECISION", "DATE"};
    ddl += u',' + Col(c) + u' ' + QLatin1String(types[c % 4]);
  }
  db.ExecuteNonQuery(ddl + u')');
  // The text searched for is 16 characters long, so the copy starts at the comma before C000. ddl
  // itself has no closing bracket, which is why one is added here again.
  db.ExecuteNonQuery(QStringLiteral("CREATE TABLE STU2 (CODE VARCHAR(10) NOT NULL PRIMARY KEY, CLASS VARCHAR(4)") +
                     ddl.mid(ddl.indexOf(QStringLiteral("CLASS VARCHAR(4)")) + 16) + u')');
  db.ExecuteNonQuery(QStringLiteral("CREATE TABLE STU3 (CODE VARCHAR(10) NOT NULL PRIMARY KEY, CLASS VARCHAR(4)") +
                     ddl.mid(ddl.indexOf(QStringLiteral("CLASS VARCHAR(4)")) + 16) + u')');
  {
    TransactionGuard trx(db);
    QString marks = QStringLiteral("?,?");
    for (int c = 0; c < kCols - 2; ++c) marks += QStringLiteral(",?");
    QSqlQuery q(db.Database());
    q.prepare(QStringLiteral("INSERT INTO STU VALUES (") + marks + u')');
    for (int r = 0; r < kRows; ++r) {
      // Zero padding makes text order equal row order, and the search phases build their keys in
      // the same form.
      q.bindValue(0, QStringLiteral("S%1").arg(r, 5, 10, QChar(u'0')));
      // Classes cycle from 1A to 6A. 3A falls on rows where r % 6 is 2, which is 333 of the 2,000.
      q.bindValue(1, QStringLiteral("%1A").arg(r % 6 + 1));
      for (int c = 0; c < kCols - 2; ++c) q.bindValue(c + 2, ValueFor(r, c));
      q.exec();
    }
    trx.Commit();
  }

  // One untimed read first, so that neither side pays for a cold cache.
  {
    QSqlQuery q(db.Database());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM STU ORDER BY CODE"));
    while (q.next()) {
    }
  }

  // Each side as a round of its own: read, locate and filter, insert into its own table (emptied
  // before the round, untimed). The rounds alternate, bare first in even rounds, dataset first in
  // odd ones, after one unmeasured round of each.
  struct TTimes {
    double read = 0, search = 0, insert = 0;
    double Total() const { return read + search + insert; }
  };
  int found = 0, filtered = 0, dsFound = 0, dsFiltered = 0, modelRows = 0;
  auto bareRound = [&] {
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM STU2"));
    TTimes times;
    QElapsedTimer t;
    t.start();
    std::vector<std::vector<QVariant>> rows;
    {
      QSqlQuery q(db.Database());
      q.setForwardOnly(true);
      q.exec(QStringLiteral("SELECT * FROM STU ORDER BY CODE"));
      while (q.next()) {
        std::vector<QVariant> row(kCols);
        for (int c = 0; c < kCols; ++c) row[c] = q.value(c);
        rows.push_back(std::move(row));
      }
    }
    times.read = Ms(t);
    t.restart();
    found = filtered = 0;
    // 37 shares no factor with 2,000, so the 200 keys are all different and all exist: k = 60
    // gives 2220 % 2000 = 220, key S00220. Each scan stops at its match.
    for (int k = 0; k < 200; ++k) {
      const QString key = QStringLiteral("S%1").arg((k * 37) % kRows, 5, 10, QChar(u'0'));
      for (const auto& r : rows)
        if (r[0].toString() == key) {
          ++found;
          break;
        }
    }
    for (const auto& r : rows)
      if (r[1].toString() == u"3A") ++filtered;
    times.search = Ms(t);
    t.restart();
    {
      // The best bare code: one prepared statement, named placeholders whose names are built
      // once (a positional bind formats a name for every value).
      TransactionGuard trx(db);
      std::vector<QString> names(kCols);
      QString marks;
      for (int c = 0; c < kCols; ++c) {
        names[c] = QStringLiteral(":p%1").arg(c);
        marks += (c ? QStringLiteral(",") : QString()) + names[c];
      }
      QSqlQuery q(db.Database());
      q.prepare(QStringLiteral("INSERT INTO STU2 VALUES (") + marks + u')');
      for (int r = 0; r < kInserts; ++r) {
        q.bindValue(names[0], QStringLiteral("N%1").arg(r, 6, 10, QChar(u'0')));
        q.bindValue(names[1], QStringLiteral("1A"));
        for (int c = 0; c < kCols - 2; ++c) q.bindValue(names[c + 2], ValueFor(r, c));
        if (!q.exec()) std::printf("bare insert failed\n");
      }
      trx.Commit();
    }
    // Taken after the block closes, so the commit and the release of the statement are counted.
    times.insert = Ms(t);
    return times;
  };
  auto datasetRound = [&] {
    db.ExecuteNonQuery(QStringLiteral("DELETE FROM STU3"));
    TTimes times;
    QElapsedTimer t;
    t.start();
    SqlTable stu;
    stu.SetConnection(&db);
    stu.SetTableName(QStringLiteral("STU"));
    stu.SetIndexFieldNames(QStringLiteral("CODE"));
    stu.Open();
    // Built inside the read time, and still attached to stu while it is searched and filtered. The
    // row count is taken before the filter is set.
    DatasetModel model(&stu);
    modelRows = model.rowCount();
    times.read = Ms(t);
    t.restart();
    dsFound = 0;
    // The same 200 keys as the bare side, so dsFound and found should agree.
    for (int k = 0; k < 200; ++k)
      if (stu.Locate(QStringLiteral("CODE"), QStringLiteral("S%1").arg((k * 37) % kRows, 5, 10, QChar(u'0')))) ++dsFound;
    stu.SetFilter(QStringLiteral("CLASS = '3A'"));
    stu.SetFiltered(true);
    dsFiltered = stu.RecordCount();
    times.search = Ms(t);
    t.restart();
    SqlTable stu3;
    stu3.SetConnection(&db);
    stu3.SetTableName(QStringLiteral("STU3"));
    stu3.Open();
    {
      TransactionGuard trx(db);
      // Fields are looked up once per column, not for each of the 1.2 million values set below.
      std::vector<Field*> fields;
      for (int c = 0; c < kCols; ++c) fields.push_back(&stu3.Fields(c));
      stu3.DisableControls();
      stu3.SetBulkWrite(true);  // written, not kept
      for (int r = 0; r < kInserts; ++r) {
        stu3.Append();
        fields[0]->SetValue(QStringLiteral("N%1").arg(r, 6, 10, QChar(u'0')));
        fields[1]->SetValue(QStringLiteral("1A"));
        for (int c = 0; c < kCols - 2; ++c) fields[c + 2]->SetValue(ValueFor(r, c));
        stu3.Post();
      }
      stu3.SetBulkWrite(false);
      stu3.EnableControls();
      trx.Commit();
    }
    times.insert = Ms(t);
    return times;
  };
  // An odd number gives a true middle value: index 5 / 2 = 2 of the sorted five.
  constexpr int kRounds = 5;
  std::vector<TTimes> bare, ds;
  bareRound();
  datasetRound();
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      bare.push_back(bareRound());
      ds.push_back(datasetRound());
    } else {
      ds.push_back(datasetRound());
      bare.push_back(bareRound());
    }
  }
  // The member pointer chooses the phase. Each phase has its own median, so the three need not add
  // up to the median total. The vector must not be empty.
  auto median = [](const std::vector<TTimes>& v, double TTimes::*part) {
    std::vector<double> x;
    for (const TTimes& t : v) x.push_back(t.*part);
    std::sort(x.begin(), x.end());
    return x[x.size() / 2];
  };
  // Returned sorted, which the ratios rely on: the front is the fastest round and the middle the
  // median.
  auto totals = [](const std::vector<TTimes>& v) {
    std::vector<double> x;
    for (const TTimes& t : v) x.push_back(t.Total());
    std::sort(x.begin(), x.end());
    return x;
  };

  // Each round empties its table first, so the count is one round's kInserts, not a sum over
  // rounds.
  const int stored = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM STU3")).toInt();
  std::printf("inserted: bare %d, dataset %d\n", db.Scalar(QStringLiteral("SELECT COUNT(*) FROM STU2")).toInt(), stored);
  std::printf("rows=%d cols=%d located=%d/%d filtered=%d/%d\n", kRows, kCols, dsFound, found, dsFiltered, filtered);
  std::printf("read: bare %.1f ms, dataset+model %.1f ms (model rows %d)\n", median(bare, &TTimes::read),
              median(ds, &TTimes::read), modelRows);
  std::printf("locate+filter: bare %.1f ms, dataset %.1f ms\n", median(bare, &TTimes::search), median(ds, &TTimes::search));
  std::printf("insert %d rows: bare %.1f ms, dataset %.1f ms\n", kInserts, median(bare, &TTimes::insert),
              median(ds, &TTimes::insert));
  const std::vector<double> b = totals(bare), d = totals(ds);
  // Fastest dataset round over fastest bare round, which may come from different pairs. Below 1
  // the dataset is faster.
  std::printf("medians of %d alternate rounds; ratio_min=%.3f\n", kRounds, d.front() / b.front());
  std::printf("ratio=%.3f\n", d[d.size() / 2] / b[b.size() / 2]);
  // Both sides run in this one process, so the peak is not the dataset's alone.
  std::printf("RESULT path=dataset rows=%d ratio_min=%.2f ratio_med=%.2f peak_mb=%.0f\n", kRows, d.front() / b.front(),
              d[d.size() / 2] / b[b.size() / 2], bench::PeakMb());
  return 0;
}
