#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The single-name dialog: a department name, or any name another window
// borrows it for with its own caption and label.
class Tfmbm : public QDialog {
    Q_OBJECT
public:
    explicit Tfmbm(QWidget *parent = nullptr);

    // Sets caption, label and the field before a use.
    void prepare(const QString &caption, const QString &label, const QString &name);
    QString name() const;
    void setName(const QString &name);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *label_;
    QLineEdit *edit_;
};
