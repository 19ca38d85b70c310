// docs/units.md against the code: every unit listed exists and declares its classes, every header
// of framework/, shell/ and records/ is listed, every form name listed is registered and opens the
// class listed from the menu item listed, and every registered window and command is listed. And
// the units of each of those folders include one another without a cycle.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>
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
    TdmMain& main = *school.main;  // the windows are only made and named, on the school's main module
    for (const UnitRow& r : rows_) {
      if (r.form.isEmpty()) continue;
      documented << r.form;
      QCOMPARE(menuPath(r.form), r.menu);
      if (FindMenuCommand(r.form)) continue;
      const FormFactory make = FindFormClass(r.form, main);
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

  // No unit of a folder reaches itself again through the folder's includes (a unit is its header
  // and its source file).
  void noIncludeCycles() {
    const QRegularExpression include(QStringLiteral("^#include \"([a-z]+/)?([A-Za-z0-9_]+)\\.h\""),
                                     QRegularExpression::MultilineOption);
    for (const char* folder : {"framework", "shell", "records"}) {
      const QDir dir(sourceRoot() + u'/' + QLatin1String(folder));
      QHash<QString, QSet<QString>> uses;
      for (const QString& file : dir.entryList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
        QFile f(dir.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString unit = QFileInfo(file).completeBaseName();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = include.globalMatch(text); it.hasNext();) {
          const QRegularExpressionMatch m = it.next();
          const QString used = m.captured(2);
          const bool here = m.captured(1).isEmpty() || m.captured(1) == QLatin1String(folder) + u'/';
          if (here && used != unit && dir.exists(used + QStringLiteral(".h"))) uses[unit].insert(used);
        }
      }
      // Depth-first search; a unit met again on the current path closes a cycle.
      QHash<QString, int> state;  // 1 on the path, 2 done
      QStringList path;
      std::function<QString(const QString&)> visit = [&](const QString& u) -> QString {
        state[u] = 1;
        path << u;
        for (const QString& v : uses.value(u)) {
          if (state.value(v) == 1) return (path.mid(path.indexOf(v)) << v).join(QStringLiteral(" -> "));
          if (state.value(v) == 0)
            if (const QString c = visit(v); !c.isEmpty()) return c;
        }
        path.removeLast();
        state[u] = 2;
        return {};
      };
      for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (state.value(it.key()) == 0) {
          const QString cycle = visit(it.key());
          QVERIFY2(cycle.isEmpty(), qPrintable(QLatin1String(folder) + QStringLiteral(": ") + cycle));
        }
    }
  }
};

QV_REGISTER_TEST(tst_Units)
#include "tst_Units.moc"
