#pragma once
// What the print system (CUPS) says of a printer's queue and of the job a print handed it.
//
// Qt hands a print to CUPS when its painter ends, and reports no refusal: the painter ends well
// and the printer stays idle whether the queue took the job or not. CUPS keeps the answer to the
// last request of each thread (cupsLastError), and Qt's job request is the last one the painter's
// end makes: asked right before the end (the queue's state, which also clears that answer) and
// right after it, the print system tells whether the job was taken, and in whose words.
#include <QString>

class QPrinter;

namespace qv::report {

// Whether this printer's pages go to a print system queue when the painter ends (not to a file).
bool PrintsToQueue(const QPrinter& printer);

// The queue's own words when it takes no jobs now (rejecting them, as cupsreject makes it):
// "Destination ... is not accepting jobs." with the reason the queue gives, if any. Empty while it
// accepts jobs, and when the print system does not know the queue (it is no CUPS queue).
QString QueueRefusal(const QString& printer);

// The print system's words on the last request of this thread when it failed; empty when it
// succeeded.
QString LastRequestFailure();

// The message a clerk reads for a print a queue did not take.
QString RefusedPrintMessage(const QString& printer, const QString& said);

}  // namespace qv::report
