/*
 * Asks CUPS over IPP about a print queue and turns its answers into text for the user. An empty
 * answer means there is nothing to report, which covers both an accepting queue and a question
 * that got no usable reply. QueueRefusal() sends a request of its own and so replaces the thread's
 * last CUPS result, which LastRequestFailure() reads: the result of a print has to be read before
 * anything else is asked.
 */
#include "platform/report/PrintQueue.h"

#include <QPrinter>
#include <cups/cups.h>

namespace qv::report {

namespace {

// The queue's name without an instance ("office/duplex" is the queue "office").
QByteArray CupsQueueName(const QString& printer) { return printer.section(u'/', 0, 0).toLocal8Bit(); }

QString CupsAttribute(ipp_t* response, const char* name) {
  // IPP_TAG_ZERO matches the attribute whatever its value type, so a boolean is told apart below
  // and returned as "true" or "false".
  ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
  if (!a) return {};
  if (ippGetValueTag(a) == IPP_TAG_BOOLEAN) return ippGetBoolean(a, 0) ? QStringLiteral("true") : QStringLiteral("false");
  return QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
}

}  // namespace

bool PrintsToQueue(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty() && !printer.printerName().isEmpty();
}

QString QueueRefusal(const QString& printer) {
  const QByteArray name = CupsQueueName(printer);
  if (name.isEmpty()) return {};
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name.constData()) !=
      HTTP_URI_STATUS_OK)
    return {};
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-is-accepting-jobs", "printer-state-message"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
  // cupsDoRequest() frees the request itself, which leaves only the response to delete.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (!response) return {};
  QString said;
  // IPP success codes are the lowest ones, so a status above this constant is a failure.
  if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE && CupsAttribute(response, "printer-is-accepting-jobs") == u"false") {
    said = QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(QString::fromLocal8Bit(name));
    if (const QString why = CupsAttribute(response, "printer-state-message"); !why.isEmpty()) said += QStringLiteral(" (%1)").arg(why);
  }
  ippDelete(response);
  return said;
}

QString LastRequestFailure() {
  if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return {};
  const QString said = QString::fromUtf8(cupsLastErrorString()).trimmed();
  return said.isEmpty() ? QString::fromUtf8(ippErrorString(cupsLastError())) : said;
}

QString RefusedPrintMessage(const QString& printer, const QString& said) {
  return QStringLiteral("The printer \"%1\" did not accept the report, so nothing was printed.\n\nThe printer says: %2")
      .arg(printer, said);
}

}  // namespace qv::report
