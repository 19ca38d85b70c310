#pragma once
// The portal upload folder of the exchange window tests: the settings point at it, Script writes
// the upload script it runs and Log reads back what a script noted down; ResetPortal forgets the
// settings and the modules' portal hooks after the test.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "framework/PortalExport.h"
#include "platform/settings/SettingsStore.h"

namespace exchangetest {

class PortalFolder : public QTemporaryDir {
 public:
  // The portal settings: this folder, 30 seconds an upload.
  void Use() const {
    qv::settings::IniFile().WriteString("Portal", "Folder", path());
    qv::settings::IniFile().WriteInteger("Portal", "UploadTimeout", 30);
  }
  // The folder's upload_api.js: the body after fs is required.
  void Script(const QString& body) const {
    QFile js(filePath("upload_api.js"));
    QVERIFY(js.open(QIODevice::WriteOnly | QIODevice::Truncate));
    js.write(("const fs = require('fs');\n" + body + "\n").toUtf8());
  }
  // What the scripts wrote to log.txt.
  QString Log() const {
    QFile f(filePath("log.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
};

inline void ResetPortalHooks() {
  PortalExport() = {};
  SetTeacherPortalExport({});
  SetAttendancePortalExport({});
  SetTeacherPortalDeletion({});
}

inline void ResetPortal() {
  qv::settings::IniFile().EraseSection("Portal");
  ResetPortalHooks();
}

}  // namespace exchangetest
