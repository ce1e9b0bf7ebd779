#pragma once

#include <QDateEdit>

// A date field that also takes a whole date typed or pasted over its text
// ("2026-3-5", "2026/03/05", "20260305"), besides the pop-up and typing
// section by section.
class TypedDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TypedDateEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
};
