// docs/units.md against the code: every unit listed exists and declares its classes, every header
// of framework/, shell/ and records/ is listed, every form name listed is registered and opens the
// class listed from the menu item listed, and every registered window and command is listed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <memory>
#include <optional>

#include "records/RecordsForms.h"
#include "shell/FormRegistry.h"
#include "shell/kdMenuDef.h"
#include "tests/records/RecordsTestSupport.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
struct UnitRow {
  QString unit;
  QStringList classes;
  QString form;
  QString menu;
};

QString sourceRoot() { return QStringLiteral(QUORVEL_SOURCE_DIR); }

QString unquote(QString s) {
  s = s.trimmed();
  return s.remove(u'`');
}

// The menu path of an item: the captions from the menu bar down, without accelerators.
QString menuPath(const QString& item) {
  QStringList stack;
  for (const TMenuDef& d : MainMenuDefs()) {
    while (stack.size() > d.Level) stack.removeLast();
    stack << QString::fromUtf8(d.Caption).remove(u'&');
    if (QString::fromLatin1(d.Name) == item) return stack.join(QStringLiteral(" > "));
  }
  return {};
}
}  // namespace

class tst_Units : public QObject {
  Q_OBJECT
  QList<UnitRow> rows_;

 private Q_SLOTS:
  void initTestCase() {
    QFile f(sourceRoot() + QStringLiteral("/docs/units.md"));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
      if (!line.startsWith(QStringLiteral("| `"))) continue;
      const QStringList cells = line.split(u'|');
      QVERIFY2(cells.size() >= 6, qPrintable(line));
      UnitRow r;
      r.unit = unquote(cells[1]);
      for (const QString& c : cells[2].split(u',', Qt::SkipEmptyParts))
        if (!unquote(c).isEmpty()) r.classes << unquote(c);
      r.form = unquote(cells[3]);
      r.menu = cells[4].trimmed();
      rows_ << r;
    }
    QVERIFY(rows_.size() > 50);
  }

  // Each unit's header exists and declares the classes listed; each header is listed.
  void unitsAndClasses() {
    QSet<QString> listed;
    for (const UnitRow& r : rows_) {
      listed << r.unit;
      QFile h(sourceRoot() + u'/' + r.unit + QStringLiteral(".h"));
      QVERIFY2(h.open(QIODevice::ReadOnly), qPrintable(r.unit));
      const QString text = QString::fromUtf8(h.readAll());
      for (const QString& c : r.classes)
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^(class|struct) %1\\b").arg(c),
                                                  QRegularExpression::MultilineOption)),
                 qPrintable(r.unit + u' ' + c));
    }
    for (const char* folder : {"framework", "shell", "records"}) {
      const QDir dir(sourceRoot() + u'/' + QLatin1String(folder));
      for (const QString& h : dir.entryList({QStringLiteral("*.h")}, QDir::Files)) {
        const QString unit = QLatin1String(folder) + u'/' + QFileInfo(h).completeBaseName();
        QVERIFY2(listed.contains(unit), qPrintable(unit + QStringLiteral(" is not in docs/units.md")));
      }
    }
  }

  // Every form name listed is registered and reached from its menu item; every registered window
  // and command is listed; a window opens as the class listed, under its form name.
  void formsAndMenu() {
    recordstest::School school;
    QVERIFY2(school.Create(QStringLiteral("units.fdb")), qPrintable(qvtest::FbTestDb::SkipReason()));
    qvtest::MessageRecorder msgs;
    RegisterShellForms();
    RegisterRecordsForms();
    QStringList documented;
    for (const UnitRow& r : rows_) {
      if (r.form.isEmpty()) continue;
      documented << r.form;
      QCOMPARE(menuPath(r.form), r.menu);
      if (FindMenuCommand(r.form)) continue;
      const FormFactory make = FindFormClass(r.form);
      QVERIFY2(make, qPrintable(r.form + QStringLiteral(" is not registered")));
      std::unique_ptr<QWidget> w(make(nullptr));
      QVERIFY(w);
      QCOMPARE(w->objectName(), r.form);
      QVERIFY2(r.classes.contains(QString::fromLatin1(w->metaObject()->className())),
               qPrintable(r.form + u' ' + QString::fromLatin1(w->metaObject()->className())));
    }
    for (const QString& name : RegisteredFormClasses())  // the registry keeps names in upper case
      QVERIFY2(documented.contains(name, Qt::CaseInsensitive), qPrintable(name + QStringLiteral(" is not in docs/units.md")));
    for (const char* command : {"frmRbRepIO", "mniAuditLog"}) QVERIFY(documented.contains(QLatin1String(command)));
    school.main.reset();
    SysMem = nullptr;
  }
};

QV_REGISTER_TEST(tst_Units)
#include "tst_Units.moc"
