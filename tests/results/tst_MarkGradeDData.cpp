// The data of Mark Analyse By Grade (Individual): per class test one master row, per student the
// number of subjects at each grade by the position of the grade in the standard's table; absent
// marks, unknown letters and subjects not set up count nowhere; a TP subject is graded on the TP
// bands; a student without a Student row still gets his row; students who quit are included.
#include <QTest>

#include "platform/core/Errors.h"
#include "results/MarkGradeDData.h"
#include "tests/results/AnalysisFixture.h"
#include "tests/support/TestRegistry.h"

class tst_MarkGradeDData : public QObject {
  Q_OBJECT

  static QString Row(Dataset& d) {
    QString out = d.FieldValue(QStringLiteral("StuID")).toString() + u'|' + d.FieldValue(QStringLiteral("StuName")).toString() +
                  u'|' + d.FieldValue(QStringLiteral("Sex")).toString() + u'|';
    for (const char* l : {"A", "B", "C", "D", "E", "F"})
      out += QString::number(d.FieldValue(QString::fromLatin1(l) + QStringLiteral("Grade")).toInt());
    return out;
  }

 private Q_SLOTS:
  void countsPerStudent() {
    QV_ANALYSIS_SCHOOL(s, "markgraded.fdb");
    s.ResultDef(QStringLiteral("3"), QStringLiteral("ABC"));
    s.Bands(QStringLiteral("GradeTbl"), QStringLiteral("3"), {80, 60, 40, 0});  // A B C D
    s.Bands(QStringLiteral("TPGradeTbl"), QStringLiteral("3"), {5, 3, 1});      // A B C
    for (const char* subj : {"BM", "BI", "MT", "SN", "PJ"}) s.StdSubj(QStringLiteral("3"), QString::fromLatin1(subj), QStringLiteral("M"));
    s.StdSubj(QStringLiteral("3"), QStringLiteral("TP"), QStringLiteral("T"));
    s.StdSubj(QStringLiteral("3"), QStringLiteral("GR"), QStringLiteral("G"));
    s.StdSubj(QStringLiteral("3"), QStringLiteral("GX"), QStringLiteral("G"));
    s.StdSubj(QStringLiteral("3"), QStringLiteral("NA"), QStringLiteral("M"), 1);
    s.Student(QStringLiteral("S1"), QStringLiteral("3A"), QStringLiteral("M"));
    s.Student(QStringLiteral("S2"), QStringLiteral("3A"), QStringLiteral("F"), QDate(2026, 2, 1));  // quit: still listed
    const QString c3 = QStringLiteral("3A");
    // S1: five subjects, two A, one C, two absent.
    s.Line(c3, QStringLiteral("BM"), 2026, 2, 4, QStringLiteral("S1"), 85);
    s.Line(c3, QStringLiteral("BI"), 2026, 2, 4, QStringLiteral("S1"), 80);
    s.Line(c3, QStringLiteral("MT"), 2026, 2, 4, QStringLiteral("S1"), 45);
    s.Line(c3, QStringLiteral("SN"), 2026, 2, 4, QStringLiteral("S1"), -1);
    s.Line(c3, QStringLiteral("PJ"), 2026, 2, 4, QStringLiteral("S1"), -1);
    // S2: TP 3 is B on the TP bands, letter D is 4th, letter "Z" unknown, NA not analysed.
    s.Line(c3, QStringLiteral("TP"), 2026, 2, 2, QStringLiteral("S2"), 3);
    s.Line(c3, QStringLiteral("GR"), 2026, 2, 2, QStringLiteral("S2"), 0, QStringLiteral("D"));
    s.Line(c3, QStringLiteral("GX"), 2026, 2, 2, QStringLiteral("S2"), 0, QStringLiteral("Z"));
    s.Line(c3, QStringLiteral("NA"), 2026, 2, 2, QStringLiteral("S2"), 90);
    s.Line(c3, QStringLiteral("MT"), 2026, 2, 2, QStringLiteral("S2"), 62);
    // A mark of a student without a Student row, another test of the class.
    s.Line(c3, QStringLiteral("BM"), 2026, 2, 9, QStringLiteral("S9"), 70);
    s.Line(c3, QStringLiteral("BM"), 2026, 4, 1, QStringLiteral("S1"), 10);
    for (int t : {2, 4}) s.Sheet(c3, QStringLiteral("BM"), 2026, t);

    TMarkGradeDData data(*s.main);
    data.Build({QStringLiteral("1A"), QStringLiteral("6Z"), 1, 6, 2026});
    Dataset& m = *data.Master();
    QCOMPARE(resultstest::Column(m, QStringLiteral("TestNo")), (QStringList{"2", "4"}));
    Dataset& d = *data.Detail();
    QStringList rows;
    for (d.First(); !d.Eof(); d.Next())
      if (d.FieldValue(QStringLiteral("TestNo")).toInt() == 2) rows << Row(d);
    QCOMPARE(rows, (QStringList{"S2|Name S2|P|020100", "S1|Name S1|L|201000", "S9||P|010000"}));  // by SeqNo
  }

  void rangeFault() {
    QV_ANALYSIS_SCHOOL(s, "markgradedr.fdb");
    TMarkGradeDData data(*s.main);
    try {
      data.Build({QStringLiteral("1A"), QStringLiteral("6Z"), 4, 2, 2026});
      QFAIL("an inverted test range was accepted");
    } catch (const EQuorvelError& e) {
      QCOMPARE(e.Message(), QStringLiteral("Invalid Range For Test#"));
    }
  }
};

QV_REGISTER_TEST(tst_MarkGradeDData)
#include "tst_MarkGradeDData.moc"
