#pragma once

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

#include "common/dialogs.h"

// Answers every dialog from a script and records what was shown.
class FakeDialogs : public Dialogs {
public:
    void message(const QString &text) override
    {
        messages << text;
        if (onMessage)
            onMessage(text);
    }
    bool confirm(const QStringList &lines) override
    {
        confirmations << lines.join(u'\n');
        if (onConfirm)
            onConfirm();
        if (confirmAnswers.empty())
            return defaultConfirm;
        const bool a = confirmAnswers.front();
        confirmAnswers.pop_front();
        return a;
    }
    bool confirmWarning(const QStringList &lines) override
    {
        warnings << lines.join(u'\n');
        return confirm(lines);
    }
    int threeAsk(const ThreeAskPrompt &prompt) override
    {
        threeAsks << prompt;
        if (threeAskAnswers.empty())
            return Dialogs::Third;
        const int a = threeAskAnswers.front();
        threeAskAnswers.pop_front();
        return a;
    }
    bool nameAndRemark(QString &name, QString &remark, const QString &caption) override
    {
        if (nameAnswers.empty())
            return false;
        auto a = nameAnswers.front();
        nameAnswers.pop_front();
        name = a.first;
        remark = a.second;
        return true;
    }

    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last(); }

    QStringList messages;
    // Runs while a message is "up" (e.g. to take the focus as a modal would).
    std::function<void(const QString &)> onMessage;
    // Runs while a question is "up" (e.g. another program writes meanwhile).
    std::function<void()> onConfirm;
    QStringList confirmations;
    QStringList warnings; // confirmations shown in red
    QList<ThreeAskPrompt> threeAsks;
    std::deque<bool> confirmAnswers;
    bool defaultConfirm = true;
    std::deque<int> threeAskAnswers;
    std::deque<std::pair<QString, QString>> nameAnswers;
};
