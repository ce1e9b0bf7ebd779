#pragma once

#include <QFrame>

#include "home/homeoverview.h"

class QLabel;
class QPushButton;
class QTableWidget;
struct AppContext;

// The cash and bank balance over the last days, painted as two lines.
class BalanceChart : public QWidget {
    Q_OBJECT
public:
    explicit BalanceChart(QWidget *parent = nullptr);
    void setDays(const QList<HomeOverview::DayBalance> &days);
    const QList<HomeOverview::DayBalance> &days() const { return days_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<HomeOverview::DayBalance> days_;
};

// The home overview below the main window's tiles. Reads its figures when it
// is shown and whenever refresh() is called (after every posting).
class HomeOverviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit HomeOverviewPanel(AppContext &context, QWidget *parent = nullptr);

    // Reads and shows the figures; silent while no book is connected.
    void refresh();
    const HomeOverview::Figures &figures() const { return figures_; }

signals:
    // A double click on a recent voucher.
    void openVoucher(const QString &type, qint64 key);
    void newTransfer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *figure(const QString &name, const QString &caption, class QGridLayout *grid, int row, int column);
    void display(const HomeOverview::Figures &f);

    AppContext &ctx_;
    HomeOverview::Figures figures_;
    QLabel *cash_ = nullptr;
    QLabel *bank_ = nullptr;
    QLabel *accounts_ = nullptr; // one line per bank account
    QLabel *income_ = nullptr;
    QLabel *expense_ = nullptr;
    QLabel *receivable_ = nullptr;
    QLabel *payable_ = nullptr;
    QPushButton *transfer_ = nullptr;
    BalanceChart *chart_ = nullptr;
    QTableWidget *recent_ = nullptr;
};
