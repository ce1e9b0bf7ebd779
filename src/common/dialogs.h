#pragma once

#include <QString>
#include <QStringList>

// What the three-choice prompt shows for one use.
struct ThreeAskPrompt {
    QString caption;
    QStringList lines;
    QString first = QStringLiteral("单据过帐");  // result 6
    QString second = QStringLiteral("存入草稿"); // result 5
    QString third = QStringLiteral("取消");      // result 3
    bool firstVisible = true;
    bool secondVisible = true;
    bool thirdVisible = true;
    bool printButtonVisible = false; // "单据打印管理"
};

// Every message and question of the program goes through this, so that whole
// flows can run headless with scripted answers.
class Dialogs {
public:
    enum ThreeAskResult { First = 6, Second = 5, Third = 3, Escaped = 2 };

    virtual ~Dialogs() = default;
    // The message window "提示" with "确定".
    virtual void message(const QString &text) = 0;
    // The confirmation window: true only for "确定".
    virtual bool confirm(const QStringList &lines) = 0;
    bool confirm(const QString &line) { return confirm(QStringList{line}); }
    // The same window with its text in red, for questions about amounts.
    virtual bool confirmWarning(const QStringList &lines) { return confirm(lines); }
    // The three-choice prompt: 6, 5, 3, or 2 for Escape.
    virtual int threeAsk(const ThreeAskPrompt &prompt) = 0;
    // The name-and-remark dialog "新增"; name and remark are prefilled and
    // returned. False when cancelled. The reserved-marker check is its own.
    virtual bool nameAndRemark(QString &name, QString &remark,
                               const QString &caption = QStringLiteral("新增")) = 0;
};

namespace Names {
// A name holding 【 or 】 is refused with "请不要使用特殊的字符".
bool checkSpecialChars(const QString &name, Dialogs &dialogs);
bool hasSpecialChars(const QString &name);
} // namespace Names
