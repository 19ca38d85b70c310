// The reading-partner report windows: each opened from its menu item and previewed with its
// factory layout; a range without an open class prints nothing.
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include "reading/kdRderLs.h"
#include "tests/reading/ReadRepWindowSupport.h"
#include "tests/reading/RderTestSupport.h"
#include "tests/support/TestRegistry.h"

// Stores one partner session for one student, then drives five report windows through a single
// table of expected texts, so the same records are checked in each layout. The later steps reopen
// single windows to check which controls are hidden or disabled, what criteria the window hands
// on, and what happens when the class range matches nothing.
class tst_kdRderLs : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void opensAndPrints() {
    READ_REPORTS(school, "kdRderLs.fdb");
    const readrep::Fixture f{main};
    const rder::Records r{f};
    // Clearing comes before the inserts, so the figures expected below rest on the band, activity
    // and session stored here.
    r.clear();
    f.exec(QStringLiteral("DELETE FROM NilamRew"));
    // The session's 12 marks lie within this band's 1 to 20, so the reports that show a reward
    // have one to name.
    r.band(QStringLiteral("3"), QStringLiteral("1"), 1, 20);
    r.activity(QStringLiteral("01"), 5);
    r.session(QStringLiteral("S01"), QDate(2025, 3, 10), QStringLiteral("01"), 4, 3);  // 12 marks

    struct Case {
      const char* form;
      QStringList shown;
    };
    const Case cases[] = {
        {"repRderStuLs", {"Laporan Maklumat Bacaan Murid (Program Nilam - Rakan Pembaca)", "Year: 2025", "Aminah", "12"}},
        {"repRkYrStuLs", {"2023", "2028", "Aminah", "GANGSA"}},
        {"repRderStdLs", {"Laporan Program Membina Tabiat Membaca (Program Nilam - Rakan Pembaca)", "Januari", "Jun", "12"}},
        {"repRkRwStuLs", {"Until: 12/2025", "Aminah", "GANGSA"}},
        {"repRkRwStdLs", {"Until: 12/2025", "Tiga Amanah", "Students: 4"}},
    };
    for (const Case& c : cases) {
      auto* w = qobject_cast<TrepReadRep*>(menu.Open(QLatin1String(c.form)));
      QVERIFY2(w, c.form);
      // The cast gives null for the other windows, so the year is set by hand for this type alone.
      if (auto* s = qobject_cast<TrepRderStdLs*>(w)) s->spnYear->setValue(2025);
      const QString text = readrep::Preview(*w, *school.msgs, pdfs.filePath(QLatin1String(c.form) + ".pdf"));
      for (const QString& s : c.shown) QVERIFY2(text.contains(s), qPrintable(QLatin1String(c.form) + u' ' + s + u' ' + text));
    }
    auto* y = qobject_cast<TrepRkYrStuLs*>(menu.Open(QStringLiteral("repRkYrStuLs")));
    QVERIFY(y->RangeEdits[0].second->isHidden());
    QVERIFY(!y->spnYear->isEnabled());

    // The reward criteria reach the builder: the order, the qualify box and the until-month.
    auto* rs = qobject_cast<TrepRkRwLs*>(menu.Open(QStringLiteral("repRkRwStuLs")));
    QVERIFY(rs->cboOrderBy && rs->spnSMon->isHidden());
    QCOMPARE(rs->cboOrderBy->count(), 3);
    // Index 2 is the last of the three orders and must arrive as Order 2: the criteria carry the
    // zero-based position, not the text.
    rs->cboOrderBy->setCurrentIndex(2);
    rs->chkQualify->setChecked(true);
    rs->spnEMon->setValue(3);
    const TRkRwCriteria c = rs->Criteria();
    QCOMPARE(c.Order, 2);
    QVERIFY(c.QualifyOnly);
    QCOMPARE(RkRwYearText(c), QStringLiteral("3/2025"));
    // Joining both ends checks them in one comparison, 3A followed by 3B.
    QCOMPARE(c.FromClass + c.ToClass, QStringLiteral("3A3B"));

    // A range without an open class: the message, nothing previewed.
    auto* rw = qobject_cast<TrepRkRwLs*>(menu.Open(QStringLiteral("repRkRwStdLs")));
    // Reversed on purpose: no class is both at or after 3B and at or before 3A.
    rw->RangeEdits[0].first->AssignText(QStringLiteral("3B"));
    rw->RangeEdits[0].second->AssignText(QStringLiteral("3A"));
    const QString none = readrep::Preview(*rw, *school.msgs, pdfs.filePath("none.pdf"));
    QVERIFY2(none.contains(QStringLiteral("No record to print !")), qPrintable(none));
  }
};
QV_REGISTER_TEST(tst_kdRderLs)
#include "tst_kdRderLs.moc"
