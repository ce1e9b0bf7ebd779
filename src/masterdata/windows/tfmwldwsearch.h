#pragma once

#include <QDialog>
#include <functional>

#include "masterdata/partnersearch.h"
#include "users/windows/modalrunner.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class Tfmwldw;
struct AppContext;

// "往来单位搜索": by code or by parts of the contact data; from the hits it
// opens a partner's ledger, changes a partner or picks one for the partner
// window.
class Tfmwldwsearch : public QDialog {
    Q_OBJECT
public:
    // partners may be null (opened from the main window); ledger opens a
    // partner's detail ledger (id, name).
    Tfmwldwsearch(AppContext &ctx, Tfmwldw *partners, std::function<void(int, const QString &)> ledger,
                  QWidget *parent = nullptr);

    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }

    void setExact(bool exact);
    bool isExact() const;
    void setCode(const QString &code);
    void setFuzzy(const PartnerFuzzy &f);
    // "下一步"; false when nothing was found (the criteria page stays).
    bool search();
    void back();            // "上一步"
    void changeCurrent();   // "修改"
    void openLedger();      // "往来明细帐"
    void activate(int row); // double click

    bool onResults() const;
    const QList<PartnerHit> &hits() const { return hits_; }
    QTableWidget *grid() const { return grid_; }
    QString countText() const;
    int currentRow() const;
    void setCurrentRow(int row);

private:
    QList<PartnerHit> runQuery() const;
    void showHits();

    AppContext &ctx_;
    Tfmwldw *partners_;
    std::function<void(int, const QString &)> ledger_;
    ModalRunner runModal_ = execModal();
    QList<PartnerHit> hits_;
    bool lastExact_ = true;
    QString lastCode_;
    PartnerFuzzy lastFuzzy_;

    QStackedWidget *pages_;
    QRadioButton *exact_;
    QRadioButton *fuzzy_;
    QLineEdit *code_;
    QLineEdit *phone_;
    QLineEdit *contact_;
    QLineEdit *name_;
    QLineEdit *bank_;
    QLineEdit *address_;
    QTableWidget *grid_;
    QLabel *count_;
};
