#pragma once
// Shared pieces of the report tests: a test database holding the tables the report windows use,
// a settings object with a logged-in user, the main connection pointed at the database, and
// recorded message boxes.
#include <QStringList>
#include <memory>

#include "framework/DBStructureEngine.h"
#include "platform/widgets/MsgDlg.h"
#include "framework/FormFuc.h"
#include "framework/kvOpenDb.h"
#include "framework/kvSchema.h"
#include "platform/report/ReportLayout.h"
#include "tests/framework/tst_SchemaSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"

namespace qvtest {

inline void CreateReportTables(DbConnection& c) {
  for (const char* t : {"Company", "Users", "UserRights", "Teacher", "RB_Folder", "RB_Item", "RB_User", "RB_Factory"})
    CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QLatin1String(t))), c);
  CreateReportExplorerTriggers(c);
}


// A school for the report tests: the database with the tables, SysMem with user ADMIN
// (supervisor), the main connection.
struct ReportSchool {
  explicit ReportSchool(std::unique_ptr<FbTestDb> testDb) : db(std::move(testDb)) {
    conn = db->Connect();
    CreateReportTables(*conn);
    sysmem.mem->UserCode = QStringLiteral("ADMIN");
    sysmem.mem->Supervisor = true;
    sysmem.mem->DataPath = db->Folder();
    DbConnection* c = conn.get();
    SetMainConnectionProvider([c] { return c; });
  }
  ~ReportSchool() { SetMainConnectionProvider({}); }
  std::unique_ptr<FbTestDb> db;
  std::unique_ptr<DbConnection> conn;
  TestSysMem sysmem;
};

inline QByteArray SimpleLayout(const QString& name, const QString& text = QStringLiteral("Hello")) {
  qv::report::ReportLayout l = qv::report::ReportLayout::NewLayout(name);
  qv::report::ReportItem it;
  it.kind = qv::report::ItemKind::Text;
  it.text = text;
  l.findBand(qv::report::BandKind::PageHeader)->items.append(it);
  return l.toJsonBytes();
}

}  // namespace qvtest

#define QV_REPORT_SCHOOL(var)                                                                 \
  QFETCH(QString, mode);                                                                      \
  auto var##Db = qvtest::FbTestDb::Create(mode);                                              \
  if (!var##Db) {                                                                             \
    if (qvtest::FbTestDb::LastFailed()) QFAIL(qPrintable(qvtest::FbTestDb::SkipReason()));    \
    QSKIP(qPrintable(qvtest::FbTestDb::SkipReason()));                                        \
  }                                                                                           \
  qvtest::ReportSchool var(std::move(var##Db));
