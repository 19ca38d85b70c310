// The menu items of the result reports, the student reports and the head-count forms: each path
// of captions leads to its item, which opens the window of its form name ("TP Analysis By
// Subject" opens repTPSubject), "He&ad Count Maintenance" modally and the others not; an item
// whose window is not built is not offered.
#include <QTest>

#include "listings/ListingsForms.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/support/TestRegistry.h"

namespace {
// The item at the end of a path of captions (" > " between the levels), or null.
const TMenuDef* ItemAt(const QString& path) {
  const QStringList want = path.split(QStringLiteral(" > "));
  QStringList at;  // the captions of the current item's ancestors and its own
  for (const TMenuDef& d : MainMenuDefs()) {
    at.resize(d.Level);
    at << QString::fromLatin1(d.Caption);
    if (at == want) return &d;
  }
  return nullptr;
}
}  // namespace

class tst_ListingsMenu : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void items_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("modal");
    const char* const rows[][3] = {
        {"&Setup > He&ad Count Maintenance", "frmStdHC", "modal"},
        {"&Processing > Head Count", "frmHCount", ""},
        {"&Tools > &Head Count Process", "frmHCAdv", ""},
        {"&Report > H&ead Count > Head Count (&1)", "repHCGrdLs", ""},
        {"&Report > H&ead Count > Head Count (&2,3)", "repHCount", ""},
        {"&Report > H&ead Count > Head Count (&3-Summary)", "repHCSum", ""},
        {"&Report > H&ead Count > Head Count (&4)", "repHCSubj", ""},
        {"&Report > H&ead Count > Head Count (&5)", "repHCSubjG", ""},
        {"&Report > H&ead Count > Head Count (&6)", "repHCGrade", ""},
        {"&Report > Test Analysis > Mark Analysis By Class", "repMarkClass", ""},
        {"&Report > Test Analysis > Mark Analysis By Class (Standard)", "repMarkClassStd", ""},
        {"&Report > Test Analysis > Mark Analysis By Class (School)", "repMarkClassSch", ""},
        {"&Report > Test Analysis > Mark Analysis By Subject", "repMarkSubject", ""},
        {"&Report > Test Analysis > Mark Analysis By Subject (Standard)", "repMarkSubjStd", ""},
        {"&Report > Test Analysis > TP Analysis By Class", "repTPClass", ""},
        {"&Report > Test Analysis > TP Analysis By Class (Standard)", "repTPClassStd", ""},
        {"&Report > Test Analysis > TP Analysis By Class (School)", "repTPClassSch", ""},
        {"&Report > Test Analysis > TP Analysis By Subject", "repTPSubject", ""},
        {"&Report > Test Analysis > TP Analysis By Subject (Standard)", "repTPSubjStd", ""},
        {"&Report > &Mark > Mark Sheet &Checking", "repMarkChk", ""},
        {"&Report > &Result > Semester Analyse By &Grade", "repResultGrade", ""},
        {"&Report > &Result > Semester Analyse By Grade (&Indv)", "repResultGradeD", ""},
        {"&Report > &Result > &Top Ranking (Monthly)", "repMonTop", ""},
        {"&Report > &Result > Top &Ranking (Semester)", "repSemTop", ""},
        {"&Report > &Result > Monthly Result Sheet (6 Years)", "repMonR6Y", ""},
        {"&Report > &Result > Semester Result Sheet (6 Years)", "repSemR6Y", ""},
        {"&Report > &Result > UPSR Subject Analysis by Test", "repUPSRSDtnT", ""},
        {"&Report > &Result > UPSR Subject Analysis by Semester", "repUPSRSDtnS", ""},
        {"&Report > &Result > Semester Result Sheet (Next Year Class)", "repSemRByNYC", ""},
        {"&Report > &Student > Student C&ard", "repStuCard", ""},
        {"&Report > &Student > Student &Master List", "repStuMast", ""},
        {"&Report > &Student > Student C&ertificate", "repStuCert", ""},
        {"&Report > &Student > Student &Listing > By C&o-Curriculum", "repStuByCC", ""},
        {"&Report > &Student > Student &Listing > By &Religion", "repStuByRlg", ""},
        {"&Report > &Student > Student &Listing > By &Sport Group", "repStuBySGrp", ""},
        {"&Report > &Student > Student &Listing > By &Print Check", "repStuByPrnChk", ""},
        {"&Report > &Student > Student &Listing > By &Duty", "repStuByDuty", ""},
        {"&Report > &Student > Student &Listing > By Secon&dary School", "repStuBySecS", ""},
        {"&Report > &Student > Student &Listing > By S&tandard", "repStuByStd", ""},
        {"&Report > &Student > Student &Listing > By &Next Year Class", "repStuByNYC", ""},
        {"&Report > &Student > Student &Race Statistic By Class", "repRaceStaLs", ""},
        {"&Report > &Student > Student Race &Statistic By Std.", "repRaceStdLs", ""},
        {"&Report > &Student > Student Reli&gion Statistic", "repAgmStaLs", ""},
        {"&Report > &Student > Seco&ndary School Race Statistic", "repRaceSecLs", ""},
        {"&Report > &Student > Student &In/Out Listing", "repInOutLs", ""},
        {"&Report > &Student > &Class Analysis", "repClassA", ""},
    };
    for (const auto& r : rows) QTest::newRow(r[1]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << (r[2][0] != 0);
    QCOMPARE(std::size(rows), std::size_t(46));
  }
  void items() {
    QFETCH(QString, path);
    QFETCH(QString, form);
    QFETCH(bool, modal);
    const TMenuDef* d = ItemAt(path);
    QVERIFY2(d, qPrintable(path));
    QCOMPARE(MenuFormName(QString::fromLatin1(d->Name), false), form);
    QCOMPARE(d->Cmd, modal ? TMenuCmd::Modal : TMenuCmd::Form);
    QCOMPARE(d->Tag, 0);  // each needs a rights row
  }

  // The card is registered under its item's form name.
  void cardRegistered() {
    RegisterListingsForms();
    QVERIFY(FormClassRegistered(QStringLiteral("repStuCard")));
  }
};

QV_REGISTER_TEST(tst_ListingsMenu)
#include "tst_ListingsMenu.moc"
