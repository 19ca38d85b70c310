// The menu items of the result reports, the student reports and the head-count forms: each path
// of captions leads to its item, which opens the window of its form name ("TP Analysis By
// Subject" opens repTPSubject), "He&ad Count Maintenance" modally and the others not; an item
// whose window is not built is not offered.
#include <QTest>

#include "framework/FormFuc.h"
#include "framework/SysMems.h"
#include "listings/ListingsForms.h"
#include "shell/FormRegistry.h"
#include "shell/SecurDlg.h"
#include "shell/kdMain.h"
#include "shell/kdMenuDef.h"
#include "tests/support/MenuWindow.h"
#include "tests/support/School.h"
#include "tests/support/TestRegistry.h"

namespace {
// The item at the end of a path of captions (" > " between the levels), or null.
const TMenuDef* ItemAt(const QString& path) {
  // Captions are compared as written, ampersands included, so a path such as "&Report > &Mark >
  // Mark Sheet &Checking" has to repeat the accelerator marks of the menu table.
  const QStringList want = path.split(QStringLiteral(" > "));
  QStringList at;  // the captions of the current item's ancestors and its own
  for (const TMenuDef& d : MainMenuDefs()) {
    // The table is flat and depth is given by Level alone. Cutting the list to Level entries drops
    // the captions of the branch just left and keeps the ancestors. After "&Report > &Student >
    // Student &Listing > By &Duty" (Level 3, four captions), an item of Level 2 keeps "&Report"
    // and "&Student" and adds its own caption as the third.
    at.resize(d.Level);
    at << QString::fromLatin1(d.Caption);
    // The whole path has to match, so a caption that also occurs under another parent is not taken
    // for this one. The pointer leads into the menu table itself, which therefore has to outlive
    // the call.
    if (at == want) return &d;
  }
  return nullptr;
}
}  // namespace

// The table-driven test reads only the menu definitions and needs no database. The two tests after
// it register the listing forms themselves, so either can run alone, and registering a second time
// in the same process has to be harmless.
class tst_ListingsMenu : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Supplies the rows for items(), which Qt Test runs once for each row.
  void items_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("modal");
    // Caption path, form name, and "modal" or an empty string.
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
    // The row is named after the form, so a failure shows which window is concerned. The flag is
    // read from the first character of the third column: 'm' of "modal" gives true, the
    // terminating zero of "" gives false.
    for (const auto& r : rows) QTest::newRow(r[1]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]) << (r[2][0] != 0);
    // Adding or dropping a row means changing this number too, so an entry cannot disappear
    // unnoticed.
    QCOMPARE(std::size(rows), std::size_t(46));
  }
  // Finds the item by its path, then checks the form name derived from the item's Name and the
  // command that opens it.
  void items() {
    QFETCH(QString, path);
    QFETCH(QString, form);
    QFETCH(bool, modal);
    const TMenuDef* d = ItemAt(path);
    // Stops here when the path leads nowhere, since the checks below dereference the item; the
    // message is the path that was looked for.
    QVERIFY2(d, qPrintable(path));
    QCOMPARE(MenuFormName(QString::fromLatin1(d->Name), false), form);
    QCOMPARE(d->Cmd, modal ? TMenuCmd::Modal : TMenuCmd::Form);
    QCOMPARE(d->Tag, 0);  // each needs a rights row
  }

  // The card is registered under its item's form name.
  void cardRegistered() {
    // Registration is what puts the class into the registry, so it has to come before the
    // question.
    RegisterListingsForms();
    QVERIFY(FormClassRegistered(QStringLiteral("repStuCard")));
  }

  // The certificate, the class analysis, the in/out listing and the four statistics open from
  // their menu items on the main window's school, each under its class and caption.
  void reportsOpenFromTheirItems() {
    RegisterListingsForms();
    // Declared before the menu window, so that it is destroyed after it: the window works on this
    // school to the end.
    qvtest::School school;
    QVERIFY2(school.Create(QStringLiteral("menu.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MenuWindow menu(school);
    // Form name, the class the window reports through its meta object, and the window title. The
    // class name tells a form registered under the wrong name from the right one, even where
    // titles are alike.
    const char* const forms[][3] = {{"repStuCert", "TrepStuCert", "Student Certificate"},
                                    {"repClassA", "TrepClassA", "Class Analysis"},
                                    {"repInOutLs", "TrepInOutLs", "Student In/Out Listing"},
                                    {"repRaceStaLs", "TrepRaceStaLs", "Student Statistic By Class (Race)"},
                                    {"repRaceStdLs", "TrepRaceStdLs", "Student Statistic By Standard (Race)"},
                                    {"repAgmStaLs", "TrepAgmStaLs", "Student Statistic By Class (Religion)"},
                                    {"repRaceSecLs", "TrepRaceSecLs", "Student Statistic By Secondary School (Race)"}};
    for (const auto& f : forms) {
      const QString name = QString::fromLatin1(f[0]);
      // Asked before opening, so that an item not offered fails separately from a window that does
      // not open.
      QVERIFY2(menu.Available(name), f[0]);
      QWidget* w = menu.Open(name);
      QVERIFY2(w, f[0]);
      QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QString::fromLatin1(f[1]));
      QCOMPARE(w->windowTitle(), QString::fromUtf8(f[2]));
      // Closes the window before the next form is opened, and the last one while the menu window
      // and the school still exist.
      CloseAllForms(false);
    }
  }
};

// The class has Q_OBJECT but is defined in a source file, so the moc output is included below it,
// where the full class definition is already known.
QV_REGISTER_TEST(tst_ListingsMenu)
#include "tst_ListingsMenu.moc"
