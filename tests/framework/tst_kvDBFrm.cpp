// The single-record window on a real table: insert, edit, search and delete through its
// navigator and Search button, with the per-form rights enforced; the Detail/List pages while
// editing; the save question on close; and form data sources listening beside the module's own
// handler.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <optional>
#include <memory>

#include "framework/DBStructureEngine.h"
#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvDBFrm.h"
#include "framework/kvSchema.h"
#include "platform/data/SqlDataset.h"
#include "platform/widgets/DBEdits.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/Tag.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {
// A data module: one table and its data source; its own state handler counts.
class TdmTch : public QObject {
 public:
  // The form passed as owner owns this module through QObject parentage, and the module in turn
  // owns the table and its data source. Fields and the state handler are in place before Open runs
  // last.
  TdmTch(DbConnection* db, QObject* owner) : QObject(owner) {
    tbl = new SqlTable(this);
    tbl->SetConnection(db);
    tbl->SetTableName(QStringLiteral("TchT"));
    tbl->SetIndexFieldNames(QStringLiteral("Code"));
    tbl->AddField(QStringLiteral("CODE"), FieldType::String, 10).Tag = 1;
    // The dataset demands a name at post time; the TchT column itself accepts NULL, so the rule
    // lives only here.
    tbl->AddField(QStringLiteral("NAME"), FieldType::String, 40).Required = true;
    ds = new DataSource(tbl, this);
    ds->OnStateChange = [this](DataSource&) { ++moduleStateChanges; };
    tbl->Open();
  }
  SqlTable* tbl;
  DataSource* ds;
  int moduleStateChanges = 0;
};

class TfrmTch : public TfrmDB {
 public:
  // The object name ties the form to its rights row, stored upper-cased as FRMTCH, and the window
  // title becomes the prefix of the save question.
  TfrmTch(DbConnection* db, QWidget* owner = nullptr) : TfrmDB(owner), db_(db) {
    setObjectName(QStringLiteral("frmTch"));
    setWindowTitle(QStringLiteral("Teacher Maintenance"));
    edtCode = new DBEdit(Panel2);
    // An own Tag set here is kept when controls take over their field's Tag, so edtCode stays at
    // -1 although CODE carries 1.
    SetTag(edtCode, -1);
    edtName = new DBEdit(Panel2);
    // Must come last: CreateDataModule uses db_ and both edits. A virtual call made while TfrmDB
    // itself was still being constructed could not reach the override below.
    FormCreate();
  }
  void CreateDataModule() override {
    dm = new TdmTch(db_, this);
    edtCode->SetDataSource(dm->ds);
    edtCode->SetDataField(QStringLiteral("CODE"));
    edtName->SetDataSource(dm->ds);
    edtName->SetDataField(QStringLiteral("NAME"));
    SetMasterSource(dm->ds);
    // The order matters to the search test: index 1 is NAME.
    dlgLookup->Selected = {{QStringLiteral("CODE"), 10, QStringLiteral("Code")}, {QStringLiteral("NAME"), 30, QStringLiteral("Name")}};
  }
  DbConnection* db_;
  TdmTch* dm = nullptr;
  DBEdit *edtCode, *edtName;
};
}  // namespace

