#include "batch/headless_batch_start.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdlib>

namespace nivor {

namespace {

bool active = false;

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

QtMessageHandler qtHandler = nullptr;

// Qt's own notes about the offscreen platform and the session (no runtime
// folder, no window manager) mean nothing to a batch; only its critical and
// fatal messages still reach standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if ((type == QtCriticalMsg || type == QtFatalMsg) && qtHandler != nullptr) {
        qtHandler(type, context, text);
    }
}

} // namespace

HeadlessBatchStart::HeadlessBatchStart(int argc) {
    active = Applies(argc - 1, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (active && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (active) {
        qtHandler = qInstallMessageHandler(QuietQtMessages);
    }
}

bool HeadlessBatchStart::Applies(int argumentCount, const char* display,
                                 const char* waylandDisplay) {
    return argumentCount == 2 && !IsSet(display) && !IsSet(waylandDisplay);
}

bool HeadlessBatchStart::Active() {
    return active;
}

UserMessages* HeadlessBatchStart::Messages() {
    return active ? &messages_ : nullptr;
}

int HeadlessBatchStart::ExitStatus(int loopStatus) const {
    return active && messages_.ErrorShown() ? 1 : loopStatus;
}

void HeadlessBatchStart::BatchFailed() {
    if (active) {
        QCoreApplication::exit(1);
    }
}

} // namespace nivor
