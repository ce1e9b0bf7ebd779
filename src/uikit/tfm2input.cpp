/*
 * Builds the modal dialog that edits a name and a remark. Callers fill it with setValues, run it,
 * and read name() and remark() after it is accepted. The OK button goes through tryAccept, which
 * checks the name with the Dialogs it was given before closing.
 */
#include "uikit/tfm2input.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/dialogs.h"

Tfm2input::Tfm2input(Dialogs &dialogs, QWidget *parent) : QDialog(parent), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("Tfm2input"));
    setWindowTitle(QStringLiteral("新增"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("edit_name"));
    remark_ = new QPlainTextEdit(this);
    remark_->setObjectName(QStringLiteral("memo_remark"));
    // Tab moves from the remark to the buttons instead of typing a tab character.
    remark_->setTabChangesFocus(true);
    remark_->setFixedHeight(80);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btn_ok"));
    // As the default button, Enter in the name field runs tryAccept.
    ok->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btn_close"));
    connect(ok, &QPushButton::clicked, this, &Tfm2input::tryAccept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("名称："), name_);
    form->addRow(QStringLiteral("备注："), remark_);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(row);
    resize(360, 200);
}

void Tfm2input::setValues(const QString &name, const QString &remark)
{
    name_->setText(name);
    remark_->setPlainText(remark);
}

QString Tfm2input::name() const
{
    return name_->text();
}

QString Tfm2input::remark() const
{
    return remark_->toPlainText();
}

bool Tfm2input::tryAccept()
{
    // When the name is refused, the dialog stays open with its text. The remark is never checked.
    if (!Names::checkSpecialChars(name_->text(), dialogs_))
        return false;
    accept();
    return true;
}
