#pragma once

#include <QDialog>

#include "store/booklocation.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
struct AppContext;

// "帐本位置": the data folder keeps its book in the files beside it, or names
// a book on a PostgreSQL server. "测试连接" tries the server and says whether
// a book is there; "确定" writes the choice, taken at the next start.
class Tfmbooklocation : public QDialog {
    Q_OBJECT
public:
    Tfmbooklocation(AppContext &ctx, QWidget *parent = nullptr);

    void setServer(const PgConnection &c);
    void setOnServer(bool on);
    // The connection the fields describe; the reason when they cannot.
    std::optional<PgConnection> connection(QString *why) const;
    // "测试连接": says what it found; true when a book is there.
    bool testConnection();
    // "确定": writes the choice; false (after saying why) when it cannot.
    bool save();

private:
    AppContext &ctx_;
    QRadioButton *file_;
    QRadioButton *server_;
    QLineEdit *host_;
    QSpinBox *port_;
    QLineEdit *dbname_;
    QLineEdit *user_;
    QComboBox *sslmode_;
};
