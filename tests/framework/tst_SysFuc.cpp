/*
 * Runs the framework's system helpers against real files, child processes and settings: folder
 * listings, server names in database paths, program and Node starts, the version kept per company,
 * file copies and raw printing. Touch and Script fill temporary folders, and the scripts write
 * what they received to a file, so a test compares what really arrived. A new message recorder is
 * made before each test method and dropped after it, so recorded messages belong to the running
 * test. Environment variables, ini keys and the SysMem pointer outlive a method, so a test that
 * changes PATH, NodePath or SysMem puts it back.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "platform/widgets/MsgDlg.h"
#include "framework/Directory.h"
#include "framework/SysFuc.h"
#include "platform/core/Errors.h"
#include "framework/SysMems.h"
#include "platform/settings/SettingsStore.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestRegistry.h"

namespace {
void Touch(const QString& path) {
  QFile f(path);
  // QVERIFY returns only from this helper: a failure is recorded, but the calling test goes on.
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("x");
}

// Writes an executable shell script; the tests use such scripts as child programs.
QString Script(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
  const QString path = dir.filePath(name);
  QFile f(path);
  // The caller gets an empty path on failure, so the start of the program then fails in the test
  // itself.
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write("#!/bin/sh\n" + body + "\n");
  // The file must be closed before it is run: closing flushes the text, and the system can refuse
  // to execute a file still open for writing.
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}
}  // namespace

class TestSysFuc : public QObject {
  Q_OBJECT
  std::optional<qvtest::MessageRecorder> msgs;

 private Q_SLOTS:
  void init() { msgs.emplace(); }
  void cleanup() { msgs.reset(); }

  void directoryMasksAndExclusions() {
    QTemporaryDir dir;
    for (const char* n : {"ALI.$$$", "LockAll.$$$", "BOB.$$$", "x.A", "y.B", "z.A", "plain"}) Touch(dir.filePath(n));
    QDir(dir.path()).mkdir("sub.A");
    // A mask in brackets excludes: LockAll.$$$ matches the first mask but is left out of the list.
    TDirectory locks(dir.path(), "*.$$$;(LockAll.$$$)");
    QStringList names;
    for (int i = 0; i < locks.Count(); ++i) names << locks.Item(i);
    QCOMPARE(names, (QStringList{"ALI.$$$", "BOB.$$$"}));
    // Masks are searched in order; a folder is listed in brackets.
    TDirectory both(dir.path(), "*.B;*.A");
    names.clear();
    for (int i = 0; i < both.Count(); ++i) names << both.Item(i);
    // The result of the first mask comes first, so y.B precedes the others although it sorts after
    // x.A. Within *.A the folder stands before the files.
    QCOMPARE(names, (QStringList{"y.B", "[sub.A]", "x.A", "z.A"}));
    // A file matched by two masks is listed twice.
    QCOMPARE(TDirectory(dir.path(), "x.*;*.A").Count(), 1 + 3);
    // Only folders.
    QCOMPARE(TDirectory(dir.path(), "*", TDirectory::Directory).Count(), 1);
  }

  void isExcluded_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("exclusions");
    QTest::addColumn<bool>("excluded");
    QTest::newRow("none") << "a.txt" << "" << false;
    // Name and exclusion differ in case here, and the name must still be excluded.
    QTest::newRow("contains") << "LOCKALL.$$$" << "LockAll.$$$" << true;
    QTest::newRow("mask cut at dot") << "X.BAK" << "*.BAK" << true;
    QTest::newRow("mask contains") << "X.BAK.OLD" << "*.BAK" << true;
    // A lone dot excludes names that have no dot, so README is left out while READ.ME in the next
    // row stays.
    QTest::newRow("no dot") << "README" << "." << true;
    QTest::newRow("dot has dot") << "READ.ME" << "." << false;
    QTest::newRow("second token") << "a.tmp" << "*.bak;*.tmp" << true;
  }
  void isExcluded() {
    QFETCH(QString, name);
    QFETCH(QString, exclusions);
    QFETCH(bool, excluded);
    QCOMPARE(TDirectory::IsExcluded(name, exclusions), excluded);
  }

  void extractServerName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("server");
    QTest::newRow("share") << "\\\\SRV1\\data\\school.fdb" << "SRV1";
    // The colon after a drive letter must not be taken for the one that ends a host name.
    QTest::newRow("windows drive") << "C:\\data\\school.fdb" << "";
    QTest::newRow("local") << "/data/school.fdb" << "";
    QTest::newRow("host") << "srv1:/data/school.fdb" << "srv1";
    // The port stays attached to the host; only the part from the colon onward is cut off.
    QTest::newRow("host and port") << "srv1/3051:/data/school.fdb" << "srv1/3051";
    QTest::newRow("ip") << "127.0.0.1/3055:/tmp/a.fdb" << "127.0.0.1/3055";
  }
  void extractServerName() {
    QFETCH(QString, path);
    QFETCH(QString, server);
    QCOMPARE(ExtractServerName(path), server);
  }

  // Blanks and quotes in arguments reach the program unchanged: no shell in between.
  void programsGetTheirArgumentsUnchanged() {
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    // The quoted "$@" keeps each argument whole and printf writes one per line. The blank in the
    // script's own name checks the program path in the same way.
    const QString echo = Script(dir, "echo args.sh", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"");
    qputenv("OUT", out.toLocal8Bit());
    // A shell in between would split the first, strip the quotes of the second, expand the third
    // and take the fourth as a new command.
    const QStringList args{"two words", "it's \"quoted\"", "$HOME", "; rm -rf /"};
    const TRunResult r = RunProgram(echo, args, true, 10000);
    QVERIFY2(r.Ok(), qPrintable(r.Error));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts), args);
  }

  // A secret handed through the environment reaches the child alone, on top of the program's
  // own variables, and leaves the program's environment as it was.
  void programsGetTheirEnvironment() {
    QTemporaryDir dir;
    const QString out = dir.filePath("env.txt");
    const QString show = Script(dir, "env.sh", "printf '%s\\n%s\\n%s\\n' \"$QV_SECRET\" \"$QV_KEPT\" \"$OUT\" > \"$OUT\"");
    qputenv("OUT", out.toLocal8Bit());
    qputenv("QV_KEPT", "mine");
    // Holds the secret alone. The child also prints QV_KEPT and finds its output file through OUT,
    // so the test passes only if these variables are added to the program's own and do not replace
    // them.
    QProcessEnvironment env;
    env.insert("QV_SECRET", "it's \"secret\" $HOME");
    const TRunResult r = RunProgram(show, {}, true, 10000, {}, env);
    QVERIFY2(r.Ok(), qPrintable(r.Error));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts),
             QStringList({"it's \"secret\" $HOME", "mine", out}));
    QVERIFY(!qEnvironmentVariableIsSet("QV_SECRET"));
    qunsetenv("QV_KEPT");
  }

  void failuresAreReported() {
    QTemporaryDir dir;
    // A program that cannot be started has Started false and an error text; one that runs and
    // fails, as below, has Started true and its exit code.
    const TRunResult missing = RunProgram(dir.filePath("no-such-program"), {}, true, 5000);
    QVERIFY(!missing.Started);
    QVERIFY(!missing.Ok());
    QVERIFY(!missing.Error.isEmpty());

    const TRunResult fails = RunAndWait(Script(dir, "fail.sh", "exit 3"), {}, 5000);
    QVERIFY(fails.Started);
    QCOMPARE(fails.ExitCode, 3);
    QVERIFY(!fails.Ok());

    // A program that hangs is ended at the time limit and reported, not counted a success.
    const TRunResult hangs = RunAndWait(Script(dir, "hang.sh", "exec sleep 30"), {}, 300);
    // exec turns the shell into the sleep itself, so ending that one process leaves no child
    // behind. The limit of 300 runs out long before the 30 seconds.
    QVERIFY(hangs.TimedOut);
    QVERIFY(!hangs.Ok());

    QVERIFY(RunAndWait(Script(dir, "ok.sh", "exit 0"), {}, 5000).Ok());
  }

  void nodeScript() {
    if (NodeProgram().isEmpty()) QSKIP("node is not installed on this machine");
    QTemporaryDir dir;
    const QString out = dir.filePath("node out.txt");
    const QString script = dir.filePath("upload test.js");
    QFile js(script);
    QVERIFY(js.open(QIODevice::WriteOnly));
    // The script takes the two entries after "--" as text and output file, so RunNodeScript has to
    // put "--" in front of the arguments; without it the indexes would point at the wrong entries.
    js.write("const i = process.argv.indexOf('--');\n"
             "require('fs').writeFileSync(process.argv[i + 2], process.argv[i + 1]);\n");
    js.close();
    const TRunResult r = RunNodeScript(script, {"School", out}, 30000);
    QVERIFY2(r.Ok(), qPrintable(r.Error));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("School"));
    // A script that fails is reported.
    QVERIFY(!RunNodeScript(dir.filePath("missing.js"), {}, 30000).Ok());
    // A configured script host that does not exist is reported too.
    qv::settings::IniFile().WriteString("Default", "NodePath", dir.filePath("no-node"));
    // The same script succeeded above, so only the configured NodePath can make this run fail.
    QVERIFY(!RunNodeScript(script, {}, 5000).Ok());
    // The ini outlasts this method; with the key left in place, later Node starts would use the
    // missing program.
    qv::settings::IniFile().DeleteKey("Default", "NodePath");
  }

  void companyVersion() {
    TSysMem mem(nullptr, [](const QString&) { return QDir::tempPath(); });
    // Blanks and a slash check that such a name works as a settings key: what is saved under it
    // must be found again.
    mem.CompanyName = "SK Bukit / Indah";
    SysMem = &mem;
    QVERIFY(IsCompanyVersionChanged());  // never opened before
    SaveCompanyVersion();
    QVERIFY(!IsCompanyVersionChanged());
    qv::settings::IniFile().WriteString("Company Version", mem.CompanyName, "1.0.0");
    QVERIFY(IsCompanyVersionChanged());
    // mem lives on this method's stack, so the global pointer must be cleared before it goes.
    SysMem = nullptr;
  }

  void copyFilesRenamesOnCollision() {
    QTemporaryDir dir;
    Touch(dir.filePath("school.fdb"));
    QDir(dir.path()).mkdir("dest");
    QVERIFY(CopyFilesWithShell(dir.filePath("school.fdb"), dir.filePath("dest")));
    // The same copy again must neither fail nor replace the first: the second file becomes "school
    // (2).fdb" beside it.
    QVERIFY(CopyFilesWithShell(dir.filePath("school.fdb"), dir.filePath("dest")));
    QVERIFY(QFile::exists(dir.filePath("dest/school.fdb")));
    QVERIFY(QFile::exists(dir.filePath("dest/school (2).fdb")));
    QVERIFY(!CopyFilesWithShell(dir.filePath("missing.fdb"), dir.filePath("dest")));
  }

  void rawPrinting() {
    QCOMPARE(RawPrintBytes({}), QByteArray("\x1B" "M" "\x0F"));
    // Each line ends with LF and then CR, and an empty line is just that pair. The literal is
    // split before "AB" because the compiler would otherwise read A and B as further digits of the
    // hex escape.
    QCOMPARE(RawPrintBytes({"AB", ""}), QByteArray("\x1B" "M" "\x0F" "AB\x0A\x0D\x0A\x0D"));

    // The spooler is a stand-in "lp" that keeps what it is sent.
    QTemporaryDir bin;
    const QString spool = bin.filePath("spool.bin");
    Script(bin, "lp", QByteArray("echo \"$@\" > '") + bin.filePath("lp.args").toLocal8Bit() + "'; cat > '" +
                          spool.toLocal8Bit() + "'");
    const QByteArray oldPath = qgetenv("PATH");
    // The test folder goes in front so that its lp is found first; the old path stays behind it
    // because the script itself needs cat.
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + oldPath);
    PrintLinesRaw("Office", "Class List", {"Line 1", "Line 2"});
    QFile f(spool);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\x1B" "M" "\x0F" "Line 1\x0A\x0DLine 2\x0A\x0D"));
    QVERIFY(msgs->Texts.isEmpty());

    // A missing file prints nothing and says so.
    PrintTextFile("Office", "T", bin.filePath("none.txt"));
    QCOMPARE(msgs->Texts.value(0), "File " + bin.filePath("none.txt") + " not found !");

    // A spooler that fails is an error, not a success.
    msgs->Texts.clear();
    Script(bin, "lp", "cat >/dev/null; exit 1");
    // The user is told first and EAbort follows, so the caller stops; the next check reads the
    // message already recorded.
    QVERIFY_THROWS_EXCEPTION(EAbort, PrintLinesRaw("Office", "Class List", {"x"}));
    QCOMPARE(msgs->Texts.value(0), QString("Error printing the document Class List"));
    qputenv("PATH", oldPath);
  }
};

QV_REGISTER_TEST(TestSysFuc)
#include "tst_SysFuc.moc"
