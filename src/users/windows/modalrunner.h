#pragma once

#include <QDialog>
#include <functional>

// Shows a dialog modally and returns its result. Windows open their child
// dialogs through one of these so that tests can fill and close them without
// an event loop.
using ModalRunner = std::function<int(QDialog &)>;

inline ModalRunner execModal()
{
    return [](QDialog &d) { return d.exec(); };
}
