// The document link over two in-memory tables: unique keys, item numbers, totals, cascaded
// delete, no header without items, and its hooks around the module's own handlers.
#include <QTest>
#include <memory>

#include "framework/TrxList.h"
#include "platform/data/Dataset.h"
#include "tests/framework/FrmTestSupport.h"
#include "tests/support/TestRegistry.h"

namespace {
struct Doc {
  std::unique_ptr<MemDataset> m = std::make_unique<MemDataset>();
  std::unique_ptr<MemDataset> d = std::make_unique<MemDataset>();
  std::unique_ptr<TTrxList> link = std::make_unique<TTrxList>();
  QStringList messages;
  qvtest::MessageHookGuard hook{[this](TMsgKind, const QString& text, QMessageBox::StandardButtons) {
    messages << text;
    return QMessageBox::Ok;
  }};
  Doc() {
    m->AddField(QStringLiteral("DocNo"), FieldType::Integer);
    m->AddField(QStringLiteral("Total"), FieldType::Float);
    m->AddField(QStringLiteral("Qty"), FieldType::Float);
    m->CreateDataSet();
    d->AddField(QStringLiteral("ItemNo"), FieldType::Integer);
    d->AddField(QStringLiteral("Code"), FieldType::String, 10);
    d->AddField(QStringLiteral("Part"), FieldType::String, 2);
    d->AddField(QStringLiteral("Amount"), FieldType::Float);
    d->AddField(QStringLiteral("Qty"), FieldType::Float);
    d->CreateDataSet();
    link->KeyFields = QStringLiteral("Code;Part");
    link->ItemNoFieldName = QStringLiteral("ItemNo");
    link->ItemTotalFieldName = QStringLiteral("Amount;Qty");
    link->MasterTotalFieldName = QStringLiteral("Total;Qty");
  }
  void Attach() {
    link->SetMasterTable(m.get());
    link->SetDetailTable(d.get());
  }
  // Adds a detail row; false when the link refused it (the row then stays in insert).
  bool Add(const QString& code, const QString& part, double amount, double qty = 1) {
    d->Append();
    d->FieldByName(QStringLiteral("Code")).SetValue(code);
    d->FieldByName(QStringLiteral("Part")).SetValue(part);
    d->FieldByName(QStringLiteral("Amount")).SetValue(amount);
    d->FieldByName(QStringLiteral("Qty")).SetValue(qty);
    try {
      d->Post();
      return true;
    } catch (const EAbort&) {
      return false;
    }
  }
  double Total() const { return m->FieldByName(QStringLiteral("Total")).AsFloat(); }
};
}  // namespace

class tst_TrxList : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void uniqueKeys();
  void itemNumbers();
  void totalsFollowItems();
  void totalListsMustMatch();
  void headerNeedsItemsAndRenumbers();
  void cascadeDelete();
  void hooksWrapModuleHandlers();
};

void tst_TrxList::uniqueKeys() {
  Doc doc;
  doc.Attach();
  doc.m->Append();
  QVERIFY(doc.Add("S1", "A", 10));
  QVERIFY(doc.Add("S1", "B", 10));  // the key is the two fields joined
  QVERIFY(!doc.Add("S1", "A", 5));
  QCOMPARE(doc.messages.value(0), QStringLiteral("Record Already Entered !"));
  QCOMPARE(doc.d->State(), DataSetState::Insert);
  doc.d->Cancel();

  // Editing a row without changing its key posts; changing it to another row's key fails.
  QVERIFY(doc.d->Locate(QStringLiteral("Code;Part"), QVariantList{"S1", "A"}));
  doc.d->Edit();
  doc.d->FieldByName(QStringLiteral("Amount")).SetValue(12);
  doc.d->Post();
  QCOMPARE(doc.messages.size(), 1);
  doc.d->Edit();
  doc.d->FieldByName(QStringLiteral("Part")).SetValue(QStringLiteral("B"));
  QVERIFY_THROWS_EXCEPTION(EAbort, doc.d->Post());
  QCOMPARE(doc.messages.value(1), QStringLiteral("Record Already Exist !"));
  QCOMPARE(doc.d->State(), DataSetState::Edit);
  // A free key is taken, and the old one becomes free.
  doc.d->FieldByName(QStringLiteral("Part")).SetValue(QStringLiteral("C"));
  doc.d->Post();
  const QStringList keys = doc.link->KeyList();
  QCOMPARE(QSet<QString>(keys.begin(), keys.end()), (QSet<QString>{"S1B", "S1C"}));
  QVERIFY(doc.Add("S1", "A", 1));
}

