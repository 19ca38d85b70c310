// qv_factory_history <folder>...
//
// Prints, for every layout of every layout file (*.json) in the folders, a line
// "<folder>\t<name>\t<hash>": the hash of the layout as this engine reads and writes it
// (RbCanonicalHash). scripts/factory-history.sh gives it every earlier version of reports/ and
// keeps its lines in reports/FactoryHistory.txt.
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <cstdio>

#include "framework/RbRepIO.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QSet<QString> lines;
  int bad = 0;
  for (const QString& folder : app.arguments().mid(1)) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
      QString error;
      const auto rows = ReadLayoutFile(dir.filePath(file), &error);
      if (!rows) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(error));
        ++bad;
        continue;
      }
      for (const TRbLayoutEntry& e : *rows)
        lines.insert(e.Folder + u'\t' + e.Name + u'\t' + RbCanonicalHash(e.Template));
    }
  }
  QStringList sorted(lines.begin(), lines.end());
  sorted.sort();
  for (const QString& l : sorted) std::printf("%s\n", l.toUtf8().constData());
  return bad == 0 ? 0 : 1;
}
