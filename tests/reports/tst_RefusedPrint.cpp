// A print that the printer's queue does not take, from a report window as a clerk prints: the
// report cards of 4A printed with Print to a CUPS queue that refuses jobs (cupsreject), straight
// and through the print dialog, say in an error box that nothing was printed, naming the queue and
// giving its words; the queue got no job. The same queue taking jobs again gets the cards, and
// nothing is said.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ModuleForms.h"
#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/ReportPreview.h"
#include "tests/platform/report/TestPrintQueue.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/reports/SeedListingData.h"
#include "tests/reports/SeedResultData.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

using qv::report::ReportPreview;

class tst_RefusedPrint : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> windows_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    const QString seeded = qvtest::SeedListingData(s_);
    QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
    try {
      reportstest::SeedResultData(s_);
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    windows_ = qvtest::ReportWindowsByFolder(s_.main());
  }

  // Print sends the cards straight to the window's printer; the preview's Print asks with the
  // print dialog first.
  void reportCardsToARefusingQueue_data() {
    QTest::addColumn<bool>("dialog");
    QTest::newRow("Print") << false;
    QTest::newRow("the preview's Print, through the print dialog") << true;
  }
  void reportCardsToARefusingQueue() {
    QFETCH(bool, dialog);
    rptest::TestPrintQueue queue(dialog ? QStringLiteral("dialog") : QStringLiteral("print"));
    if (!queue.skipReason().isEmpty()) QSKIP(qPrintable(queue.skipReason()));
    QVERIFY(queue.reject(QStringLiteral("Paper jam in tray 2")));
    const QVector<TRbLayoutEntry> layouts = BuiltInFactoryLayouts();
    const auto card = std::find_if(layouts.cbegin(), layouts.cend(),
                                   [](const TRbLayoutEntry& l) { return l.Folder.trimmed() == u"Report Card" && l.Name == u"*REPORT CARD S1"; });
    QVERIFY(card != layouts.cend());
    // The window opened once the queue is there, so that its printer list holds it.
    std::unique_ptr<TrepRbRep> rep = qvtest::OpenReportWindow(windows_.value(QStringLiteral("Report Card")), s_.main());
    QVERIFY(rep);
    QVERIFY(qvtest::SetListingBoxes(*rep, qvtest::ListingSetupOf(card->Folder.trimmed(), card->Name)).isEmpty());
    reportstest::ChooseResultCriteria(*rep, card->Folder.trimmed(), card->Name);
    QVERIFY(rep->ppReport.LoadTemplate(card->Template, card->Name));
    const int at = rep->cboPrinter->findText(queue.name());
    QVERIFY2(at >= 0, qPrintable(queue.name()));
    rep->cboPrinter->setCurrentIndex(at);
    rep->chkPrnToFile->setChecked(false);
    rep->chkTextMode->setChecked(false);
    // Printed as the clerk prints: Print, or Preview and the preview's Print, whose print dialog is
    // accepted as it opens.
    int asked = 0;
    const auto print = [&] {
      if (!dialog) {
        rep->btnPrint->click();
        return;
      }
      std::function<void()> inPreview = [&] {
        ReportPreview* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* p = qobject_cast<ReportPreview*>(w); p && p->isVisible()) preview = p;
        if (!preview) {
          QTimer::singleShot(50, inPreview);
          return;
        }
        QTimer::singleShot(0, [&asked] {
          if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            ++asked;
            d->accept();
          }
        });
        preview->preview()->print();
        preview->accept();
      };
      QTimer::singleShot(0, inPreview);
      rep->btnPreview->click();
    };
    {
      qvtest::MessageRecorder msgs;
      print();
      QCOMPARE(asked, dialog ? 1 : 0);
      QCOMPARE(msgs.errors.size(), 1);
      const QString& said = msgs.errors.first();
      QVERIFY2(said.contains(QStringLiteral("\"%1\"").arg(queue.name())) && said.contains(QStringLiteral("nothing was printed")) &&
                   said.contains(QStringLiteral("not accepting jobs")) && said.contains(QStringLiteral("Paper jam in tray 2")),
               qPrintable(said));
      QCOMPARE(queue.jobs(), 0);
    }
    // Taking jobs again, the queue gets the cards, without a word.
    QVERIFY(queue.accept());
    qvtest::MessageRecorder msgs;
    print();
    QCOMPARE(asked, dialog ? 2 : 0);
    QVERIFY2(msgs.Texts.isEmpty(), qPrintable(msgs.Texts.join(QStringLiteral("; "))));
    QCOMPARE(queue.jobs(), 1);
    QVERIFY(rep->ppReport.LastOutput().pageCount() > 0);
  }
};

QV_REGISTER_TEST(tst_RefusedPrint)
#include "tst_RefusedPrint.moc"