void tst_TrxList::itemNumbers() {
  Doc doc;
  doc.Attach();
  doc.link->Rescan();
  QCOMPARE(doc.link->NextItemNo(), 2);  // one more than the larger of 1 and the highest
  doc.d->DisableControls();
  for (int i = 1; i <= 5; ++i)
    doc.d->AppendRecord({i, QStringLiteral("S%1").arg(i), QStringLiteral("A"), 1.0, 1.0});
  doc.d->EnableControls();
  doc.link->Rescan();
  QCOMPARE(doc.link->NextItemNo(), 6);
  QCOMPARE(doc.link->KeyList().size(), 5);
  // A new row takes the next number; every post, also an edit, advances it.
  QVERIFY(doc.Add("S6", "A", 1));
  QCOMPARE(doc.d->FieldByName(QStringLiteral("ItemNo")).AsInteger(), 6);
  doc.d->Edit();
  doc.d->FieldByName(QStringLiteral("Amount")).SetValue(2);
  doc.d->Post();
  QCOMPARE(doc.link->NextItemNo(), 8);
  QVERIFY(doc.Add("S7", "A", 1));
  QCOMPARE(doc.d->FieldByName(QStringLiteral("ItemNo")).AsInteger(), 8);
}

void tst_TrxList::totalsFollowItems() {
  Doc doc;
  doc.Attach();
  doc.m->Append();
  QVERIFY(doc.Add("A", "1", 10.25, 2));
  QVERIFY(doc.Add("B", "1", 4.5, 1));
  QCOMPARE(doc.Total(), 14.75);
  QCOMPARE(doc.m->FieldByName(QStringLiteral("Qty")).AsFloat(), 3.0);
  QVERIFY(doc.d->Locate(QStringLiteral("Code"), QStringLiteral("A")));
  doc.d->Edit();
  doc.d->FieldByName(QStringLiteral("Amount")).SetValue(0.1);
  doc.d->Post();
  QCOMPARE(doc.Total(), 4.6);
  doc.d->Delete();
  QCOMPARE(doc.Total(), 4.5);
  QCOMPARE(doc.m->FieldByName(QStringLiteral("Qty")).AsFloat(), 1.0);
  // A refused row changes no total.
  QVERIFY(!doc.Add("B", "1", 100));
  doc.d->Cancel();
  QCOMPARE(doc.Total(), 4.5);
  // The header post recalculates from the rows.
  doc.m->FieldByName(QStringLiteral("Total")).SetValue(999);
  doc.m->Post();
  QCOMPARE(doc.Total(), 4.5);
  // Browsing: totals are left alone.
  doc.d->Edit();
  doc.d->FieldByName(QStringLiteral("Amount")).SetValue(50);
  doc.d->Post();
  QCOMPARE(doc.Total(), 4.5);
}

void tst_TrxList::totalListsMustMatch() {
  Doc doc;
  doc.link->MasterTotalFieldName = QStringLiteral("Total");
  doc.Attach();
  doc.m->Append();
  doc.m->FieldByName(QStringLiteral("Total")).SetValue(7);
  QVERIFY(doc.Add("A", "1", 10));
  QCOMPARE(doc.messages.value(0), QStringLiteral("MasterTotalFieldName and ItemTotalFieldName not identical !"));
  QCOMPARE(doc.Total(), 7.0);
}

