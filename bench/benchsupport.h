#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

#include "common/dialogs.h"

// What the benchmarks share: a dialog interface that says yes to every
// question, and the median of a run's timings.
class YesDialogs : public Dialogs {
public:
    void message(const QString &text) override { lastMessage = text; }
    bool confirm(const QStringList &) override { return true; }
    int threeAsk(const ThreeAskPrompt &) override { return First; }
    bool nameAndRemark(QString &, QString &, const QString &) override { return false; }
    QString lastMessage;
};

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
