#pragma once

class QComboBox;
class Database;

// With accounts below 银行存款, each of them on its own after the whole
// bank: "银行存款（本户）" and every account, indented by depth, its id as data.
void addBankAccountChoices(QComboBox *box, const Database &db);
