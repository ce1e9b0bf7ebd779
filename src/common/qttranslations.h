#pragma once

class QCoreApplication;

// Qt's own texts (file and print dialogs, calendar pop-ups, the context
// menus of text fields) in Chinese, whatever LANG says: the program speaks
// Chinese only. Loads qtbase_zh_CN from Qt's translations folder and makes
// Chinese the default locale. False when the translation is not installed.
namespace QtTranslations {
bool install(QCoreApplication &app);
}