class tst_kvDBFrm : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> hook_;
  std::unique_ptr<TSysMem> sysMem_;
  std::unique_ptr<qvtest::FbTestDb> db_;
  std::unique_ptr<DbConnection> conn_;
  QStringList shown_;
  // Returned by the message hook for whatever box comes up, so a test sets it before the action
  // that asks.
  QMessageBox::StandardButton answer_ = QMessageBox::Ok;

  std::unique_ptr<TfrmTch> openForm() {
    auto f = std::make_unique<TfrmTch>(conn_.get());
    // The unique_ptr owns the form. With delete-on-close left on, close() would free it too, and
    // closeAsksToSave could not look at the form after closing it.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
  }
  // Mask bits are 1 for add, 2 for edit and 4 for delete. Supervisor is switched off because a
  // supervisor's rights are not looked up. Call it before openForm, so that the form starts with
  // this mask.
  void setRights(int mask) {
    SysMem->Supervisor = false;
    SysMem->UserCode = QStringLiteral("U1");
    conn_->ExecuteNonQuery(QStringLiteral("DELETE FROM UserRights"));
    conn_->ExecuteNonQuery(QStringLiteral("INSERT INTO UserRights (Code, FormName, Rights) VALUES ('U1', 'FRMTCH', ?)"),
                           {mask});
  }
  // Queries the table directly instead of asking the form's dataset, so a row still being edited
  // does not show up. Sorting by Code keeps the comparison stable, and a NULL name reads as
  // "T01=".
  QStringList stored() {
    QStringList out;
    QSqlQuery q = conn_->Execute(QStringLiteral("SELECT Code, Name FROM TchT ORDER BY Code"));
    while (q.next()) out << q.value(0).toString() + u'=' + q.value(1).toString();
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    sysMem_ = std::make_unique<TSysMem>(nullptr, [](const QString&) { return QDir::tempPath(); });
    // SysMem is a plain global pointer; sysMem_ keeps the ownership, so cleanupTestCase clears the
    // pointer before freeing the object.
    SysMem = sysMem_.get();
    db_ = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("dbfrm.fdb"));
    QVERIFY2(db_, qPrintable(qvtest::FbTestDb::SkipReason()));
    conn_ = db_->Connect();
    CreateTableFromStructure(*MakeTableDef(*FindSchemaTable(QStringLiteral("UserRights"))), *conn_);
    conn_->ExecuteNonQuery(
        QStringLiteral("CREATE TABLE TchT (Code VARCHAR(10) NOT NULL PRIMARY KEY, Name VARCHAR(40))"));
    // The connection is looked up at each call, not captured now, so the provider has to be
    // removed before conn_ goes away.
    SetMainConnectionProvider([this] { return conn_.get(); });
    hook_.emplace([this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
      shown_ << text;
      return answer_;
    });
  }
  void cleanupTestCase() {
    // Takes things down in reverse: first the callbacks that capture this, then the connection,
    // then the database it belongs to. It also runs when initTestCase failed halfway, which is
    // fine since resetting an empty holder does nothing.
    hook_.reset();
    SetMainConnectionProvider({});
    conn_.reset();
    db_.reset();
    SysMem = nullptr;
    sysMem_.reset();
  }
  void init() {
    shown_.clear();
    answer_ = QMessageBox::Ok;
    // Runs before each test and each data row, undoing the U1 login of setRights. The UserRights
    // row may stay behind, as it does not affect a supervisor.
    SysMem->UserCode = QStringLiteral("SUP");
    SysMem->Supervisor = true;
    SysMem->ServiceUser = false;
    conn_->ExecuteNonQuery(QStringLiteral("DELETE FROM TchT"));
  }

  void insertEditSearchDelete() {
    auto f = openForm();
    QCOMPARE(f->Rights, AllRights);
    QVERIFY(!f->Panel2->isEnabled());
    // Starting on the List page makes the switch to Detail below a real change.
    f->PageControl1->setCurrentWidget(f->tsList);
    // Insert: the Detail page shows, the List tab hides, Search and Print are off, the key is
    // editable and takes the focus.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QCOMPARE(f->PageControl1->currentWidget(), f->tsDetail);
    QVERIFY(!f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsList)));
    QVERIFY(!f->sBtnSearch->isEnabled());
    QVERIFY(!f->sBtnPrint->isEnabled());
    QVERIFY(f->Panel2->isEnabled());
    QVERIFY(f->edtCode->isEnabled());
    f->dm->tbl->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T01"));
    f->dm->tbl->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Ahmad"));
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    QVERIFY(f->sBtnSearch->isEnabled());
    QVERIFY(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsList)));
    f->DBNavigator1->BtnClick(NavBtn::nbInsert);
    f->dm->tbl->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T02"));
    f->dm->tbl->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Bakar"));
    f->DBNavigator1->BtnClick(NavBtn::nbPost);
    QCOMPARE(stored(), (QStringList{"T01=Ahmad", "T02=Bakar"}));

    // Edit: the key stays disabled.
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
    // The row just posted, T02, is still current, so the edit lands on it.
    QVERIFY(!f->edtCode->isEnabled());
    QVERIFY(f->edtName->isEnabled());
    f->dm->tbl->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Bakar Ali"));
    f->DBNavigator1->BtnClick(NavBtn::nbPost);
    QCOMPARE(stored(), (QStringList{"T01=Ahmad", "T02=Bakar Ali"}));

    // Search: the chosen row becomes current.
    qvtest::OnNextModal([](QWidget* w) {
      // The handler is registered before the click because the modal dialog blocks inside click()
      // until something closes it.
      if (auto* dlg = qobject_cast<TfrmLookupDlg*>(w)) {
        dlg->SelectSearchField(1);
        // Lower-case "ahm" has to find "Ahmad". T02 was current until now, so landing on T01
        // proves that the search moved the record.
        dlg->SetSearchText(QStringLiteral("ahm"));
        dlg->Ok();
      }
    });
    f->sBtnSearch->click();
    QCOMPARE(f->dm->tbl->FieldValue(QStringLiteral("CODE")).toString(), QStringLiteral("T01"));

    // Delete, after "Delete Record ?".
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbDelete));
    QVERIFY(shown_.contains(QStringLiteral("Delete Record ?")));
    QCOMPARE(stored(), (QStringList{"T02=Bakar Ali"}));
    // The module's handler still fires, so the form has not replaced it with its own.
    QCOMPARE(f->dm->moduleStateChanges > 0, true);
  }

  void rightsEnforced_data() {
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("canInsert");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canDelete");
    QTest::newRow("none") << 0 << false << false << false;
    QTest::newRow("add only") << 1 << true << false << false;
    QTest::newRow("edit only") << 2 << false << true << false;
    QTest::newRow("delete only") << 4 << false << false << true;
  }
  void rightsEnforced() {
    QFETCH(int, mask);
    QFETCH(bool, canInsert);
    QFETCH(bool, canEdit);
    QFETCH(bool, canDelete);
    // Plain SQL adds the row without passing the dataset's rights check, giving edit and delete a
    // target under any mask.
    conn_->ExecuteNonQuery(QStringLiteral("INSERT INTO TchT (Code, Name) VALUES ('T09', 'Zainal')"));
    setRights(mask);
    auto f = openForm();
    QCOMPARE(f->Rights, mask);
    SqlTable& t = *f->dm->tbl;
    // The navigator refuses with the system's message ...
    QCOMPARE(f->DBNavigator1->BtnClick(NavBtn::nbInsert), canInsert);
    // Back to browsing, so that the next button is judged by its right and not by a pending
    // insert.
    if (canInsert) t.Cancel();
    QCOMPARE(f->DBNavigator1->BtnClick(NavBtn::nbEdit), canEdit);
    if (canEdit) t.Cancel();
    answer_ = QMessageBox::Ok;
    // Delete goes last because success removes the only row.
    QCOMPARE(f->DBNavigator1->BtnClick(NavBtn::nbDelete), canDelete);
    if (!canInsert) QVERIFY(shown_.contains(QStringLiteral("You have no rights to add record !")));
    // ... and so does the dataset itself, whatever path asks.
    if (!canDelete) {
      // The navigator reports a refusal as a message and returns false, while a direct dataset
      // call throws.
      QVERIFY_THROWS_EXCEPTION(ERightsError, t.Delete());
      QCOMPARE(stored(), QStringList{"T09=Zainal"});
    } else {
      QVERIFY(stored().isEmpty());
    }
    // With mask 4 the delete above has emptied the table, so there is no row to try; masks 0 and 1
    // do reach this check.
    if (!canEdit && !t.IsEmpty()) QVERIFY_THROWS_EXCEPTION(ERightsError, t.Edit());
  }

  void closeAsksToSave() {
    auto f = openForm();
    f->close();  // browsing: nothing asked
    QVERIFY(shown_.isEmpty());
    // The new form opens before the assignment destroys the old one.
    f = openForm();
    f->DBNavigator1->BtnClick(NavBtn::nbInsert);
    f->dm->tbl->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T05"));
    f->dm->tbl->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Eng"));
    answer_ = QMessageBox::Cancel;
    // Cancel vetoes the close and leaves the insert pending, so the same form can be closed again
    // with No, which discards T05.
    QVERIFY(!f->close());
    QCOMPARE(shown_.value(0), QStringLiteral("Teacher Maintenance: Save changes ?"));
    QCOMPARE(f->dm->tbl->State(), DataSetState::Insert);
    answer_ = QMessageBox::No;
    QVERIFY(f->close());
    QVERIFY(stored().isEmpty());
    f = openForm();
    f->DBNavigator1->BtnClick(NavBtn::nbInsert);
    f->dm->tbl->FieldByName(QStringLiteral("CODE")).SetValue(QStringLiteral("T06"));
    f->dm->tbl->FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Fong"));
    answer_ = QMessageBox::Yes;
    QVERIFY(f->close());
    QCOMPARE(stored(), QStringList{"T06=Fong"});
  }

  void formDataSourcesListen() {
    SqlTable t;
    t.SetConnection(conn_.get());
    t.SetTableName(QStringLiteral("TchT"));
    t.Open();
    DataSource src(&t);
    int module = 0, a = 0, b = 0;
    src.OnStateChange = [&](DataSource&) { ++module; };
    // Held by pointer so that it can be destroyed mid-test, as when a form closes while the shared
    // source lives on.
    auto fa = std::make_unique<TFormDataSource>();
    TFormDataSource fb;
    fa->SetDataSource(&src);
    fb.SetDataSource(&src);
    fa->OnStateChange = [&](DataSource&) { ++a; };
    fb.OnStateChange = [&](DataSource&) { ++b; };
    fa->SetLinked(true);
    fb.SetLinked(true);
    t.Insert();
    QCOMPARE((QList<int>{module, a, b}), (QList<int>{1, 1, 1}));
    fa.reset();  // one form closes
    t.Cancel();
    // Cancel is one more state change: module goes from 1 to 2 and b from 1 to 2, while the
    // destroyed listener's count stays at 1.
    QCOMPARE((QList<int>{module, a, b}), (QList<int>{2, 1, 2}));
    fb.SetLinked(false);
    t.Insert();
    t.Cancel();
    // Insert and Cancel add two changes, taking module from 2 to 4; b stays at 2 because unlinking
    // stopped its notifications without destroying it.
    QCOMPARE((QList<int>{module, a, b}), (QList<int>{4, 1, 2}));
  }
};

QV_REGISTER_TEST(tst_kvDBFrm)
#include "tst_kvDBFrm.moc"