void tst_TrxList::headerNeedsItemsAndRenumbers() {
  Doc doc;
  doc.Attach();
  doc.m->Append();
  QVERIFY_THROWS_EXCEPTION(EAbort, doc.m->Post());
  QCOMPARE(doc.messages.value(0), QStringLiteral("Nothing to post !"));
  QCOMPARE(doc.m->State(), DataSetState::Insert);
  for (const char* c : {"A", "B", "C", "D"}) QVERIFY(doc.Add(c, "1", 1));
  QVERIFY(doc.d->Locate(QStringLiteral("Code"), QStringLiteral("B")));
  doc.d->Delete();
  doc.m->Post();
  QList<int> numbers;
  QStringList codes;
  for (doc.d->First(); !doc.d->Eof(); doc.d->Next()) {
    numbers << doc.d->FieldByName(QStringLiteral("ItemNo")).AsInteger();
    codes << doc.d->FieldByName(QStringLiteral("Code")).AsString();
  }
  QCOMPARE(numbers, (QList<int>{1, 2, 3}));
  QCOMPARE(codes, (QStringList{"A", "C", "D"}));

  // Without automatic numbering the gap stays; a header without rows may post when allowed.
  Doc doc2;
  doc2.link->AutoRenumItemNo = false;
  doc2.link->DoNotPostIfNoDetail = false;
  doc2.Attach();
  doc2.m->Append();
  doc2.m->Post();
  doc2.m->Edit();
  for (const char* c : {"A", "B", "C"}) QVERIFY(doc2.Add(c, "1", 1));
  QVERIFY(doc2.d->Locate(QStringLiteral("Code"), QStringLiteral("B")));
  doc2.d->Delete();
  doc2.m->Post();
  numbers.clear();
  for (doc2.d->First(); !doc2.d->Eof(); doc2.d->Next())
    numbers << doc2.d->FieldByName(QStringLiteral("ItemNo")).AsInteger();
  QCOMPARE(numbers, (QList<int>{2, 4}));  // the rescan of an empty document starts at 2
}

void tst_TrxList::cascadeDelete() {
  Doc doc;
  doc.Attach();
  doc.m->Append();
  for (const char* c : {"A", "B", "C"}) QVERIFY(doc.Add(c, "1", 1));
  doc.m->Post();
  doc.m->Delete();
  QVERIFY(doc.d->IsEmpty());

  Doc keep;
  keep.link->CascadeDelete = false;
  keep.Attach();
  keep.m->Append();
  QVERIFY(keep.Add("A", "1", 1));
  keep.m->Post();
  keep.m->Delete();
  QCOMPARE(keep.d->RecordCount(), 1);
}

void tst_TrxList::hooksWrapModuleHandlers() {
  Doc doc;
  QStringList calls;
  doc.m->BeforePost = [&](Dataset& ds) {
    // The link has moved the detail to its first row before the module's handler runs.
    calls << QStringLiteral("module BeforePost %1").arg(ds.FieldByName(QStringLiteral("Total")).AsFloat());
  };
  doc.d->AfterPost = [&](Dataset&) { calls << QStringLiteral("module AfterPost"); };
  doc.Attach();
  doc.m->Append();
  QVERIFY(doc.Add("A", "1", 3));
  doc.m->Post();
  QCOMPARE(calls, (QStringList{"module AfterPost", "module BeforePost 3"}));
  // Released: the module's own handlers are back, the link's checks gone.
  doc.link.reset();
  calls.clear();
  doc.m->Edit();
  QVERIFY(doc.Add("A", "1", 3));  // a repeated key is no longer refused
  doc.m->Post();
  QCOMPARE(calls, (QStringList{"module AfterPost", "module BeforePost 3"}));
}

QV_REGISTER_TEST(tst_TrxList)
#include "tst_TrxList.moc"
