#pragma once
// A school database with the whole schema for the records tests: the settings object, the
// embedded test database, and the main data module connected to it.
#include <QTemporaryDir>
#include <memory>

#include "framework/DBStructureEngine.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMainDm.h"
#include "framework/kvOpenDb.h"
#include "tests/support/FbTestDb.h"

namespace recordstest {

struct School {
  QTemporaryDir folder;
  std::unique_ptr<TSysMem> sysMem;
  std::unique_ptr<qvtest::FbTestDb> db;
  std::unique_ptr<TdmMain> main;

  // The open school the framework reaches as the main window would provide it.
  ~School() { SetMainConnectionProvider({}); }
  void ProvideConnection() { SetMainConnectionProvider([this] { return main ? main->db : nullptr; }); }

  // Creates the database (embedded) with every table; false when it could not be made.
  bool Create(const QString& fileName) {
    sysMem = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return folder.path(); });
    SysMem = sysMem.get();
    db = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, fileName);
    if (!db) return false;
    main = std::make_unique<TdmMain>();
    ProvideConnection();
    db->Configure(*main->db);
    main->db->Connect();
    DbUi().ShowProgress = false;
    DbUi().Confirm = [](const QString&, const QString&) { return true; };
    DbUi().Information = [](const QString&) {};
    TDBTableList list;
    main->DefineTables(list);
    UpdateDatabaseStructure(*main->db, list, true);
    ResetDbUi();
    return true;
  }

  // Opens an existing school database (embedded; a path) in this process: for a child process
  // that works on the database of its parent test.
  void Open(const QString& path) {
    sysMem = std::make_unique<TSysMem>(nullptr, [this](const QString&) { return folder.path(); });
    SysMem = sysMem.get();
    main = std::make_unique<TdmMain>();
    ProvideConnection();
    main->db->SetDatabaseName(path);
    main->db->Connect();
  }
};

}  // namespace recordstest
