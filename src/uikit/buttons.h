#pragma once

#include <QPushButton>
#include <QString>

// A push button found by its objectName. Auto-default is off unless asked,
// so that Enter in a form's fields does not press it.
inline QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &text,
                               bool autoDefault = false)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(autoDefault);
    return b;
}
