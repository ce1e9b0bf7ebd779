#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <deque>
#include <functional>

#include "users/windows/modalrunner.h"

// Answers the modal dialogs a window opens, one scripted step per dialog in
// order, and records what each showed ("objectName|caption|label|field").
class ScriptedModals {
public:
    using Step = std::function<int(QDialog &)>;

    ModalRunner runner()
    {
        return [this](QDialog &d) {
            const auto *label = d.findChild<QLabel *>(QStringLiteral("lbl_bm"));
            const auto *field = d.findChild<QLineEdit *>(QStringLiteral("edit_bm"));
            opened << d.objectName() + u'|' + d.windowTitle() + u'|' + (label ? label->text() : QString())
                          + u'|' + (field ? field->text() : QString());
            if (steps.empty())
                return int(QDialog::Rejected);
            Step s = steps.front();
            steps.pop_front();
            return s(d);
        };
    }

    // Presses "确定" as a user would; the dialog's own checks decide the result.
    static int pressOk(QDialog &d)
    {
        d.setResult(QDialog::Rejected);
        d.findChild<QPushButton *>(QStringLiteral("btn_ok"))->click();
        return d.result();
    }

    // Types into named line edits, then presses "确定".
    static Step fill(QList<QPair<QString, QString>> fields)
    {
        return [fields](QDialog &d) {
            for (const auto &f : fields)
                if (auto *e = d.findChild<QLineEdit *>(f.first))
                    e->setText(f.second);
            return pressOk(d);
        };
    }

    static Step name(const QString &text) { return fill({{QStringLiteral("edit_bm"), text}}); }
    static int cancel(QDialog &) { return QDialog::Rejected; }

    std::deque<Step> steps;
    QStringList opened;
};
