#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

namespace nivor::testing {

// The control of type T named `name` in `window`; ends the test program when
// there is none, since every later step would only fail less clearly.
template <typename T> T* Control(QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        qFatal("no control %s", name);
    }
    return control;
}

} // namespace nivor::testing
