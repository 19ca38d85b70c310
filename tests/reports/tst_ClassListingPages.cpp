// The class listing of a whole school, classes 1A to 6H of both sessions, each with its form
// teacher, its monitors and ten subjects, printed from its window to a PDF file: a class heading
// never stands at a page's foot without a subject under it, nor prints twice; a class whose
// subjects run on to the next page is headed there again; a heading that wraps (4A's monitors'
// long names) goes to the next page whole with its first subject.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/ModuleForms.h"
#include "framework/CodeRange.h"
#include "framework/RbRepIO.h"
#include "framework/kvRBRep.h"
#include "platform/report/RenderedReport.h"
#include "tests/reports/PrintThroughWindow.h"
#include "tests/support/FirstTermSchool.h"
#include "tests/support/ReportPdf.h"
#include "tests/support/TestRegistry.h"

class tst_ClassListingPages : public QObject {
  Q_OBJECT
  qvtest::FirstTermSchool s_;
  QMap<QString, QString> windows_;
  QStringList classes_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY2(s_.Create(), qPrintable(qvtest::FbTestDb::SkipReason()));
    SeedReportLayouts(s_.db(), QString());
    RegisterModuleForms();
    s_.exec("INSERT INTO Teacher (Code, Name, CName) VALUES ('T1', 'Puan Siti Nurhaliza binti Tarudin Abdullah Hashim', '西蒂')");
    s_.exec("UPDATE Student SET Name = 'Nur Aisyah Humaira binti Mohd Khairul Anuar Syafiq Al-Haj Ibrahim ' || Code");
    for (int n = 1; n <= 10; ++n)
      s_.exec("UPDATE OR INSERT INTO Subject (Code, Description) VALUES (?, ?) MATCHING (Code)",
              {QStringLiteral("SB%1").arg(n, 2, 10, QChar(u'0')), QStringLiteral("Mata Pelajaran Nombor %1").arg(n)});
    for (int std = 1; std <= 6; ++std)
      for (int pos = 0; pos < 8; ++pos) {
        const QString code = QString::number(std) + QChar(u'A' + pos);
        classes_ << code;
        s_.exec("UPDATE OR INSERT INTO Class (Code, CDesc, FormTch, ClassStd, ClassPos, Session) VALUES (?, ?, 'T1', ?, ?, ?) MATCHING (Code)",
                {code, QStringLiteral("Kelas %1 Cemerlang").arg(code), QString::number(std), pos + 1, pos % 2 ? "A" : "M"});
        for (int n = 1; n <= 10; ++n)
          s_.exec("INSERT INTO ClassD (Code, Subject, SubjTch) VALUES (?, ?, 'T1')", {code, QStringLiteral("SB%1").arg(n, 2, 10, QChar(u'0'))});
      }
    // 4A's two monitors: their names wrap its heading on to a further line.
    s_.exec("UPDATE Class SET Monitor = 'A1', Monitor2 = 'A2' WHERE Code = '4A'");
    windows_ = qvtest::ReportWindowsByFolder(s_.main());
  }

  void headingsStayWithTheirSubjects() {
    const QVector<TRbLayoutEntry> layouts = BuiltInFactoryLayouts();
    const auto e = std::find_if(layouts.cbegin(), layouts.cend(), [](const TRbLayoutEntry& l) { return l.Folder.trimmed() == u"Class Listing"; });
    QVERIFY(e != layouts.cend());
    QTemporaryDir dir;
    const qvtest::PrintedLayout printed =
        qvtest::PrintThroughWindow(s_.main(), windows_, *e, dir.filePath(QStringLiteral("classes.pdf")), [](TrepRbRep& rep) {
          auto* range = rep.findChild<TCodeRange*>();
          QVERIFY(range);
          range->SetRange(QStringLiteral("1A"), QStringLiteral("6H"));
          auto* session = rep.findChild<QComboBox*>(QStringLiteral("cboSession"));
          QVERIFY(session);
          session->setCurrentIndex(session->findText(QStringLiteral("ALL")));
        });
    QVERIFY2(printed.Failure.isEmpty(), qPrintable(printed.Failure));
    // With QUORVEL_LEGIBILITY_PDF set to a folder, the printed file is kept there to look at.
    if (const QString keep = qEnvironmentVariable("QUORVEL_LEGIBILITY_PDF"); !keep.isEmpty())
      QFile::copy(dir.filePath(QStringLiteral("classes.pdf")), QDir(keep).filePath(QStringLiteral("Class Listing 1A-6H.pdf")));
    QVERIFY2(printed.Messages.isEmpty(), qPrintable(printed.Messages.join(QStringLiteral("; "))));
    const qv::report::RenderedReport& out = printed.Rep->ppReport.LastOutput();
    QVERIFY(out.pageCount() > 10);
    QStringList headings, faults;
    for (int page = 0; page < out.pageCount(); ++page) {
      // The page's headings and subject rows, top to bottom.
      QVector<QPair<int, QString>> rows;
      for (const qv::report::Primitive& p : out.pages[page].items) {
        if (p.kind != qv::report::Primitive::Text) continue;
        if (p.text.startsWith(QStringLiteral("Class: ")) && !p.text.startsWith(QStringLiteral("Class: From"))) rows << qMakePair(p.rect.top(), p.text.section(u' ', 1, 1));
        else if (p.text.startsWith(QStringLiteral("SB")) && p.text.size() == 4) rows << qMakePair(p.rect.top(), QString());
      }
      std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      if (!rows.isEmpty() && rows.first().second.isEmpty())
        faults << QStringLiteral("page %1 opens with subjects under no class heading").arg(page + 1);
      for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows[r].second.isEmpty()) continue;
        if (r + 1 >= rows.size() || !rows[r + 1].second.isEmpty())
          faults << QStringLiteral("page %1: class %2's heading with no subject under it").arg(page + 1).arg(rows[r].second);
        // A heading printed again over its class's subjects on the next page is the same class
        // running on: the class before it on the page before has subjects left.
        if (!headings.isEmpty() && headings.last() == rows[r].second && r == 0) continue;
        headings << rows[r].second;
      }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(headings, classes_);
    // 4A's heading with its monitors' names whole.
    const QString text = qvtest::RenderedText(out);
    QVERIFY2(text.contains(QStringLiteral("Ibrahim A2")), qPrintable(text.left(2000)));
  }
};

QV_REGISTER_TEST(tst_ClassListingPages)
#include "tst_ClassListingPages.moc"
