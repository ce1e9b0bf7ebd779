#pragma once

#include <QString>

#include "home/quicksearch.h"

class Dialogs;
class QLineEdit;

// Shows a quick search's outcome at its field: the balloon hint when the
// field was empty, the message when nothing was found. True when found.
bool showSearchOutcome(QLineEdit *field, Dialogs &dialogs, QuickSearch::Outcome outcome, const QString &hint,
                       const QString &message);
