// qv_restructure_helper <connection string> <step> <bulk|rows>
//
// Upgrades the test database to the kill test's schema and kills itself (SIGKILL, no clean-up of
// any kind) when the upgrade reaches the named step of table Pupil ("dbbackup" for the full
// backup). The server password, for a server database, comes from QUORVEL_TEST_SERVER_PASSWORD.
// Exits 0 when the step never came, 1 on an error.
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "KillSchema.h"
#include "framework/kvOpenDb.h"
#include "platform/db/Connection.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: qv_restructure_helper <connection string> <step> <bulk|rows>\n");
    return 2;
  }
  const QString step = args[2];
  DbUi().ShowProgress = false;
  DbUi().Confirm = [](const QString&, const QString&) { return true; };
  DbUi().Information = [](const QString& t) { std::fprintf(stderr, "info: %s\n", qPrintable(t)); };
  DbUi().Error = [](const QString& t) { std::fprintf(stderr, "error: %s\n", qPrintable(t)); };
  try {
    DbConnection c;
    c.SetDatabaseName(args[1]);
    if (c.Target().IsRemote()) c.SetPassword(qEnvironmentVariable("QUORVEL_TEST_SERVER_PASSWORD"));
    c.Connect();
    TDBTableList schema = killtest::SchemaAfter();
    TUpgradeOptions opt;
    opt.RowByRow = args[3] == u"rows";
    opt.StepHook = [&step](const QString& table, const QString& at) {
      if ((table.isEmpty() || table == u"Pupil") && at == step) std::raise(SIGKILL);
    };
    UpdateDatabaseStructure(c, schema, false, opt);
  } catch (const EQuorvelError& e) {
    std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
    return 1;
  }
  return 0;
}
