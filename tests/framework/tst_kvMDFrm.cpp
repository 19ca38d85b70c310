// The document window over the reference document: a new document entered through the
// navigator and generated on entering the grid, the document list refreshed and positioned after
// a post, moving through the list loading each document, Refresh reloading without the
// navigator's own refresh, and Delete stepping to the previous document.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "framework/kvMDFrm.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/framework/tst_BatchDocSupport.h"
#include "tests/support/FbTestDb.h"
#include "tests/support/TestRegistry.h"

using namespace qv::widgets;

namespace {
class TfrmTstDoc : public TfrmMasterDetail {
 public:
  explicit TfrmTstDoc(DbConnection* db) : db_(db) {
    setObjectName(QStringLiteral("frmTstDoc"));
    setWindowTitle(QStringLiteral("Test Document"));
    FormCreate();
  }
  void CreateDataModule() override {
    dm = new TdmBatchDoc(qvtest::ReferenceDef(), db_, this);
    SetDocumentSources(dm->dsM, dm->dsD, dm->dsLookup);
  }
  void LoadDocument() override { dm->RetrieveDocument(); }
  // The first entry into the grid of a new document generates its rows.
  void grdDetailEnter() override {
    if (dm->tblM->IsEditing() && Panel2->isEnabled()) {
      if (dm->KeyIncomplete()) return;
      dm->GenerateDetail();
      Panel2->setEnabled(false);
    }
    TfrmMasterDetail::grdDetailEnter();
  }
  int HeaderDocNo() const { return dm->tblM->FieldByName(QStringLiteral("DocNo")).AsInteger(); }
  DbConnection* db_;
  TdmBatchDoc* dm = nullptr;
};
}  // namespace

class tst_kvMDFrm : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void documentWindow();
};

void tst_kvMDFrm::documentWindow() {
  TSysMem sysMem(nullptr, [](const QString&) { return QDir::tempPath(); });
  SysMem = &sysMem;
  SysMem->Supervisor = true;
  auto tdb = qvtest::FbTestDb::Create(qvtest::FbTestDb::Mode::Embedded, QStringLiteral("mdfrm.fdb"));
  QVERIFY2(tdb, qPrintable(qvtest::FbTestDb::SkipReason()));
  auto db = tdb->Connect();
  qvtest::CreateReferenceTables(*db);
  QStringList shown;
  qvtest::MessageHookGuard hook([&](TMsgKind, const QString& t, QMessageBox::StandardButtons) {
    shown << t;
    return QMessageBox::Ok;
  });
  auto f = std::make_unique<TfrmTstDoc>(db.get());
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  f->show();
  QCOMPARE(f->Rights, AllRights);
  QVERIFY(!f->Panel2->isEnabled());

  for (int docNo : {1, 2}) {
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbInsert));
    QVERIFY(f->InsertPending);
    QVERIFY(f->Panel2->isEnabled());
    QVERIFY(!f->DBNavigator2->isEnabled());
    f->dm->tblM->FieldByName(QStringLiteral("Class")).SetValue(QStringLiteral("4A"));
    f->dm->tblM->FieldByName(QStringLiteral("DocNo")).SetValue(docNo);
    f->grdDetailEnter();
    QCOMPARE(f->dm->tblD->RecordCount(), 3);
    QCOMPARE(f->dm->tblD->State(), DataSetState::Edit);  // the grid edits the current row
    f->dm->tblD->FieldByName(QStringLiteral("Mark")).SetValue(10 * docNo);
    f->grdDetailExit();
    QCOMPARE(f->dm->tblD->State(), DataSetState::Browse);
    QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbPost));
    // The list is refreshed and positioned on the new document.
    QCOMPARE(f->dm->sqlLookup->RecordCount(), docNo);
    QCOMPARE(f->dm->sqlLookup->FieldValue(QStringLiteral("DocNo")).toInt(), docNo);
    QVERIFY(!f->InsertPending);
  }
  QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
  QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM TstDocD")).toInt(), 6);

  // Moving through the list loads each document.
  f->DBNavigator2->BtnClick(NavBtn::nbFirst);
  QCOMPARE(f->HeaderDocNo(), 1);
  QCOMPARE(f->dm->tblD->RecordCount(), 3);
  f->DBNavigator2->BtnClick(NavBtn::nbNext);
  QCOMPARE(f->HeaderDocNo(), 2);

  // Refresh reloads the document as stored, never the navigator's own refresh.
  db->ExecuteNonQuery(QStringLiteral("UPDATE TstDocD SET Mark = 99 WHERE DocNo = 2 AND StuID = 'S01'"));
  QVERIFY(!f->DBNavigator1->BtnClick(NavBtn::nbRefresh));
  QVERIFY(f->dm->tblD->Locate(QStringLiteral("StuID"), QStringLiteral("S01")));
  QCOMPARE(f->dm->tblD->FieldByName(QStringLiteral("Mark")).AsFloat(), 99.0);

  // Edit acts on the stored form; Cancel reloads it.
  QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbEdit));
  QVERIFY(f->dm->Edited());
  QVERIFY(!f->sBtnSearch->isEnabled());
  QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbCancel));
  QVERIFY(!f->dm->Edited());

  // Delete: the stored rows go and the previous document is shown.
  QVERIFY(f->DBNavigator1->BtnClick(NavBtn::nbDelete));
  QVERIFY(shown.contains(QStringLiteral("Delete Record ?")));
  QCOMPARE(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM TstDoc")).toInt(), 1);
  QCOMPARE(f->HeaderDocNo(), 1);
  QCOMPARE(f->dm->tblD->RecordCount(), 3);
  f.reset();
  SysMem = nullptr;
}

QV_REGISTER_TEST(tst_kvMDFrm)
#include "tst_kvMDFrm.moc"
