#include "Application.h"

#include "platform/widgets/DataLink.h"
#include "platform/widgets/MsgDlg.h"

bool DeliverGuarded(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    try {
      qv::widgets::ReportCurrentException();
    } catch (...) {  // not one of the program's errors
      MessageDlg(TMsgKind::Error, QStringLiteral("An unexpected error occurred."));
    }
    return false;
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
